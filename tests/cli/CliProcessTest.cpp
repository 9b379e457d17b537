// duzozar-cli as a process of its own against the simulator process: where its files go (never over a FIFO or a
// device, "-" for standard output), what a failed --json run prints, the password it never shows, and the files it
// refuses unread.
#include "CliRun.h"
#include "NonRegularFiles.h"
#include "SimulatorProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The configuration file of the same model and firmware the simulator is started with; the tests
// use it as written and as the base for edited copies.
QString golden() {
    return QStringLiteral(DUZOZAR_CLI_GOLDEN_DIR "/R412-A-LP_030105.qcf");
}

// Gives an empty array when the file cannot be opened, so a missing golden file shows up as a
// failed expectation further on.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Fails if the file cannot be opened or fewer bytes than given were written.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The R412-A-LP of the golden file (serial number 1234, 38400 baud) behind the link "instrument", and the command
// line that reaches it with one try, its reports and default files in the test's folder.
class CliProcess : public testing::Test {
protected:
    // The simulator runs as its own process serving the link file "instrument" inside the test's
    // folder; every run connects to that link.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        QString error;
        ASSERT_TRUE(
            m_simulator.start(QStringLiteral(DUZOZAR_SIM_PROGRAM), path(QStringLiteral("instrument")),
                              {QStringLiteral("--model"), QStringLiteral("R412-A-LP"), QStringLiteral("--serial"),
                               QStringLiteral("1234"), QStringLiteral("--baud"), QStringLiteral("38400")},
                              error))
            << error.toStdString();
        // Each run reads this settings file through --settings. It names COM1, while run also
        // passes --port with the link.
        ASSERT_TRUE(writeFile(path(QStringLiteral("duzozar.ini")), "[Modbus]\r\nPort=COM1\r\n"));
    }

    // The fixed options follow the command's own arguments: one try, 38400 baud, fast replies.
    // Default files and the working folder are both the test's folder, so a "-" or a report would
    // land there.
    CliRun run(const QStringList& arguments) const {
        return runCli(arguments + QStringList{QStringLiteral("--settings"), path(QStringLiteral("duzozar.ini")),
                                              QStringLiteral("--port"), path(QStringLiteral("instrument")),
                                              QStringLiteral("--baud"), QStringLiteral("38400"),
                                              QStringLiteral("--fast"), QStringLiteral("--tries"), QStringLiteral("1"),
                                              QStringLiteral("--defaults"), m_dir.path()},
                      m_dir.path());
    }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Declared before m_simulator and therefore destroyed after it, so the simulator process stops
    // before the folder holding its link is removed.
    QTemporaryDir m_dir;
    SimulatorProcess m_simulator;
};

