// The unit boxes (the visible face of the hidden unit index groups) and the boxes shown for the unit type.
#include "ParameterPages.h"
#include "ParameterRules.h"
#include "UnitButtons.h"

#include <QGroupBox>
#include <QRadioButton>

void ParameterPages::unitButtonToggled(UnitBox& unitBox, QRadioButton* button, bool checked) {
    if (!checked || m_showing)
        return;
    m_store.setOptionIndex(ParameterKey::fromName(unitBox.groupName),
                           UnitButtons::unitIndex(unitBox.tags[unitBox.buttons.indexOf(button)]));
}

void ParameterPages::showUnitBox(UnitBox& unitBox) {
    const int mode = m_store.optionIndex(Param::FlowmeterConversionGroup);
    const int chosen = m_store.unitTag(unitBox.groupName);
    for (qsizetype i = 0; i < unitBox.buttons.size(); ++i) {
        QRadioButton* button = unitBox.buttons[i];
        button->setEnabled(ParameterRules::unitAllowed(unitBox.tags[i], mode));
        if (unitBox.tags[i] == chosen) {
            button->setChecked(true);
        } else if (button->isChecked()) {
            // Radio buttons of one parent exclude each other and refuse to uncheck the checked one; lifting that
            // briefly lets a box be left without a checked unit.
            button->setAutoExclusive(false);
            button->setChecked(false);
            button->setAutoExclusive(true);
        }
    }
}

void ParameterPages::showConversion(int mode) {
    for (UnitBox& unitBox : m_unitBoxes)
        showUnitBox(unitBox);
    const bool hand = mode == ParameterRules::kHandConversion;
    for (const char* name : {"FlowmeterUnitGroupBox", "FlowmeterKFactorBox", "FlowmeterKFactorDecimalsGroup"})
        control(QString::fromLatin1(name))->setVisible(!hand);
    for (const char* name :
         {"TotalKFactorBox", "TotalKFactorDecimalsGroup", "FlowrateKFactorBox", "FlowrateKFactorDecimalsGroup"})
        control(QString::fromLatin1(name))->setVisible(hand);
}
