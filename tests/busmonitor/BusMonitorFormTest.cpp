// The bus monitor open on the program's own link while it talks to the simulated instrument over a pseudo-terminal.

#include "BusMonitorForm.h"

#include "ModThread.h"
#include "ScriptedOperatorDialogs.h"
#include "StartedSimulator.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

// The baud argument that init passes to OpenPort when it opens the simulator's pseudo-terminal.
constexpr int BaudIndex9600 = 3;
// Registers the simulator answers with a fault, and one it answers plainly.
constexpr std::uint16_t SerialNumberRegister = 2;
// init gives this register an Exception rule with count 1 and code 2. Its first read is answered
// with exception code 2 and the link does not try again, so the log shows one refused exchange.
constexpr std::uint16_t ExceptionRegister = 34;
// A Silence rule with count 0. The expected lines show all three tries timing out, so no request
// to this register gets an answer.
constexpr std::uint16_t SilentRegister = 160;
// A BadChecksum rule with count 1. The first reply arrives damaged and the link's second try
// succeeds, so the log shows a checksum error followed by ok.
constexpr std::uint16_t DamagedOnceRegister = 165;
// The instrument's password, which the monitor hides unless the operator revealed it.
constexpr std::uint16_t PasswordRegister = 168;

// Builds a fault rule for one register. count is how many requests it affects, and code is the
// exception code, which defaults to 4 and is given as 2 for the exception rule.
sim::FaultRule fault(sim::FaultKind kind, std::uint16_t reg, int count, int code = 4) {
    sim::FaultRule rule;
    rule.kind = kind;
    rule.reg = reg;
    rule.count = count;
    rule.code = code;
    return rule;
}

// The columns of a shown line between the time and the bytes: direction, slave, function, result.
QString columns(const QString& line) {
    // Characters 14 to 47 of a line. Before them come the 12-character time and two spaces, and
    // after them the decoded frame column starts at 50, matching the header text. simplified()
    // folds the padding, giving for example "RX 1 3 exception 2".
    return line.mid(14, 34).simplified();
}

} // namespace

// Each slot runs against a fresh simulator, link and monitor, built in init and torn down in
// cleanup. The scripted dialogs record any dialog that a test did not expect.
class BusMonitorFormTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void linesAndCountersOfTransactions();
    void pauseHoldsTheViewAndResumeShowsWhatCameMeanwhile();
    void clearEmptiesTheViewAndTheCounters();
    void savesTheFramesAndTheCounters();
    void aFailedSaveSaysWhy();
    void keepsTheLastFramesOfItsCapacity();
    void capacityFromTheSettingsFile_data();
    void capacityFromTheSettingsFile();
    void aClosedMonitorLeavesTheLinkAlone();
    void thePasswordsDataIsHiddenUnlessRevealed();

private:
    // Reads from slave 1 through the link, so the monitor sees the exchange. bytes is a byte
    // count: the default of 2 is one register, as the "count 1" lines show.
    bool read(std::uint16_t reg, std::uint8_t bytes = 2);

    std::unique_ptr<StartedSimulator> m_simulator;
    // Shared by the link and the monitor. File dialogs and messages are answered only as a test
    // scripts them, and cleanup fails on any problem they recorded.
    ScriptedOperatorDialogs m_dialogs;
    std::unique_ptr<TModThread> m_link;
    std::unique_ptr<TBusMonitorForm> m_form;
    // A member of the test object, so it outlives each test function. This is why
    // capacityFromTheSettingsFile removes its settings file before each row.
    QTemporaryDir m_folder;
};

