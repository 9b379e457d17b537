/*
 * Reads the identity check, the runtime values and their display format over RegisterAccess, and
 * turns raw counts into decimal text. readSample is the one reader of the three values:
 * ReadRuntimeValues formats its result with the store's decimals and the locale's point, and
 * RuntimePoller reports it as is. Every reader returns at the first failed request, so
 * RegisterAccess::failureText then explains that request.
 */
#include "RuntimeReadout.h"

#include "DarizState.h"
#include "FixedPoint.h"
#include "OperatorDialogs.h"
#include "ParameterCatalogue.h"
#include "ParameterRules.h"
#include "ParameterStore.h"
#include "RegisterAccess.h"
#include "ValueTexts.h"

#include <QLocale>

namespace RuntimeReadout {

namespace {

constexpr int kSerialCheckRegister = 2;
constexpr int kFlowRateRegister = 572;
constexpr int kTotalRegister = 566;
constexpr int kAccumulatedTotalRegister = 560;
constexpr int kTotalUnitRegister = 32;
constexpr int kFlowRateUnitRegister = 48;

} // namespace

Instrument CheckSameInstrument(DeviceContext& context, quint32* found) {
    std::uint64_t serial = 0;
    // Three bytes give 0 to 16777215. The comparison is made as a signed 64-bit value, so a
    // DeviceMode of -1 never matches.
    if (!RegisterAccess::read(context, kSerialCheckRegister, 3, serial))
        return Instrument::NoAnswer;
    if (found)
        *found = static_cast<quint32>(serial);
    return static_cast<qint64>(serial) == context.state.DeviceMode ? Instrument::Same : Instrument::Different;
}

void showCheckFailure(DeviceContext& context, Instrument outcome, quint32 found, const QString& title) {
    // Every outcome other than NoAnswer gets the mismatch text with the expected and found
    // numbers.
    const QString text =
        outcome == Instrument::NoAnswer
            ? QStringLiteral("Unable to communicate with device.")
            : QStringLiteral("Found a device with a different serialnumber!\r\nExpected: ") +
                  QString::number(context.state.DeviceMode) + QStringLiteral(" Found: ") +
                  ValueTexts::serialNumber(found) +
                  QStringLiteral("\r\nPlease go to the configuration page to identify this new device.");
    context.dialogs.showMessage(
        MessageRequest{.text = text, .caption = title, .icon = DialogIcon::Error, .buttons = DialogButton::Ok});
}

bool ReadRuntimeValues(DeviceContext& context) {
    const std::optional<Sample> sample = readSample(context);
    if (!sample)
        return false;
    ParameterStore& store = context.store;
    // Decimals come from the parameter store, the values the window holds, not from the
    // instrument. The units stay empty, since textsOf uses only the decimals.
    const Format format{.flowRateDecimals = store.optionIndex(Param::FlowrateDecimalsGroup),
                        .totalDecimals = store.optionIndex(Param::TotalDecimalsGroup)};
    // The locale's decimal point, unlike the fixed '.' of the logs.
    const SampleTexts texts = textsOf(*sample, format, QLocale().decimalPoint());
    store.setDisplayText(Param::FlowrateValueLabel, texts.flowRate);
    store.setDisplayText(Param::TotalValueLabel, texts.total);
    store.setDisplayText(Param::AccTotalValueLabel, texts.accumulatedTotal);
    return true;
}

std::optional<Format> readFormat(DeviceContext& context) {
    // Each option sits in the low byte of its own register: 32-33 read as 4 bytes, 48-50 as 6, high register first.
    std::uint64_t totalWords = 0;
    std::uint64_t flowWords = 0;
    if (!RegisterAccess::read(context, kTotalUnitRegister, 4, totalWords) ||
        !RegisterAccess::read(context, kFlowRateUnitRegister, 6, flowWords))
        return std::nullopt;
    // An index beyond the group's items counts as its last item, as the configuration read takes it.
    const auto index = [](std::uint64_t words, int fromLast, ParameterKey group) {
        // fromLast counts registers back from the last one read. With 48-50 read as 6 bytes,
        // register 50 is bits 0-15, 49 is bits 16-31 and 48 is bits 32-47, and the option is each
        // one's low byte. For example, flowWords 0x000300010002 gives unit 3, interval 1 and
        // decimals 2. find is dereferenced directly, so each group passed must be in the
        // catalogue.
        const auto count = static_cast<int>(ParameterCatalogue::find(group.name())->items.size());
        return ParameterRules::limitedIndex(static_cast<int>((words >> (16 * fromLast)) & 0xFF), count);
    };
    const auto option = [&index](std::uint64_t words, int fromLast, ParameterKey group) {
        // QList::value returns a default item rather than failing if the index lies outside the
        // items.
        return ParameterCatalogue::find(group.name())->items.value(index(words, fromLast, group));
    };
    return Format{.flowRateDecimals = index(flowWords, 0, Param::FlowrateDecimalsGroup),
                  .totalDecimals = index(totalWords, 0, Param::TotalDecimalsGroup),
                  .flowRateUnit = ParameterRules::rateUnitText(option(flowWords, 2, Param::FlowrateUnitGroup),
                                                               option(flowWords, 1, Param::FlowrateIntervalGroup)),
                  .totalUnit = ParameterRules::totalUnitText(option(totalWords, 1, Param::TotalUnitGroup))};
}

std::optional<Sample> readSample(DeviceContext& context) {
    std::uint64_t flowRate = 0;
    std::uint64_t total = 0;
    std::uint64_t accumulated = 0;
    // Because the chain stops at the first failure, lastLinkResult and the bus's last result
    // describe the failing request.
    if (!RegisterAccess::read(context, kFlowRateRegister, 4, flowRate) ||
        !RegisterAccess::read(context, kTotalRegister, 6, total) ||
        !RegisterAccess::read(context, kAccumulatedTotalRegister, 6, accumulated))
        return std::nullopt;
    // The flow rate's four bytes are taken as two's complement, so it can be negative: 0xFFFFFFFE
    // gives -2. Both totals stay unsigned.
    return Sample{.flowRate = static_cast<std::int32_t>(static_cast<std::uint32_t>(flowRate)),
                  .total = total,
                  .accumulatedTotal = accumulated};
}

// QString::number gives the raw count's digits, and insertDecimalPoint places the separator by the
// implied decimals. Total and accumulated total share totalDecimals.
SampleTexts textsOf(const Sample& sample, const Format& format, const QString& separator) {
    return {.flowRate = insertDecimalPoint(QString::number(sample.flowRate), format.flowRateDecimals, separator),
            .total = insertDecimalPoint(QString::number(sample.total), format.totalDecimals, separator),
            .accumulatedTotal =
                insertDecimalPoint(QString::number(sample.accumulatedTotal), format.totalDecimals, separator)};
}

} // namespace RuntimeReadout
