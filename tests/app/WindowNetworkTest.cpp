// The window on an instrument reached over the network: a [Ports] mapping to a network address, and an address the
// operator enters in the port setup.

#include "BusMonitorForm.h"
#include "DarizForm.h"
#include "ModConfigForm.h"
#include "ModThread.h"
#include "ModbusComponent.h"
#include "OperatorQuestions.h"
#include "ParameterPages.h"
#include "ParameterValues.h"
#include "ScriptedOperatorDialogs.h"
#include "StartedSimulator.h"
#include "WindowOnSimulator.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

sim::SimulatorConfig networkSimulator(NetworkAddress::Transport transport) {
    sim::SimulatorConfig config = simulatorConfig();
    config.server.network = NetworkAddress{.transport = transport, .host = QStringLiteral("127.0.0.1"), .port = 0};
    return config;
}

// What each request asked, without its time, the line's silence before it and the reply (the clock and the totals run).
QStringList requests(const std::vector<sim::JournalEntry>& journal) {
    QStringList texts;
    for (const sim::JournalEntry& entry : journal) {
        // A copy, since the journal is const and only the copy is cleared.
        sim::JournalEntry asked = entry;
        asked.time = {};
        asked.silenceNs.reset();
        asked.reply.clear();
        // The formatted text is the comparison key, so two runs compare equal when they asked the
        // same things in the same order.
        texts << sim::formatJournalEntry(asked);
    }
    return texts;
}

} // namespace

// Compares a connect-and-read over a pseudo-terminal with the same run over TCP, and checks how
// the port setup accepts or rejects a typed network address.
class WindowNetworkTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void identifiesAndReadsThroughAMappedNetworkAddressAsOverAPseudoTerminal();
    void theOperatorEntersANetworkAddressInThePortSetup();

private:
    // "Connect device" and the read it offers; the journal of the instrument's requests.
    QStringList connectAndRead(TDarizForm& form, StartedSimulator& simulator);

    ScriptedOperatorDialogs m_dialogs;
};

void WindowNetworkTest::cleanup() {
    QVERIFY2(m_dialogs.problems().isEmpty(), qPrintable(m_dialogs.problems().join(u'\n')));
}

QStringList WindowNetworkTest::connectAndRead(TDarizForm& form, StartedSimulator& simulator) {
    // Yes accepts the offered read, so one click both identifies the instrument and reads it,
    // ending with the success box.
    m_dialogs.expectMessage(
        foundDeviceQuestion(QStringLiteral("0001234"), QStringLiteral("R412-A-LP"), QStringLiteral("03:01:05")),
        DialogButton::Yes);
    m_dialogs.expectMessage(MessageRequest{.text = QStringLiteral("Read out all values correctly."),
                                           .caption = QStringLiteral("Read Device"),
                                           .icon = DialogIcon::Information,
                                           .buttons = DialogButton::Ok},
                            DialogButton::Ok);
    // Cleared so that the returned list holds only this click's requests.
    simulator.clearJournal();
    form.ConnectButton->click();
    const ParameterValues& values = form.parameterPages().store();
    // QCOMPARE returns with no value when it fails, which a function returning QStringList cannot
    // do. Inside this lambda a failure is recorded, and the journal is still returned.
    [&] {
        QCOMPARE(values.text(Param::OthersSerialEdit), QStringLiteral("0001234"));
        QCOMPARE(values.text(Param::OthersModelEdit), QStringLiteral("R412-A-LP"));
        QCOMPARE(values.text(Param::TotalKFactorEdit), QString::number(simulator.value(34)));
    }();
    return requests(simulator.journal());
}