// Gives the simulated instrument serial 1234567 and the three fault registers. Then it opens an
// RTU link with three tries to the simulator and attaches a monitor of 1000 frames, which becomes
// the link's frame observer.
void BusMonitorFormTest::init() {
    sim::SimulatorConfig config = simulatorConfig();
    config.instrument.serial = 1234567;
    config.faults = {fault(sim::FaultKind::Exception, ExceptionRegister, 1, 2),
                     fault(sim::FaultKind::Silence, SilentRegister, 0),
                     fault(sim::FaultKind::BadChecksum, DamagedOnceRegister, 1)};
    m_simulator = std::make_unique<StartedSimulator>(config);
    // The resolver maps port 1 to the simulator's pseudo-terminal path, which OpenPort then opens.
    m_link = std::make_unique<TModThread>(m_dialogs, SerialPortResolver({{1, m_simulator->portPath()}}));
    m_link->Protocol = ModbusProtocolRtu;
    m_link->Tries = 3;
    QVERIFY(m_link->OpenPort(1, BaudIndex9600, 0, 0, 0));
    // A 200 ms reply wait keeps the silent register's three tries short.
    QVERIFY(m_link->SetResponseTimeOut(200));
    m_form = std::make_unique<TBusMonitorForm>(m_link.get(), m_dialogs, 1000);
    m_form->show();
}

// The monitor goes first, so it lets go of the link while the link still exists. The link then
// closes before its simulator stops, and the dialog problems are checked last.
void BusMonitorFormTest::cleanup() {
    m_form.reset();
    m_link.reset();
    m_simulator.reset();
    QVERIFY2(m_dialogs.problems().isEmpty(), qPrintable(m_dialogs.problems().join(u'\n')));
}

bool BusMonitorFormTest::read(std::uint16_t reg, std::uint8_t bytes) {
    // Eight bytes hold the largest read asked for here, which is 4 bytes. The values read are
    // never checked, only the frames the monitor saw.
    std::uint8_t buffer[8] = {};
    return m_link->ReadRegisters(buffer, 1, reg, bytes) == LinkSuccess;
}

// Four calls make seven exchanges: the serial number once, the exception once with no retry, the
// silent register three times and the damaged register twice. The counters follow from this: 4
// requests, 3 retries (2 + 1), 3 time-outs and 2 errors (the exception and the checksum).
void BusMonitorFormTest::linesAndCountersOfTransactions() {
    QVERIFY(read(SerialNumberRegister, 4));
    QVERIFY(!read(ExceptionRegister));
    QVERIFY(!read(SilentRegister));
    QVERIFY(read(DamagedOnceRegister, 3));

    QStringList seen;
    for (const QString& line : m_form->shownLines())
        seen << columns(line);
    const QStringList expected{
        QStringLiteral("TX 1 3"), QStringLiteral("RX 1 3 ok"),
        QStringLiteral("TX 1 3"), QStringLiteral("RX 1 3 exception 2"),
        QStringLiteral("TX 1 3"), QStringLiteral("RX 1 3 time-out"),
        QStringLiteral("TX 1 3"), QStringLiteral("RX 1 3 time-out"),
        QStringLiteral("TX 1 3"), QStringLiteral("RX 1 3 time-out"),
        QStringLiteral("TX 1 3"), QStringLiteral("RX 1 3 checksum error"),
        QStringLiteral("TX 1 3"), QStringLiteral("RX 1 3 ok"),
    };
    QCOMPARE(seen, expected);
    // The bytes as they went over the line: the first request reads 2 registers from register 2.
    QVERIFY2(m_form->shownLines().first().endsWith(QStringLiteral("01 03 00 02 00 02 65 CB")),
             qPrintable(m_form->shownLines().first()));
    // Entry 3 of the shown lines is the exception reply. Function 0x83 is 3 with its high bit set,
    // followed by exception code 2.
    QVERIFY2(m_form->shownLines().at(3).endsWith(QStringLiteral("01 83 02 C0 F1")),
             qPrintable(m_form->shownLines().at(3)));
    QCOMPARE(m_form->CountersLabel->text(), QStringLiteral("Requests: 4   Retries: 3   Time-outs: 3   Errors: 2"));
    QCOMPARE(m_form->log().counters(),
             (BusMonitorLog::Counters{.requests = 4, .retries = 3, .timeOuts = 3, .errors = 2}));

    // The README's picture of the monitor is this window; DUZOZAR_SCREENSHOTS names the folder it is written to.
    if (const QString folder = qEnvironmentVariable("DUZOZAR_SCREENSHOTS"); !folder.isEmpty())
        QVERIFY(m_form->grab().save(QDir(folder).filePath(QStringLiteral("bus-monitor.png"))));
}

