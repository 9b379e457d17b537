// The device operations driving the real window: the same read as the headless tests fills the parameter pages.

#include "BusMonitorForm.h"
#include "DarizForm.h"
#include "DeviceOperations.h"
#include "ModbusComponent.h"
#include "ParameterPages.h"
#include "ScriptedOperatorDialogs.h"
#include "Simulator.h"
#include "WindowOnSimulator.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

class WindowDeviceTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void connectAndReadFillThePages();
    void closingDuringAReadWaitsForItsEnd();
    void calibrateAndWriteFromTheWindow();
    void theBusMonitorShowsThePasswordOnlyWhileThePageShowsIt();

private:
    // The window on a settings file whose COM1 is the simulator's pseudo-terminal.
    std::unique_ptr<TDarizForm> openForm();
    void expectConnectAndRead();
    void expectReadOutAllValues();

    QTemporaryDir m_folder;
    ScriptedOperatorDialogs m_dialogs;
    std::unique_ptr<sim::Simulator> m_simulator;
};

void WindowDeviceTest::init() {
    sim::SimulatorConfig config;
    config.instrument.model = *sim::SimModel::parse(QStringLiteral("R412-A-LP"));
    m_simulator = std::make_unique<sim::Simulator>(config);
    QString error;
    QVERIFY2(m_simulator->start(error), qPrintable(error));
}

void WindowDeviceTest::cleanup() {
    m_simulator.reset();
    QVERIFY2(m_dialogs.problems().isEmpty(), qPrintable(m_dialogs.problems().join(u'\n')));
}

std::unique_ptr<TDarizForm> WindowDeviceTest::openForm() {
    return windowOnSimulator(m_dialogs, m_folder, *m_simulator);
}

void WindowDeviceTest::expectConnectAndRead() {
    m_dialogs.expectMessage(
        MessageRequest{.text = QStringLiteral("Found a device!\r\n\r\nSerialnumber:\t0001234\r\nModel:\t\tR412-A-LP\r\n"
                                              "Version:\t\t03:01:05\r\n\r\nRead current configuration from device?"),
                       .caption = QStringLiteral("Connect Device"),
                       .icon = DialogIcon::Information,
                       .buttons = DialogButton::Yes | DialogButton::No},
        DialogButton::Yes);
    expectReadOutAllValues();
}

void WindowDeviceTest::expectReadOutAllValues() {
    m_dialogs.expectMessage(MessageRequest{.text = QStringLiteral("Read out all values correctly."),
                                           .caption = QStringLiteral("Read Device"),
                                           .icon = DialogIcon::Information,
                                           .buttons = DialogButton::Ok},
                            DialogButton::Ok);
}

void WindowDeviceTest::connectAndReadFillThePages() {
    const std::unique_ptr<TDarizForm> form = openForm();
    expectConnectAndRead();
    form->ConnectButton->click();

    ParameterPages& pages = form->parameterPages();
    QCOMPARE(pages.text(QStringLiteral("OthersSerialEdit")), QStringLiteral("0001234"));
    QCOMPARE(pages.text(QStringLiteral("OthersModelEdit")), QStringLiteral("R412-A-LP"));
    QCOMPARE(pages.text(QStringLiteral("OthersVersionEdit")), QStringLiteral("03:01:05"));
    QCOMPARE(pages.text(QStringLiteral("TotalKFactorEdit")), QString::number(m_simulator->value(34)));
    QCOMPARE(pages.optionIndex(QStringLiteral("DisplayBrightnessGroup")), static_cast<int>(m_simulator->value(67)));
    QCOMPARE(form->statusPanelText(0), QStringLiteral(" Current device: 0001234/R412-A-LP/03:01:05"));
    QCOMPARE(form->statusPanelText(1), QStringLiteral(" Status: values were read correctly from the device."));
    QCOMPARE(form->ConnectButton->text().remove(QLatin1Char('&')), QStringLiteral("Release device"));
    QVERIFY(form->isEnabled());
    QVERIFY(form->DownloadButton->isEnabled());
    QVERIFY(form->LogdataButton->isEnabled());
    QVERIFY(form->isPageVisible(QStringLiteral("LinearisationSheet")));
    QCOMPARE(form->PageControl1->currentWidget()->objectName(), QStringLiteral("ConfigurationSheet"));
}