void WindowNetworkTest::identifiesAndReadsThroughAMappedNetworkAddressAsOverAPseudoTerminal() {
    QStringList overPty;
    {
        QTemporaryDir folder;
        StartedSimulator simulator(simulatorConfig());
        const std::unique_ptr<TDarizForm> form = windowOnSimulator(m_dialogs, folder, simulator);
        overPty = connectAndRead(*form, simulator);
    }
    QTemporaryDir folder;
    // SerialOverTcp carries the same serial frames over a TCP socket.
    StartedSimulator simulator(networkSimulator(NetworkAddress::Transport::SerialOverTcp));
    const QString address = simulator.portPath();
    QVERIFY(address.startsWith(QStringLiteral("socket://127.0.0.1:")));
    // The settings file maps COM1 to the address, as an operator keeps his COM habit with a device server.
    const std::unique_ptr<TDarizForm> form = windowOnSimulator(m_dialogs, folder, simulator);
    // Opened so that the monitor's title can be checked after traffic has passed through it.
    form->Modbus1->ShowBusMonitor();
    const QStringList overNetwork = connectAndRead(*form, simulator);
    QVERIFY(!overNetwork.isEmpty());
    // Equal lists show that the network route asked exactly what the pseudo-terminal route did.
    QCOMPARE(overNetwork, overPty);

    QCOMPARE(form->Modbus1->ModThread()->devicePath(), address);
    QCOMPARE(form->Modbus1->panelText(2), QStringLiteral("ModMaster: Idle - ") + address);
    QCOMPARE(form->Modbus1->BusMonitor()->windowTitle(), QStringLiteral("Bus monitor - ") + address);
    const TModConfigForm* portSetup = form->Modbus1->ModConfigForm();
    QCOMPARE(portSetup->NetworkAddressEdit->text(), address);
    // For a network address the line's speed and parity are hidden, but the response timeout edit
    // stays visible.
    QVERIFY(!portSetup->ComSpeedComboBox->isVisibleTo(portSetup));
    QVERIFY(!portSetup->ComParityComboBox->isVisibleTo(portSetup));
    QVERIFY2(portSetup->ProtocolRTURadio->isVisibleTo(portSetup), "frames over TCP keep their framing");
    QVERIFY(portSetup->ResponseEdit->isVisibleTo(portSetup));
    QCOMPARE(portSetup->comportStatusText(1), QStringLiteral("Settings: ") + address);
}

void WindowNetworkTest::theOperatorEntersANetworkAddressInThePortSetup() {
    QTemporaryDir folder;
    StartedSimulator serial(simulatorConfig());
    // Two instruments: the serial one the window starts on, and a Modbus TCP one that it is
    // switched to by typing its address.
    StartedSimulator gateway(networkSimulator(NetworkAddress::Transport::ModbusTcp));
    const std::unique_ptr<TDarizForm> form = windowOnSimulator(m_dialogs, folder, serial);
    TModConfigForm* portSetup = form->Modbus1->ModConfigForm();
    QVERIFY(portSetup->ComSpeedComboBox->isVisibleTo(portSetup));

    // The typed text does not parse as an address. It is rejected with a status message, and the
    // port stays COM1.
    QTest::keyClicks(portSetup->NetworkAddressEdit, QStringLiteral("tcp://nothing here"));
    QTest::keyClick(portSetup->NetworkAddressEdit, Qt::Key_Return);
    QCOMPARE(portSetup->ComportChanged->text(), QStringLiteral(" Not a network address: tcp://nothing here"));
    QCOMPARE(portSetup->GetPort(), 1);

    portSetup->NetworkAddressEdit->clear();
    QTest::keyClicks(portSetup->NetworkAddressEdit, gateway.portPath());
    QTest::keyClick(portSetup->NetworkAddressEdit, Qt::Key_Return);
    // The first COM number free of the mappings and the ports present.
    QCOMPARE(portSetup->GetPort(), 2);
    QCOMPARE(form->Modbus1->ModThread()->devicePath(), gateway.portPath());
    QCOMPARE(portSetup->comportStatusText(0), QStringLiteral("Status: Connected."));
    QVERIFY(!portSetup->ComSpeedComboBox->isVisibleTo(portSetup));
    QVERIFY2(!portSetup->ProtocolRTURadio->isVisibleTo(portSetup), "Modbus TCP has no framing to choose");

    connectAndRead(*form, gateway);
    // Nothing reached the serial instrument once the window was switched to the gateway.
    QVERIFY(serial.journal().empty());

    const QString saved = folder.filePath(QStringLiteral("saved.ini"));
    // The saved file must both map COM2 to the gateway's address and select COM2 as the port.
    QVERIFY(portSetup->SaveSettings(saved));
    QFile file(saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY2(text.contains("COM2=" + gateway.portPath().toLatin1()), text.constData());
    QVERIFY2(text.contains("Port=COM2"), text.constData());
}

QTEST_MAIN(WindowNetworkTest)
#include "WindowNetworkTest.moc"