// Pausing freezes the view, not the log. The second read still counts, giving 2 requests, but only
// the first exchange's two lines show. Resuming adds the two lines that came in meanwhile, and
// later frames show at once.
void BusMonitorFormTest::pauseHoldsTheViewAndResumeShowsWhatCameMeanwhile() {
    QVERIFY(read(SerialNumberRegister));
    m_form->PauseButton->click();
    QVERIFY(m_form->isPaused());
    QCOMPARE(m_form->PauseButton->text(), QStringLiteral("&Resume"));
    QVERIFY(read(SerialNumberRegister));
    QCOMPARE(m_form->shownLines().size(), 2);
    QCOMPARE(m_form->CountersLabel->text(), QStringLiteral("Requests: 2   Retries: 0   Time-outs: 0   Errors: 0"));

    m_form->PauseButton->click();
    QVERIFY(!m_form->isPaused());
    QCOMPARE(m_form->PauseButton->text(), QStringLiteral("&Pause"));
    QCOMPARE(m_form->shownLines().size(), 4);
    QVERIFY(read(SerialNumberRegister));
    QCOMPARE(m_form->shownLines().size(), 6);
}

// Clear empties the view and zeroes the counters. The next exchange then starts a fresh view of
// two lines.
void BusMonitorFormTest::clearEmptiesTheViewAndTheCounters() {
    QVERIFY(!read(ExceptionRegister));
    m_form->ClearButton->click();
    QVERIFY(m_form->shownLines().isEmpty());
    QCOMPARE(m_form->CountersLabel->text(), QStringLiteral("Requests: 0   Retries: 0   Time-outs: 0   Errors: 0"));
    QVERIFY(read(SerialNumberRegister));
    QCOMPARE(m_form->shownLines().size(), 2);
}

// A plain read and a refused read give four frame lines and one error. The fixed clock makes the
// proposed file name predictable.
void BusMonitorFormTest::savesTheFramesAndTheCounters() {
    QVERIFY(read(SerialNumberRegister));
    QVERIFY(!read(ExceptionRegister));
    const QString path = m_folder.filePath(QStringLiteral("monitor.txt"));
    FileDialogRequest request{.kind = FileDialogKind::Save,
                              .title = QStringLiteral("Save bus monitor"),
                              .filter = QStringLiteral("Text (*.txt)|*.txt|All files (*.*)|*.*"),
                              .defaultExtension = QStringLiteral("txt"),
                              .confirmOverwrite = true};
    // The proposed name carries the time of the save.
    m_form->setClock([] { return QDateTime(QDate(2026, 12, 13), QTime(14, 3, 5)); });
    // The proposed name is BusMonitor, then the clock's date and time as digits with a hyphen
    // between them, then the txt extension.
    request.initialName = QStringLiteral("BusMonitor20261213-140305.txt");
    m_dialogs.expectFileDialog(request, FileDialogAnswer{.accepted = true, .path = path});
    m_form->SaveButton->click();

    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(saved.readAll()).split(u'\n');
    // Eight pieces: the header, four frame lines, an empty line, the counters, and the empty piece
    // after the final newline.
    QCOMPARE(lines.size(), 8);
    QCOMPARE(lines.at(0), BusMonitorLog::headerText());
    QCOMPARE(lines.mid(1, 4), m_form->shownLines());
    QCOMPARE(lines.at(5), QString());
    QCOMPARE(lines.at(6), QStringLiteral("Requests: 2   Retries: 0   Time-outs: 0   Errors: 1"));
    QCOMPARE(lines.at(7), QString());
}

// The chosen path lies in a folder that does not exist, so writing fails. The monitor must report
// the system's reason in an error box and leave no file behind.
void BusMonitorFormTest::aFailedSaveSaysWhy() {
    QVERIFY(read(SerialNumberRegister));
    const QString path = m_folder.filePath(QStringLiteral("no such folder/monitor.txt"));
    FileDialogRequest request{.kind = FileDialogKind::Save,
                              .title = QStringLiteral("Save bus monitor"),
                              .filter = QStringLiteral("Text (*.txt)|*.txt|All files (*.*)|*.*"),
                              .defaultExtension = QStringLiteral("txt"),
                              .initialName = QStringLiteral("BusMonitor20261213-090000.txt"),
                              .confirmOverwrite = true};
    m_form->setClock([] { return QDateTime(QDate(2026, 12, 13), QTime(9, 0)); });
    m_dialogs.expectFileDialog(request, FileDialogAnswer{.accepted = true, .path = path});
    m_dialogs.expectMessage(MessageRequest{.text = QStringLiteral("The bus monitor could not be saved to %1: %2")
                                                       .arg(path, QStringLiteral("No such file or directory")),
                                           .caption = QStringLiteral("Bus monitor"),
                                           .icon = DialogIcon::Error,
                                           .buttons = DialogButton::Ok},
                            DialogButton::Ok);
    m_form->SaveButton->click();
    QVERIFY(!QFile::exists(path));
}

