/*
 * Holds the fixed write order of "Write to device" as static tables and derives from them the
 * controls a write sends. groups and leadingItems build their lists on first call and afterwards
 * hand out references to the same lists. sentControls walks the leading items, then the groups of
 * shown pages, in that order. It expands the linearisation pseudo-control into its row edits,
 * leaves out items that only buttons bring in, and lists each other control once. It tests only
 * page visibility, never a WriteWhen condition.
 */
#include "WriteOrder.h"

#include "ParameterCatalogue.h"

namespace WriteOrder {

namespace {

// Most items are written unconditionally; a condition is given only where the item depends on the
// unit type, a button, the mode or the password.
WriteItem item(const char* control, WriteWhen when = WriteWhen::Always) {
    return WriteItem{.control = QString::fromLatin1(control), .when = when};
}

// The placeholder names the K-factor edit's own control, so its write lands in the same register
// as the K-factor written after the decimals.
WriteItem placeholder(const char* kFactorControl, const char* label, WriteWhen when) {
    return WriteItem{
        .control = QString::fromLatin1(kFactorControl), .when = when, .placeholderLabel = QString::fromLatin1(label)};
}

} // namespace

const QList<WriteGroup>& groups() {
    constexpr WriteWhen hand = WriteWhen::UnitTypeHand;
    constexpr WriteWhen notHand = WriteWhen::UnitTypeNotHand;
    // The order in each list is the write order: on the K-factor pages the placeholder comes
    // first, then the decimals, then the K-factor edit, so the real K-factor lands last.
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

const QList<LeadingItem>& leadingItems() {
    static const QList<LeadingItem> items{
        {.page = QStringLiteral("CommunicationSheet"), .control = QStringLiteral("CommDelayEdit"), .shown = false},
        {.page = QStringLiteral("FlowmeterSheet"),
         .control = QStringLiteral("FlowmeterConversionGroup"),
         .shown = true},
    };
    return items;
}

QStringList sentControls(const std::function<bool(const QString& page)>& pageShown) {
    QStringList controls;
    // Leading items go first and are not checked for duplicates.
    for (const LeadingItem& item : leadingItems())
        if (pageShown(item.page))
            controls << item.control;
    for (const WriteGroup& group : groups()) {
        if (!pageShown(group.page))
            continue;
        for (const WriteItem& item : group.items) {
            // The table name is no control of the window; each row text r from the catalogue gives
            // FrequencyEdit r and FactorEdit r, two entries per row.
            if (item.control == QString::fromLatin1(linearisationTable)) {
                for (const QString& row : ParameterCatalogue::linearisationRows())
                    controls << QStringLiteral("FrequencyEdit") + row << QStringLiteral("FactorEdit") + row;
                continue;
            }
            // The tune values and the clock time enter a write only after their buttons, so they
            // are never among the controls a write always sends.
            const bool buttonsOnly = item.when == WriteWhen::TuneMinCalibrated ||
                                     item.when == WriteWhen::TuneMaxCalibrated || item.when == WriteWhen::ClockChanged;
            // The placeholder and the K-factor edit share a control, so TotalKFactorEdit is listed
            // once, at its first place.
            if (!buttonsOnly && !controls.contains(item.control))
                controls << item.control;
        }
    }
    return controls;
}

} // namespace WriteOrder