// Saves onto a FIFO, a symlink to a FIFO and a character device must all be refused with exit code
// 3; "-" sends the file to standard output instead.
TEST_F(CliProcess, SavesOverRegularFilesOnlyAndToStandardOutputForDash) {
    const QString fifo = path(QStringLiteral("pipe.txt"));
    ASSERT_TRUE(makeFifo(fifo));
    const QString linkToFifo = path(QStringLiteral("link.csv"));
    ASSERT_TRUE(QFile::link(fifo, linkToFifo));
    // This may be an empty path, and that case is then skipped below.
    const QString device = harmlessCharacterDevice(m_dir.path());
    const struct {
        QStringList arguments;
        QString target;
        const char* kind;
    } refused[] = {
        {{QStringLiteral("read-config"), fifo}, fifo, "a FIFO (named pipe)"},
        {{QStringLiteral("export"), fifo}, fifo, "a FIFO (named pipe)"},
        {{QStringLiteral("log"), linkToFifo, QStringLiteral("--list"), QStringLiteral("Daily")},
         linkToFifo,
         "a FIFO (named pipe)"},
        {{QStringLiteral("read-config"), device}, device, "a character device"},
    };
    for (const auto& c : refused) {
        if (c.target.isEmpty())
            continue;
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        // The target's type is taken before the run and compared after it, so a refused save that
        // replaced the target with a regular file would show.
        const mode_t type = fileType(c.target);
        const CliRun result = run(c.arguments);
        EXPECT_EQ(result.exitCode, 3);
        EXPECT_TRUE(result.errors.endsWith(QStringLiteral("duzozar-cli: cannot write %1: Not a regular file but "
                                                          "%2: a save replaces regular files "
                                                          "only\n")
                                               .arg(c.target, QLatin1String(c.kind))))
            << result.errors.toStdString();
        EXPECT_EQ(fileType(c.target), type);
    }
    // The link itself stays a link; the save did not replace it with a file.
    EXPECT_TRUE(QFileInfo(linkToFifo).isSymLink());

    const struct {
        QStringList arguments;
        QString begins;
        QString holds;
    } toOutput[] = {
        {{QStringLiteral("read-config"), QStringLiteral("-")},
         QStringLiteral("Company name: \r\n"),
         QStringLiteral("\r\n[MODEL]\r\nID             =R412-A-LP_030105\r\n")},
        {{QStringLiteral("export"), QStringLiteral("-")},
         QStringLiteral("Company name: \r\n"),
         QStringLiteral("\r\n[MODEL]\r\nID             \tR412-A-LP_030105\r\n")},
        {{QStringLiteral("log"), QStringLiteral("-"), QStringLiteral("--list"), QStringLiteral("Daily")},
         QStringLiteral("Readout of Daily for s/n 0001234"),
         QStringLiteral("There are 5 records in this list.")},
    };
    for (const auto& c : toOutput) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const CliRun result = run(c.arguments);
        EXPECT_EQ(result.exitCode, 0) << result.errors.toStdString();
        EXPECT_TRUE(result.output.startsWith(c.begins) && result.output.contains(c.holds))
            << result.output.toStdString();
        // "-" is never taken as a file name: no file of that name appears in the working folder.
        EXPECT_FALSE(QFile::exists(path(QStringLiteral("-"))));
    }
    // With --json the saved text travels in "text"; the serial number 1234 comes out as
    // seven-digit text, "0001234".
    const QJsonObject json =
        QJsonDocument::fromJson(
            run({QStringLiteral("read-config"), QStringLiteral("-"), QStringLiteral("--json")}).output.toUtf8())
            .object();
    EXPECT_TRUE(json.value(QStringLiteral("text")).toString().contains(QStringLiteral("\r\nPULSES         =")));
    EXPECT_EQ(json.value(QStringLiteral("serialNumber")).toString(), QStringLiteral("0001234"));
}

// Where the window would ask, the command line prints what was found and what it decided, never a question left open.
TEST_F(CliProcess, SaysWhatItDecidedWhereTheWindowAsks) {
    // The identification line every instrument command prints first; each case adds what the
    // command decided next.
    const QString found =
        QStringLiteral("Connect Device: Found a device! Serialnumber: 0001234 Model: R412-A-LP Version: 03:01:05 ");
    const struct {
        QStringList arguments;
        QString errors;
    } cases[] = {
        {{QStringLiteral("identify")},
         found + QStringLiteral("(not reading its configuration: read-config does that)\n")},
        {{QStringLiteral("read-config"), QStringLiteral("-")},
         found + QStringLiteral("(reading its configuration next)\nRead Device: Read out all values correctly.\n")},
        // Reads its decimals and units alone: nothing the window would ask about.
        {{QStringLiteral("runtime")}, QString()},
        {{QStringLiteral("write-config"), golden()},
         found + QStringLiteral("(writing the file's configuration next)\n"
                                "Write to device: This will change the configuration in the device. (confirmed by "
                                "write-config)\n"
                                "Write Device: Written all values correctly.\n"
                                "Read Device: Read out all values correctly.\n")},
    };
    // Standard error must match exactly. runtime prints nothing there because it reads only its
    // decimals and units.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const CliRun result = run(c.arguments);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.errors.toStdString(), c.errors.toStdString());
    }
}

