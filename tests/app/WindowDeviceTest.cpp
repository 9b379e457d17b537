// The device operations driving the real window: the same read as the headless tests fills the parameter pages.

#include "../cli/CliRun.h"
#include "BusMonitorForm.h"
#include "ConfigurationFiles.h"
#include "DarizForm.h"
#include "DeviceOperations.h"
#include "ModbusComponent.h"
#include "OperatorQuestions.h"
#include "PageValues.h"
#include "ParameterCatalogue.h"
#include "ParameterPages.h"
#include "ScriptedOperatorDialogs.h"
#include "StartedSimulator.h"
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

// QtTest runs every slot on one object, so m_folder and m_dialogs last for the whole run.
// m_simulator is created anew by init and destroyed by cleanup around each test.
class WindowDeviceTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void connectAndReadFillThePages();
    void closingDuringAReadWaitsForItsEnd();
    void calibrateAndWriteFromTheWindow();
    void theBusMonitorShowsThePasswordOnlyWhileThePageShowsIt();
    void failedItemsPassedOverHoldWhatTheCommandLineReadSaves();

private:
    // The window on a settings file whose COM1 is the simulator's pseudo-terminal.
    std::unique_ptr<TDarizForm> openForm();
    // "Connect device" and the read it offers, whose items of the controls in passedOver fail and are passed over.
    void expectConnectAndRead(const QStringList& passedOver = {});
    // Queues the closing box of a read with no failures, answered with Ok. Both a Connect read and
    // a later Download read end with this box.
    void expectReadOutAllValues();

    // The folder holds the window's settings file, its reports and the files the tests save.
    QTemporaryDir m_folder;
    // Expectations are queued before the click that makes the window ask. cleanup fails the test
    // if any box differed, was missing or went unanswered.
    ScriptedOperatorDialogs m_dialogs;
    std::unique_ptr<StartedSimulator> m_simulator;
};

// A fresh simulator per test means faults added with addFault in one test never reach the next.
void WindowDeviceTest::init() {
    m_simulator = std::make_unique<StartedSimulator>(simulatorConfig());
}

// The simulator is stopped first, then the dialogs' problems are checked. A failed QVERIFY2 here
// marks the test that just ran as failed.
void WindowDeviceTest::cleanup() {
    m_simulator.reset();
    QVERIFY2(m_dialogs.problems().isEmpty(), qPrintable(m_dialogs.problems().join(u'\n')));
}

std::unique_ptr<TDarizForm> WindowDeviceTest::openForm() {
    return windowOnSimulator(m_dialogs, m_folder, *m_simulator);
}

// The expectations follow the order of the boxes: the found-device question (Yes), then one error
// per passed-over control (Yes to continue), then the box that ends the read.
void WindowDeviceTest::expectConnectAndRead(const QStringList& passedOver) {
    m_dialogs.expectMessage(
        foundDeviceQuestion(QStringLiteral("0001234"), QStringLiteral("R412-A-LP"), QStringLiteral("03:01:05")),
        DialogButton::Yes);
    // Each error text names the control's read label from the catalogue, and find has to know
    // every name given. Code 2 matches the exception the failure test makes the simulator send.
    for (const QString& control : passedOver)
        m_dialogs.expectMessage(MessageRequest{.text = QStringLiteral("Unable to read %1 from device. Do you wish to "
                                                                      "continue the operation?\nErrorcode: 2, Illegal "
                                                                      "data address")
                                                           .arg(ParameterCatalogue::find(control)->readLabel),
                                               .caption = QStringLiteral("Communication error"),
                                               .icon = DialogIcon::Error,
                                               .buttons = DialogButton::Yes | DialogButton::No},
                                DialogButton::Yes);
    // With nothing passed over, the read ends with the plain success box.
    if (passedOver.isEmpty()) {
        expectReadOutAllValues();
        return;
    }
    // Items passed over end the read with a warning, not as a success.
    m_dialogs.expectMessage(
        MessageRequest{.text = QStringLiteral("Read out the other values; %1 items could not be read (see "
                                              "ReadLog20150812-142530.txt).")
                                   .arg(passedOver.size()),
                       .caption = QStringLiteral("Read Device"),
                       .icon = DialogIcon::Warning,
                       .buttons = DialogButton::Ok},
        DialogButton::Ok);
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
    // The checks below run straight after click(), so they rely on the read and its boxes having
    // finished by the time click() returns.
    form->ConnectButton->click();

    ParameterValues& values = form->parameterPages().store();
    QCOMPARE(values.text(Param::OthersSerialEdit), QStringLiteral("0001234"));
    QCOMPARE(values.text(Param::OthersModelEdit), QStringLiteral("R412-A-LP"));
    QCOMPARE(values.text(Param::OthersVersionEdit), QStringLiteral("03:01:05"));
    // The store is compared with the simulator's raw register values: a text field as the decimal
    // number, an option group as the index.
    QCOMPARE(values.text(Param::TotalKFactorEdit), QString::number(m_simulator->value(34)));
    QCOMPARE(values.optionIndex(Param::DisplayBrightnessGroup), static_cast<int>(m_simulator->value(67)));
    // The read went into the store; the pages show all of it.
    const QString shownOtherwise = pagesDifferFromStore(form->parameterPages());
    QVERIFY2(shownOtherwise.isEmpty(), qPrintable(shownOtherwise));
    // Panel 0 names the device as serial/model/version; panel 1 holds the status. Both start with
    // a space.
    QCOMPARE(form->statusPanelText(0), QStringLiteral(" Current device: 0001234/R412-A-LP/03:01:05"));
    QCOMPARE(form->statusPanelText(1), QStringLiteral(" Status: values were read correctly from the device."));
    // The '&' of the keyboard mnemonic is removed before the caption is compared.
    QCOMPARE(form->ConnectButton->text().remove(QLatin1Char('&')), QStringLiteral("Release device"));
    QVERIFY(form->isEnabled());
    QVERIFY(form->DownloadButton->isEnabled());
    QVERIFY(form->LogdataButton->isEnabled());
    QVERIFY(form->isPageVisible(QStringLiteral("LinearisationSheet")));
    QCOMPARE(form->PageControl1->currentWidget()->objectName(), QStringLiteral("ConfigurationSheet"));
}

