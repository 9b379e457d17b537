/*
 * Defines the fixed key order of configuration files and the separate order in which factory
 * values are set, each built once into a function-local static. entries() pairs every file key
 * with its catalogue definition and value kind; a name the catalogue lacks throws UnknownParameter
 * on first use. carries() decides per parameter whether a given file includes it: default files
 * drop parameters not marked inDefaultFile, and linearisation keys go only into files of R412
 * names.
 */
#include "FileLayout.h"

#include "ParameterCatalogue.h"
#include "ParameterStore.h"

namespace {

// Every name in both tables passes through here, so a misspelt entry fails at the first call of
// entries() instead of quietly dropping a key.
const ParameterDef* row(const QString& name) {
    // A file key that names no parameter would be skipped in every file: refuse it, in release builds too.
    const ParameterDef* def = ParameterCatalogue::find(name);
    if (!def)
        throw UnknownParameter(name);
    return def;
}

QList<FileEntry> buildEntries() {
    // Keys written before the linearisation table. The value kind tells how each is written and
    // read: option index, integer, text or time.
    const struct {
        const char* control;
        FileValue value;
    } head[] = {
        {"TotalUnitGroup", FileValue::Index},
        {"TotalDecimalsGroup", FileValue::Index},
        {"TotalKFactorDecimalsGroup", FileValue::Index},
        {"TotalKFactorEdit", FileValue::Integer},
        {"TotalMultiplyGroup", FileValue::Index},
        {"FlowrateUnitGroup", FileValue::Index},
        {"FlowrateIntervalGroup", FileValue::Index},
        {"FlowrateDecimalsGroup", FileValue::Index},
        {"FlowrateKFactorDecimalsGroup", FileValue::Index},
        {"FlowrateKFactorEdit", FileValue::Integer},
        {"FlowratePulsesEdit", FileValue::Integer},
        {"FlowrateCutoffEdit", FileValue::Integer},
        {"DisplayFunctionGroup", FileValue::Index},
        {"DisplayBrightnessGroup", FileValue::Index},
        {"DisplayBargraphGroup", FileValue::Index},
        {"DisplayBargraphEdit", FileValue::Integer},
        {"PowermanagementLCDNewGroup", FileValue::Index},
        {"FlowmeterSignalGroup", FileValue::Index},
        {"FlowmeterConversionGroup", FileValue::Index},
        {"FlowmeterUnitGroup", FileValue::Index},
        {"FlowmeterKFactorEdit", FileValue::Integer},
        {"FlowmeterKFactorDecimalsGroup", FileValue::Index},
        {"LinearisationEnableGroup", FileValue::Index},
        {"LinearisationDecimalsGroup", FileValue::Index},
        {"LinearisationFactorGroup", FileValue::Index},
    };
    // Keys written after the linearisation table.
    const struct {
        const char* control;
        FileValue value;
    } tail[] = {
        {"AnalogEnableGroup", FileValue::Index},     {"AnalogMinEdit", FileValue::Integer},
        {"AnalogMaxEdit", FileValue::Integer},       {"AnalogCutoffEdit", FileValue::Integer},
        {"AnalogTuneMinEdit", FileValue::Integer},   {"AnalogTuneMaxEdit", FileValue::Integer},
        {"AnalogFilterEdit", FileValue::Integer},    {"PulseWidthEdit", FileValue::Integer},
        {"PulseDecimalsGroup", FileValue::Index},    {"PulseAmountEdit", FileValue::Integer},
        {"CommunicProtocolGroup", FileValue::Index}, {"CommunicSpeedGroup", FileValue::Index},
        {"CommunicAddressEdit", FileValue::Text},    {"CommunicDatabitsGroup", FileValue::Index},
        {"CommunicParityGroup", FileValue::Index},   {"CommDelayEdit", FileValue::Integer},
        {"DataLogIntervalGroup", FileValue::Index},  {"DataLogDailyGroup", FileValue::Index},
        {"DataLogDaily1", FileValue::Time},          {"DataLogDaily2", FileValue::Time},
        {"OthersTagEdit", FileValue::Integer},       {"OthersKeylockGroup", FileValue::Index},
        {"OthersPasswordEdit", FileValue::Text},     {"OthersModelEdit", FileValue::Text},
        {"OthersVersionEdit", FileValue::Text},      {"OthersSerialEdit", FileValue::Text},
    };

    QList<FileEntry> entries;
    for (const auto& e : head)
        entries.append(FileEntry{.parameter = row(QString::fromLatin1(e.control)), .value = e.value});
    // All frequencies first, then all factors.
    for (const char* prefix : {"FrequencyEdit", "FactorEdit"})
        for (const QString& r : ParameterCatalogue::linearisationRows())
            entries.append(FileEntry{.parameter = row(QString::fromLatin1(prefix) + r), .value = FileValue::Integer});
    for (const auto& e : tail)
        entries.append(FileEntry{.parameter = row(QString::fromLatin1(e.control)), .value = e.value});
    return entries;
}

// This list is kept apart from the file tables and differs from them. The flowmeter unit comes
// before conversion and the K factor decimals before the K factor, pickTime and pickDate appear
// only here, and the Others keys are in another order. A new parameter must be added to each list
// on its own.
QStringList buildFactoryOrder() {
    QStringList order{
        QStringLiteral("TotalUnitGroup"),
        QStringLiteral("TotalDecimalsGroup"),
        QStringLiteral("TotalKFactorDecimalsGroup"),
        QStringLiteral("TotalKFactorEdit"),
        // Without it a factory configuration, and every default file created from one, would keep whatever multiply
        // factor the pages held before.
        QStringLiteral("TotalMultiplyGroup"),
        QStringLiteral("FlowrateUnitGroup"),
        QStringLiteral("FlowrateIntervalGroup"),
        QStringLiteral("FlowrateDecimalsGroup"),
        QStringLiteral("FlowrateKFactorDecimalsGroup"),
        QStringLiteral("FlowrateKFactorEdit"),
        QStringLiteral("FlowratePulsesEdit"),
        QStringLiteral("FlowrateCutoffEdit"),
        QStringLiteral("DisplayFunctionGroup"),
        QStringLiteral("DisplayBrightnessGroup"),
        QStringLiteral("DisplayBargraphGroup"),
        QStringLiteral("DisplayBargraphEdit"),
        QStringLiteral("PowermanagementLCDNewGroup"),
        QStringLiteral("FlowmeterSignalGroup"),
        QStringLiteral("FlowmeterUnitGroup"),
        QStringLiteral("FlowmeterConversionGroup"),
        QStringLiteral("FlowmeterKFactorDecimalsGroup"),
        QStringLiteral("FlowmeterKFactorEdit"),
        QStringLiteral("LinearisationEnableGroup"),
        QStringLiteral("LinearisationDecimalsGroup"),
        QStringLiteral("LinearisationFactorGroup"),
    };
    // The linearisation rows follow the same frequency-then-factor order as in the file.
    for (const QString& r : ParameterCatalogue::linearisationRows())
        order << QStringLiteral("FrequencyEdit") + r;
    for (const QString& r : ParameterCatalogue::linearisationRows())
        order << QStringLiteral("FactorEdit") + r;
    order << QStringList{
        QStringLiteral("AnalogEnableGroup"),
        QStringLiteral("AnalogMinEdit"),
        QStringLiteral("AnalogMaxEdit"),
        QStringLiteral("AnalogCutoffEdit"),
        QStringLiteral("AnalogTuneMinEdit"),
        QStringLiteral("AnalogTuneMaxEdit"),
        QStringLiteral("AnalogFilterEdit"),
        QStringLiteral("PulseWidthEdit"),
        QStringLiteral("PulseDecimalsGroup"),
        QStringLiteral("PulseAmountEdit"),
        QStringLiteral("CommunicProtocolGroup"),
        QStringLiteral("CommunicSpeedGroup"),
        QStringLiteral("CommunicAddressEdit"),
        QStringLiteral("CommunicDatabitsGroup"),
        QStringLiteral("CommunicParityGroup"),
        QStringLiteral("CommDelayEdit"),
        QStringLiteral("DataLogIntervalGroup"),
        QStringLiteral("DataLogDailyGroup"),
        QStringLiteral("DataLogDaily1"),
        QStringLiteral("DataLogDaily2"),
        QStringLiteral("pickTime"),
        QStringLiteral("pickDate"),
        QStringLiteral("OthersModelEdit"),
        QStringLiteral("OthersVersionEdit"),
        QStringLiteral("OthersSerialEdit"),
        QStringLiteral("OthersPasswordEdit"),
        QStringLiteral("OthersTagEdit"),
        QStringLiteral("OthersKeylockGroup"),
    };
    return order;
}

} // namespace

namespace FileLayout {

const QList<FileEntry>& entries() {
    // Built on the first call. If row() throws, the static stays uninitialised and the next call
    // tries again.
    static const QList<FileEntry> list = buildEntries();
    return list;
}

const QStringList& factoryOrder() {
    static const QStringList order = buildFactoryOrder();
    return order;
}

bool hasLinearisation(const QString& configName) {
    // The prefix test is case-sensitive: "R412" and "R412A" match, "r412" does not.
    return configName.startsWith(QStringLiteral("R412"));
}

// Example: a default file leaves out any parameter not marked inDefaultFile. Otherwise a
// LinearisationSheet parameter is carried for "R412..." names only, and parameters on any other
// page are always carried.
bool carries(const ParameterDef& def, const QString& configName, bool isDefault) {
    if (isDefault && !def.inDefaultFile)
        return false;
    return hasLinearisation(configName) || def.page != QStringLiteral("LinearisationSheet");
}

} // namespace FileLayout
