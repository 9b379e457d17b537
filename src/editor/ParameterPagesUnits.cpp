// The unit boxes, their hidden index groups and the automatic unit conversion.
#include "OperatorDialogs.h"
#include "OptionGroup.h"
#include "ParameterPages.h"
#include "ParameterRules.h"
#include "UnitButtons.h"

#include <QGroupBox>
#include <QRadioButton>

namespace {

// Radio buttons of one parent exclude each other and refuse to uncheck the checked one; lifting that briefly lets a
// box be left without a checked unit.
void uncheck(QRadioButton* button) {
    button->setAutoExclusive(false);
    button->setChecked(false);
    button->setAutoExclusive(true);
}

} // namespace

void ParameterPages::unitButtonToggled(UnitBox& unitBox, QRadioButton* button, bool checked) {
    if (!checked)
        return;
    unitBox.group->setItemIndex(UnitButtons::unitIndex(unitBox.tags[unitBox.buttons.indexOf(button)]));
    UpdateValuesModified();
}

void ParameterPages::unitGroupClick(UnitBox& unitBox) {
    SelectUnitButton(unitBox, unitBox.group->itemIndex());
    UpdateValuesModified();
}

void ParameterPages::SelectUnitButton(UnitBox& unitBox, int index) {
    for (qsizetype i = 0; i < unitBox.buttons.size(); ++i) {
        if (UnitButtons::unitIndex(unitBox.tags[i]) == index) {
            unitBox.buttons[i]->setChecked(true);
            return;
        }
    }
}

void ParameterPages::ApplyConversionToUnitBox(UnitBox& unitBox, int mode) {
    bool selectionLost = false;
    for (qsizetype i = 0; i < unitBox.buttons.size(); ++i) {
        QRadioButton* button = unitBox.buttons[i];
        const bool allowed = ParameterRules::unitAllowed(unitBox.tags[i], mode);
        button->setEnabled(allowed);
        if (!allowed && button->isChecked()) {
            uncheck(button);
            selectionLost = true;
        }
    }
    if (!selectionLost)
        return;
    // The category's default unit; checking it moves the hidden group along. Whether it may be checked is the
    // button's own state set above: isEnabled would also say no while the window is disabled, as it is during a
    // read, which then left the group at a unit of another category.
    for (qsizetype i = 0; i < unitBox.buttons.size(); ++i) {
        if (unitBox.tags[i] / 100 == mode + 100) {
            if (ParameterRules::unitAllowed(unitBox.tags[i], mode))
                unitBox.buttons[i]->setChecked(true);
            return;
        }
    }
}

void ParameterPages::FlowmeterConversionGroupExit() {
    OptionGroup* conversion = group(QStringLiteral("FlowmeterConversionGroup"));
    const int mode = conversion->itemIndex();
    bool accepted = true;
    if (m_state.LoadingValues) {
        m_state.ConfirmedConversion = mode;
    } else {
        const DialogButton answer = m_dialogs.showMessage(ParameterRules::unitResetQuestion());
        if (answer == DialogButton::Yes) {
            ApplyConversionToUnitBox(m_flowmeterUnits, mode);
            m_state.ConfirmedConversion = mode;
            ApplyConversionToUnitBox(m_totalUnits, mode);
            ApplyConversionToUnitBox(m_flowrateUnits, mode);
        } else {
            conversion->setItemIndexQuietly(m_state.ConfirmedConversion);
            accepted = false;
        }
    }
    setKFactorVisibility(conversion->itemIndex());
    if (accepted)
        UpdateValuesModified();
}

void ParameterPages::setKFactorVisibility(int mode) {
    const bool hand = mode == 0;
    for (const char* name : {"FlowmeterUnitGroupBox", "FlowmeterKFactorBox", "FlowmeterKFactorDecimalsGroup"})
        control(QString::fromLatin1(name))->setVisible(!hand);
    for (const char* name :
         {"TotalKFactorBox", "TotalKFactorDecimalsGroup", "FlowrateKFactorBox", "FlowrateKFactorDecimalsGroup"})
        control(QString::fromLatin1(name))->setVisible(hand);
}