void WindowDeviceTest::closingDuringAReadWaitsForItsEnd() {
    // A 150 ms delay on one register keeps the read going long enough for the 300 ms timer below
    // to close the window mid-read; busyWhenClosed confirms that it did.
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
    // Closing while busy must leave the window visible and emit no closed signal. The window may
    // close only after the read ends, and closed must be emitted exactly once.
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
    // QTRY_VERIFY keeps running the event loop until the window hides or the default time-out runs
    // out.
    QTRY_VERIFY(!form->isVisible());
    QCOMPARE(closed.count(), 1);
}

void WindowDeviceTest::calibrateAndWriteFromTheWindow() {
    const std::unique_ptr<TDarizForm> form = openForm();
    expectConnectAndRead();
    form->ConnectButton->click();
    auto* calibration = form->findChild<QLineEdit*>(QStringLiteral("CalTuneMinEdit"));
    QVERIFY(calibration);
    // The letter is rejected as it is typed, so "12a4" leaves "124" in the field.
    QTest::keyClicks(calibration, QStringLiteral("12a4"));
    QCOMPARE(calibration->text(), QStringLiteral("124"));
    // The calibrate button copies the field into the store's AnalogTuneMinEdit value and sets
    // TuneMinCalibrated.
    form->findChild<QPushButton*>(QStringLiteral("CalTuneMin"))->click();
    QCOMPARE(form->parameterPages().store().text(Param::AnalogTuneMinEdit), QStringLiteral("124"));
    QVERIFY(form->TuneMinCalibrated);

    // Writing first asks for confirmation and then reports success; both boxes are queued in that
    // order.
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
    // The written value reaches the simulator as the number 124.
    QCOMPARE(m_simulator->value(120), std::uint64_t{124});
    // After the write, the calibration field is emptied and the runtime page is shown.
    QVERIFY(calibration->text().isEmpty());
    QCOMPARE(form->PageControl1->currentWidget()->objectName(), QStringLiteral("RuntimeSheet"));
    QVERIFY(form->isEnabled());
}

void WindowDeviceTest::theBusMonitorShowsThePasswordOnlyWhileThePageShowsIt() {
    const std::unique_ptr<TDarizForm> form = openForm();
    // The monitor is opened before connecting, so it logs every frame of the read.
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
    // While the password is hidden, the logged reply ends in "<hidden>" and none of the lines
    // shown contain the password's bytes.
    QVERIFY2(passwordReply().endsWith(QStringLiteral("01 03 02 <hidden>")), qPrintable(passwordReply()));
    QVERIFY(!monitor->shownLines().join(u'\n').contains(QStringLiteral("1C 93")));

    auto* reveal = form->findChild<QToolButton*>(QStringLiteral("OthersPasswordRevealButton"));
    QVERIFY(reveal);
    // Revealing the password alone sends nothing; a second read through DownloadButton, with its
    // own success box, fetches the value again.
    reveal->click();
    expectReadOutAllValues();
    form->DownloadButton->click();
    // After the reveal, the latest reply shows the two data bytes.
    QVERIFY2(passwordReply().contains(QStringLiteral("01 03 02 1C 93 ")), qPrintable(passwordReply()));
}