// A second monitor, of capacity 10, replaces the one from init. Eight reads make sixteen frames
// and only the last ten stay, while the counters keep all eight requests. Pausing and resuming
// does not bring the six dropped frames back.
void BusMonitorFormTest::keepsTheLastFramesOfItsCapacity() {
    m_form = std::make_unique<TBusMonitorForm>(m_link.get(), m_dialogs, 10);
    for (int i = 0; i < 8; ++i)
        QVERIFY(read(SerialNumberRegister));
    QCOMPARE(m_form->shownLines().size(), 10);
    QCOMPARE(m_form->log().frames().size(), 10u);
    QCOMPARE(m_form->log().counters().requests, 8);
    m_form->PauseButton->click();
    m_form->PauseButton->click();
    QCOMPARE(m_form->shownLines().size(), 10);
}

// Each row gives the settings file's content and the capacity expected. A missing file, key or
// number gives 1000, a value inside the range is kept, and values below or above it become 10 or
// 100000.
void BusMonitorFormTest::capacityFromTheSettingsFile_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("capacity");
    QTest::newRow("no file") << QByteArray() << 1000;
    QTest::newRow("no key") << QByteArray("[Modbus]\r\nPort=COM1\r\n") << 1000;
    QTest::newRow("set") << QByteArray("[BusMonitor]\r\nFrames=250\r\n") << 250;
    QTest::newRow("too small") << QByteArray("[BusMonitor]\r\nFrames=3\r\n") << 10;
    QTest::newRow("too large") << QByteArray("[BusMonitor]\r\nFrames=5000000\r\n") << 100000;
    QTest::newRow("not a number") << QByteArray("[BusMonitor]\r\nFrames=many\r\n") << 1000;
}

// A row with empty content leaves no file at all, so the first row checks the missing-file case.
void BusMonitorFormTest::capacityFromTheSettingsFile() {
    QFETCH(QByteArray, content);
    QFETCH(int, capacity);
    const QString path = m_folder.filePath(QStringLiteral("duzozar.ini"));
    QFile::remove(path);
    if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QCOMPARE(busMonitorCapacity(path), capacity);
}

// The monitor is the link's frame observer while it lives and clears that when destroyed. The link
// keeps working without an observer.
void BusMonitorFormTest::aClosedMonitorLeavesTheLinkAlone() {
    QCOMPARE(m_link->frameObserver(), m_form.get());
    m_form.reset();
    QCOMPARE(m_link->frameObserver(), nullptr);
    QVERIFY(read(SerialNumberRegister));

    // A monitor that is pointed at another link lets go of the first.
    m_form = std::make_unique<TBusMonitorForm>(m_link.get(), m_dialogs, 100);
    // Never opened; it only has to accept an observer.
    TModThread other(m_dialogs, SerialPortResolver());
    m_form->setThread(&other);
    QCOMPARE(m_link->frameObserver(), nullptr);
    QCOMPARE(other.frameObserver(), m_form.get());
    m_form->setThread(m_link.get());
    QCOMPARE(other.frameObserver(), nullptr);
}

