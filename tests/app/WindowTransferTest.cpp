// "Read device" and "Write to device" of the real window against the simulated instrument: what the instrument
// receives while the window is disabled for the run, how the link and the port setup follow the instrument's new bus
// settings, and how a run ends that passed over failed items or met another instrument on the way.

#include "DarizForm.h"
#include "ModConfigForm.h"
#include "ModThread.h"
#include "ModbusComponent.h"
#include "OptionGroup.h"
#include "ParameterPages.h"
#include "ScriptedOperatorDialogs.h"
#include "StartedSimulator.h"
#include "WindowOnSimulator.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimeEdit>
#include <QtTest>

namespace {

// Fills a MessageRequest field by field; the buttons default to Ok alone.
MessageRequest box(const QString& text, const QString& caption, DialogIcon icon,
                   DialogButtons buttons = DialogButton::Ok) {
    return MessageRequest{.text = text, .caption = caption, .icon = icon, .buttons = buttons};
}

// Matched exactly, including every CRLF and tab of the dialog's text.
const MessageRequest kFoundDevice =
    box(QStringLiteral("Found a device!\r\n\r\nSerialnumber:\t0001234\r\nModel:\t\tR412-A-LP\r\nVersion:\t\t03:01:05"
                       "\r\n\r\nRead current configuration from device?"),
        QStringLiteral("Connect Device"), DialogIcon::Information, DialogButton::Yes | DialogButton::No);
const MessageRequest kReadCorrectly =
    box(QStringLiteral("Read out all values correctly."), QStringLiteral("Read Device"), DialogIcon::Information);
const MessageRequest kConfirmWrite =
    box(QStringLiteral("This will change the configuration in the device.\r\n\r\nDo you want to continue?"),
        QStringLiteral("Write to device"), DialogIcon::Question, DialogButton::Yes | DialogButton::No);
const MessageRequest kWrittenCorrectly =
    box(QStringLiteral("Written all values correctly."), QStringLiteral("Write Device"), DialogIcon::Information);
const MessageRequest kWriteFailed = box(QStringLiteral("Error during communication. Please retry the operation."),
                                        QStringLiteral("Write Device"), DialogIcon::Error);

// Builds the per-item prompt. "read" takes " from" and any other verb takes " to". For example,
// ("write", "Modbus - Bus Address", "Response Timed Out") gives "Unable to write Modbus - Bus
// Address to device. ...\nErrorcode: Response Timed Out".
MessageRequest itemPrompt(const QString& verb, const QString& label, const QString& error) {
    return box(QStringLiteral("Unable to ") + verb + QLatin1Char(' ') + label +
                   (verb == QStringLiteral("read") ? QStringLiteral(" from") : QStringLiteral(" to")) +
                   QStringLiteral(" device. Do you wish to continue the operation?\nErrorcode: ") + error,
               QStringLiteral("Communication error"), DialogIcon::Error, DialogButton::Yes | DialogButton::No);
}

// Makes the instrument answer the given function on that register with a Modbus exception code.
// The casts narrow to 8 and 16 bits, so values out of range would wrap.
sim::FaultRule exception(int function, int reg, int code) {
    sim::FaultRule rule;
    rule.kind = sim::FaultKind::Exception;
    rule.function = static_cast<std::uint8_t>(function);
    rule.reg = static_cast<std::uint16_t>(reg);
    rule.code = code;
    return rule;
}

// Modbus function 3 reads holding registers and function 16 writes multiple registers.
constexpr int kRead = 3;
constexpr int kWrite = 16;
// The simulator's framing code for ASCII.
constexpr int kInstrumentAscii = 2;

} // namespace

// Runs reads and writes of the real window against one simulated instrument. Each test starts the
// instrument itself, and cleanup checks that every scripted dialog was met.
class WindowTransferTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void theDatabitsOfAnAsciiInstrumentAreRead();
    void theDatabitsAreWrittenAfterTheOperatorChoseAscii();
    void theClockWriteCarriesTheTimeInThePicker();
    void thePortSetupFollowsTheInstrumentsNewSpeedAndAddress();
    void lockedSettingsKeepTheLineButFollowTheAddress();
    void failedItemsPassedOverEndWithAWarning();
    void anInstrumentExchangedDuringTheReadIsNotShownAsTheIdentifiedOne();

