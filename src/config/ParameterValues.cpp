#include "ParameterValues.h"

#include "DarizState.h"
#include "ParameterCatalogue.h"
#include "ParameterRules.h"
#include "UnitButtons.h"

#include <QLocale>

namespace {

// The change handling of the pages: these option groups and edits refresh the displays when they change.
bool refreshesOnChange(const QString& name) {
    static const QStringList names = [] {
        QStringList list{QStringLiteral("TotalDecimalsGroup"),
                         QStringLiteral("TotalMultiplyGroup"),
                         QStringLiteral("FlowrateIntervalGroup"),
                         QStringLiteral("FlowrateDecimalsGroup"),
                         QStringLiteral("DisplayFunctionGroup"),
                         QStringLiteral("DisplayBrightnessGroup"),
                         QStringLiteral("PowermanagementLCDNewGroup"),
                         QStringLiteral("DisplayBargraphGroup"),
                         QStringLiteral("FlowmeterSignalGroup"),
                         QStringLiteral("LinearisationEnableGroup"),
                         QStringLiteral("LinearisationDecimalsGroup"),
                         QStringLiteral("AnalogEnableGroup"),
                         QStringLiteral("PulseDecimalsGroup"),
                         QStringLiteral("CommunicProtocolGroup"),
                         QStringLiteral("CommunicSpeedGroup"),
                         QStringLiteral("CommunicParityGroup"),
                         QStringLiteral("CommunicDatabitsGroup"),
                         QStringLiteral("OthersKeylockGroup"),
                         QStringLiteral("TotalKFactorEdit"),
                         QStringLiteral("FlowrateKFactorEdit"),
                         QStringLiteral("FlowratePulsesEdit"),
                         QStringLiteral("FlowrateCutoffEdit"),
                         QStringLiteral("DisplayBargraphEdit"),
                         QStringLiteral("FlowmeterKFactorEdit"),
                         QStringLiteral("AnalogMinEdit"),
                         QStringLiteral("AnalogMaxEdit"),
                         QStringLiteral("AnalogCutoffEdit"),
                         QStringLiteral("AnalogTuneMinEdit"),
                         QStringLiteral("AnalogTuneMaxEdit"),
                         QStringLiteral("AnalogFilterEdit"),
                         QStringLiteral("PulseAmountEdit"),
                         QStringLiteral("PulseWidthEdit"),
                         QStringLiteral("OthersTagEdit")};
        for (const QString& row : ParameterCatalogue::linearisationRows())
            list << QStringLiteral("FrequencyEdit") + row << QStringLiteral("FactorEdit") + row;
        return list;
    }();
    return names.contains(name);
}

// A K-factor's decimals group and the edit whose minimum it decides.
QString kFactorEditOf(const QString& decimalsGroup) {
    static const QHash<QString, QString> edits{
        {QStringLiteral("TotalKFactorDecimalsGroup"), QStringLiteral("TotalKFactorEdit")},
        {QStringLiteral("FlowrateKFactorDecimalsGroup"), QStringLiteral("FlowrateKFactorEdit")},
        {QStringLiteral("FlowmeterKFactorDecimalsGroup"), QStringLiteral("FlowmeterKFactorEdit")},
    };
    return edits.value(decimalsGroup);
}

const QString kConversionGroup = QStringLiteral("FlowmeterConversionGroup");

} // namespace

ParameterValues::ParameterValues(TDarizState& state, OperatorDialogs& dialogs) : m_state(state), m_dialogs(dialogs) {
    for (const ParameterDef& def : ParameterCatalogue::parameters()) {
        Value v{.def = &def, .enabled = def.initiallyEnabled};
        switch (def.kind) {
        case ParameterKind::OptionGroup:
            v.index = def.initial.toInt();
            break;
        case ParameterKind::NumberEdit:
        case ParameterKind::TextEdit:
            v.text = def.initial;
            break;
        case ParameterKind::TimePicker:
            v.time = QTime::fromString(def.initial, def.displayFormat);
            break;
        case ParameterKind::DatePicker:
            v.date = QDate::fromString(def.initial, def.displayFormat);
            break;
        }
        m_values.insert(def.name, v);
    }
    for (const QString& name : ParameterRules::calibrationEdits())
        m_values.insert(name, Value{});
    for (const UnitBoxDef& box : UnitButtons::boxes()) {
        UnitChoice choice{.box = &box};
        if (const std::optional<int> tag = ParameterRules::tagOfUnitIndex(box, m_values[box.groupName].index))
            choice.tag = *tag;
        m_units.insert(box.groupName, choice);
    }
    for (const QString& name : ParameterRules::displayNames())
        m_displays.insert(name, QString());
    UpdateValues();
}

