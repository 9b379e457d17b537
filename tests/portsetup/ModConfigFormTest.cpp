/*
 * Drives the port setup dialog TModConfigForm against a link thread whose serial line is a
 * FakeSerialLine and whose port list comes from a FakeSerialTree. init builds the tree, the
 * scripted dialogs, the thread and the form, in that order; cleanup drops the form before the
 * thread it points to and fails the test if the scripted dialogs recorded any problem. Tests set
 * controls, load and save settings files in a temporary folder, and check what the dialog shows as
 * well as what the thread and the fake line were told.
 */
#include "ModConfigForm.h"

#include "DarkPalette.h"
#include "DropDownComboBox.h"
#include "FakeSerialLine.h"
#include "FakeSerialTree.h"
#include "ModThread.h"
#include "ProfileFile.h"
#include "ScriptedOperatorDialogs.h"
#include "UpDownControl.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <sys/stat.h>
#include <tuple>

namespace {

// The dialog's visible values in one place, so a data row can give them all at once: list texts as
// shown, numbers as read from the edits.
struct ShownSettings {
    QString speed{};
    QString dataBits{};
    QString parity{};
    QString stopBits{};
    bool rtu = false;
    int tries = 0;
    int responseTimeOut = 0;
    int rtuTimeOut = 0;
    bool fastReplies = false;
};

} // namespace

// Registered so that QFETCH can carry a whole ShownSettings as a data column.
Q_DECLARE_METATYPE(ShownSettings)

// Two USB adapters whose device nodes lead to pseudo-terminals, so COM1 and COM2 really open.
class ModConfigFormTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void controlsCarryTheirTexts_data();
    void controlsCarryTheirTexts();
    void startsWithThePresetsWhenThereIsNoSettingsFile();
    void savesAndLoadsTheSettingsThroughAFile();
    void portMappingOfTheOpenPortReopensIt();
    void loadsSettingsValues_data();
    void loadsSettingsValues();
    void lockSettingsKeepsEverythingButHandChanges();
    void setPortWithANumberNotInTheList();
    void getPortReadsTheSelectedItem_data();
    void getPortReadsTheSelectedItem();
    void placesTheDialogBesideTheReferenceWindow_data();
    void placesTheDialogBesideTheReferenceWindow();
    void portListReportsNewAndRemovedPorts();
    void editsFallBackToThePosition();
    void upAndDownKeysStepTheNumberFields_data();
    void upAndDownKeysStepTheNumberFields();
    void portNoticesStayReadableUnderADarkPalette();
    void enterInAnEditPressesNoButton();
    void busMonitorButtonAsksForTheMonitor();
    void refreshFromThreadShowsTheThreadsState();
    void withoutAThreadTheStatusSaysSo();
    void aPortThatDoesNotOpenSaysWhy();
    void opensTheSimulatorsPort();
    void settingsFileThatCannotBeReadIsKept();

private:
    // Split out so a test can replace the thread and form part-way, as the save-and-load test does
    // to read its file into fresh objects.
    std::unique_ptr<TModThread> createThread();
    void createForm();
    ShownSettings shown() const;
    void setBaseline();
    QString settingsPath(const QByteArray& content = {});

    // Held through pointers so that init can rebuild each object for every test and cleanup can
    // destroy them in a set order.
    std::unique_ptr<FakeSerialTree> m_tree;
    // Shared with each FakeSerialLine that createThread makes, so the test can read the path and
    // settings the line last got while the thread owns the line.
    std::shared_ptr<FakeLineState> m_line;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ScriptedOperatorDialogs> m_dialogs;
    std::unique_ptr<TModThread> m_thread;
    std::unique_ptr<TModConfigForm> m_form;
};

void ModConfigFormTest::init() {
    m_tree = std::make_unique<FakeSerialTree>();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_tree->isValid() && m_dir->isValid());
    // The adapters ttyUSB0 and ttyUSB1, which the dialog lists as COM1 and COM2.
    for (int i = 0; i < 2; ++i)
        m_tree->addUsbAdapter(QStringLiteral("ttyUSB%1").arg(i), 2, QStringLiteral("FTDI"), QStringLiteral("FT232R"),
                              {});
    m_dialogs = std::make_unique<ScriptedOperatorDialogs>();
    m_line = std::make_shared<FakeLineState>();
    m_thread = createThread();
    createForm();
}

std::unique_ptr<TModThread> ModConfigFormTest::createThread() {
    // Each new thread gets a new FakeSerialLine on the same shared state, so replacing the thread
    // does not lose what the test reads.
    return std::make_unique<TModThread>(*m_dialogs, SerialPortResolver(), std::make_unique<FakeSerialLine>(m_line));
}

void ModConfigFormTest::createForm() {
    m_form = std::make_unique<TModConfigForm>(m_thread.get(), nullptr, m_tree->roots());
}

void ModConfigFormTest::cleanup() {
    // The form goes before the thread it points to, and the dialogs outlive the thread that
    // reports through them, so their problems are checked only after both are gone.
    m_form.reset();
    m_thread.reset();
    QVERIFY2(m_dialogs->problems().isEmpty(), qPrintable(m_dialogs->problems().join(u'\n')));
    m_dialogs.reset();
    m_tree.reset();
    m_dir.reset();
}

// Numbers are read back from the edits' text, so text that is not a number shows as 0.
ShownSettings ModConfigFormTest::shown() const {
    return ShownSettings{.speed = m_form->ComSpeedComboBox->currentText(),
                         .dataBits = m_form->ComDatabitsComboBox->currentText(),
                         .parity = m_form->ComParityComboBox->currentText(),
                         .stopBits = m_form->ComStopbitsComboBox->currentText(),
                         .rtu = m_form->ProtocolRTURadio->isChecked(),
                         .tries = m_form->RetriesEdit->text().toInt(),
                         .responseTimeOut = m_form->ResponseEdit->text().toInt(),
                         .rtuTimeOut = m_form->RTUEdit->text().toInt(),
                         .fastReplies = m_form->FastRepliesCheckBox->isChecked()};
}