// The window's read and duzozar-cli's read-config --on-error continue put the same values in for the same failed
// items: 0, then what the pages make of it (a unit outside the unit type's category becomes its default, a filter of
// 0 becomes 1), and save the same file.
void WindowDeviceTest::failedItemsPassedOverHoldWhatTheCommandLineReadSaves() {
    // The window writes its reports to the current folder.
    const QString previousFolder = QDir::currentPath();
    // The scope guard puts the old current folder back even when a QVERIFY returns early.
    QVERIFY(QDir::setCurrent(m_folder.path()));
    const auto restore = qScopeGuard([&] { QDir::setCurrent(previousFolder); });
    const QStringList failing{QStringLiteral("TotalUnitGroup"), QStringLiteral("TotalDecimalsGroup"),
                              QStringLiteral("FlowrateUnitGroup"), QStringLiteral("AnalogFilterEdit"),
                              QStringLiteral("DataLogDaily1")};
    // Every failing control gets an exception reply, code 2 to function 3, at its catalogue
    // register.
    for (const QString& control : failing) {
        sim::FaultRule refused;
        refused.kind = sim::FaultKind::Exception;
        refused.function = 3;
        refused.reg = static_cast<std::uint16_t>(ParameterCatalogue::find(control)->registerAddress);
        refused.code = 2;
        refused.count = 0;
        m_simulator->addFault(refused);
    }
    // The window is not const so that it can be destroyed before the command line opens the same
    // port.
    std::unique_ptr<TDarizForm> form = openForm();
    expectConnectAndRead(failing);
    form->ConnectButton->click();
    // "No unit" is no volume unit: the unit type "Auto volume" puts its default "L" in its place.
    QCOMPARE(form->parameterPages().store().optionIndex(Param::TotalUnitGroup), 1);
    // The decimals group keeps the 0 put in for its failed read.
    QCOMPARE(form->parameterPages().store().optionIndex(Param::TotalDecimalsGroup), 0);
    const QString windowFile = m_folder.filePath(QStringLiteral("window.qcf"));
    // The window saves with "=" as the separator; the file below is compared with the command
    // line's file.
    QVERIFY(
        form->configurationFiles().WriteParameterFile(windowFile, form->DefaultConfigName, QStringLiteral("="), false));
    // The window holds the port for itself until it is gone.
    form.reset();

    const QString cliFile = m_folder.filePath(QStringLiteral("cli.qcf"));
    // An empty settings file is passed so that the command line starts from its own defaults.
    QFile settings(m_folder.filePath(QStringLiteral("cli.ini")));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.close();
    const CliRun cli =
        runCli({QStringLiteral("read-config"), cliFile, QStringLiteral("--on-error"), QStringLiteral("continue"),
                QStringLiteral("--port"), m_simulator->portPath(), QStringLiteral("--settings"), settings.fileName(),
                QStringLiteral("--defaults"), m_folder.path(), QStringLiteral("--tries"), QStringLiteral("1")},
               m_folder.path());
    // The test requires exit code 2 for a read that ended with items passed over; the command
    // line's errors are printed if it differs.
    QVERIFY2(cli.exitCode == 2, qPrintable(cli.errors));
    // Only the part from "[MODEL]" on is compared, so anything written before it does not count.
    // An unreadable file gives an empty array.
    const auto fromModel = [](const QString& path) {
        QFile file(path);
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        return bytes.mid(bytes.indexOf("[MODEL]"));
    };
    // The saved file uses CRLF line ends and keys padded before "=". The failed unit is stored as
    // 1 and the failed decimals as 0.
    QVERIFY(fromModel(windowFile).contains("\r\n[TOTAL]\r\nUNIT           =1\r\nDECIMALS       =0\r\n"));
    // From "[MODEL]" on, the two files must match byte for byte.
    QCOMPARE(fromModel(cliFile), fromModel(windowFile));
}

QTEST_MAIN(WindowDeviceTest)
#include "WindowDeviceTest.moc"
