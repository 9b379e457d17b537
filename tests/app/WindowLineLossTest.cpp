// The window on an instrument whose line vanishes (the simulator's pseudo-terminal hangs up, or goes away): the
// operator is told, and the next operation opens the same port again by itself once the instrument is back on it,
// without Port Setup.

#include "DarizForm.h"
#include "ModThread.h"
#include "ModbusComponent.h"
#include "OperatorQuestions.h"
#include "ParameterPages.h"
#include "ScriptedOperatorDialogs.h"
#include "StartedSimulator.h"
#include "WindowOnSimulator.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <cstring>

// Drives the real window against a simulated instrument whose link sits in a temporary folder, and
// checks through scripted dialogs that a lost line is reported and that the next operation reopens
// the same port by itself. init starts the instrument, and each test builds a window whose
// settings select COM1 and then connects it through connectedWindow. One test injects a hang-up
// into a read; the other stops the simulator and starts it again. Expected dialogs are queued, in
// the order they must appear, before the click that raises them. cleanup destroys the simulator
// first and then fails the test if the dialogs object reports any problem.
class WindowLineLossTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void aHangUpDuringAReadIsOvercomeByTheNextRead();
    void aLineGoneIsSaidSoUntilTheInstrumentIsBack();

private:
    // The simulated R412-A-LP behind the link "instrument" in the test's folder.
    void startInstrument();
    // The window on COM1, the link, connected to the instrument without reading it.
    std::unique_ptr<TDarizForm> connectedWindow();
    void expectFound();
    // The expected text is the platform's strerror for the errno value, so it matches whatever
    // language the system reports in. The caption is passed through unchanged, and the box is
    // answered with Ok.
    void expectSystemError(const char* caption, int error);

    // One folder serves the whole test object, so the link path stays the same when the instrument
    // is stopped and started again.
    QTemporaryDir m_folder;
    ScriptedOperatorDialogs m_dialogs;
    // Held by pointer so that a test can stop the instrument and replace it with a fresh one at
    // the same link.
    std::unique_ptr<StartedSimulator> m_simulator;
};

void WindowLineLossTest::init() {
    startInstrument();
}

void WindowLineLossTest::cleanup() {
    // Destroyed before the check, because a failing QVERIFY2 returns from cleanup and would
    // otherwise leave the simulator running.
    m_simulator.reset();
    QVERIFY2(m_dialogs.problems().isEmpty(), qPrintable(m_dialogs.problems().join(u'\n')));
}

void WindowLineLossTest::startInstrument() {
    sim::SimulatorConfig config = simulatorConfig();
    // Every start uses this same path, so a restarted instrument reappears where the window's port
    // already points.
    config.server.linkPath = m_folder.filePath(QStringLiteral("instrument"));
    m_simulator = std::make_unique<StartedSimulator>(config);
}

void WindowLineLossTest::expectFound() {
    // Answering No declines the offered read, so connecting only identifies the instrument.
    m_dialogs.expectMessage(
        foundDeviceQuestion(QStringLiteral("0001234"), QStringLiteral("R412-A-LP"), QStringLiteral("03:01:05")),
        DialogButton::No);
}

void WindowLineLossTest::expectSystemError(const char* caption, int error) {
    m_dialogs.expectMessage(MessageRequest{.text = QString::fromLocal8Bit(std::strerror(error)),
                                           .caption = QString::fromLatin1(caption),
                                           .icon = DialogIcon::Information,
                                           .buttons = DialogButton::Ok},
                            DialogButton::Ok);
}

std::unique_ptr<TDarizForm> WindowLineLossTest::connectedWindow() {
    auto form = createWindowOnPort(m_dialogs, m_folder, m_folder.filePath(QStringLiteral("instrument")),
                                   "Port=COM1\r\nProtocol=RTU\r\n");
    form->show();
    // Queued before the click, because the question is asked during the click.
    expectFound();
    form->ConnectButton->click();
    return form;
}