// 2400 7O2, RTU, 4 tries, 800 ms, RTU time-out 0: different from every default, so a fallback shows.
void ModConfigFormTest::setBaseline() {
    // The RTU time-out is not set here; the baseline rows expect it at 0 and fast replies off.
    m_form->SetSpeed(1);
    m_form->SetDataBits(1);
    m_form->SetParity(2);
    m_form->SetStopBits(1);
    m_form->SetProtocol(true);
    m_form->SetTries(4);
    m_form->SetResponseTimeOut(800);
}

QString ModConfigFormTest::settingsPath(const QByteArray& content) {
    const QString path = m_dir->filePath(QStringLiteral("duzozar.ini"));
    // Empty content writes nothing, so the path names a file that does not exist unless an earlier
    // call wrote it.
    if (!content.isEmpty()) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
    }
    return path;
}

// What the operator reads, by control: "items" are a list's entries joined by "|", "range" an up-down's limits.
void ModConfigFormTest::controlsCarryTheirTexts_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QString>("expected");

    // Without a thread the port list offers COM1 to COM10 after the first entry, eleven items in
    // all.
    QStringList comItems{QStringLiteral("<< None selected >>")};
    for (int i = 1; i <= 10; ++i)
        comItems << QStringLiteral("COM%1").arg(i);
    const std::tuple<const char*, const char*, QString> rows[] = {
        {"CommunicationBox", "title", QStringLiteral(" Communication setup ")},
        {"Label8", "text", QStringLiteral("COM-port:")},
        {"AllPortsCheckBox", "text", QStringLiteral("show all")},
        {"AllPortsCheckBox", "toolTip", QStringLiteral("If your port does not show, select this option.")},
        {"ComPortComboBox", "items", comItems.join(u'|')},
        {"Label9", "text", QStringLiteral("Bits per second:")},
        {"ComSpeedComboBox", "items", QStringLiteral("1200|2400|4800|9600|14400|19200|38400|57600|115200")},
        {"ComSpeedComboBox", "currentText", QStringLiteral("9600")},
        {"Label10", "text", QStringLiteral("Data bits:")},
        {"ComDatabitsComboBox", "items", QStringLiteral("8 bits|7 bits")},
        {"Label11", "text", QStringLiteral("Parity:")},
        {"ComParityComboBox", "items", QStringLiteral("None|Even|Odd")},
        {"Label12", "text", QStringLiteral("Stop bits:")},
        {"ComStopbitsComboBox", "items", QStringLiteral("1 bit|2 bits")},
        {"SpecialButton", "text", QStringLiteral("Special")},
        {"SettingsEdit", "text", QStringLiteral("2400,N,8,1")},
        {"SettingsEdit", "toolTip", QStringLiteral("speed,parity,bits/byte,stopbits")},
        {"ReleaseButton", "text", QStringLiteral("&Release")},
        {"ConnectButton", "text", QStringLiteral("Co&nnect")},
        {"PortsChangedLabel", "text", QStringLiteral("Ports-list changed:")},
        {"ComportStatusPanel0", "text", QStringLiteral("Status: ")},
        {"ComportStatusPanel1", "text", QStringLiteral("Settings: ")},
        {"ModbusBox", "title", QStringLiteral(" Modbus setup ")},
        {"Label6", "text", QStringLiteral("Protocol")},
        {"ProtocolASCIIRadio", "text", QStringLiteral("ASCII")},
        {"ProtocolASCIIRadio", "toolTip", QStringLiteral("ASCII (Character terminated)")},
        {"ProtocolRTURadio", "text", QStringLiteral("RTU")},
        {"ProtocolRTURadio", "toolTip", QStringLiteral("RTU (Time-out terminated)")},
        {"BusAddressLabel", "text", QStringLiteral("Slave address")},
        {"BusAddressUpDown", "range", QStringLiteral("1..255")},
        {"BusAddressEdit", "text", QStringLiteral("1")},
        {"Label5", "text", QStringLiteral("Number of tries")},
        {"RetriesUpDown", "range", QStringLiteral("1..10")},
        {"RetriesEdit", "text", QStringLiteral("3")},
        {"RetriesEdit", "readOnly", QStringLiteral("true")},
        {"Label4", "text", QStringLiteral("No response timeout (msec)")},
        {"ResponseUpDown", "range", QStringLiteral("1..9999")},
        {"ResponseEdit", "text", QStringLiteral("500")},
        {"ResponseEdit", "maxLength", QStringLiteral("4")},
        {"Label7", "text", QStringLiteral("RTU time-out (msec, 0 for default)")},
        {"RTUUpDown", "range", QStringLiteral("0..9999")},
        {"RTUEdit", "text", QStringLiteral("0")},
        {"RTUEdit", "maxLength", QStringLiteral("4")},
        {"FastRepliesCheckBox", "text", QStringLiteral("&Fast replies")},
        {"FastRepliesCheckBox", "checked", QStringLiteral("false")},
        {"MiscellaneousBox", "title", QStringLiteral(" Miscellaneous ")},
        {"LockCheckBox", "text", QStringLiteral("&Lock settings")},
        {"OnTopCheckBox", "text", QStringLiteral("&Always on top")},
        {"TN700ProtocolCheckBox", "text", QStringLiteral("&TN700 Mode")},
        {"BusMonitorButton", "text", QStringLiteral("Bus &monitor")},
        {"CloseButton", "text", QStringLiteral("&Close")},
    };
    // Row names join control and property, which keeps every row unique since no pair repeats.
    for (const auto& [control, property, expected] : rows)
        QTest::addRow("%s %s", control, property) << QString::fromLatin1(control) << QByteArray(property) << expected;
}

void ModConfigFormTest::controlsCarryTheirTexts() {
    QFETCH(QString, control);
    QFETCH(QByteArray, property);
    QFETCH(QString, expected);
    // Without a thread nothing refreshes the controls, so they show what they are created with.
    const TModConfigForm form(nullptr, nullptr, m_tree->roots());
    QCOMPARE(form.objectName(), QStringLiteral("ModConfigForm"));
    const QObject* object = form.findChild<QObject*>(control);
    QVERIFY(object);

    QString seen;
    // Lists are read item by item only for an items row; any up-down is read as its range whatever
    // the row says; everything else goes through the Qt property system.
    if (const auto* list = qobject_cast<const QComboBox*>(object); list && property == "items") {
        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items << list->itemText(i);
        seen = items.join(u'|');
    } else if (const auto* upDown = qobject_cast<const UpDownControl*>(object)) {
        seen = QStringLiteral("%1..%2").arg(upDown->minimum()).arg(upDown->maximum());
    } else {
        // An unknown property name gives an invalid QVariant, whose text would be empty; checking
        // it first makes a misspelt row fail plainly.
        QVERIFY(object->property(property.constData()).isValid());
        seen = object->property(property.constData()).toString();
    }
    QCOMPARE(seen, expected);
}