void WindowDeviceTest::closingDuringAReadWaitsForItsEnd() {
    sim::FaultRule slow;
    slow.kind = sim::FaultKind::Delay;
    slow.reg = 1046;
    slow.delayMs = 150;
    m_simulator->addFault(slow);
    const std::unique_ptr<TDarizForm> form = openForm();
    expectConnectAndRead();
    QSignalSpy closed(form.get(), &TDarizForm::closed);
    bool busyWhenClosed = false;
    bool visibleAfterClose = false;
    int closedAtOnce = -1;
    QTimer::singleShot(300, form.get(), [&] {
        busyWhenClosed = form->deviceOperations().busy();
        form->close();
        visibleAfterClose = form->isVisible();
        closedAtOnce = static_cast<int>(closed.count());
    });
    form->ConnectButton->click();
    QVERIFY(busyWhenClosed);
    QVERIFY(visibleAfterClose);
    QCOMPARE(closedAtOnce, 0);
    QTRY_VERIFY(!form->isVisible());
    QCOMPARE(closed.count(), 1);
}

void WindowDeviceTest::calibrateAndWriteFromTheWindow() {
    const std::unique_ptr<TDarizForm> form = openForm();
    expectConnectAndRead();
    form->ConnectButton->click();
    auto* calibration = form->findChild<QLineEdit*>(QStringLiteral("CalTuneMinEdit"));
    QVERIFY(calibration);
    QTest::keyClicks(calibration, QStringLiteral("12a4"));
    QCOMPARE(calibration->text(), QStringLiteral("124"));
    form->findChild<QPushButton*>(QStringLiteral("CalTuneMin"))->click();
    QCOMPARE(form->parameterPages().text(QStringLiteral("AnalogTuneMinEdit")), QStringLiteral("124"));
    QVERIFY(form->TuneMinCalibrated);

    m_dialogs.expectMessage(MessageRequest{.text = QStringLiteral("This will change the configuration in the device."
                                                                  "\r\n\r\nDo you want to continue?"),
                                           .caption = QStringLiteral("Write to device"),
                                           .icon = DialogIcon::Question,
                                           .buttons = DialogButton::Yes | DialogButton::No},
                            DialogButton::Yes);
    m_dialogs.expectMessage(MessageRequest{.text = QStringLiteral("Written all values correctly."),
                                           .caption = QStringLiteral("Write Device"),
                                           .icon = DialogIcon::Information,
                                           .buttons = DialogButton::Ok},
                            DialogButton::Ok);
    form->UploadButton->click();
    QCOMPARE(m_simulator->value(120), std::uint64_t{124});
    QVERIFY(calibration->text().isEmpty());
    QCOMPARE(form->PageControl1->currentWidget()->objectName(), QStringLiteral("RuntimeSheet"));
    QVERIFY(form->isEnabled());
}

void WindowDeviceTest::theBusMonitorShowsThePasswordOnlyWhileThePageShowsIt() {
    const std::unique_ptr<TDarizForm> form = openForm();
    form->Modbus1->ShowBusMonitor();
    const TBusMonitorForm* monitor = form->Modbus1->BusMonitor();
    QVERIFY(monitor);
    // The reply to the latest read of the password (register 168); the instrument's is 7315, 1C 93.
    const auto passwordReply = [monitor] {
        QString line;
        for (const LinkFrame& frame : monitor->log().frames()) {
            if (!frame.request && frame.function == 3 && frame.firstRegister == 168)
                line = BusMonitorLog::lineText(frame);
        }
        return line;
    };
    expectConnectAndRead();
    form->ConnectButton->click();
    QVERIFY2(passwordReply().endsWith(QStringLiteral("01 03 02 <hidden>")), qPrintable(passwordReply()));
    QVERIFY(!monitor->shownLines().join(u'\n').contains(QStringLiteral("1C 93")));

    auto* reveal = form->findChild<QToolButton*>(QStringLiteral("OthersPasswordRevealButton"));
    QVERIFY(reveal);
    reveal->click();
    expectReadOutAllValues();
    form->DownloadButton->click();
    QVERIFY2(passwordReply().contains(QStringLiteral("01 03 02 1C 93 ")), qPrintable(passwordReply()));
}

QTEST_MAIN(WindowDeviceTest)
#include "WindowDeviceTest.moc"
