/*
 * Holds the operator's side of the device tests: the dialog requests that the write and read paths
 * are expected to show, a builder for simulator fault rules, and helpers that script each dialog's
 * answer before clicking the button that raises the dialogs.
 */
#include "WriteTestSteps.h"

MessageRequest message(const QString& text, const QString& caption, DialogIcon icon, DialogButtons buttons) {
    return MessageRequest{.text = text, .caption = caption, .icon = icon, .buttons = buttons};
}

const MessageRequest kConfirm =
    message(QStringLiteral("This will change the configuration in the device.\r\n\r\nDo you want to continue?"),
            QStringLiteral("Write to device"), DialogIcon::Question, DialogButton::Yes | DialogButton::No);
const MessageRequest kWrittenCorrectly =
    message(QStringLiteral("Written all values correctly."), QStringLiteral("Write Device"), DialogIcon::Information);
const MessageRequest kWriteFailed = message(QStringLiteral("Error during communication. Please retry the operation."),
                                            QStringLiteral("Write Device"), DialogIcon::Error);
const MessageRequest kReadCorrectly =
    message(QStringLiteral("Read out all values correctly."), QStringLiteral("Read Device"), DialogIcon::Information);

sim::FaultRule writeFault(sim::FaultKind kind, int reg, int code, int skip) {
    sim::FaultRule rule;
    rule.kind = kind;
    // The register is narrowed to 16 bits, and every rule built here has the function fixed at 16.
    rule.reg = static_cast<std::uint16_t>(reg);
    rule.function = 16;
    rule.code = code;
    rule.skip = skip;
    return rule;
}

void connectAndRead(DeviceTestBench& bench, const QString& model) {
    // Both answers are queued before the click, in the order the dialogs appear: the found-device
    // question first, then the read's closing message.
    bench.dialogs.expectMessage(foundDeviceQuestion(QStringLiteral("0001234"), model, QStringLiteral("03:01:05")),
                                DialogButton::Yes);
    bench.dialogs.expectMessage(kReadCorrectly, DialogButton::Ok);
    bench.operations->ConnectButtonClick();
    bench.clearJournal();
}

void confirmAndWrite(DeviceTestBench& bench, const MessageRequest& closing) {
    // Yes to the confirmation lets the write go ahead, and the closing message, success or
    // failure, is answered with Ok.
    bench.dialogs.expectMessage(kConfirm, DialogButton::Yes);
    bench.dialogs.expectMessage(closing, DialogButton::Ok);
    bench.operations->UploadButtonClick();
}