void ModConfigFormTest::startsWithThePresetsWhenThereIsNoSettingsFile() {
    // Presets and the start-up RTU time-out come first, as at start-up; with no file behind the
    // path their values stay: 9600 8N1, RTU, 20 ms.
    m_form->ApplyMainWindowPresets();
    m_form->ApplyStartupRtuTimeOut();
    m_form->LoadSettings(settingsPath());

    const ShownSettings settings = shown();
    QCOMPARE(settings.speed, QStringLiteral("9600"));
    QCOMPARE(settings.dataBits, QStringLiteral("8 bits"));
    QCOMPARE(settings.parity, QStringLiteral("None"));
    QCOMPARE(settings.stopBits, QStringLiteral("1 bit"));
    QVERIFY(settings.rtu);
    QCOMPARE(settings.rtuTimeOut, 20);
    QCOMPARE(m_thread->Protocol, ModbusProtocolRtu);
    QCOMPARE(m_thread->rtuTimeOut(), 20u);
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Port Setup"));
    QCOMPARE(m_form->Label4->text(), QStringLiteral("No response time-out"));
    QVERIFY(m_form->MiscellaneousBox->isHidden());
    // The fast mode's box is off, and within reach although the Miscellaneous group is hidden.
    QVERIFY(!settings.fastReplies);
    QVERIFY(!m_thread->FastReplies);
    QVERIFY(m_form->FastRepliesCheckBox->isVisibleTo(m_form.get()));
}

void ModConfigFormTest::savesAndLoadsTheSettingsThroughAFile() {
    // The file already holds another section; the save must keep it and add [Modbus] after a blank
    // line.
    const QString path = settingsPath("[Other]\r\nKept=1\r\n");
    // Every value differs from the presets so each key shows in the file: speed index 5 is 19200,
    // data bits 1 is 7 bits, parity 1 is Even, stop bits 1 is 2 bits.
    m_form->SetPort(2);
    m_form->SetSpeed(5);
    m_form->SetDataBits(1);
    m_form->SetParity(1);
    m_form->SetStopBits(1);
    m_form->SetProtocol(false);
    m_form->SetTries(5);
    m_form->SetResponseTimeOut(700);
    m_form->SetRtuTimeOut(30);
    m_form->SetFastReplies(true);
    QString error;
    QVERIFY2(m_form->SaveSettings(path, &error), qPrintable(error));

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    QVERIFY2(saved.startsWith("[Other]\r\nKept=1\r\n\r\n[Modbus]\r\nPort=COM2\r\nProtocol=ASCII\r\nSpeed=19200\r\n"
                              "Databits=7 bits\r\nParity=Even\r\nStopbits=2 bits\r\nRetries=5\r\nTimeOut=700\r\n"
                              "RTUTimeOut=30\r\nFastReplies=1\r\n"),
             saved.constData());

    // The form is dropped before the thread it points to is replaced; the fresh pair then knows
    // only what the file says.
    m_form.reset();
    m_thread = createThread();
    createForm();
    m_form->LoadSettings(path);

    const ShownSettings settings = shown();
    QCOMPARE(settings.speed, QStringLiteral("19200"));
    QCOMPARE(settings.dataBits, QStringLiteral("7 bits"));
    QCOMPARE(settings.parity, QStringLiteral("Even"));
    QCOMPARE(settings.stopBits, QStringLiteral("2 bits"));
    QVERIFY(!settings.rtu);
    QCOMPARE(settings.tries, 5);
    QCOMPARE(settings.responseTimeOut, 700);
    QCOMPARE(settings.rtuTimeOut, 30);
    QVERIFY(settings.fastReplies);
    QCOMPARE(m_form->ComPortComboBox->currentText(), QStringLiteral("COM2"));
    QVERIFY(m_thread->isPortOpen());
    QCOMPARE(m_thread->portNumber(), 2);
    QCOMPARE(m_thread->baudIndex(), 5);
    QCOMPARE(m_thread->dataBitsCode(), 1);
    QCOMPARE(m_thread->parityCode(), 1);
    QCOMPARE(m_thread->stopBitsCode(), 1);
    QCOMPARE(m_thread->Protocol, ModbusProtocolAscii);
    QCOMPARE(m_thread->Tries, 5);
    QCOMPARE(m_thread->responseTimeOut(), 700u);
    QCOMPARE(m_thread->rtuTimeOut(), 30u);
    QVERIFY(m_thread->FastReplies);
    QCOMPARE(m_form->comportStatusText(0), QStringLiteral("Status: Connected."));
    // The settings panel reads speed, parity letter, data bits, stop bits: 19200,E,7,2.
    QCOMPARE(m_form->comportStatusText(1), QStringLiteral("Settings: 19200,E,7,2"));
    // The lock guards the state the line writes from the thread's side.
    const std::lock_guard lock(m_line->mutex);
    QCOMPARE(m_line->openPath, m_tree->devicePath(QStringLiteral("ttyUSB1")));
    QVERIFY(m_line->settings == (SerialLineSettings{.baudRate = 19200, .dataBits = 7, .parity = 'E', .stopBits = 2}));
}

