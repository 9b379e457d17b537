/*
 * Holds the configuration as a name-keyed map of values built from the catalogue, together with
 * each unit box's chosen button and the texts of the derived displays. Every setter checks the
 * name and kind, stores the value, and emits changed only on a real change. Option changes then
 * run optionChanged, which follows the unit type, keeps unit buttons in step with their groups,
 * rechecks K-factors and refreshes the displays. UpdateValues recomputes the displays and enforces
 * cross-parameter rules inside an update batch, so its own setters do not start further refreshes.
 * The batch flags and the last confirmed unit type live in the shared TDarizState.
 */
#include "ParameterValues.h"

#include "DarizState.h"
#include "ParameterCatalogue.h"
#include "ParameterRules.h"
#include "UnitButtons.h"

#include <QLocale>
#include <optional>

namespace {

const QString kConversionGroup = Param::FlowmeterConversionGroup.name();

} // namespace

ParameterValues::ParameterValues(TDarizState& state, OperatorDialogs& dialogs, QObject* parent)
    : QObject(parent), m_state(state), m_dialogs(dialogs) {
    for (const ParameterDef& def : ParameterCatalogue::parameters()) {
        // Calibration edits are added later with no def, so the kind checks treat them as text
        // edits, and the time and date calls reject them.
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
            // A text that does not match displayFormat yields an invalid time or date.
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
        // Each unit box starts at the button of its group's initial index; with no matching
        // button, the tag keeps its default.
        if (const std::optional<int> tag = ParameterRules::tagOfUnitIndex(box, m_values[box.groupName].index))
            choice.tag = *tag;
        m_units.insert(box.groupName, choice);
    }
    for (const QString& name : ParameterRules::displayNames())
        m_displays.insert(name, QString());
    // The first refresh moves the initial "No unit" of the total to the default of the initial unit type, after it
    // built the labels; the second shows the moved unit, so the store starts out consistent.
    UpdateValues();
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

// Pass option as true to require an option group; false accepts every other entry, def-less
// calibration edits included. For example, optionIndex on a number edit throws.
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

int ParameterValues::optionIndex(ParameterKey key) const {
    return valueOfKind(key.name(), true).index;
}

void ParameterValues::setOptionIndex(ParameterKey key, int index) {
    const QString name = key.name();
    Value& v = valueOfKind(name, true);
    // With 3 items, index 7 becomes 2 and -1 becomes 0. Because an unchanged index returns early,
    // setting the same option again emits nothing and runs no handling.
    index = ParameterRules::limitedIndex(index, static_cast<int>(v.def->items.size()));
    if (index == v.index)
        return;
    v.index = index;
    emit changed(name);
    optionChanged(name);
}

QString ParameterValues::optionText(ParameterKey key) const {
    const QString name = key.name();
    const Value& v = valueOfKind(name, true);
    // QList::value gives an empty text when the index lies outside the items.
    return v.def->items.value(v.index);
}

QString ParameterValues::text(ParameterKey key) const {
    const QString name = key.name();
    // Displays are looked up first, so text() serves derived labels as well; setText still rejects
    // them, because they are not in m_values.
    const auto display = m_displays.constFind(name);
    if (display != m_displays.constEnd())
        return display.value();
    const Value& v = valueOfKind(name, false);
    if (v.def && (v.def->kind == ParameterKind::TimePicker || v.def->kind == ParameterKind::DatePicker))
        throw UnknownParameter(name);
    return v.text;
}

void ParameterValues::setText(ParameterKey key, const QString& text) {
    const QString name = key.name();
    Value& v = valueOfKind(name, false);
    if (v.def && (v.def->kind == ParameterKind::TimePicker || v.def->kind == ParameterKind::DatePicker))
        throw UnknownParameter(name);
    if (v.text == text)
        return;
    v.text = text;
    emit changed(name);
    // Only definitions marked refreshesDisplays mark the configuration modified and recompute;
    // def-less calibration edits never do.
    if (v.def && v.def->refreshesDisplays)
        UpdateValuesModified();
}

QTime ParameterValues::time(ParameterKey key) const {
    const QString name = key.name();
    const Value& v = value(name);
    if (!v.def || v.def->kind != ParameterKind::TimePicker)
        throw UnknownParameter(name);
    return v.time;
}

void ParameterValues::setTime(ParameterKey key, QTime time) {
    const QString name = key.name();
    Value& v = value(name);
    if (!v.def || v.def->kind != ParameterKind::TimePicker)
        throw UnknownParameter(name);
    // A time picker holds whole seconds of a valid time of day; an invalid time leaves it unchanged.
    if (!time.isValid())
        return;
    // Milliseconds are dropped, so 10:15:30.250 is stored as 10:15:30, and setting any time within
    // that same second later emits nothing.
    const QTime seconds(time.hour(), time.minute(), time.second());
    if (seconds == v.time)
        return;
    v.time = seconds;
    emit changed(name);
}

QDate ParameterValues::date(ParameterKey key) const {
    const QString name = key.name();
    const Value& v = value(name);
    if (!v.def || v.def->kind != ParameterKind::DatePicker)
        throw UnknownParameter(name);
    return v.date;
}

void ParameterValues::setDate(ParameterKey key, QDate date) {
    const QString name = key.name();
    Value& v = value(name);
    if (!v.def || v.def->kind != ParameterKind::DatePicker)
        throw UnknownParameter(name);
    if (!date.isValid() || date == v.date)
        return;
    v.date = date;
    emit changed(name);
}

bool ParameterValues::isEnabled(ParameterKey key) const {
    return value(key.name()).enabled;
}

void ParameterValues::setEnabled(ParameterKey key, bool enabled) {
    const QString name = key.name();
    Value& v = value(name);
    if (v.enabled == enabled)
        return;
    v.enabled = enabled;
    emit changed(name);
}

// Accepts only display names; a parameter name throws even though it is a valid key.
void ParameterValues::setDisplayText(ParameterKey key, const QString& text) {
    const QString name = key.name();
    const auto display = m_displays.find(name);
    if (display == m_displays.end())
        throw UnknownParameter(name);
    if (display.value() == text)
        return;
    display.value() = text;
    emit changed(name);
}

void ParameterValues::setUpdating(bool updating) {
    m_state.UpdatingValues = updating;
}

void ParameterValues::setLoading(bool loading) {
    m_state.LoadingValues = loading;
}

void ParameterValues::commitPendingEdit() {
    emit pendingEditCommitRequested();
}

// A negative tag means no button is chosen, as ApplyConversionToUnitBox sets -1 while it switches
// units.
int ParameterValues::unitTag(const QString& unitGroup) const {
    const auto unit = m_units.constFind(unitGroup);
    if (unit == m_units.constEnd())
        throw UnknownParameter(unitGroup);
    return unit->tag;
}

// Leaving an entry whose def names a K-factor edit (its decimals group) marks the configuration
// modified and checks that edit. Other names use their leave check, and a K-factor edit is routed
// through its decimals group.
void ParameterValues::leaveEntry(const QString& name) {
    const Value& entry = value(name);
    if (entry.def && !entry.def->kFactorEdit.isEmpty()) {
        if (!m_state.UpdatingValues)
            emit modified();
        checkKFactor(*entry.def);
        return;
    }
    const std::optional<ParameterRules::LeaveCheck> check = ParameterRules::leaveCheck(name);
    if (!check)
        return;
    const QString& text = entry.text;
    const ParameterKey key = ParameterKey::fromName(name);
    switch (*check) {
    case ParameterRules::LeaveCheck::Empty:
        setText(key, ParameterRules::checkedNotEmpty(text));
        break;
    case ParameterRules::LeaveCheck::Zero:
        setText(key, ParameterRules::checkedNotZero(text));
        break;
    case ParameterRules::LeaveCheck::Zero255:
        setText(key, ParameterRules::checkedNotZero255(text));
        break;
    case ParameterRules::LeaveCheck::TotalKFactor:
    case ParameterRules::LeaveCheck::FlowrateKFactor:
    case ParameterRules::LeaveCheck::FlowmeterKFactor:
        checkKFactor(*ParameterCatalogue::kFactorDecimalsOf(name));
        return;
    }
    // The Empty and Zero checks always refresh, even when setText found the text unchanged; the
    // K-factor paths refresh inside checkKFactor.
    UpdateValues();
}

void ParameterValues::optionChanged(const QString& name) {
    // The name was already validated by setOptionIndex, so operator[] finds an existing entry
    // here.
    const Value& option = m_values[name];
    if (name == kConversionGroup) {
        // When the operator declines, the index has already been reverted and the refresh below is
        // skipped.
        if (!FlowmeterConversionGroupExit())
            return;
    } else if (const auto unit = m_units.find(name); unit != m_units.end()) {
        if (const std::optional<int> tag = ParameterRules::tagOfUnitIndex(*unit->box, option.index))
            setUnitTag(unit.value(), *tag);
    } else if (!option.def->kFactorEdit.isEmpty()) {
        checkKFactor(*option.def);
    }
    if (option.def->refreshesDisplays)
        UpdateValuesModified();
}

void ParameterValues::UpdateValuesModified() {
    // Changes made inside an update batch, such as a device transfer or a refresh, never emit
    // modified.
    if (!m_state.UpdatingValues)
        emit modified();
    UpdateValues();
}

void ParameterValues::checkKFactor(const ParameterDef& decimalsGroup) {
    const QString& edit = decimalsGroup.kFactorEdit;
    // Reads both the edit's text and its decimals index; setText emits nothing if the check leaves
    // the text unchanged, and the refresh follows regardless.
    setText(ParameterKey::fromName(edit),
            ParameterRules::checkedKFactor(m_values[edit].text, m_values[decimalsGroup.name].index));
    UpdateValues();
}

void ParameterValues::setUnitTag(UnitChoice& choice, int tag) {
    if (choice.tag == tag)
        return;
    choice.tag = tag;
    // Signals under the unit group's name, the same name the option group uses, so a listener sees
    // button and index changes alike.
    emit changed(choice.box->groupName);
}

void ParameterValues::ApplyConversionToUnitBox(UnitChoice& choice, int mode) {
    // A box with no chosen button, or whose unit the mode allows, is left as it is.
    if (choice.tag < 0 || ParameterRules::unitAllowed(choice.tag, mode))
        return;
    // The tag is cleared first, so if the box has no default for the mode it stays at -1.
    // Otherwise the group index is moved too, and optionChanged then sets the same tag again,
    // which is a no-op.
    setUnitTag(choice, -1);
    if (const std::optional<int> tag = ParameterRules::defaultTag(*choice.box, mode)) {
        setUnitTag(choice, *tag);
        setOptionIndex(ParameterKey::fromName(choice.box->groupName), UnitButtons::unitIndex(*tag));
    }
}

bool ParameterValues::FlowmeterConversionGroupExit() {
    Value& conversion = m_values[kConversionGroup];
    const int mode = conversion.index;
    // While loading, the new type is accepted silently and recorded as confirmed, with no question
    // and no unit reset.
    if (m_state.LoadingValues) {
        m_state.ConfirmedConversion = mode;
    } else if (m_dialogs.showMessage(ParameterRules::unitResetQuestion()) == DialogButton::Yes) {
        ApplyConversionToUnitBox(m_units[Param::FlowmeterUnitGroup.name()], mode);
        m_state.ConfirmedConversion = mode;
        ApplyConversionToUnitBox(m_units[Param::TotalUnitGroup.name()], mode);
        ApplyConversionToUnitBox(m_units[Param::FlowrateUnitGroup.name()], mode);
    } else {
        // The index is written directly, not through setOptionIndex, so optionChanged is not
        // re-entered and the question is not asked again.
        conversion.index = m_state.ConfirmedConversion;
        emit changed(kConversionGroup);
        return false;
    }
    return true;
}

void ParameterValues::UpdateValues() {
    if (m_state.UpdatingValues)
        return;
    // Ended on every exit, so a failure inside cannot freeze the displays for the rest of the run.
    const BatchScope refreshing = beginBatch(Batch::Update);

    // The decimal separator of the current locale is passed in, so the computed labels follow the
    // system locale.
    for (const auto& [name, text] : ParameterRules::derivedDisplays(*this, QLocale().decimalPoint()))
        setDisplayText(name, text);

    const int mode = m_values[kConversionGroup].index;
    // This runs inside the batch, so the setOptionIndex calls in ApplyConversionToUnitBox reach
    // optionChanged, whose refresh returns at once and emits no modified.
    for (const ParameterKey group : {Param::FlowmeterUnitGroup, Param::TotalUnitGroup, Param::FlowrateUnitGroup})
        ApplyConversionToUnitBox(m_units[group.name()], mode);

    // On each refresh an analog filter of 0 is replaced by 1; an unchanged text returns early in
    // setText.
    setText(Param::AnalogFilterEdit, ParameterRules::checkedAnalogFilter(text(Param::AnalogFilterEdit)));

    const bool databits = ParameterRules::databitsEnabled(m_values[Param::CommunicProtocolGroup.name()].index);
    // When data bits are not selectable, they are forced to index 0 (8 bits) before the group is
    // disabled; the enabled state follows the protocol in both directions.
    if (!databits)
        setOptionIndex(Param::CommunicDatabitsGroup, 0);
    setEnabled(Param::CommunicDatabitsGroup, databits);
}