private:
    // The simulated R412-A-LP, serial number 1234, on the given line, every request journaled.
    void startInstrument(const sim::LineSettings& line = {}, const std::vector<sim::FaultRule>& faults = {});
    // A window on the instrument, connected with Yes to the offered read and acknowledged once the
    // read succeeds.
    std::unique_ptr<TDarizForm> connectAndRead();
    // The requests the instrument received since the last clear.
    bool received(int function, int reg);
    // The registers the instrument received with the write to reg, or none.
    std::vector<std::uint16_t> writtenTo(int reg);
    OptionGroup* optionGroup(TDarizForm& form, const char* name);

    QTemporaryDir m_folder;
    ScriptedOperatorDialogs m_dialogs;
    std::unique_ptr<StartedSimulator> m_simulator;
};

void WindowTransferTest::startInstrument(const sim::LineSettings& line, const std::vector<sim::FaultRule>& faults) {
    sim::SimulatorConfig config = simulatorConfig();
    config.instrument.line = line;
    config.faults = faults;
    m_simulator = std::make_unique<StartedSimulator>(config);
}

void WindowTransferTest::cleanup() {
    // Destroyed first, so the simulator stops even when the check below fails and returns.
    m_simulator.reset();
    QVERIFY2(m_dialogs.problems().isEmpty(), qPrintable(m_dialogs.problems().join(u'\n')));
}

std::unique_ptr<TDarizForm> WindowTransferTest::connectAndRead() {
    std::unique_ptr<TDarizForm> form = windowOnSimulator(m_dialogs, m_folder, *m_simulator);
    m_dialogs.expectMessage(kFoundDevice, DialogButton::Yes);
    m_dialogs.expectMessage(kReadCorrectly, DialogButton::Ok);
    form->ConnectButton->click();
    return form;
}

// Counts only entries the instrument answered, and only within the journal kept since the last
// clear.
bool WindowTransferTest::received(int function, int reg) {
    const std::vector<sim::JournalEntry> entries = m_simulator->journal();
    return std::any_of(entries.begin(), entries.end(), [&](const sim::JournalEntry& entry) {
        return entry.event == sim::JournalEvent::Answered && entry.function == function && entry.reg == reg;
    });
}

// Returns the data of the first write to reg in the journal. Later writes to the same register are
// not looked at.
std::vector<std::uint16_t> WindowTransferTest::writtenTo(int reg) {
    for (const sim::JournalEntry& entry : m_simulator->journal())
        if (entry.function == kWrite && entry.reg == reg)
            return entry.data;
    return {};
}

// Yields null if no control has that name or the control is not an OptionGroup.
OptionGroup* WindowTransferTest::optionGroup(TDarizForm& form, const char* name) {
    return qobject_cast<OptionGroup*>(form.parameterPages().control(QString::fromLatin1(name)));
}

void WindowTransferTest::theDatabitsOfAnAsciiInstrumentAreRead() {
    // Seven data bits, which the pages show only once they have read them.
    startInstrument({.mode = kInstrumentAscii, .databits = 1});
    std::unique_ptr<TDarizForm> form = connectAndRead();
    ParameterValues& values = form->parameterPages().store();
    // Option index 2 is ASCII, read from the instrument during the first read.
    QCOMPARE(values.optionIndex(Param::CommunicProtocolGroup), 2);
    // The first read found the pages in RTU mode, so it read no data bits; now their choice is enabled.
    QVERIFY(!received(kRead, 1271));
    // Still the default index 0, because register 1271 was not read.
    QCOMPARE(values.optionIndex(Param::CommunicDatabitsGroup), 0);
    QVERIFY(optionGroup(*form, "CommunicDatabitsGroup")->isEnabledTo(form.get()));
    // Focus returns to Download after the run.
    QCOMPARE(form->focusWidget(), form->DownloadButton);

    m_simulator->clearJournal();
    m_dialogs.expectMessage(kReadCorrectly, DialogButton::Ok);
    form->DownloadButton->click();
    // This time the read includes register 1271 and picks up index 1.
    QVERIFY(received(kRead, 1271));
    QCOMPARE(values.optionIndex(Param::CommunicDatabitsGroup), 1);
    // The window is enabled again when the run ends.
    QVERIFY(form->isEnabled());
    QCOMPARE(form->focusWidget(), form->DownloadButton);
}