// At start-up the first port that opens is open before the settings are read; when the settings file gives its COM
// number to another device (the simulator's link), the link must go to that device.
void ModConfigFormTest::portMappingOfTheOpenPortReopensIt() {
    m_form->SetPort(1);
    QVERIFY(m_thread->isPortOpen());
    const QString link = m_dir->filePath(QStringLiteral("instrument"));
    QFile device(link);
    QVERIFY(device.open(QIODevice::WriteOnly));
    device.close();

    // The file maps COM1 to the plain file just made; loading must move the open COM1 from the
    // adapter to that file, though the COM number stays the same.
    m_form->LoadSettings(settingsPath("[Ports]\r\nCOM1=" + link.toLocal8Bit() + "\r\n[Modbus]\r\nPort=COM1\r\n"));

    QCOMPARE(m_form->ComPortComboBox->currentText(), QStringLiteral("COM1"));
    QVERIFY(m_thread->isPortOpen());
    QCOMPARE(m_thread->portNumber(), 1);
    const std::lock_guard lock(m_line->mutex);
    QCOMPARE(m_line->openPath, link);
}

void ModConfigFormTest::loadsSettingsValues_data() {
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<ShownSettings>("expected");

    // The values setBaseline puts into the dialog.
    const ShownSettings baseline{.speed = QStringLiteral("2400"),
                                 .dataBits = QStringLiteral("7 bits"),
                                 .parity = QStringLiteral("Odd"),
                                 .stopBits = QStringLiteral("2 bits"),
                                 .rtu = true,
                                 .tries = 4,
                                 .responseTimeOut = 800,
                                 .rtuTimeOut = 0};
    const auto with = [&baseline](auto change) {
        ShownSettings settings = baseline;
        change(settings);
        return settings;
    };
    // A file with no [Modbus] section leaves every control as the baseline set it.
    QTest::newRow("no section keeps everything") << QByteArray() << baseline;
    QTest::newRow("values in lower case")
        << QByteArray("speed = 19200\r\nParity=even\r\n") << with([](ShownSettings& s) {
               s.speed = QStringLiteral("19200");
               s.parity = QStringLiteral("Even");
           });
    QTest::newRow("unknown list values take the first item, speed 9600")
        << QByteArray("Speed=fast\r\nDatabits=9 bits\r\nParity=mark\r\nStopbits=1.5\r\n") << with([](ShownSettings& s) {
               s.speed = QStringLiteral("9600");
               s.dataBits = QStringLiteral("8 bits");
               s.parity = QStringLiteral("None");
               s.stopBits = QStringLiteral("1 bit");
           });
    QTest::newRow("tries not a number") << QByteArray("Retries=abc\r\n") << baseline;
    QTest::newRow("tries out of range") << QByteArray("Retries=12\r\n") << baseline;
    QTest::newRow("tries in hexadecimal")
        << QByteArray("Retries=0x9\r\n") << with([](ShownSettings& s) { s.tries = 9; });
    // 0 is below the response time-out's 1..9999 and 10000 above the RTU time-out's 0..9999, so
    // both keep the baseline.
    QTest::newRow("time-outs out of range") << QByteArray("TimeOut=0\r\nRTUTimeOut=10000\r\n") << baseline;
    QTest::newRow("time-outs at their limits")
        << QByteArray("TimeOut=9999\r\nRTUTimeOut=9999\r\n") << with([](ShownSettings& s) {
               s.responseTimeOut = 9999;
               s.rtuTimeOut = 9999;
           });
    QTest::newRow("any protocol but RTU is ASCII")
        << QByteArray("Protocol=TCP\r\n") << with([](ShownSettings& s) { s.rtu = false; });
    QTest::newRow("fast replies on") << QByteArray("FastReplies=1\r\n")
                                     << with([](ShownSettings& s) { s.fastReplies = true; });
    // "on" is not a number, so the box keeps its baseline state.
    QTest::newRow("fast replies neither 0 nor 1") << QByteArray("FastReplies=on\r\n") << baseline;
}

void ModConfigFormTest::loadsSettingsValues() {
    QFETCH(QByteArray, section);
    QFETCH(ShownSettings, expected);
    setBaseline();

    // An empty row writes an [Other] section only, since empty content would write no file at all.
    m_form->LoadSettings(settingsPath(section.isEmpty() ? QByteArray("[Other]\r\n") : "[Modbus]\r\n" + section));

    const ShownSettings settings = shown();
    QCOMPARE(settings.speed, expected.speed);
    QCOMPARE(settings.dataBits, expected.dataBits);
    QCOMPARE(settings.parity, expected.parity);
    QCOMPARE(settings.stopBits, expected.stopBits);
    QCOMPARE(settings.rtu, expected.rtu);
    QCOMPARE(settings.tries, expected.tries);
    QCOMPARE(settings.responseTimeOut, expected.responseTimeOut);
    QCOMPARE(settings.rtuTimeOut, expected.rtuTimeOut);
    QCOMPARE(settings.fastReplies, expected.fastReplies);
    // The thread follows the dialog.
    QCOMPARE(m_thread->baudIndex(), m_form->ComSpeedComboBox->currentIndex());
    // The thread's codes are the lists' indices, so each is compared with its control's current
    // index rather than a fixed number.
    QCOMPARE(m_thread->dataBitsCode(), m_form->ComDatabitsComboBox->currentIndex());
    QCOMPARE(m_thread->parityCode(), m_form->ComParityComboBox->currentIndex());
    QCOMPARE(m_thread->stopBitsCode(), m_form->ComStopbitsComboBox->currentIndex());
    QCOMPARE(m_thread->Protocol, expected.rtu ? ModbusProtocolRtu : ModbusProtocolAscii);
    QCOMPARE(m_thread->Tries, expected.tries);
    QCOMPARE(m_thread->responseTimeOut(), std::uint32_t(expected.responseTimeOut));
    QCOMPARE(m_thread->rtuTimeOut(), std::uint32_t(expected.rtuTimeOut));
    QCOMPARE(m_thread->FastReplies.load(), expected.fastReplies);
}

