/*
 * Builds the exact message requests the program shows when it finds a device and when a whole read
 * or write succeeds, so that tests can queue them as expected questions.
 */
#include "OperatorQuestions.h"

MessageRequest foundDeviceQuestion(const QString& serial, const QString& model, const QString& version) {
    // The whole text, CR LF and tabs included, must equal what the program asks, because scripted
    // matching compares the text as it is; the id makes the match check the identity as well.
    return MessageRequest{.text = QStringLiteral("Found a device!\r\n\r\nSerialnumber:\t") + serial +
                                  QStringLiteral("\r\nModel:\t\t") + model + QStringLiteral("\r\nVersion:\t\t") +
                                  version + QStringLiteral("\r\n\r\nRead current configuration from device?"),
                          .caption = QStringLiteral("Connect Device"),
                          .icon = DialogIcon::Information,
                          .buttons = DialogButton::Yes | DialogButton::No,
                          .id = MessageId::ReadAfterConnect};
}

MessageRequest readCorrectlyMessage() {
    return MessageRequest{.text = QStringLiteral("Read out all values correctly."),
                          .caption = QStringLiteral("Read Device"),
                          .icon = DialogIcon::Information,
                          .buttons = DialogButton::Ok};
}

MessageRequest writtenCorrectlyMessage() {
    return MessageRequest{.text = QStringLiteral("Written all values correctly."),
                          .caption = QStringLiteral("Write Device"),
                          .icon = DialogIcon::Information,
                          .buttons = DialogButton::Ok};
}