void WindowTransferTest::theDatabitsAreWrittenAfterTheOperatorChoseAscii() {
    startInstrument();
    std::unique_ptr<TDarizForm> form = connectAndRead();
    OptionGroup* databits = optionGroup(*form, "CommunicDatabitsGroup");
    // In RTU the data bits choice is disabled; clicking ASCII (button 2) enables it.
    QVERIFY(!databits->isEnabledTo(form.get()));
    optionGroup(*form, "CommunicProtocolGroup")->button(2)->click();
    QVERIFY(databits->isEnabledTo(form.get()));
    databits->button(1)->click();
    QCOMPARE(form->parameterPages().store().optionIndex(Param::CommunicDatabitsGroup), 1);

    m_simulator->clearJournal();
    m_dialogs.expectMessage(kConfirmWrite, DialogButton::Yes);
    m_dialogs.expectMessage(kWrittenCorrectly, DialogButton::Ok);
    form->UploadButton->click();
    // The protocol goes to register 146 as 2 (ASCII), and the data bits go to register 1271 as 1.
    QCOMPARE(writtenTo(146), std::vector<std::uint16_t>{2});
    QCOMPARE(writtenTo(1271), std::vector<std::uint16_t>{1});
    // The instrument's line switched to ASCII with the chosen data bits.
    QCOMPARE(m_simulator->line().mode, kInstrumentAscii);
    QCOMPARE(m_simulator->line().databits, 1);
    QVERIFY(form->isEnabled());
}

void WindowTransferTest::theClockWriteCarriesTheTimeInThePicker() {
    startInstrument();
    std::unique_ptr<TDarizForm> form = connectAndRead();
    // Found by object name; its caption must read "Reset time".
    auto* resetTime = form->findChild<QPushButton*>(QStringLiteral("btnUpdateTime"));
    QVERIFY(resetTime);
    QCOMPARE(resetTime->text(), QStringLiteral("Reset time"));
    resetTime->click();
    auto* picker = form->findChild<QTimeEdit*>(QStringLiteral("pickTime"));
    QVERIFY(picker && picker->isEnabled());
    picker->setTime(QTime(12, 34, 56));

    m_simulator->clearJournal();
    m_dialogs.expectMessage(kConfirmWrite, DialogButton::Yes);
    m_dialogs.expectMessage(kWrittenCorrectly, DialogButton::Ok);
    form->UploadButton->click();
    // 123456 (12:34:56), not the operations' clock (14:25:30).
    QCOMPARE(writtenTo(176), (std::vector<std::uint16_t>{0x0001, 0xE240}));
    QVERIFY(picker->isEnabled());
    // The write leaves the picker enabled and the time unchanged.
    QCOMPARE(picker->time(), QTime(12, 34, 56));
}

// The instrument takes its new speed and address during the write; the link goes with it, and the port setup shows
// where it went.
void WindowTransferTest::thePortSetupFollowsTheInstrumentsNewSpeedAndAddress() {
    startInstrument();
    std::unique_ptr<TDarizForm> form = connectAndRead();
    ParameterPages& pages = form->parameterPages();
    // Speed option 5 is shown as 19200 in the port setup below.
    pages.store().setOptionIndex(Param::CommunicSpeedGroup, 5);
    pages.store().setText(Param::CommunicAddressEdit, QStringLiteral("7"));

    m_dialogs.expectMessage(kConfirmWrite, DialogButton::Yes);
    m_dialogs.expectMessage(kWrittenCorrectly, DialogButton::Ok);
    form->UploadButton->click();

    QCOMPARE(m_simulator->line().speedIndex, 5);
    QCOMPARE(m_simulator->line().address, 7);
    const TModConfigForm* portSetup = form->Modbus1->ModConfigForm();
    QCOMPARE(portSetup->ComSpeedComboBox->currentText(), QStringLiteral("19200"));
    QCOMPARE(portSetup->BusAddressEdit->text(), QStringLiteral("7"));
    // The link itself follows: baud index 5 and bus address 7.
    QCOMPARE(form->Modbus1->ModThread()->baudIndex(), 5);
    QCOMPARE(form->Modbus1->GetBusAddress(), 7);
    QCOMPARE(portSetup->comportStatusText(1), QStringLiteral("Settings: 19200,N,8,1"));
}