void ModConfigFormTest::lockSettingsKeepsEverythingButHandChanges() {
    setBaseline();
    m_form->SetPort(1);
    // Locked, the settings file changes nothing, and SetSpeed and SetRtuTimeOut below are ignored
    // too; the port stays COM1 though the file says COM2.
    m_form->LockCheckBox->setChecked(true);

    m_form->LoadSettings(settingsPath("[Modbus]\r\nPort=COM2\r\nProtocol=ASCII\r\nSpeed=115200\r\nDatabits=8 bits\r\n"
                                      "Parity=None\r\nStopbits=1 bit\r\nRetries=9\r\nTimeOut=100\r\nRTUTimeOut=50\r\n"
                                      "FastReplies=1\r\n"));
    m_form->SetSpeed(8);
    m_form->SetRtuTimeOut(77);

    const ShownSettings settings = shown();
    QCOMPARE(settings.speed, QStringLiteral("2400"));
    QCOMPARE(settings.dataBits, QStringLiteral("7 bits"));
    QCOMPARE(settings.parity, QStringLiteral("Odd"));
    QCOMPARE(settings.stopBits, QStringLiteral("2 bits"));
    QVERIFY(settings.rtu);
    QCOMPARE(settings.tries, 4);
    QCOMPARE(settings.responseTimeOut, 800);
    QCOMPARE(settings.rtuTimeOut, 0);
    QVERIFY(!settings.fastReplies);
    QCOMPARE(m_thread->portNumber(), 1);
    QCOMPARE(m_thread->baudIndex(), 1);
    QCOMPARE(m_thread->Tries, 4);
    QCOMPARE(m_thread->responseTimeOut(), 800u);
    QVERIFY(!m_thread->FastReplies);

    // setCurrentIndex alone is a program's change; the activated signal marks the operator's, and
    // it carries baud index 6 (38400) to the thread despite the lock.
    m_form->ComSpeedComboBox->setCurrentIndex(6);
    emit m_form->ComSpeedComboBox->activated(6);
    QCOMPARE(m_thread->baudIndex(), 6);
    // O,7,2 are still the baseline's parity, data bits and stop bits.
    QCOMPARE(m_form->comportStatusText(1), QStringLiteral("Settings: 38400,O,7,2"));
    m_form->FastRepliesCheckBox->click();
    QVERIFY(m_thread->FastReplies);
}

void ModConfigFormTest::setPortWithANumberNotInTheList() {
    m_form->SetPort(1);
    QVERIFY(m_thread->isPortOpen());

    // COM7 is not in the list, so the selection and the open COM1 both stay.
    m_form->SetPort(7);
    QCOMPARE(m_form->ComPortComboBox->currentText(), QStringLiteral("COM1"));
    QVERIFY(m_thread->isPortOpen());
    QCOMPARE(m_thread->portNumber(), 1);

    // A port the thread opened that the list does not offer: the first item stays selected, so the port closes.
    m_form->SetPort(0);
    // The resolver maps 9 to ttyUSB1 inside the thread only; the dialog's list, offering COM1 and
    // COM2, has no entry for it.
    SerialPortResolver unlisted;
    unlisted.setDevicePath(9, m_tree->devicePath(QStringLiteral("ttyUSB1")));
    m_thread->SetResolver(unlisted);
    QVERIFY(m_thread->OpenPort(9, 3, 0, 0, 0));
    m_form->RefreshFromThread();
    QCOMPARE(m_form->ComPortComboBox->currentIndex(), 0);
    QVERIFY(!m_thread->isPortOpen());
    QCOMPARE(m_form->comportStatusText(0), QStringLiteral("Status: Not connected."));
}

void ModConfigFormTest::getPortReadsTheSelectedItem_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("firstItemAfter");

    // The first item reads as port 0 whatever its text; COM256 is past the 255 limit and COMx has
    // no number. In each of these cases the selection ends on the first item.
    QTest::newRow("first item") << QStringLiteral("<< No port selected >>") << 0 << true;
    QTest::newRow("a listed port") << QStringLiteral("COM2") << 2 << false;
    QTest::newRow("nothing selected") << QString() << 0 << true;
    QTest::newRow("number above 255") << QStringLiteral("COM256") << 0 << true;
    QTest::newRow("no number") << QStringLiteral("COMx") << 0 << true;
}

void ModConfigFormTest::getPortReadsTheSelectedItem() {
    QFETCH(QString, item);
    QFETCH(int, port);
    QFETCH(bool, firstItemAfter);
    QComboBox* list = m_form->ComPortComboBox;
    // Items not yet in the list are added so they can be selected; an empty item selects nothing
    // (index -1).
    if (!item.isEmpty() && list->findText(item) < 0)
        list->addItem(item);
    list->setCurrentIndex(item.isEmpty() ? -1 : list->findText(item));

    QCOMPARE(m_form->GetPort(), port);
    QCOMPARE(list->currentIndex() == 0, firstItemAfter);
}

void ModConfigFormTest::placesTheDialogBesideTheReferenceWindow_data() {
    QTest::addColumn<int>("mainLeft");
    QTest::addColumn<int>("mainWidth");
    QTest::addColumn<bool>("roomOnTheLeft");
    QTest::addColumn<bool>("mainMoves");

    // With a 300 wide dialog, a main window at 500 leaves room on its left (dialog at 200). At 100
    // there is none, so the dialog goes to 0 and the main window moves right to 300, unless, 600
    // wide, it would then pass the right edge of a screen under 900 wide.
    QTest::newRow("room on the left") << 500 << 300 << true << false;
    QTest::newRow("no room: the main window moves right") << 100 << 300 << false << true;
    QTest::newRow("no room and a wide main window: it stays") << 100 << 600 << false << false;
}

// Positions are those of the window frames, as the operator sees them.
void ModConfigFormTest::placesTheDialogBesideTheReferenceWindow() {
    QFETCH(int, mainLeft);
    QFETCH(int, mainWidth);
    QFETCH(bool, roomOnTheLeft);
    QFETCH(bool, mainMoves);
    QWidget main;
    main.resize(mainWidth, 400);
    main.move(mainLeft, 50);
    main.show();
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    QCOMPARE(main.frameGeometry().left(), mainLeft);
    // The rows assume a screen 800 to 899 pixels wide; on any other width their expectations do
    // not hold.
    QVERIFY(main.screen()->geometry().width() >= 800 && main.screen()->geometry().width() < 900);
    TModConfigForm form(m_thread.get(), &main, m_tree->roots());
    // A fixed width gives the dialog a known size regardless of its contents.
    form.setFixedWidth(300);

    form.show();

    const QRect placed = form.frameGeometry();
    QCOMPARE(placed.left(), roomOnTheLeft ? mainLeft - placed.width() : 0);
    // Vertically the dialog is centred on the main window's frame, with integer division rounding
    // the offset down.
    QCOMPARE(placed.top(), main.frameGeometry().top() + (main.frameGeometry().height() - placed.height()) / 2);
    QCOMPARE(main.frameGeometry().left(), mainMoves ? placed.width() : mainLeft);
    QCOMPARE(form.focusWidget(), form.CloseButton);
}

