// "Refresh" and "Clear Total" of the runtime values page.
#include "DarizState.h"
#include "DeviceOperations.h"
#include "FixedPoint.h"
#include "ModelCatalogue.h"
#include "OperatorDialogs.h"
#include "ParameterStore.h"
#include "RegisterAccess.h"
#include "RuntimeReadout.h"
#include "TransferView.h"

#include <QLocale>

namespace {

// Clear Total writes six zero bytes here. That is the register and width RuntimeReadout reads the
// total from.
constexpr int kTotalRegister = 566;

} // namespace

// Returns true only when the serial read back matches DeviceMode. Otherwise it shows the failure
// box and returns false. A different instrument sets the outcome to OtherInstrument and, if the
// check asks, switches to the home page. No answer leaves m_outcome as the caller set it.
bool DeviceOperations::sameInstrumentFor(const IdentityCheck& check) {
    quint32 found = 0;
    const RuntimeReadout::Instrument instrument = RuntimeReadout::CheckSameInstrument(m_context, &found);
    if (instrument == RuntimeReadout::Instrument::Same)
        return true;
    if (instrument == RuntimeReadout::Instrument::Different)
        m_outcome = Outcome::OtherInstrument;
    // NoAnswer is the one case that may use its own title: with noAnswerTitle empty, or for
    // Different, the box is titled check.title.
    const bool silent = instrument == RuntimeReadout::Instrument::NoAnswer;
    RuntimeReadout::showCheckFailure(m_context, instrument, found,
                                     silent && !check.noAnswerTitle.isEmpty() ? check.noAnswerTitle : check.title);
    if (!silent && check.homeOnOtherInstrument)
        m_context.view.setActivePage(QString::fromLatin1(ModelCatalogue::homePage));
    return false;
}

// Returns true without reading when the model hides the runtime page. Otherwise it makes that page
// active and highlighted, ends the transfer's batch update, and refreshes the store's values. Only
// then does it read the runtime values; the result is the read's.
bool DeviceOperations::readRuntimeAtEnd(ParameterStore::BatchScope& transfer) {
    const QString runtime = QStringLiteral("RuntimeSheet");
    if (!m_context.view.isPageShown(runtime))
        return true;
    m_context.view.setActivePage(runtime);
    m_context.view.setPageHighlighted(runtime, true);
    transfer.endUpdate();
    m_context.store.UpdateValues();
    return RuntimeReadout::ReadRuntimeValues(m_context);
}

void DeviceOperations::RefeshButtonClick() {
    // Set before any early return, so a handler that never reached the instrument reports Failed.
    // Only a successful exchange turns it into Done.
    m_outcome = Outcome::Failed;
    // A 3-byte serial read lies in 0 to 16777215, so -1 could never pass the identity check.
    // Nothing is sent.
    if (m_context.state.DeviceMode == -1)
        return;
    const Running running(*this);
    const QString title = QStringLiteral("Refresh");
    // The window stays disabled through the check and the read. Every return after this point
    // re-enables it.
    m_context.view.setWindowEnabled(false);
    if (!sameInstrumentFor({.title = title})) {
        m_context.view.setWindowEnabled(true);
        return;
    }
    m_context.view.setStatusText(1, QStringLiteral(" Status: refreshing operator values..."));
    if (RuntimeReadout::ReadRuntimeValues(m_context)) {
        m_outcome = Outcome::Done;
        m_context.view.setStatusText(1,
                                     QStringLiteral(" Status: operator values were read correctly from the device."));
    } else {
        m_context.view.setStatusText(1, QStringLiteral(" Status: operator values were not read correctly from the "
                                                       "device. Please re-read the operator values."));
        m_context.dialogs.showMessage(
            MessageRequest{.text = QStringLiteral("Error during communication. Please retry the operation."),
                           .caption = title,
                           .icon = DialogIcon::Error,
                           .buttons = DialogButton::Ok});
    }
    m_context.view.setWindowEnabled(true);
}

void DeviceOperations::ClearTotalButtonClick() {
    m_outcome = Outcome::Failed;
    if (m_context.state.DeviceMode == -1)
        return;
    const Running running(*this);
    const QString title = QStringLiteral("Clear Total");
    m_context.view.setWindowEnabled(false);
    if (!sameInstrumentFor({.title = title})) {
        m_context.view.setWindowEnabled(true);
        return;
    }
    m_context.view.setStatusText(1, QStringLiteral(" Status: clearing total..."));
    // Writing six bytes clears ceil(6/2) = 3 registers, 566 to 568, the whole total in one
    // request.
    if (RegisterAccess::write(m_context, kTotalRegister, 6, 0)) {
        m_outcome = Outcome::Done;
        // The display is set locally rather than re-read. It is zero with the total's decimals
        // from the store and the locale's decimal point, as ReadRuntimeValues would show it.
        m_context.store.setDisplayText(Param::TotalValueLabel,
                                       insertDecimalPoint(QStringLiteral("0"),
                                                          m_context.store.optionIndex(Param::TotalDecimalsGroup),
                                                          QLocale().decimalPoint()));
        m_context.view.setStatusText(1, QStringLiteral(" Status: total value was cleared correctly."));
        m_context.dialogs.showMessage(MessageRequest{.text = QStringLiteral("Cleared total value correctly."),
                                                     .caption = title,
                                                     .icon = DialogIcon::Information,
                                                     .buttons = DialogButton::Ok});
    } else {
        m_context.view.setStatusText(
            1, QStringLiteral(" Status: total value was not cleared correctly. Please re-clear the total value."));
        m_context.dialogs.showMessage(
            MessageRequest{.text = QStringLiteral("Error during communication. Please retry the operation."),
                           .caption = title,
                           .icon = DialogIcon::Error,
                           .buttons = DialogButton::Ok});
    }
    m_context.view.setWindowEnabled(true);
}
