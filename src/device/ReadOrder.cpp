/*
 * Builds the fixed list that "Read device" walks. Each entry is a page, whether the read visits
 * it, and the controls read there in order. pages() returns a reference to a function-local
 * static, so every caller shares one list, built on the first call. Pages may appear more than
 * once: CommunicationSheet and FlowmeterSheet each head two blocks, and the walker takes the
 * blocks in list order.
 */
#include "ReadOrder.h"

namespace ReadOrder {

namespace {

// Turns the literal names into Latin-1 QStrings. A null label leaves label empty, and an empty
// label means the catalogue's read label applies.
ReadItem item(const char* control, const char* label = nullptr) {
    return ReadItem{.control = QString::fromLatin1(control), .label = label ? QString::fromLatin1(label) : QString()};
}

} // namespace

const QList<ReadPage>& pages() {
    // C++ initializes this once, on the first call, even under concurrent calls.
    // FlowmeterConversionGroup occurs twice: the early block has no visit-specific label, and the
    // later one reads it as "Flowmeter - Unit type".
    static const QList<ReadPage> order{
        // The communication delay comes first, before any page is visited.
        {.page = QStringLiteral("CommunicationSheet"), .visit = false, .items = {item("CommDelayEdit")}},
        // The unit type is read before the Total page and again on the Flowmeter page.
        {.page = QStringLiteral("FlowmeterSheet"), .items = {item("FlowmeterConversionGroup")}},
        {.page = QStringLiteral("TotalSheet"),
         .items = {item("TotalUnitGroup"), item("TotalDecimalsGroup"), item("TotalKFactorDecimalsGroup"),
                   item("TotalKFactorEdit"), item("TotalMultiplyGroup")}},
        {.page = QStringLiteral("FlowrateSheet"),
         .items = {item("FlowrateUnitGroup"), item("FlowrateIntervalGroup"), item("FlowrateDecimalsGroup"),
                   item("FlowrateKFactorDecimalsGroup"), item("FlowrateKFactorEdit"), item("FlowratePulsesEdit"),
                   item("FlowrateCutoffEdit")}},
        {.page = QStringLiteral("DisplaySheet"),
         .items = {item("DisplayFunctionGroup"), item("PowermanagementLCDNewGroup"), item("DisplayBrightnessGroup"),
                   item("DisplayBargraphGroup"), item("DisplayBargraphEdit")}},
        {.page = QStringLiteral("FlowmeterSheet"),
         .items = {item("FlowmeterSignalGroup"), item("FlowmeterConversionGroup", "Flowmeter - Unit type"),
                   item("FlowmeterUnitGroup"), item("FlowmeterKFactorDecimalsGroup"), item("FlowmeterKFactorEdit")}},
        {.page = QStringLiteral("LinearisationSheet"),
         .items = {item("LinearisationEnableGroup"), item("LinearisationDecimalsGroup"), item(linearisationTable)}},
        {.page = QStringLiteral("AnalogSheet"),
         .items = {item("AnalogEnableGroup"), item("AnalogMinEdit"), item("AnalogMaxEdit"), item("AnalogCutoffEdit"),
                   item("AnalogTuneMinEdit"), item("AnalogTuneMaxEdit"), item("AnalogFilterEdit")}},
        {.page = QStringLiteral("PulseSheet"),
         .items = {item("PulseWidthEdit"), item("PulseDecimalsGroup"), item("PulseAmountEdit")}},
        {.page = QStringLiteral("CommunicationSheet"),
         .items = {item("CommunicProtocolGroup"), item("CommunicSpeedGroup"), item("CommunicAddressEdit"),
                   item("CommunicParityGroup"), item("CommunicDatabitsGroup")}},
        {.page = QStringLiteral("LogParamSheet"),
         .items = {item("DataLogIntervalGroup"), item("DataLogDailyGroup"), item("DataLogDaily1"),
                   item("DataLogDaily2"), item("pickTime"), item("pickDate")}},
        {.page = QStringLiteral("OthersSheet"),
         .items = {item("OthersModelEdit"), item("OthersVersionEdit"), item("OthersSerialEdit"),
                   item("OthersPasswordEdit"), item("OthersKeylockGroup"), item("OthersTagEdit")}},
    };
    return order;
}

} // namespace ReadOrder