// "Lock settings" keeps the port setup's line: the bus address is no line setting and follows all the same, but the
// instrument, once at 19200, no longer hears the rest of a write.
void WindowTransferTest::lockedSettingsKeepTheLineButFollowTheAddress() {
    startInstrument();
    std::unique_ptr<TDarizForm> form = windowOnSimulator(m_dialogs, m_folder, *m_simulator, 1);
    m_dialogs.expectMessage(kFoundDevice, DialogButton::Yes);
    m_dialogs.expectMessage(kReadCorrectly, DialogButton::Ok);
    form->ConnectButton->click();
    TModConfigForm* portSetup = form->Modbus1->ModConfigForm();
    // Locking keeps the port setup's line settings from following the instrument's.
    portSetup->LockCheckBox->setChecked(true);
    ParameterPages& pages = form->parameterPages();

    // The first write changes only the address, which follows even while the settings are locked.
    pages.store().setText(Param::CommunicAddressEdit, QStringLiteral("7"));
    m_dialogs.expectMessage(kConfirmWrite, DialogButton::Yes);
    m_dialogs.expectMessage(kWrittenCorrectly, DialogButton::Ok);
    form->UploadButton->click();
    QCOMPARE(m_simulator->line().address, 7);
    QCOMPARE(form->Modbus1->GetBusAddress(), 7);
    QCOMPARE(portSetup->BusAddressEdit->text(), QStringLiteral("7"));

    // Once the instrument takes speed 5 (19200) partway through the write, the link stays at index
    // 3 (9600). The next item, the bus address, times out, and answering No stops the run.
    pages.store().setOptionIndex(Param::CommunicSpeedGroup, 5);
    m_dialogs.expectMessage(kConfirmWrite, DialogButton::Yes);
    m_dialogs.expectMessage(itemPrompt(QStringLiteral("write"), QStringLiteral("Modbus - Bus Address"),
                                       QStringLiteral("Response Timed Out")),
                            DialogButton::No);
    m_dialogs.expectMessage(kWriteFailed, DialogButton::Ok);
    form->UploadButton->click();
    // The instrument ends at index 5 while the window keeps index 3.
    QCOMPARE(m_simulator->line().speedIndex, 5);
    QCOMPARE(portSetup->ComSpeedComboBox->currentText(), QStringLiteral("9600"));
    QCOMPARE(form->Modbus1->ModThread()->baudIndex(), 3);
    QVERIFY(form->isEnabled());
}

void WindowTransferTest::failedItemsPassedOverEndWithAWarning() {
    // Reads of registers 33 and 67 fail with exception 2, and the write to register 67 fails with
    // exception 3. The prompts name these items Total - Decimals and Display - Brightness.
    startInstrument({}, {exception(kRead, 33, 2), exception(kRead, 67, 2), exception(kWrite, 67, 3)});
    std::unique_ptr<TDarizForm> form = windowOnSimulator(m_dialogs, m_folder, *m_simulator);
    m_dialogs.expectMessage(kFoundDevice, DialogButton::Yes);
    const QString illegalAddress = QStringLiteral("2, Illegal data address");
    // Answering Yes passes over the item and lets the run go on.
    m_dialogs.expectMessage(itemPrompt(QStringLiteral("read"), QStringLiteral("Total - Decimals"), illegalAddress),
                            DialogButton::Yes);
    m_dialogs.expectMessage(itemPrompt(QStringLiteral("read"), QStringLiteral("Display - Brightness"), illegalAddress),
                            DialogButton::Yes);
    m_dialogs.expectMessage(box(QStringLiteral("Read out the other values; 2 items could not be read (see "
                                               "ReadLog20150812-142530.txt)."),
                                QStringLiteral("Read Device"), DialogIcon::Warning),
                            DialogButton::Ok);
    form->ConnectButton->click();
    // The log named in the warning is created in the test folder.
    QVERIFY(QFile::exists(QDir(m_folder.path()).filePath(QStringLiteral("ReadLog20150812-142530.txt"))));
    QCOMPARE(form->statusPanelText(1),
             QStringLiteral(" Status: values were not read correctly from the device. Please re-read the values."));
    // A run with failed items ends on the configuration page, as the next test also checks.
    QCOMPARE(form->PageControl1->currentWidget()->objectName(), QStringLiteral("ConfigurationSheet"));
    QVERIFY(form->isEnabled());

    m_dialogs.expectMessage(kConfirmWrite, DialogButton::Yes);
    m_dialogs.expectMessage(itemPrompt(QStringLiteral("write"), QStringLiteral("Display - Brightness"),
                                       QStringLiteral("3, Illegal data value ")),
                            DialogButton::Yes);
    m_dialogs.expectMessage(box(QStringLiteral("Wrote the other values; 1 item could not be written (see "
                                               "WriteLog20150812-142530.txt)."),
                                QStringLiteral("Write Device"), DialogIcon::Warning),
                            DialogButton::Ok);
    form->UploadButton->click();
    QVERIFY(QFile::exists(QDir(m_folder.path()).filePath(QStringLiteral("WriteLog20150812-142530.txt"))));
    QCOMPARE(form->statusPanelText(1), QStringLiteral(" Status: values were not written correctly to the device. "
                                                      "Please re-write the values."));
    QVERIFY(form->isEnabled());
}

