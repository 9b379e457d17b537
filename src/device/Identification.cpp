// "Connect device": finding the instrument on the bus and selecting its model.
#include "DarizState.h"
#include "DeviceOperations.h"
#include "OperatorDialogs.h"
#include "RegisterAccess.h"
#include "RegisterBus.h"
#include "TransferView.h"
#include "ValueTexts.h"

namespace {

const QString kCaption = QStringLiteral("Connect Device");

// Identification registers: serial number, model code, variant letter, firmware version, and the log header probe
// that only the data-logging variants answer.
struct IdentityRead {
    int reg;
    int bytes;
};
// Each pair is a register number and the byte count read from it.
constexpr IdentityRead kSerial{165, 3};
constexpr IdentityRead kModelCode{160, 2};
constexpr IdentityRead kVariant{173, 1};
constexpr IdentityRead kFirmware{162, 3};
// A failed read here is no error: it only leaves LogCapable false.
constexpr IdentityRead kLogProbe{8208, 4};

QString foundText(const QString& serial, const QString& model, const QString& version) {
    return QStringLiteral("\r\nSerialnumber:\t") + serial + QStringLiteral("\r\nModel:\t\t") + model +
           QStringLiteral("\r\nVersion:\t\t") + version;
}

} // namespace

void DeviceOperations::ConnectButtonClick() {
    const Running running(*this);
    // A DeviceMode of 0 or less means no instrument is connected, so the button identifies one
    // with the window disabled meanwhile; any other mode makes the same button disconnect.
    if (m_context.state.DeviceMode <= 0) {
        m_context.view.setWindowEnabled(false);
        IdentifyDevice();
        m_context.view.setWindowEnabled(true);
        return;
    }
    // Disconnecting sends nothing on the bus: only the state and the view forget the instrument.
    m_context.state.DeviceMode = -1;
    m_context.view.SelectModel(QString(), 0);
    m_context.view.UpdateModeControls();
}

bool DeviceOperations::IdentifyDevice() {
    // This method sets Done itself only when the operator declines the read after a successful
    // selection.
    m_outcome = Outcome::Failed;
    TDarizState& state = m_context.state;
    TransferView& view = m_context.view;
    // The model is cleared first, so a failed identification leaves no earlier page set shown.
    view.SelectModel(QString(), 0);
    view.setStatusText(1, QStringLiteral(" Status: connecting device..."));
    m_context.bus.clearAttemptTally();

    std::uint64_t serial = 0;
    std::uint64_t code = 0;
    std::uint64_t variant = 0;
    std::uint64_t firmware = 0;
    // The && chain stops at the first read that fails, and any failure is treated as no device at
    // all.
    const bool answered = RegisterAccess::read(m_context, kSerial.reg, kSerial.bytes, serial) &&
                          RegisterAccess::read(m_context, kModelCode.reg, kModelCode.bytes, code) &&
                          RegisterAccess::read(m_context, kVariant.reg, kVariant.bytes, variant) &&
                          RegisterAccess::read(m_context, kFirmware.reg, kFirmware.bytes, firmware);
    if (!answered) {
        state.DeviceMode = -1;
        view.UpdateModeControls();
        view.setStatusText(0, QStringLiteral(" Current Device: no device connected"));
        // The box keeps its one sentence; what was tried and what to try next shows in the status panel, where the
        // operator sees it without opening anything, and in the box's details.
        const QStringList diagnosis = m_context.bus.noAnswerDiagnosis(m_context.busAddress());
        QString status = QStringLiteral(" Status: no device connected");
        if (!diagnosis.isEmpty())
            status += QStringLiteral("; ") + diagnosis.join(QStringLiteral("; "));
        view.setStatusText(1, status);
        m_context.dialogs.showMessage(MessageRequest{.text = QStringLiteral("There was no device found."),
                                                     .caption = kCaption,
                                                     .icon = DialogIcon::Error,
                                                     .buttons = DialogButton::Ok,
                                                     .detailedText = diagnosis.join(u'\n')});
        view.focusButton(QStringLiteral("ConnectButton"));
        return false;
    }

    const QString serialText = ValueTexts::serialNumber(static_cast<std::uint32_t>(serial));
    const QString versionText = ValueTexts::firmwareVersion(static_cast<std::uint32_t>(firmware));
    QString model = ValueTexts::modelNameIdentified(static_cast<std::uint32_t>(code), static_cast<char>(variant));
    std::uint64_t probe = 0;
    // Read only after the identity reads succeed; success sets LogCapable and appends "-LP" to the
    // model text that is then selected and shown.
    state.LogCapable = RegisterAccess::read(m_context, kLogProbe.reg, kLogProbe.bytes, probe);
    if (state.LogCapable)
        model += QStringLiteral("-LP");
    view.showModelInList(model);
    const int firmwareVersion = static_cast<int>(firmware);
    // The serial number is at most 24 bits, so it always fits DeviceMode.
    const auto serialNumber = static_cast<qint32>(serial);

    // False when the view cannot select this model text; the instrument still answered, so the
    // path below still records it as connected.
    if (view.SelectModel(model, firmwareVersion)) {
        state.DeviceMode = serialNumber;
        view.UpdateModeControls();
        view.setStatusText(0, QStringLiteral(" Current device: ") + serialText + QLatin1Char('/') + model +
                                  QLatin1Char('/') + versionText);
        view.setStatusText(1, QStringLiteral(" Status: values need to be read from or written to the device"));
        const QString found = QStringLiteral("Found a device!\r\n") + foundText(serialText, model, versionText);
        const DialogButton answer = m_context.dialogs.showMessage(
            MessageRequest{.text = found + QStringLiteral("\r\n\r\nRead current configuration from device?"),
                           .caption = kCaption,
                           .icon = DialogIcon::Information,
                           .buttons = DialogButton::Yes | DialogButton::No,
                           .id = MessageId::ReadAfterConnect,
                           .statement = found});
        // Yes starts the read at once; No marks the run Done and moves focus to the read button.
        if (answer == DialogButton::Yes) {
            DownloadButtonClick();
        } else {
            m_outcome = Outcome::Done;
            view.focusButton(QStringLiteral("DownloadButton"));
        }
        return true;
    }

    // DeviceMode takes the serial number here too, so the instrument counts as connected even
    // though its model was not selected.
    state.DeviceMode = serialNumber;
    const QString found = QStringLiteral("A device with an invalid serialnumber was detected.\r\n") +
                          foundText(serialText, model, versionText);
    const DialogButton answer = m_context.dialogs.showMessage(
        MessageRequest{.text = found + QStringLiteral("\r\n\r\nDo you want to attempt configuration as R410-A?") +
                               QStringLiteral("\r\nYou might experience more issues during communication."),
                       .caption = kCaption,
                       .icon = DialogIcon::Information,
                       .buttons = DialogButton::Yes | DialogButton::No,
                       .id = MessageId::UnknownModel,
                       .statement = found});
    // Yes replaces the identified text with R410-A before selecting; No keeps the text SelectModel
    // has already rejected once.
    if (answer == DialogButton::Yes) {
        model = QStringLiteral("R410-A");
        view.showModelInList(model);
        view.UpdateModeControls();
    }
    // The read runs whatever the answer, but the result is only whether this final selection
    // succeeded, so it can be false after a read was attempted.
    const bool selected = view.SelectModel(model, firmwareVersion);
    DownloadButtonClick();
    return selected;
}
