#include "WriteOrder.h"

namespace WriteOrder {

namespace {

WriteItem item(const char* control, WriteWhen when = WriteWhen::Always) {
    return WriteItem{.control = QString::fromLatin1(control), .when = when};
}

WriteItem placeholder(const char* kFactorControl, const char* label, WriteWhen when) {
    return WriteItem{
        .control = QString::fromLatin1(kFactorControl), .when = when, .placeholderLabel = QString::fromLatin1(label)};
}

} // namespace

const QList<WriteGroup>& groups() {
    constexpr WriteWhen hand = WriteWhen::UnitTypeHand;
    constexpr WriteWhen notHand = WriteWhen::UnitTypeNotHand;
    static const QList<WriteGroup> order{
        {.page = QStringLiteral("TotalSheet"),
         .items = {item("TotalUnitGroup"), item("TotalDecimalsGroup"),
                   placeholder("TotalKFactorEdit", "Total - K-Factor", hand), item("TotalKFactorDecimalsGroup", hand),
                   item("TotalKFactorEdit", hand), item("TotalMultiplyGroup")}},
        {.page = QStringLiteral("FlowrateSheet"),
         .items = {item("FlowrateUnitGroup"), item("FlowrateIntervalGroup"), item("FlowrateDecimalsGroup"),
                   placeholder("FlowrateKFactorEdit", "Flowrate - K-Factor Decimals", hand),
                   item("FlowrateKFactorDecimalsGroup", hand), item("FlowrateKFactorEdit", hand),
                   item("FlowratePulsesEdit"), item("FlowrateCutoffEdit")}},
        {.page = QStringLiteral("DisplaySheet"),
         .items = {item("DisplayFunctionGroup"), item("PowermanagementLCDNewGroup"), item("DisplayBrightnessGroup"),
                   item("DisplayBargraphGroup"), item("DisplayBargraphEdit")}},
        {.page = QStringLiteral("FlowmeterSheet"),
         .items = {item("FlowmeterSignalGroup"), item("FlowmeterUnitGroup", notHand),
                   placeholder("FlowmeterKFactorEdit", "Flowmeter - K-Factor Decimals", notHand),
                   item("FlowmeterKFactorDecimalsGroup", notHand), item("FlowmeterKFactorEdit", notHand)}},
        {.page = QStringLiteral("LinearisationSheet"),
         .items = {item("LinearisationEnableGroup"), item("LinearisationDecimalsGroup"), item(linearisationTable)}},
        {.page = QStringLiteral("AnalogSheet"),
         .items = {item("AnalogEnableGroup"), item("AnalogMinEdit"), item("AnalogMaxEdit"), item("AnalogCutoffEdit"),
                   item("AnalogTuneMinEdit", WriteWhen::TuneMinCalibrated),
                   item("AnalogTuneMaxEdit", WriteWhen::TuneMaxCalibrated), item("AnalogFilterEdit")}},
        {.page = QStringLiteral("PulseSheet"),
         .items = {item("PulseWidthEdit"), item("PulseDecimalsGroup"), item("PulseAmountEdit")}},
        // The link follows each of these settings once the instrument has accepted it.
        {.page = QStringLiteral("CommunicationSheet"),
         .items = {item("CommunicSpeedGroup"), item("CommunicAddressEdit"), item("CommunicProtocolGroup"),
                   item("CommunicDatabitsGroup", WriteWhen::DatabitsEnabled), item("CommunicParityGroup")}},
        {.page = QStringLiteral("LogParamSheet"),
         .items = {item("DataLogIntervalGroup"), item("DataLogDailyGroup"), item("DataLogDaily1"),
                   item("DataLogDaily2"), item("pickTime", WriteWhen::ClockChanged), item("pickDate")}},
        {.page = QStringLiteral("OthersSheet"),
         .items = {item("OthersPasswordEdit", WriteWhen::PasswordGiven), item("OthersKeylockGroup"),
                   item("OthersTagEdit")}},
    };
    return order;
}

} // namespace WriteOrder