void ModConfigFormTest::portListReportsNewAndRemovedPorts() {
    DropDownComboBox* list = m_form->ComPortComboBox;
    const QStringList twoPorts{QStringLiteral("<< No port selected >>"), QStringLiteral("COM1"),
                               QStringLiteral("COM2")};
    QCOMPARE(QStringList({list->itemText(0), list->itemText(1), list->itemText(2)}), twoPorts);
    QCOMPARE(list->count(), 3);
    list->setCurrentIndex(2);

    // A new adapter shows only when the list drops down again; it takes the next free number,
    // COM3, and its tooltip gives its device path and description.
    m_tree->addUsbAdapter(QStringLiteral("ttyACM0"), 1, {}, QStringLiteral("Flow Interface"), {});
    emit list->droppedDown();
    QCOMPARE(list->count(), 4);
    QCOMPARE(list->itemText(3), QStringLiteral("COM3"));
    QCOMPARE(m_form->ComportChanged->text(), QStringLiteral(" New port found: COM3"));
    QCOMPARE(m_form->ComportChanged->palette().color(QPalette::Base), QColor(192, 220, 192));
    const QString tip = list->itemData(3, Qt::ToolTipRole).toString();
    QVERIFY2(tip.contains(m_tree->devicePath(QStringLiteral("ttyACM0"))) &&
                 tip.contains(QStringLiteral("Flow Interface")),
             qPrintable(tip));
    QCOMPARE(m_form->PortDevices().value(2), m_tree->devicePath(QStringLiteral("ttyACM0")));
    // The selection stays on COM2 through the change, and the list's own tooltip names the
    // selected port's device and description.
    QCOMPARE(list->currentText(), QStringLiteral("COM2"));
    QCOMPARE(list->toolTip(), m_tree->devicePath(QStringLiteral("ttyUSB1")) + QStringLiteral(" - FTDI FT232R"));

    // Removing the selected port's device moves the selection to the first item and clears the
    // tooltip; COM3 keeps its number rather than moving up to COM2.
    m_tree->remove(QStringLiteral("ttyUSB1"));
    emit list->droppedDown();
    QCOMPARE(m_form->ComportChanged->text(), QStringLiteral(" Port removed: COM2"));
    QCOMPARE(list->currentIndex(), 0);
    QCOMPARE(list->toolTip(), QString());
    QCOMPARE(m_form->PortNames(), (QStringList{QStringLiteral("COM1"), QStringLiteral("COM3")}));

    // Show all lists every number from COM1 to COM255 after the first entry, 256 items, and the
    // notice names COM255.
    m_form->AllPortsCheckBox->setChecked(true);
    emit list->droppedDown();
    QCOMPARE(list->count(), 256);
    QCOMPARE(list->itemText(255), QStringLiteral("COM255"));
    QCOMPARE(m_form->ComportChanged->text(), QStringLiteral(" New port found: COM255"));

    // A refresh from the thread clears the notice.
    m_form->RefreshFromThread();
    QVERIFY(m_form->ComportChanged->text().isEmpty());
}

void ModConfigFormTest::editsFallBackToThePosition() {
    m_form->show();
    QLineEdit* edit = m_form->ResponseEdit;
    // Text that is not a number moves neither the up-down nor the thread; leaving the edit puts
    // the position's text back.
    edit->setText(QStringLiteral("abc"));
    QCOMPARE(m_form->ResponseUpDown->position(), 500);
    QCOMPARE(m_thread->responseTimeOut(), 500u);
    QFocusEvent leave(QEvent::FocusOut);
    QApplication::sendEvent(edit, &leave);
    QCOMPARE(edit->text(), QStringLiteral("500"));

    edit->setFocus();
    edit->clear();
    // Only digits get in: "1x2-" leaves 12, and each accepted change reaches the thread at once.
    QTest::keyClicks(edit, QStringLiteral("1x2-"));
    QCOMPARE(edit->text(), QStringLiteral("12"));
    QCOMPARE(m_thread->responseTimeOut(), 12u);
    // Deleting a digit also moves the up-down, here to 1.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(edit->text(), QStringLiteral("1"));
    QCOMPARE(m_form->ResponseUpDown->position(), 1);

    // A position past the range is held at its top: 20000 shows as 9999.
    m_form->RTUUpDown->setPosition(20000);
    QCOMPARE(m_form->RTUEdit->text(), QStringLiteral("9999"));
}

void ModConfigFormTest::upAndDownKeysStepTheNumberFields_data() {
    QTest::addColumn<QString>("edit");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("afterUp");
    QTest::addColumn<int>("afterTwoDowns");
    // The tries edit is read-only: the keys are its only way without a mouse. At the range's ends the keys stop.
    QTest::newRow("tries") << QStringLiteral("RetriesEdit") << 3 << 4 << 2;
    // At 10 Up stays at the top of 1..10 and two Downs give 8; from 2, Up then two Downs reach the
    // floor 1. The address at 1 and the RTU time-out at 0 likewise stop at their floors.
    QTest::newRow("tries at the top") << QStringLiteral("RetriesEdit") << 10 << 10 << 8;
    QTest::newRow("tries at the bottom") << QStringLiteral("RetriesEdit") << 2 << 3 << 1;
    QTest::newRow("slave address") << QStringLiteral("BusAddressEdit") << 1 << 2 << 1;
    QTest::newRow("response time-out") << QStringLiteral("ResponseEdit") << 500 << 501 << 499;
    QTest::newRow("RTU time-out") << QStringLiteral("RTUEdit") << 0 << 1 << 0;
}