void WindowLineLossTest::aHangUpDuringAReadIsOvercomeByTheNextRead() {
    const std::unique_ptr<TDarizForm> form = connectedWindow();
    // 1234 is the identified serial number (shown as 0001234). After a release, DeviceMode is -1.
    QCOMPARE(form->DeviceMode, 1234);
    // Hangs up the line when the function 3 (read holding registers) request for register 34,
    // which the prompt below calls Total - K-Factor, arrives.
    sim::FaultRule hangUp;
    hangUp.kind = sim::FaultKind::HangUp;
    hangUp.reg = 34;
    hangUp.function = 3;
    m_simulator->addFault(hangUp);

    // Three boxes in this order: the failed read call with EIO, the item prompt answered No (which
    // stops the run), and the general failure of the read.
    expectSystemError("ReadFile - GetLastError", EIO);
    m_dialogs.expectMessage(
        MessageRequest{.text = QStringLiteral("Unable to read Total - K-Factor from device. Do you "
                                              "wish to continue the operation?\nErrorcode: Response Timed Out"),
                       .caption = QStringLiteral("Communication error"),
                       .icon = DialogIcon::Error,
                       .buttons = DialogButton::Yes | DialogButton::No},
        DialogButton::No);
    m_dialogs.expectMessage(MessageRequest{.text = QStringLiteral("Error during communication. Please retry the "
                                                                  "operation."),
                                           .caption = QStringLiteral("Read Device"),
                                           .icon = DialogIcon::Error,
                                           .buttons = DialogButton::Ok},
                            DialogButton::Ok);
    form->DownloadButton->click();
    const TModThread* link = form->Modbus1->ModThread();
    // After the failed run the link has closed its port.
    QVERIFY(!link->isPortOpen());

    // The operator reads again, and that is all it takes.
    m_dialogs.expectMessage(MessageRequest{.text = QStringLiteral("Read out all values correctly."),
                                           .caption = QStringLiteral("Read Device"),
                                           .icon = DialogIcon::Information,
                                           .buttons = DialogButton::Ok},
                            DialogButton::Ok);
    form->DownloadButton->click();
    QVERIFY(link->isPortOpen());
    // It reopened port 1, the same COM1, with no port setup in between.
    QCOMPARE(link->portNumber(), 1);
    QCOMPARE(form->parameterPages().store().text(Param::TotalKFactorEdit), QString::number(m_simulator->value(34)));
    QCOMPARE(form->statusPanelText(1), QStringLiteral(" Status: values were read correctly from the device."));
}

void WindowLineLossTest::aLineGoneIsSaidSoUntilTheInstrumentIsBack() {
    const std::unique_ptr<TDarizForm> form = connectedWindow();
    // Released, then the instrument's line goes away: its pseudo-terminal and the link to it.
    form->ConnectButton->click();
    QCOMPARE(form->DeviceMode, -1);
    m_simulator->stop();

    const MessageRequest notFound{.text = QStringLiteral("There was no device found."),
                                  .caption = QStringLiteral("Connect Device"),
                                  .icon = DialogIcon::Error,
                                  .buttons = DialogButton::Ok};
    // First attempt: a write on the line fails with EIO, and the click ends with "no device
    // found".
    expectSystemError("WriteFile - GetLastError", EIO);
    m_dialogs.expectMessage(notFound, DialogButton::Ok);
    form->ConnectButton->click();
    // Second attempt: opening the link fails with ENOENT, because stop removed the link.
    expectSystemError("CreateFile - GetLastError", ENOENT);
    m_dialogs.expectMessage(notFound, DialogButton::Ok);
    form->ConnectButton->click();
    QCOMPARE(form->DeviceMode, -1);

    // Same link path as before, so the third click finds the instrument without anyone touching
    // the port setup.
    startInstrument();
    expectFound();
    form->ConnectButton->click();
    QCOMPARE(form->DeviceMode, 1234);
    QVERIFY(form->Modbus1->ModThread()->isPortOpen());
}

QTEST_MAIN(WindowLineLossTest)
#include "WindowLineLossTest.moc"
