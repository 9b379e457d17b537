#include "ParameterSnapshot.h"

#include "ParameterCatalogue.h"
#include "ParameterRules.h"

ParameterSnapshot::ParameterSnapshot(const ParameterStore& store) {
    for (const ParameterDef& def : ParameterCatalogue::parameters()) {
        ParameterValue value{.def = &def, .enabled = store.isEnabled(def.name)};
        switch (def.kind) {
        case ParameterKind::OptionGroup:
            value.index = store.optionIndex(def.name);
            break;
        case ParameterKind::NumberEdit:
        case ParameterKind::TextEdit:
            value.text = store.text(def.name);
            break;
        case ParameterKind::TimePicker:
            value.time = store.time(def.name);
            break;
        case ParameterKind::DatePicker:
            value.date = store.date(def.name);
            break;
        }
        m_values.append(value);
    }
    for (const QString& edit : ParameterRules::calibrationEdits())
        m_calibrationEdits.append({edit, store.text(edit)});
}

void ParameterSnapshot::restore(ParameterStore& store) const {
    // The unit type before the units, which it decides the choice of; the choices before the edits, since a change
    // of a K-factor's decimals raises the K-factor to its least value and would spoil one put back before them.
    const QString unitType = QStringLiteral("FlowmeterConversionGroup");
    for (const ParameterValue& value : m_values)
        if (value.def->name == unitType)
            store.setOptionIndex(unitType, value.index);
    for (const ParameterValue& value : m_values)
        if (value.def->kind == ParameterKind::OptionGroup)
            store.setOptionIndex(value.def->name, value.index);
    for (const ParameterValue& value : m_values) {
        const QString& name = value.def->name;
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
        store.setEnabled(name, value.enabled);
    }
    for (const auto& [edit, text] : m_calibrationEdits)
        store.setText(edit, text);
}