// The keys step the position as the arrows do, and the link gets every new value.
void ModConfigFormTest::upAndDownKeysStepTheNumberFields() {
    QFETCH(QString, edit);
    QFETCH(int, start);
    QFETCH(int, afterUp);
    QFETCH(int, afterTwoDowns);
    auto* field = m_form->findChild<QLineEdit*>(edit);
    QVERIFY(field);
    // Each up-down is named like its edit with "Edit" replaced by "UpDown"; chopped(4) drops
    // "Edit".
    auto* upDown = m_form->findChild<UpDownControl*>(edit.chopped(4) + QStringLiteral("UpDown"));
    QVERIFY(upDown);
    const auto linkValue = [&]() -> int {
        if (edit == QStringLiteral("RetriesEdit"))
            return m_thread->Tries;
        if (edit == QStringLiteral("ResponseEdit"))
            return static_cast<int>(m_thread->responseTimeOut());
        if (edit == QStringLiteral("RTUEdit"))
            return static_cast<int>(m_thread->rtuTimeOut());
        // For the bus address the form's own getter is checked.
        return m_form->GetBusAddress();
    };
    m_form->show();
    // Key clicks need a shown, exposed window so that focus lands on the edit.
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    field->setFocus();
    upDown->setPosition(start);

    QTest::keyClick(field, Qt::Key_Up);
    QCOMPARE(upDown->position(), afterUp);
    QCOMPARE(field->text(), QString::number(afterUp));
    QCOMPARE(linkValue(), afterUp);
    QTest::keyClick(field, Qt::Key_Down);
    QTest::keyClick(field, Qt::Key_Down);
    QCOMPARE(upDown->position(), afterTwoDowns);
    QCOMPARE(field->text(), QString::number(afterTwoDowns));
    QCOMPARE(linkValue(), afterTwoDowns);
}

// The notices have light background colours of their own; under a dark palette, whose text is light, their text
// must still be dark enough to read.
void ModConfigFormTest::portNoticesStayReadableUnderADarkPalette() {
    // The dark palette is set for the whole application, so the form is built anew under it and
    // the original palette is restored before any check can end the test.
    const QPalette original = QApplication::palette();
    QApplication::setPalette(darkPalette());
    createForm();
    const auto readable = [this] {
        const QPalette shown = m_form->ComportChanged->palette();
        return contrastRatio(shown.color(QPalette::Text), shown.color(QPalette::Base));
    };
    // Contrast is measured with no notice, after a port is found and after it is removed, since
    // each notice sets its own colours; each must reach a ratio of 4.5.
    const double empty = readable();
    m_tree->addUsbAdapter(QStringLiteral("ttyACM0"), 1, {}, QStringLiteral("Flow Interface"), {});
    emit m_form->ComPortComboBox->droppedDown();
    const QString found = m_form->ComportChanged->text();
    const double newPort = readable();
    m_tree->remove(QStringLiteral("ttyACM0"));
    emit m_form->ComPortComboBox->droppedDown();
    const QString removed = m_form->ComportChanged->text();
    const double removedPort = readable();
    QApplication::setPalette(original);

    QCOMPARE(found, QStringLiteral(" New port found: COM3"));
    // The port found a moment before is the one reported removed.
    QCOMPARE(removed, QStringLiteral(" Port removed: COM3"));
    QVERIFY2(empty >= 4.5, qPrintable(QString::number(empty)));
    QVERIFY2(newPort >= 4.5, qPrintable(QString::number(newPort)));
    QVERIFY2(removedPort >= 4.5, qPrintable(QString::number(removedPort)));
}

void ModConfigFormTest::busMonitorButtonAsksForTheMonitor() {
    QSignalSpy requested(m_form.get(), &TModConfigForm::busMonitorRequested);
    m_form->show();
    m_form->BusMonitorButton->click();
    QCOMPARE(requested.count(), 1);
    // Asking for the monitor leaves the dialog open.
    QVERIFY(m_form->isVisible());
}

// Enter ends an entry; it must not release the port or hide the dialog through a button that happens to be default.
void ModConfigFormTest::enterInAnEditPressesNoButton() {
    m_form->SetPort(1);
    m_form->show();
    // Both Return and Enter go to each edit; after each, the port must still be open and the
    // dialog still shown.
    for (QLineEdit* edit : {m_form->BusAddressEdit, m_form->ResponseEdit, m_form->RTUEdit}) {
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Return);
        QTest::keyClick(edit, Qt::Key_Enter);
        QVERIFY2(m_thread->isPortOpen(), qPrintable(edit->objectName()));
        QVERIFY2(m_form->isVisible(), qPrintable(edit->objectName()));
    }
}

void ModConfigFormTest::refreshFromThreadShowsTheThreadsState() {
    // Values set on the thread directly, with no port open, must show in the dialog after one
    // refresh; parity, data bits and stop bits were not touched and show as N,8,1.
    m_thread->SetBaudIndex(6);
    m_thread->Protocol = ModbusProtocolRtu;
    m_thread->Tries = 7;
    m_thread->SetResponseTimeOut(900);
    m_thread->SetRtuTimeOut(40);
    m_thread->TN700Mode = true;
    m_thread->FastReplies = true;

    m_form->RefreshFromThread();

    QCOMPARE(m_form->ComSpeedComboBox->currentText(), QStringLiteral("38400"));
    QVERIFY(m_form->ProtocolRTURadio->isChecked());
    QCOMPARE(m_form->RetriesEdit->text(), QStringLiteral("7"));
    QCOMPARE(m_form->ResponseEdit->text(), QStringLiteral("900"));
    QCOMPARE(m_form->RTUEdit->text(), QStringLiteral("40"));
    QVERIFY(m_form->TN700ProtocolCheckBox->isChecked());
    QVERIFY(m_form->FastRepliesCheckBox->isChecked());
    QCOMPARE(m_form->comportStatusText(0), QStringLiteral("Status: Not connected."));
    QCOMPARE(m_form->comportStatusText(1), QStringLiteral("Settings: 38400,N,8,1"));
}