void WindowTransferTest::anInstrumentExchangedDuringTheReadIsNotShownAsTheIdentifiedOne() {
    startInstrument();
    // Checked so that the unchanged 777 below can only come from the read being discarded.
    QVERIFY(m_simulator->value(34) != 777);
    std::unique_ptr<TDarizForm> form = windowOnSimulator(m_dialogs, m_folder, *m_simulator);
    // No declines the read, so only the identification happens.
    m_dialogs.expectMessage(kFoundDevice, DialogButton::No);
    form->ConnectButton->click();
    ParameterValues& values = form->parameterPages().store();
    // A local value that the read would overwrite if its results were kept.
    values.setText(Param::TotalKFactorEdit, QStringLiteral("777"));
    const QStringList edits{QStringLiteral("TotalKFactorEdit"), QStringLiteral("CommDelayEdit"),
                            QStringLiteral("OthersModelEdit"), QStringLiteral("OthersSerialEdit")};
    QStringList before;
    for (const QString& edit : edits)
        before << values.text(ParameterKey::fromName(edit));

    // From the thirtieth request of the read on, another instrument answers.
    sim::FaultRule exchange;
    exchange.kind = sim::FaultKind::Exchange;
    exchange.skip = 30;
    // Reported as 0005678, padded to seven digits, while the expected serial 1234 is shown
    // unpadded.
    exchange.serial = 5678;
    m_simulator->addFault(exchange);
    // Cleared so that received looks only at this read.
    m_simulator->clearJournal();
    m_dialogs.expectMessage(box(QStringLiteral("Found a device with a different serialnumber!\r\nExpected: 1234 "
                                               "Found: 0005678\r\nPlease go to the configuration page to identify "
                                               "this new device."),
                                QStringLiteral("Read Device"), DialogIcon::Error),
                            DialogButton::Ok);
    form->DownloadButton->click();

    // The Others page was read: the exchange was noticed only there.
    QVERIFY(received(kRead, 165));
    QStringList after;
    for (const QString& edit : edits)
        after << values.text(ParameterKey::fromName(edit));
    // None of the read's values were kept; even the locally set 777 remains.
    QCOMPARE(after, before);
    // The read does not go on to register 572 once the exchange is found.
    QVERIFY(!received(kRead, 572));
    QCOMPARE(form->statusPanelText(1),
             QStringLiteral(" Status: values were not read correctly from the device. Please re-read the values."));
    QCOMPARE(form->PageControl1->currentWidget()->objectName(), QStringLiteral("ConfigurationSheet"));
    QVERIFY(form->isEnabled());
    // The window still counts the first instrument, 1234, as the identified one.
    QCOMPARE(form->DeviceMode, 1234);
}

QTEST_MAIN(WindowTransferTest)
#include "WindowTransferTest.moc"