// Register 168 is hidden, written, read back, and then register 2 is read. Frames that carry 168's
// data are cut where that data begins. Frames without data, and the read of register 2, stay
// whole.
void BusMonitorFormTest::thePasswordsDataIsHiddenUnlessRevealed() {
    m_form->setHiddenRegisters({PasswordRegister});
    const std::uint8_t password[2] = {0xD5, 0x12}; // 4821, least significant byte first
    QCOMPARE(m_link->WriteRegisters(password, 1, PasswordRegister, 2), LinkSuccess);
    QVERIFY(read(PasswordRegister));
    // The serial 1234567 is 0x0012D687. Register 2 answers D6 87, the low 16 bits (54919), and is
    // shown whole because it is not hidden.
    QVERIFY(read(SerialNumberRegister));

    // The bytes of a frame that carries the password end where its data would begin, and its decoding shows no value;
    // the others show whole.
    const struct {
        const char* columns;
        const char* decoded;
        const char* bytes;
        bool hidden;
    } expected[] = {
        {"TX 1 16", "write 168 count 1 = <hidden>", "01 10 00 A8 00 01 02 <hidden>", true},
        {"RX 1 16 ok", "written 168 count 1", "01 10 00 A8 00 01 ", false},
        {"TX 1 3", "read 168 count 1", "01 03 00 A8 00 01 ", false},
        {"RX 1 3 ok", "registers from 168 = <hidden>", "01 03 02 <hidden>", true},
        {"TX 1 3", "read 2 count 1", "01 03 00 02 00 01 ", false},
        {"RX 1 3 ok", "registers from 2 = 54919", "01 03 02 D6 87 ", false},
    };
    const QStringList lines = m_form->shownLines();
    QCOMPARE(lines.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const QString line = lines.at(static_cast<qsizetype>(i));
        // Per the header, frame bytes start at character 92 and the decoded text fills characters
        // 50 to 89.
        const QString bytes = line.mid(92);
        QCOMPARE(columns(line), QString::fromLatin1(expected[i].columns));
        QCOMPARE(line.mid(50, 40).trimmed(), QString::fromLatin1(expected[i].decoded));
        // A hidden line must end exactly at the marker, so nothing after it is shown, not even the
        // checksum. Every other line must begin with the expected bytes and carry no marker
        // anywhere.
        QVERIFY2(expected[i].hidden ? bytes == QLatin1String(expected[i].bytes)
                                    : bytes.startsWith(QLatin1String(expected[i].bytes)) && !bytes.contains(u'<'),
                 qPrintable(line));
    }
    const QString path = m_folder.filePath(QStringLiteral("monitor.txt"));
    m_dialogs.expectFileDialog(FileDialogRequest{.kind = FileDialogKind::Save,
                                                 .title = QStringLiteral("Save bus monitor"),
                                                 .filter = QStringLiteral("Text (*.txt)|*.txt|All files (*.*)|*.*"),
                                                 .defaultExtension = QStringLiteral("txt"),
                                                 .initialName = QStringLiteral("BusMonitor20261213-090000.txt"),
                                                 .confirmOverwrite = true},
                               FileDialogAnswer{.accepted = true, .path = path});
    m_form->setClock([] { return QDateTime(QDate(2026, 12, 13), QTime(9, 0)); });
    m_form->SaveButton->click();
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray savedText = saved.readAll();
    // The saved file holds the stored, masked frames, so the password's wire bytes 12 D5 appear
    // nowhere in it.
    QVERIFY2(savedText.contains("01 03 02 <hidden>") && !savedText.contains("12 D5"), savedText.constData());

    // Revealed, the frames that pass from now on show the password; those that passed before stay hidden.
    m_form->setHiddenRevealed(true);
    // With reveal on, the new read reply shows the password in wire order, 12 D5.
    QVERIFY(read(PasswordRegister));
    QVERIFY2(m_form->shownLines().last().contains(QStringLiteral("01 03 02 12 D5 ")),
             qPrintable(m_form->shownLines().last()));
    // Masking happens when a frame is stored, so the first six lines stay hidden after revealing.
    QVERIFY(!m_form->shownLines().mid(0, 6).join(u'\n').contains(QStringLiteral("12 D5")));
    m_form->setHiddenRevealed(false);
    // Hiding again takes effect from the next frame.
    QVERIFY(read(PasswordRegister));
    QVERIFY(m_form->shownLines().last().endsWith(QStringLiteral("01 03 02 <hidden>")));
}

// Runs the slots as a Qt test program. The included moc file supplies the Q_OBJECT code for this
// class, which is declared in a .cpp file.
QTEST_MAIN(BusMonitorFormTest)
#include "BusMonitorFormTest.moc"
