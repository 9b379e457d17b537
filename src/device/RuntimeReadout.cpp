#include "RuntimeReadout.h"

#include "DarizState.h"
#include "FixedPoint.h"
#include "OperatorDialogs.h"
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

} // namespace

Instrument CheckSameInstrument(DeviceContext& context, quint32* found) {
    std::uint64_t serial = 0;
    if (!RegisterAccess::read(context, kSerialCheckRegister, 3, serial))
        return Instrument::NoAnswer;
    if (found)
        *found = static_cast<quint32>(serial);
    return static_cast<qint64>(serial) == context.state.DeviceMode ? Instrument::Same : Instrument::Different;
}

void showCheckFailure(DeviceContext& context, Instrument outcome, quint32 found, const QString& title) {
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
    std::uint64_t flowRate = 0;
    std::uint64_t total = 0;
    std::uint64_t accumulated = 0;
    if (!RegisterAccess::read(context, kFlowRateRegister, 4, flowRate) ||
        !RegisterAccess::read(context, kTotalRegister, 6, total) ||
        !RegisterAccess::read(context, kAccumulatedTotalRegister, 6, accumulated))
        return false;
    ParameterStore& store = context.store;
    const QString separator = QLocale().decimalPoint();
    const int flowDecimals = store.optionIndex(Param::FlowrateDecimalsGroup);
    const int totalDecimals = store.optionIndex(Param::TotalDecimalsGroup);
    store.setDisplayText(Param::FlowrateValueLabel,
                         insertDecimalPoint(QString::number(static_cast<qint32>(static_cast<quint32>(flowRate))),
                                            flowDecimals, separator));
    store.setDisplayText(Param::TotalValueLabel, insertDecimalPoint(QString::number(total), totalDecimals, separator));
    store.setDisplayText(Param::AccTotalValueLabel,
                         insertDecimalPoint(QString::number(accumulated), totalDecimals, separator));
    return true;
}

} // namespace RuntimeReadout
