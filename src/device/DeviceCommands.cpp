// "Restart device", and the clock and calibration buttons that prepare values for the next "Write to device".
#include "DarizState.h"
#include "DeviceOperations.h"
#include "OperatorDialogs.h"
#include "ParameterStore.h"
#include "RegisterAccess.h"
#include "RegisterBus.h"
#include "TransferView.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace {

constexpr int kRestartRegister = 25;
constexpr std::uint64_t kRestartKey = 0xA50F;
// How long the instrument needs before it answers again after a restart.
constexpr int kRestartWaitMs = 2000;
const QString kResetTime = QStringLiteral("Reset time");
const QString kUseLocalTime = QStringLiteral("Use local time");

void waitForRestart() {
    // Counted from the restart's reply, which the instrument sends once it has the command. A timer may fire a little
    // early (a coarse one by up to 5 %), so the time is measured and any rest waited out: the instrument always gets
    // its whole wait. The window keeps painting meanwhile; it stays disabled, so it takes no input.
    QElapsedTimer since;
    since.start();
    QEventLoop wait;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &wait, &QEventLoop::quit);
    for (qint64 left = kRestartWaitMs; left > 0; left = kRestartWaitMs - since.elapsed()) {
        timer.start(static_cast<int>(left));
        wait.exec();
        // The loop was ended by the program's end, not by the timer: there is nothing left to wait for.
        if (timer.isActive())
            return;
    }
}

} // namespace

void DeviceOperations::RestartButtonClick() {
    m_outcome = Outcome::Failed;
    if (!m_context.bus.hasPort())
        return;
    const Running running(*this);
    TransferView& view = m_context.view;
    view.setWindowEnabled(false);
    view.setStatusText(1, QStringLiteral(" Status: restarting device..."));
    const bool sent = RegisterAccess::write(m_context, kRestartRegister, 2, kRestartKey);
    if (sent) {
        waitForRestart();
        view.setWindowEnabled(true);
    } else {
        view.setWindowEnabled(true);
        m_context.dialogs.showMessage(
            MessageRequest{.text = QStringLiteral("Unable to send restart command to device."),
                           .caption = QCoreApplication::applicationName(),
                           .icon = DialogIcon::None,
                           .buttons = DialogButton::Ok});
    }
    // A restart command that did not go through fails the operation even when the instrument is identified again.
    if (!IdentifyDevice() || !sent)
        m_outcome = Outcome::Failed;
}

void DeviceOperations::btnUpdateTimeClick() {
    const QString button = QStringLiteral("btnUpdateTime");
    const ParameterKey picker = Param::pickTime;
    m_context.state.ClockChanged = true;
    if (m_context.view.buttonCaption(button) == kResetTime) {
        m_context.store.setTime(picker, QTime(0, 0, 0));
        m_context.store.setEnabled(picker, true);
        m_context.view.setButtonCaption(button, kUseLocalTime);
    } else {
        m_context.store.setTime(picker, m_reports.now().time());
        m_context.store.setEnabled(picker, false);
        m_context.view.setButtonCaption(button, kResetTime);
    }
}

void DeviceOperations::btnUpdateDateClick() {
    m_context.store.setDate(Param::pickDate, m_reports.now().date());
}

void DeviceOperations::calibrate(ParameterKey calibrationEdit, ParameterKey tuneEdit, bool& calibrated) {
    const QString value = m_context.store.text(calibrationEdit);
    if (value.isEmpty())
        return;
    m_context.store.setText(tuneEdit, value);
    calibrated = true;
}

void DeviceOperations::CalTuneMinClick() {
    calibrate(Param::CalTuneMinEdit, Param::AnalogTuneMinEdit, m_context.state.TuneMinCalibrated);
}

void DeviceOperations::CalTuneMaxClick() {
    calibrate(Param::CalTuneMaxEdit, Param::AnalogTuneMaxEdit, m_context.state.TuneMaxCalibrated);
}