// Each failure must still give one JSON object, carrying the error and the exit code: 2 for no
// answer, 3 for a file, 1 for a bad option.
TEST_F(CliProcess, AFailedJsonRunPrintsItsErrorAndExitCode) {
    const QString fifo = path(QStringLiteral("pipe.qcf"));
    ASSERT_TRUE(makeFifo(fifo));
    const QString big = path(QStringLiteral("big.qcf"));
    // 1024 * 1024 + 1 = 1048577 bytes, one more than the 1048576 the message gives as the limit.
    ASSERT_TRUE(writeFile(big, QByteArray(1024 * 1024 + 1, 'x')));
    const struct {
        QStringList arguments;
        QJsonObject expected;
    } cases[] = {
        {{QStringLiteral("identify"), QStringLiteral("--address"), QStringLiteral("9"), QStringLiteral("--timeout"),
          QStringLiteral("100")},
         {{QStringLiteral("error"), QStringLiteral("no instrument answered at bus address 9")},
          {QStringLiteral("diagnosis"),
           QJsonArray{QStringLiteral("tried: %1, 38400,N,8,1 RTU, bus address 9, 1 try with a time-out of 100 ms each")
                          .arg(path(QStringLiteral("instrument"))),
                      QStringLiteral("no reply within the time-out: the instrument heard nothing it understood"),
                      QStringLiteral("check the wiring and the instrument's Modbus settings, or find it with "
                                     "`duzozar-cli scan --port %1 --bauds 9600,19200,38400 --protocols rtu,ascii`")
                          .arg(path(QStringLiteral("instrument")))}},
          {QStringLiteral("exitCode"), 2}}},
        {{QStringLiteral("read-config"), fifo},
         {{QStringLiteral("error"), QStringLiteral("cannot write %1: Not a regular file but a FIFO (named "
                                                   "pipe): a save replaces regular files "
                                                   "only")
                                        .arg(fifo)},
          {QStringLiteral("exitCode"), 3}}},
        {{QStringLiteral("write-config"), big},
         {{QStringLiteral("error"), QStringLiteral("cannot read %1: too large for a configuration file "
                                                   "(1048577 bytes, at most 1048576)")
                                        .arg(big)},
          {QStringLiteral("exitCode"), 3}}},
        {{QStringLiteral("identify"), QStringLiteral("--list"), QStringLiteral("Daily")},
         {{QStringLiteral("error"), QStringLiteral("--list is not an option of identify")},
          {QStringLiteral("exitCode"), 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const CliRun result = run(c.arguments + QStringList{QStringLiteral("--json")});
        // The expected exit code is read from the expected object itself, so each case states it
        // once.
        EXPECT_EQ(result.exitCode, c.expected.value(QStringLiteral("exitCode")).toInt());
        // The whole object is compared, so a missing or extra member fails the case.
        EXPECT_EQ(QJsonDocument::fromJson(result.output.toUtf8()).object(), c.expected) << result.output.toStdString();
    }

    // A run that has a result and still fails carries both in its one object.
    QByteArray tuned = fileBytes(golden());
    // Only TUNEMIN changes, 0 to 5. The read back still finds 0, which gives one difference, exit
    // code 2 and that pair as the error.
    tuned.replace("TUNEMIN        =0\r\n", "TUNEMIN        =5\r\n");
    const QString file = path(QStringLiteral("tuned.qcf"));
    ASSERT_TRUE(writeFile(file, tuned));
    const CliRun written = run({QStringLiteral("write-config"), file, QStringLiteral("--json")});
    EXPECT_EQ(written.exitCode, 2);
    const QJsonObject object = QJsonDocument::fromJson(written.output.toUtf8()).object();
    EXPECT_EQ(object.value(QStringLiteral("differences")).toInt(), 1) << written.output.toStdString();
    EXPECT_EQ(object.value(QStringLiteral("error")).toString(),
              QStringLiteral("written TUNEMIN =5, read back TUNEMIN =0"));
    EXPECT_EQ(object.value(QStringLiteral("exitCode")).toInt(), 2);
}

// The instrument's password, 7315, must appear neither in the read-back comparison nor in a dry
// run's requests, as text or as JSON.
TEST_F(CliProcess, ThePasswordIsMaskedInTheComparisonAndTheDryRun) {
    // A file that sets no password: the instrument keeps its own, 7315, which the read back finds.
    QByteArray noPassword = fileBytes(golden());
    // An empty password line makes the file set no password, so the read back finds the
    // instrument's own 7315 and counts it as a difference.
    noPassword.replace("PASSWORD       =7315\r\n", "PASSWORD       =\r\n");
    const QString file = path(QStringLiteral("no-password.qcf"));
    ASSERT_TRUE(writeFile(file, noPassword));
    for (const bool json : {false, true}) {
        SCOPED_TRACE(json);
        QStringList arguments{QStringLiteral("write-config"), file};
        if (json)
            arguments << QStringLiteral("--json");
        const CliRun result = run(arguments);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_TRUE(
            result.errors.contains(QStringLiteral("duzozar-cli: written PASSWORD =, read back PASSWORD =****\n")))
            << result.errors.toStdString();
        // The digits must not show on either stream in any form.
        EXPECT_FALSE(result.errors.contains(QStringLiteral("7315")) || result.output.contains(QStringLiteral("7315")));
    }

    // The golden file writes 7315 (1C93) into register 168.
    const CliRun listed = run({QStringLiteral("write-config"), golden(), QStringLiteral("--dry-run")});
    EXPECT_EQ(listed.exitCode, 0) << listed.errors.toStdString();
    EXPECT_TRUE(listed.output.contains(QStringLiteral("write address 1 register 168 count 1: ****\n")))
        << listed.output.toStdString();
    EXPECT_FALSE(listed.output.contains(QStringLiteral("1C93")));
    // The same dry run with --json lists the requests as objects, each with its register and data.
    const QJsonArray requests = QJsonDocument::fromJson(run({QStringLiteral("write-config"), golden(),
                                                             QStringLiteral("--dry-run"), QStringLiteral("--json")})
                                                            .output.toUtf8())
                                    .object()
                                    .value(QStringLiteral("requests"))
                                    .toArray();
    const auto password = std::find_if(requests.begin(), requests.end(), [](const QJsonValue& request) {
        return request.toObject().value(QStringLiteral("register")).toInt() == 168;
    });
    // If no request targets register 168, the test stops here rather than dereferencing end().
    ASSERT_NE(password, requests.end());
    EXPECT_EQ((*password).toObject().value(QStringLiteral("data")).toString(), QStringLiteral("****"));
}

} // namespace

// The COM number the settings file maps to the simulator's link, as the window numbers it, beside the machine's own
// ports; a mapped device that is gone says why it cannot be opened.
TEST_F(CliProcess, PortsListsTheMappedSimulatorPortAndWhetherEachOpens) {
    // COM7 maps to the simulator's link and COM9 to a path that does not exist.
    const QString instrument = path(QStringLiteral("instrument"));
    const QString gone = path(QStringLiteral("unplugged"));
    ASSERT_TRUE(writeFile(path(QStringLiteral("ports.ini")),
                          QStringLiteral("[Ports]\r\nCOM7=%1\r\nCOM9=%2\r\n").arg(instrument, gone).toLocal8Bit()));
    // runCli is called directly rather than run, so only the ports file and the working folder are
    // passed.
    const CliRun json = runCli({QStringLiteral("ports"), QStringLiteral("--json"), QStringLiteral("--settings"),
                                path(QStringLiteral("ports.ini"))},
                               m_dir.path());
    ASSERT_EQ(json.exitCode, 0) << json.errors.toStdString();
    const QJsonArray ports =
        QJsonDocument::fromJson(json.output.toUtf8()).object().value(QStringLiteral("ports")).toArray();
    QJsonObject com7;
    // COM7's entry is kept for the exact comparison below; COM9 must not appear at all.
    for (const QJsonValue& port : ports) {
        if (port.toObject().value(QStringLiteral("port")).toString() == QLatin1String("COM7"))
            com7 = port.toObject();
        EXPECT_NE(port.toObject().value(QStringLiteral("port")).toString(), QStringLiteral("COM9"))
            << "a mapping whose device is absent only keeps its number";
    }
    // The number comes from the mapping's COM name; the adapter is an empty string, and canOpen is
    // true because the simulator is serving the link.
    EXPECT_EQ(com7, (QJsonObject{{QStringLiteral("port"), QStringLiteral("COM7")},
                                 {QStringLiteral("number"), 7},
                                 {QStringLiteral("device"), instrument},
                                 {QStringLiteral("adapter"), QString()},
                                 {QStringLiteral("canOpen"), true}}))
        << json.output.toStdString();

    const CliRun plain = runCli(
        {QStringLiteral("ports"), QStringLiteral("--settings"), path(QStringLiteral("ports.ini"))}, m_dir.path());
    EXPECT_EQ(plain.exitCode, 0);
    // Plain output is tab-separated, with "-" in place of the empty adapter.
    EXPECT_TRUE(plain.output.contains(QStringLiteral("COM7\t%1\t-\tcan be opened\n").arg(instrument)))
        << plain.output.toStdString();
}

// --trace on the commands that run the window's operations: each frame on standard error as it passes, the --json
// result still one object on standard output.
TEST_F(CliProcess, TracePrintsTheFramesOfEveryInstrumentCommand) {
    // The identification's first request, the serial number of address 1, and its reply, each with what it asks or
    // answers; runtime's first, the total's unit and decimals.
    const QStringList identification{
        QStringLiteral("S= 01 03 00 A5 00 02 D4 28  [read 165 count 2 (Others - Serial Number)]\n"
                       "R= 01 03 04 00 00 04 D2 "),
        QStringLiteral("  [registers from 165 (Others - Serial Number) = 0, 1234]\n")};
    const struct {
        QStringList arguments;
        QStringList frames;
    } cases[] = {
        {{QStringLiteral("identify")}, identification},
        {{QStringLiteral("read-config"), QStringLiteral("-")}, identification},
        {{QStringLiteral("runtime")},
         {QStringLiteral("S= 01 03 00 20 00 02 C5 C1  [read 32 count 2"), QStringLiteral("\nR= 01 03 04 00 01 00 00 ")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        // --trace and --json together: the frames must reach standard error while standard output
        // still parses as a non-empty object.
        const CliRun result = run(c.arguments + QStringList{QStringLiteral("--trace"), QStringLiteral("--json")});
        EXPECT_EQ(result.exitCode, 0) << result.errors.toStdString();
        EXPECT_FALSE(QJsonDocument::fromJson(result.output.toUtf8()).object().isEmpty()) << result.output.toStdString();
        for (const QString& frame : c.frames)
            EXPECT_TRUE(result.errors.contains(frame)) << frame.toStdString() << "\n" << result.errors.toStdString();
    }
}

namespace {

// What no --json value may be: a number written as text (an identifier such as the serial number, a hex dump or a
// file's text excepted), or a text with padding around it.
void expectTypedValues(const QJsonValue& value, const QString& key, QStringList& faults) {
    // Members with these keys may hold text that reads as a number; every other string is checked.
    static const QStringList texts = {QStringLiteral("serialNumber"), QStringLiteral("hex"), QStringLiteral("text"),
                                      QStringLiteral("data")};
    // Objects pass each member's own key down; arrays pass their parent's key, so the elements of
    // an exempt array are exempt as well.
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto member = object.begin(); member != object.end(); ++member)
            expectTypedValues(member.value(), member.key(), faults);
    } else if (value.isArray()) {
        for (const QJsonValue& element : value.toArray())
            expectTypedValues(element, key, faults);
    } else if (value.isString() && !texts.contains(key)) {
        // The text is trimmed before parsing, so " 12 " counts both as a number in text and as
        // padded, and adds two faults.
        const QString text = value.toString();
        bool isNumber = false;
        text.trimmed().toDouble(&isNumber);
        if (isNumber)
            faults << QStringLiteral("%1: the number \"%2\" as text").arg(key, text);
        if (text != text.trimmed())
            faults << QStringLiteral("%1: \"%2\" padded").arg(key, text);
    }
}

} // namespace

// Every command's --json result is one object on one line, its numbers numbers and its texts unpadded; the runtime
// values, a register's value and the log's records as a script takes them.
TEST_F(CliProcess, JsonResultsAreTyped) {
    // isDouble is true for any JSON number, whole ones included, so this checks that the value is
    // a number, not that it has a fraction.
    const auto number = [](const QJsonObject& object, const char* key) {
        return object.value(QLatin1String(key)).isDouble();
    };
    // Each command's result must also hold these values; the faults check below then runs on the
    // same object.
    const struct {
        QStringList arguments;
        std::function<bool(const QJsonObject&)> holds;
    } cases[] = {
        {{QStringLiteral("identify")},
         [](const QJsonObject& o) {
             // The serial number stays text, "0001234", while the address is a number.
             return o.value(QStringLiteral("serialNumber")) == QStringLiteral("0001234") &&
                    o.value(QStringLiteral("address")) == 1 &&
                    o.value(QStringLiteral("model")) == QStringLiteral("R412-A-LP");
         }},
        {{QStringLiteral("runtime")},
         [&](const QJsonObject& o) {
             return number(o, "flowRate") && number(o, "total") && number(o, "accumulatedTotal") &&
                    !o.value(QStringLiteral("flowRateUnit")).toString().isEmpty() &&
                    !o.value(QStringLiteral("totalUnit")).toString().isEmpty();
         }},
        {{QStringLiteral("read"), QStringLiteral("--register"), QStringLiteral("165"), QStringLiteral("--bytes"),
          QStringLiteral("3")},
         [](const QJsonObject& o) {
             // Register 165 read as 3 bytes gives the serial number as one number, 1234.
             return o.value(QStringLiteral("value")) == 1234;
         }},
        {{QStringLiteral("log"), QStringLiteral("--list"), QStringLiteral("Daily")},
         [&](const QJsonObject& o) {
             const QJsonArray records = o.value(QStringLiteral("records")).toArray();
             if (records.size() != 5)
                 return false;
             // Records are numbered from 1 in list order, so the loop index plus one must equal
             // each record's "record".
             for (qsizetype i = 0; i < records.size(); ++i) {
                 const QJsonObject record = records.at(i).toObject();
                 if (record.value(QStringLiteral("record")) != int(i + 1) || !number(record, "Total") ||
                     record.value(QStringLiteral("Date")).toString().isEmpty())
                     return false;
             }
             return number(o, "recordLines") && number(o, "retries");
         }},
        {{QStringLiteral("read-config"), QStringLiteral("-")},
         [&](const QJsonObject& o) {
             return number(o, "itemFailures") && o.contains(QStringLiteral("text"));
         }},
        {{QStringLiteral("write-config"), golden(), QStringLiteral("--dry-run")},
         [&](const QJsonObject& o) {
             const QJsonArray requests = o.value(QStringLiteral("requests")).toArray();
             return !requests.isEmpty() && number(requests.first().toObject(), "register") &&
                    number(requests.first().toObject(), "count");
         }},
        {{QStringLiteral("scan"), QStringLiteral("--addresses"), QStringLiteral("1-2")},
         [](const QJsonObject& o) {
             // first() on an empty array gives an empty object, which then fails the address check
             // rather than crashing.
             const QJsonObject found = o.value(QStringLiteral("instruments")).toArray().first().toObject();
             return found.value(QStringLiteral("address")) == 1 && found.value(QStringLiteral("baud")) == 38400;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const CliRun result = run(c.arguments + QStringList{QStringLiteral("--json")});
        EXPECT_EQ(result.exitCode, 0) << result.errors.toStdString();
        // A single newline means the object fills one line and nothing else was printed.
        EXPECT_EQ(result.output.count(u'\n'), 1) << result.output.toStdString();
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(result.output.toUtf8(), &error);
        // ASSERT ends the whole test at the first unparsable result, so later commands are then
        // not checked.
        ASSERT_EQ(error.error, QJsonParseError::NoError) << result.output.toStdString();
        ASSERT_TRUE(document.isObject()) << result.output.toStdString();
        EXPECT_TRUE(c.holds(document.object())) << result.output.toStdString();
        QStringList faults;
        // The root is passed an empty key, which is not in the exempt list.
        expectTypedValues(document.object(), QString(), faults);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
    }
}
