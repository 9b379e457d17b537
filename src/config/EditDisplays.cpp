/*
 * Maps edit control names to the names of the label controls and fixed unit text that are shown
 * beside them. The comparison reads these rows to build an item's shown value. find looks a row up
 * by the edit's exact name.
 */
#include "EditDisplays.h"

namespace EditDisplays {

const QList<EditDisplay>& all() {
    // A function-local static is built once, on the first call, and lives until the program ends,
    // so pointers from find stay valid. A null entry means that display is absent.
    static const QList<EditDisplay> rows{
        {"TotalKFactorEdit", "TotalKFactorValueLabel", "TotalKFactorUnitLabel", nullptr},
        {"FlowrateKFactorEdit", "FlowrateKFactorValueLabel", "FlowrateKFactorUnitLabel", nullptr},
        {"FlowratePulsesEdit", "FlowratePulsesValueLabel", nullptr, nullptr},
        {"FlowrateCutoffEdit", "FlowrateCutoffValueLabel", "FlowrateCutoffUnitLabel", "sec"},
        {"FlowmeterKFactorEdit", "FlowmeterKFactorValueLabel", "FlowmeterKFactorUnitLabel", nullptr},
        {"DisplayBargraphEdit", nullptr, "DisplayBargraphUnitLabel", nullptr},
        {"AnalogMinEdit", "AnalogMinValueLabel", "AnalogMinUnitLabel", nullptr},
        {"AnalogMaxEdit", "AnalogMaxValueLabel", "AnalogMaxUnitLabel", nullptr},
        {"AnalogCutoffEdit", "AnalogCutoffValueLabel", "AnalogCutoffUnitLabel", "%"},
        {"AnalogTuneMinEdit", "AnalogTuneMinValueLabel", nullptr, nullptr},
        {"AnalogTuneMaxEdit", "AnalogTuneMaxValueLabel", nullptr, nullptr},
        {"AnalogFilterEdit", "AnalogFilterValueLabel", nullptr, nullptr},
        {"PulseAmountEdit", "PulseAmountValueLabel", "PulseAmountUnitLabel", nullptr},
        {"PulseWidthEdit", "PulseWidthValueLabel", "PulseWidthUnitLabel",
         "s (active signal time / minimum inactive signal time)"},
        {"CommDelayEdit", nullptr, "CommDelayUnitLabel", "ms"},
        {"OthersTagEdit", "OthersTagLabel", nullptr, nullptr},
    };
    return rows;
}

// This is a linear scan with an exact, case-sensitive match that returns the first matching row.
// An edit that is not listed gives nullptr, and the comparison then shows its plain text.
const EditDisplay* find(const QString& edit) {
    for (const EditDisplay& row : all())
        if (edit == QLatin1String(row.edit))
            return &row;
    return nullptr;
}

} // namespace EditDisplays
