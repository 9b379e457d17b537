/*
 * Decides whether the log window may open. It first requires an identified instrument, then checks
 * that the one on the bus is still the same. It disables the main window for the check and enables
 * it again only on failure.
 */
#include "LogWindowOpening.h"

#include "DarizState.h"
#include "OperatorDialogs.h"
#include "RuntimeReadout.h"
#include "TransferView.h"

bool mayOpenLogWindow(DeviceContext& context) {
    // The log window has always titled these messages as a device write does; operators know them so.
    const QString title = QStringLiteral("Write Device");
    // -1 is the device mode that is answered with "No device found.".
    if (context.state.DeviceMode == -1) {
        context.dialogs.showMessage(MessageRequest{.text = QStringLiteral("No device found."),
                                                   .caption = title,
                                                   .icon = DialogIcon::Error,
                                                   .buttons = DialogButton::Ok});
        return false;
    }
    // The main window is disabled before the check, so it is already disabled when a successful
    // check lets the log window open.
    context.view.setWindowEnabled(false);
    quint32 found = 0;
    // found is filled by the check and handed on to the failure message.
    const RuntimeReadout::Instrument instrument = RuntimeReadout::CheckSameInstrument(context, &found);
    if (instrument == RuntimeReadout::Instrument::Same)
        return true;
    RuntimeReadout::showCheckFailure(context, instrument, found, title);
    context.view.setWindowEnabled(true);
    // Only a different instrument also switches the main window to its configuration page.
    if (instrument == RuntimeReadout::Instrument::Different)
        context.view.setActivePage(QStringLiteral("ConfigurationSheet"));
    return false;
}