ParameterValues::Value& ParameterValues::value(const QString& name) {
    const auto it = m_values.find(name);
    if (it == m_values.end())
        throw UnknownParameter(name);
    return it.value();
}

const ParameterValues::Value& ParameterValues::value(const QString& name) const {
    const auto it = m_values.constFind(name);
    if (it == m_values.constEnd())
        throw UnknownParameter(name);
    return it.value();
}

ParameterValues::Value& ParameterValues::valueOfKind(const QString& name, bool option) {
    Value& v = value(name);
    if ((v.def && v.def->kind == ParameterKind::OptionGroup) != option)
        throw UnknownParameter(name);
    return v;
}

const ParameterValues::Value& ParameterValues::valueOfKind(const QString& name, bool option) const {
    const Value& v = value(name);
    if ((v.def && v.def->kind == ParameterKind::OptionGroup) != option)
        throw UnknownParameter(name);
    return v;
}

int ParameterValues::optionIndex(const QString& name) const {
    return valueOfKind(name, true).index;
}

void ParameterValues::setOptionIndex(const QString& name, int index) {
    Value& v = valueOfKind(name, true);
    index = ParameterRules::limitedIndex(index, static_cast<int>(v.def->items.size()));
    if (index == v.index)
        return;
    v.index = index;
    optionChanged(name);
}

QString ParameterValues::optionText(const QString& name) const {
    const Value& v = valueOfKind(name, true);
    return v.def->items.value(v.index);
}

QString ParameterValues::text(const QString& name) const {
    const auto display = m_displays.constFind(name);
    if (display != m_displays.constEnd())
        return display.value();
    const Value& v = valueOfKind(name, false);
    if (v.def && (v.def->kind == ParameterKind::TimePicker || v.def->kind == ParameterKind::DatePicker))
        throw UnknownParameter(name);
    return v.text;
}

void ParameterValues::setText(const QString& name, const QString& text) {
    Value& v = valueOfKind(name, false);
    if (v.def && (v.def->kind == ParameterKind::TimePicker || v.def->kind == ParameterKind::DatePicker))
        throw UnknownParameter(name);
    if (v.text == text)
        return;
    v.text = text;
    editChanged(name);
}

QTime ParameterValues::time(const QString& name) const {
    const Value& v = value(name);
    if (!v.def || v.def->kind != ParameterKind::TimePicker)
        throw UnknownParameter(name);
    return v.time;
}

void ParameterValues::setTime(const QString& name, QTime time) {
    Value& v = value(name);
    if (!v.def || v.def->kind != ParameterKind::TimePicker)
        throw UnknownParameter(name);
    // A time picker holds whole seconds of a valid time of day; an invalid time leaves it unchanged.
    if (time.isValid())
        v.time = QTime(time.hour(), time.minute(), time.second());
}

QDate ParameterValues::date(const QString& name) const {
    const Value& v = value(name);
    if (!v.def || v.def->kind != ParameterKind::DatePicker)
        throw UnknownParameter(name);
    return v.date;
}

void ParameterValues::setDate(const QString& name, QDate date) {
    Value& v = value(name);
    if (!v.def || v.def->kind != ParameterKind::DatePicker)
        throw UnknownParameter(name);
    if (date.isValid())
        v.date = date;
}

bool ParameterValues::isEnabled(const QString& name) const {
    return value(name).enabled;
}

void ParameterValues::setEnabled(const QString& name, bool enabled) {
    value(name).enabled = enabled;
}

