// Change handlers and the silent input checks of the parameter edits.
#include "FocusLeave.h"
#include "NumberInput.h"
#include "OptionGroup.h"
#include "ParameterCatalogue.h"
#include "ParameterPages.h"
#include "ParameterRules.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>

void ParameterPages::connectHandlers() {
    const char* const modifiedGroups[] = {
        "TotalDecimalsGroup",    "TotalMultiplyGroup",       "FlowrateIntervalGroup",      "FlowrateDecimalsGroup",
        "DisplayFunctionGroup",  "DisplayBrightnessGroup",   "PowermanagementLCDNewGroup", "DisplayBargraphGroup",
        "FlowmeterSignalGroup",  "LinearisationEnableGroup", "LinearisationDecimalsGroup", "AnalogEnableGroup",
        "PulseDecimalsGroup",    "CommunicProtocolGroup",    "CommunicSpeedGroup",         "CommunicParityGroup",
        "CommunicDatabitsGroup", "OthersKeylockGroup"};
    for (const char* name : modifiedGroups)
        connect(group(QString::fromLatin1(name)), &OptionGroup::itemIndexChanged, this,
                &ParameterPages::UpdateValuesModified);

    QStringList modifiedEdits{QStringLiteral("TotalKFactorEdit"),    QStringLiteral("FlowrateKFactorEdit"),
                              QStringLiteral("FlowratePulsesEdit"),  QStringLiteral("FlowrateCutoffEdit"),
                              QStringLiteral("DisplayBargraphEdit"), QStringLiteral("FlowmeterKFactorEdit"),
                              QStringLiteral("AnalogMinEdit"),       QStringLiteral("AnalogMaxEdit"),
                              QStringLiteral("AnalogCutoffEdit"),    QStringLiteral("AnalogTuneMinEdit"),
                              QStringLiteral("AnalogTuneMaxEdit"),   QStringLiteral("AnalogFilterEdit"),
                              QStringLiteral("PulseAmountEdit"),     QStringLiteral("PulseWidthEdit"),
                              QStringLiteral("OthersTagEdit")};
    for (const QString& row : ParameterCatalogue::linearisationRows())
        modifiedEdits << QStringLiteral("FrequencyEdit") + row << QStringLiteral("FactorEdit") + row;
    for (const QString& name : modifiedEdits)
        connect(edit(name), &QLineEdit::textChanged, this, &ParameterPages::UpdateValuesModified);

    for (const ParameterDef& def : ParameterCatalogue::parameters()) {
        if (const std::optional<LeaveCheck> check = ParameterRules::leaveCheck(def.name))
            m_leaveChecks.insert(edit(def.name), *check);
    }
    for (QObject* watched : m_leaveChecks.keys())
        watched->installEventFilter(this);

    const QList<std::pair<const char*, LeaveCheck>> decimalsGroups{
        {"TotalKFactorDecimalsGroup", LeaveCheck::TotalKFactor},
        {"FlowrateKFactorDecimalsGroup", LeaveCheck::FlowrateKFactor},
        {"FlowmeterKFactorDecimalsGroup", LeaveCheck::FlowmeterKFactor},
    };
    for (const auto& entry : decimalsGroups) {
        const LeaveCheck check = entry.second;
        OptionGroup* g = group(QString::fromLatin1(entry.first));
        connect(g, &OptionGroup::itemIndexChanged, this, [this, check] { kFactorDecimalsGroupExit(check); });
        connect(g, &OptionGroup::focusLeft, this, [this, check] { kFactorDecimalsGroupExit(check); });
    }

    for (UnitBox* unitBox : {&m_totalUnits, &m_flowrateUnits, &m_flowmeterUnits}) {
        for (QRadioButton* button : unitBox->buttons)
            connect(button, &QRadioButton::toggled, this,
                    [this, unitBox, button](bool checked) { unitButtonToggled(*unitBox, button, checked); });
        connect(unitBox->group, &OptionGroup::itemIndexChanged, this, [this, unitBox] { unitGroupClick(*unitBox); });
    }
    connect(group(QStringLiteral("FlowmeterConversionGroup")), &OptionGroup::itemIndexChanged, this,
            &ParameterPages::FlowmeterConversionGroupExit);
    connect(group(QStringLiteral("LinearisationFactorGroup")), &OptionGroup::itemIndexChanged, this,
            &ParameterPages::LinearisationFactorGroupClick);
}

bool ParameterPages::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && focusLeavesControl(static_cast<QFocusEvent*>(event))) {
        const auto check = m_leaveChecks.constFind(watched);
        if (check != m_leaveChecks.constEnd())
            runLeaveCheck(static_cast<QLineEdit*>(watched), check.value());
    }
    return QObject::eventFilter(watched, event);
}

void ParameterPages::commitPendingEdit() {
    QWidget* focused = m_pageControl->window()->focusWidget();
    const auto check = m_leaveChecks.constFind(focused);
    if (check != m_leaveChecks.constEnd())
        runLeaveCheck(static_cast<QLineEdit*>(focused), check.value());
}

void ParameterPages::runLeaveCheck(QLineEdit* sender, LeaveCheck check) {
    switch (check) {
    case LeaveCheck::Empty:
        CheckEmpty(sender);
        break;
    case LeaveCheck::Zero:
        CheckEditZero(sender);
        break;
    case LeaveCheck::Zero255:
        CheckEditZero255(sender);
        break;
    case LeaveCheck::TotalKFactor:
        TotalCheckEdit();
        break;
    case LeaveCheck::FlowrateKFactor:
        FlowrateCheckEdit();
        break;
    case LeaveCheck::FlowmeterKFactor:
        FlowmeterCheckEdit();
        break;
    }
}

namespace {

// A check changes the edit only when its rule changes the text, so an accepted entry keeps its undo history.
void applyCheck(QLineEdit* edit, const QString& checkedText) {
    if (edit->text() != checkedText)
        setProgramText(edit, checkedText);
}

} // namespace

void ParameterPages::CheckEmpty(QLineEdit* sender) {
    applyCheck(sender, ParameterRules::checkedNotEmpty(sender->text()));
    UpdateValues();
}

void ParameterPages::CheckEditZero(QLineEdit* sender) {
    applyCheck(sender, ParameterRules::checkedNotZero(sender->text()));
    UpdateValues();
}

void ParameterPages::CheckEditZero255(QLineEdit* sender) {
    applyCheck(sender, ParameterRules::checkedNotZero255(sender->text()));
    UpdateValues();
}

void ParameterPages::checkKFactor(QLineEdit* sender, OptionGroup* decimals) {
    applyCheck(sender, ParameterRules::checkedKFactor(sender->text(), decimals->itemIndex()));
    UpdateValues();
}

void ParameterPages::TotalCheckEdit() {
    checkKFactor(edit(QStringLiteral("TotalKFactorEdit")), group(QStringLiteral("TotalKFactorDecimalsGroup")));
}

void ParameterPages::FlowrateCheckEdit() {
    checkKFactor(edit(QStringLiteral("FlowrateKFactorEdit")), group(QStringLiteral("FlowrateKFactorDecimalsGroup")));
}

void ParameterPages::FlowmeterCheckEdit() {
    checkKFactor(edit(QStringLiteral("FlowmeterKFactorEdit")), group(QStringLiteral("FlowmeterKFactorDecimalsGroup")));
}

void ParameterPages::kFactorDecimalsGroupExit(LeaveCheck check) {
    if (!m_state.UpdatingValues)
        emit statusTextChanged(modifiedStatusText());
    runLeaveCheck(nullptr, check);
}
