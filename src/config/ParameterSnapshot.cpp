/*
 * Copies every catalogue parameter's value and enabled state, plus the calibration edits' texts,
 * out of a store when constructed, and writes them back in restore. Restore runs three passes over
 * the same list: the unit type alone, then every option group, then the edits and pickers with the
 * enabled states. The order matters because option changes in the store can rewrite unit choices
 * and K-factor edits. A filter limits restore to the parameters it accepts and then leaves the
 * calibration edits as they are.
 */
#include "ParameterSnapshot.h"

#include "ParameterCatalogue.h"

ParameterSnapshot::ParameterSnapshot(const ParameterStore& store) {
    for (const ParameterDef& def : ParameterCatalogue::parameters()) {
        const ParameterKey key = ParameterKey::fromName(def.name);
        // Only the field matching the def's kind is filled; the others keep their defaults and are
        // ignored on restore.
        ParameterValue value{.def = &def, .enabled = store.isEnabled(key)};
        switch (def.kind) {
        case ParameterKind::OptionGroup:
            value.index = store.optionIndex(key);
            break;
        case ParameterKind::NumberEdit:
        case ParameterKind::TextEdit:
            value.text = store.text(key);
            break;
        case ParameterKind::TimePicker:
            value.time = store.time(key);
            break;
        case ParameterKind::DatePicker:
            value.date = store.date(key);
            break;
        }
        m_values.append(value);
    }
    for (const ParameterKey edit : Param::calibrationEdits())
        m_calibrationEdits.append({edit, store.text(edit)});
}

void ParameterSnapshot::restore(ParameterStore& store, const std::function<bool(const ParameterDef&)>& only) const {
    // An empty function accepts every parameter, so a default restore puts back the whole
    // configuration.
    const auto taken = [&only](const ParameterValue& value) {
        return !only || only(*value.def);
    };
    // The unit type before the units, which it decides the choice of; the choices before the edits, since a change
    // of a K-factor's decimals raises the K-factor to its least value and would spoil one put back before them.
    const ParameterKey unitType = Param::FlowmeterConversionGroup;
    for (const ParameterValue& value : m_values)
        if (value.def->name == unitType.name() && taken(value))
            store.setOptionIndex(unitType, value.index);
    // The unit type comes round again here with the index it already holds; ParameterValues
    // returns early on an unchanged index, so nothing runs twice.
    for (const ParameterValue& value : m_values)
        if (value.def->kind == ParameterKind::OptionGroup && taken(value))
            store.setOptionIndex(ParameterKey::fromName(value.def->name), value.index);
    for (const ParameterValue& value : m_values) {
        if (!taken(value))
            continue;
        const ParameterKey name = ParameterKey::fromName(value.def->name);
        switch (value.def->kind) {
        case ParameterKind::OptionGroup:
            break;
        case ParameterKind::NumberEdit:
        case ParameterKind::TextEdit:
            store.setText(name, value.text);
            break;
        case ParameterKind::TimePicker:
            store.setTime(name, value.time);
            break;
        case ParameterKind::DatePicker:
            store.setDate(name, value.date);
            break;
        }
        // This pass also visits the option groups, so their enabled states are put back after all
        // values, including the data bits that UpdateValues disables.
        store.setEnabled(name, value.enabled);
    }
    // A filtered restore stops here, so calibration edits are only put back by a full restore.
    if (only)
        return;
    for (const auto& [edit, text] : m_calibrationEdits)
        store.setText(edit, text);
}
