// The window when it cannot talk to the instrument: when the instrument does not answer "Connect device", the box keeps
// its one sentence, and what was tried, what the replies suggest and what to do next show in the status panel and in
// the box's details; a port that will not open says why in the status panel; the bus monitor, from the window's menu,
// says what each frame asks and answers.

#include "BusMonitorForm.h"
#include "DarizForm.h"
#include "ModConfigForm.h"
#include "ModThread.h"
#include "ModbusComponent.h"
#include "OperatorQuestions.h"
#include "ScriptedOperatorDialogs.h"
#include "SimFaults.h"
#include "StartedSimulator.h"
#include "WindowOnSimulator.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

class WindowDiagnosisTest : public QObject {
    Q_OBJECT

private slots:
    void noAnswerSaysWhatWasTriedAndWhatToDoNext_data();
    void noAnswerSaysWhatWasTriedAndWhatToDoNext();
    void aPortThatWillNotOpenSaysWhyInTheStatus();
    void theBusMonitorOpensFromTheWindowsMenuAndSaysWhatEachFrameAsks();
};

void WindowDiagnosisTest::noAnswerSaysWhatWasTriedAndWhatToDoNext_data() {
    QTest::addColumn<QByteArray>("speed");
    QTest::addColumn<int>("address");
    // A fault on every reply of the instrument (9600 baud RTU, bus address 1); -1 for none.
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("hint");

    const QString silent = QStringLiteral("no reply within the time-out: the instrument heard nothing it understood");
    QTest::newRow("wrong speed") << QByteArray("19200") << 1 << -1 << QStringLiteral("19200,N,8,1 RTU, bus address 1")
                                 << silent;
    QTest::newRow("wrong address") << QByteArray("9600") << 5 << -1 << QStringLiteral("9600,N,8,1 RTU, bus address 5")
                                   << silent;
    QTest::newRow("bad checksum") << QByteArray("9600") << 1 << int(sim::FaultKind::BadChecksum)
                                  << QStringLiteral("9600,N,8,1 RTU, bus address 1")
                                  << QStringLiteral("1 reply with a bad checksum: often a wrong speed or parity");
    QTest::newRow("reply from another address")
        << QByteArray("9600") << 1 << int(sim::FaultKind::WrongAddress)
        << QStringLiteral("9600,N,8,1 RTU, bus address 1")
        << QStringLiteral("1 reply from bus address 2 instead: the instrument may be set to address 2");
}

void WindowDiagnosisTest::noAnswerSaysWhatWasTriedAndWhatToDoNext() {
    QFETCH(QByteArray, speed);
    QFETCH(int, address);
    QFETCH(int, fault);
    QFETCH(QString, settings);
    QFETCH(QString, hint);

    sim::SimulatorConfig config = simulatorConfig();
    if (fault >= 0)
        config.faults.push_back(sim::FaultRule{.kind = sim::FaultKind(fault), .reg = {}, .function = {}, .count = 0});
    StartedSimulator simulator(config);
    const QTemporaryDir folder;
    ScriptedOperatorDialogs dialogs;
    const std::unique_ptr<TDarizForm> form =
        createWindowOnPort(dialogs, folder, simulator.portPath(),
                           "Port=COM1\r\nSpeed=" + speed + "\r\nProtocol=RTU\r\nRetries=1\r\nTimeOut=100\r\n");
    form->show();
    form->Modbus1->SetBusAddress(static_cast<std::uint8_t>(address));

    dialogs.expectMessage(MessageRequest{.text = QStringLiteral("There was no device found."),
                                         .caption = QStringLiteral("Connect Device"),
                                         .icon = DialogIcon::Error,
                                         .buttons = DialogButton::Ok},
                          DialogButton::Ok);
    form->ConnectButton->click();

    const QStringList diagnosis{
        QStringLiteral("tried: COM1 (%1), %2, 1 try with a time-out of 100 ms each")
            .arg(simulator.portPath(), settings),
        hint,
        QStringLiteral("check the wiring and the instrument's Modbus settings, or find it with "
                       "`duzozar-cli scan --port COM1 --bauds 9600,19200,38400 --protocols rtu,ascii`"),
    };
    const QList<MessageRequest> shown = dialogs.messagesShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.constFirst().detailedText, diagnosis.join(u'\n'));
    QCOMPARE(form->statusPanelText(1),
             QStringLiteral(" Status: no device connected; ") + diagnosis.join(QStringLiteral("; ")));
    QCOMPARE(form->DeviceMode, -1);
    QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems().join(u'\n')));
}

// The instrument's line goes away (an adapter unplugged) and the operator connects again in the port setup: the
// window's status says why the port did not open, not only the port setup's.
void WindowDiagnosisTest::aPortThatWillNotOpenSaysWhyInTheStatus() {
    const QTemporaryDir folder;
    ScriptedOperatorDialogs dialogs;
    sim::SimulatorConfig config = simulatorConfig();
    const QString link = folder.filePath(QStringLiteral("instrument"));
    config.server.linkPath = link;
    StartedSimulator simulator(config);
    const std::unique_ptr<TDarizForm> form = createWindowOnPort(dialogs, folder, link, "Port=COM1\r\n");
    form->show();
    QVERIFY(form->Modbus1->ModThread()->isPortOpen());

    simulator.stop();
    form->Modbus1->ModConfigForm()->ConnectButton->click();

    QVERIFY(!form->Modbus1->ModThread()->isPortOpen());
    QCOMPARE(form->statusPanelText(1),
             QStringLiteral(" Status: COM1 (%1) would not open: No such file or directory: no serial port exists now")
                 .arg(link));
    QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems().join(u'\n')));
}

// The window's menu opens the bus monitor, whose lines decode the frames with the parameters' labels.
void WindowDiagnosisTest::theBusMonitorOpensFromTheWindowsMenuAndSaysWhatEachFrameAsks() {
    const QTemporaryDir folder;
    ScriptedOperatorDialogs dialogs;
    StartedSimulator simulator(simulatorConfig());
    const std::unique_ptr<TDarizForm> form = windowOnSimulator(dialogs, folder, simulator);
    QVERIFY(form->actions().contains(form->BusMonitorAction));
    QCOMPARE(form->contextMenuPolicy(), Qt::ActionsContextMenu);
    form->BusMonitorAction->trigger();
    const TBusMonitorForm* monitor = form->Modbus1->BusMonitor();
    QVERIFY(monitor && monitor->isVisible());

    dialogs.expectMessage(
        foundDeviceQuestion(QStringLiteral("0001234"), QStringLiteral("R412-A-LP"), QStringLiteral("03:01:05")),
        DialogButton::No);
    form->ConnectButton->click();

    const QString lines = monitor->shownLines().join(u'\n');
    QVERIFY2(lines.contains(QStringLiteral("read 165 count 2 (Others - Serial Number)")), qPrintable(lines));
    QVERIFY2(lines.contains(QStringLiteral("registers from 165 (Others - Serial Number) = 0, 1234")),
             qPrintable(lines));
    QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems().join(u'\n')));
}

QTEST_MAIN(WindowDiagnosisTest)
#include "WindowDiagnosisTest.moc"