void ParameterValues::setDisplayText(const QString& name, const QString& text) {
    const auto display = m_displays.find(name);
    if (display == m_displays.end())
        throw UnknownParameter(name);
    display.value() = text;
}

void ParameterValues::optionChanged(const QString& name) {
    if (name == kConversionGroup) {
        FlowmeterConversionGroupExit();
        return;
    }
    const auto unit = m_units.find(name);
    if (unit != m_units.end()) {
        setUnitIndex(unit.value(), m_values[name].index);
        UpdateValuesModified();
        return;
    }
    const QString kFactorEdit = kFactorEditOf(name);
    if (!kFactorEdit.isEmpty()) {
        checkKFactor(kFactorEdit, m_values[name].index);
        return;
    }
    if (refreshesOnChange(name))
        UpdateValuesModified();
}

void ParameterValues::editChanged(const QString& name) {
    if (refreshesOnChange(name))
        UpdateValuesModified();
}

void ParameterValues::UpdateValuesModified() {
    UpdateValues();
}

void ParameterValues::checkKFactor(const QString& editName, int decimalsIndex) {
    setText(editName, ParameterRules::checkedKFactor(m_values[editName].text, decimalsIndex));
    UpdateValues();
}

void ParameterValues::setUnitIndex(UnitChoice& choice, int unitIndex) {
    if (const std::optional<int> tag = ParameterRules::tagOfUnitIndex(*choice.box, unitIndex))
        choice.tag = *tag;
}

void ParameterValues::ApplyConversionToUnitBox(UnitChoice& choice, int mode) {
    if (choice.tag < 0 || ParameterRules::unitAllowed(choice.tag, mode))
        return;
    choice.tag = -1;
    if (const std::optional<int> tag = ParameterRules::defaultTag(*choice.box, mode)) {
        choice.tag = *tag;
        setOptionIndex(choice.box->groupName, UnitButtons::unitIndex(*tag));
    }
}

void ParameterValues::FlowmeterConversionGroupExit() {
    Value& conversion = m_values[kConversionGroup];
    const int mode = conversion.index;
    if (m_state.LoadingValues) {
        m_state.ConfirmedConversion = mode;
    } else if (m_dialogs.showMessage(ParameterRules::unitResetQuestion()) == DialogButton::Yes) {
        ApplyConversionToUnitBox(m_units[QStringLiteral("FlowmeterUnitGroup")], mode);
        m_state.ConfirmedConversion = mode;
        ApplyConversionToUnitBox(m_units[QStringLiteral("TotalUnitGroup")], mode);
        ApplyConversionToUnitBox(m_units[QStringLiteral("FlowrateUnitGroup")], mode);
    } else {
        conversion.index = m_state.ConfirmedConversion;
        return;
    }
    UpdateValuesModified();
}

void ParameterValues::UpdateValues() {
    if (m_state.UpdatingValues)
        return;
    m_state.UpdatingValues = true;
    struct ClearOnExit {
        bool& flag;
        ~ClearOnExit() { flag = false; }
    } clear{m_state.UpdatingValues};

    for (const auto& [name, text] : ParameterRules::derivedDisplays(*this, QLocale().decimalPoint()))
        m_displays[name] = text;

    const int mode = m_values[kConversionGroup].index;
    for (const QString& group :
         {QStringLiteral("FlowmeterUnitGroup"), QStringLiteral("TotalUnitGroup"), QStringLiteral("FlowrateUnitGroup")})
        ApplyConversionToUnitBox(m_units[group], mode);

    setText(QStringLiteral("AnalogFilterEdit"),
            ParameterRules::checkedAnalogFilter(text(QStringLiteral("AnalogFilterEdit"))));

    const bool databits = ParameterRules::databitsEnabled(m_values[QStringLiteral("CommunicProtocolGroup")].index);
    if (!databits)
        setOptionIndex(QStringLiteral("CommunicDatabitsGroup"), 0);
    m_values[QStringLiteral("CommunicDatabitsGroup")].enabled = databits;
}