void ModConfigFormTest::withoutAThreadTheStatusSaysSo() {
    // With no thread the port list still offers COM1 to COM10, and Connect leaves the status
    // unchanged.
    TModConfigForm form(nullptr, nullptr, m_tree->roots());
    form.UpdateComportStatus();
    QCOMPARE(form.comportStatusText(0), QStringLiteral("Status: No Modbus thread."));
    QCOMPARE(form.comportStatusText(1), QStringLiteral("Settings: No Modbus thread."));
    QCOMPARE(form.ComPortComboBox->count(), 11);
    QCOMPARE(form.ComPortComboBox->itemText(10), QStringLiteral("COM10"));
    form.ConnectButton->click();
    QCOMPARE(form.comportStatusText(0), QStringLiteral("Status: No Modbus thread."));
}

// The panel keeps its text; the reason the system gave, with the ports that are there, shows below it and is told
// to the dialog's owner once.
void ModConfigFormTest::aPortThatDoesNotOpenSaysWhy() {
    m_form->show();
    m_form->SetPort(2);
    QVERIFY(m_thread->isPortOpen());
    const QString device = m_tree->devicePath(QStringLiteral("ttyUSB1"));
    // Removing the device node makes the next open fail with ENOENT, and the text lists COM1 as
    // the only port left.
    QVERIFY(QFile::remove(device));
    QSignalSpy told(m_form.get(), &TModConfigForm::portOpenFailed);

    // Clicked twice, so the count below shows that a repeated failure does not repeat the signal.
    m_form->ConnectButton->click();
    m_form->ConnectButton->click();

    QVERIFY(!m_thread->isPortOpen());
    const QString problem =
        QStringLiteral("COM2 (%1) would not open: No such file or directory: the ports that exist now are COM1")
            .arg(device);
    const QLabel* status = m_form->findChild<QLabel*>(QStringLiteral("ComportStatusPanel0"));
    const QLabel* shown = m_form->findChild<QLabel*>(QStringLiteral("ComportOpenProblem"));
    QVERIFY(status && shown);
    QCOMPARE(status->text(), QStringLiteral("Status: Not connected."));
    QCOMPARE(status->toolTip(), problem);
    QCOMPARE(m_form->portOpenProblem(), problem);
    QCOMPARE(shown->text(), problem);
    QVERIFY(shown->isVisible());
    // Whole: as high as its lines need, and inside the dialog.
    QTRY_VERIFY(shown->height() >= shown->heightForWidth(shown->width()));
    QVERIFY(m_form->rect().contains(QRect(shown->mapTo(m_form.get(), QPoint(0, 0)), shown->size())));
    QCOMPARE(told.size(), 1);
    QCOMPARE(told.constFirst().constFirst().toString(), problem);

    // Releasing clears the problem from the tooltip and hides the label.
    m_form->ReleaseButton->click();
    QCOMPARE(status->toolTip(), QString());
    QVERIFY(!shown->isVisible());
}

void ModConfigFormTest::opensTheSimulatorsPort() {
#ifndef DUZOZAR_SIM_PROGRAM
    QSKIP("the simulator is not part of this build");
#else
    QProcess simulator;
    const QString link = m_dir->filePath(QStringLiteral("sim"));
    simulator.start(QStringLiteral(DUZOZAR_SIM_PROGRAM), {QStringLiteral("--link"), link});
    QVERIFY2(simulator.waitForStarted(5000), qPrintable(simulator.errorString()));
    QVERIFY(simulator.waitForReadyRead(5000));
    // Output from the simulator is taken as the sign that it is ready; its link must exist by
    // then.
    QVERIFY(QFileInfo::exists(link));
    // Unlike the fixture's thread, this one is built without a FakeSerialLine, so the open goes to
    // the simulator's link.
    TModThread thread(*m_dialogs);
    TModConfigForm form(&thread, nullptr, m_tree->roots());
    form.ApplyMainWindowPresets();

    form.LoadSettings(settingsPath("[Ports]\r\nCOM1=" + link.toLocal8Bit() + "\r\n[Modbus]\r\nPort=COM1\r\n"));

    QCOMPARE(form.ComPortComboBox->currentText(), QStringLiteral("COM1"));
    // The item for COM1 carries the mapped device path as its tooltip.
    QCOMPARE(form.ComPortComboBox->itemData(1, Qt::ToolTipRole).toString(), link);
    QCOMPARE(form.comportStatusText(0), QStringLiteral("Status: Connected."));
    QCOMPARE(form.comportStatusText(1), QStringLiteral("Settings: 9600,N,8,1"));
    form.ReleaseButton->click();
    QCOMPARE(form.comportStatusText(0), QStringLiteral("Status: Not connected."));
    QVERIFY(!thread.isPortOpen());
    simulator.terminate();
    QVERIFY(simulator.waitForFinished(5000));
#endif
}

// A FIFO would block the start for ever and a folder cannot be read; neither is written over at the end.
void ModConfigFormTest::settingsFileThatCannotBeReadIsKept() {
    const QString fifo = m_dir->filePath(QStringLiteral("fifo.ini"));
    // mkfifo returns 0 on success; mode 0600 lets only this user open the FIFO.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = m_dir->filePath(QStringLiteral("folder.ini"));
    QVERIFY(QDir().mkdir(folder));
    for (const QString& path : {fifo, folder}) {
        m_form->LoadSettings(path);
        // Loading reports each path as not a regular file, and a later save refuses to write over
        // it, giving that reason in its error.
        QCOMPARE(m_form->settingsFileProblem(), QStringLiteral("not a regular file"));
        QString error;
        QVERIFY(!m_form->SaveSettings(path, &error));
        QCOMPARE(error, path + QStringLiteral(" could not be read (not a regular file) and is kept as it is"));
    }
    // After the attempts the FIFO is still no regular file and the folder still a folder.
    QVERIFY(!QFileInfo(fifo).isFile());
    QVERIFY(QFileInfo(folder).isDir());

    // A file read at start is saved again.
    const QString readable = settingsPath("[Mine]\r\nKept=1\r\n");
    m_form->LoadSettings(readable);
    QVERIFY(m_form->settingsFileProblem().isEmpty());
    // Saving without an error pointer is allowed, and the file's own section survives the save.
    QVERIFY(m_form->SaveSettings(readable));
    QVERIFY(ProfileFile::load(readable).contains(QStringLiteral("Mine"), QStringLiteral("Kept")));
}

QTEST_MAIN(ModConfigFormTest)
#include "ModConfigFormTest.moc"
