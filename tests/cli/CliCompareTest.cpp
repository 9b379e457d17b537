// diff and compare as a bench script runs them: the real duzozar-cli, on files and against the simulated instrument.
// The differences are named as the window's pages name the items, the exit code tells equal from different, and a
// comparison with the instrument only reads it.
#include "CliRun.h"
#include "StartedSimulator.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Exit code expected whenever the two compared configurations differ, for diff and for compare
// alike; equal configurations give 0, and a file that cannot be opened gives 3.
constexpr int kDifferences = 6;

// The directory comes from a compile-time macro and is joined to the file name by string-literal
// concatenation, so the path is fixed when the test is built.
QString goldenPath() {
    return QStringLiteral(DUZOZAR_CLI_GOLDEN_DIR "/R412-A-LP_030105.qcf");
}

QString golden() {
    QFile file(goldenPath());
    // An unreadable golden file yields an empty string, not an error here; the first withValue on
    // it then throws "no such key". Latin-1 on reading matches Latin-1 in Folder::write, so every
    // byte goes back to disk unchanged.
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
}

// The text with the first line of key after the section's header set to "KEY=value".
QString withValue(const QString& text, const char* section, const char* key, const char* value) {
    // The match starts at the section's header, so a key of the same name in an earlier section is
    // left alone.
    const qsizetype start = text.indexOf(QStringLiteral("[%1]").arg(QLatin1String(section)));
    // The value stops only at a carriage return, so the replacement covers exactly one line only
    // when the text has CRLF line endings. The " *=" also accepts spaces before the equals sign:
    // "CUTOFF  =x\r\n" becomes "CUTOFF=275\r\n".
    const QRegularExpression line(QStringLiteral("^%1 *=[^\r]*").arg(QLatin1String(key)),
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(text, start);
    // Throws if either the section header or the key is missing; gtest reports the thrown
    // exception as a failure of the test.
    if (start < 0 || !match.hasMatch())
        throw std::runtime_error("no such key");
    // The text is copied because QString::replace changes the string it is called on.
    QString changed = text;
    return changed.replace(match.capturedStart(), match.capturedLength(),
                           QStringLiteral("%1=%2").arg(QLatin1String(key), QLatin1String(value)));
}

// The golden file with one option and one number with decimals changed.
QString twoChanged() {
    // The raw 275 is the value later printed as "27.5 sec", with one decimal. Brightness's raw 5
    // is printed as "100%", and the JSON test reads it back as raw "5".
    return withValue(withValue(golden(), "DISPLAY", "BRIGHTNESS", "5"), "FLOWRATE", "CUTOFF", "275");
}

// The golden configuration as an R410-A's: no linearisation, no data logging.
QString otherModel() {
    // The copy is needed because replace mutates. It renames every occurrence of the configuration
    // name, which the tools print in parentheses after the file name, and then sets MODEL itself.
    return withValue(QString(golden()).replace(QStringLiteral("R412-A-LP_030105"), QStringLiteral("R410-A_030105")),
                     "OTHERS", "MODEL", "R410-A");
}

QStringList lines(const QString& output) {
    // SkipEmptyParts drops the empty piece after the final newline, so the expected lines need no
    // trailing blank entry.
    return output.split(u'\n', Qt::SkipEmptyParts);
}

// A scratch directory that QTemporaryDir deletes, with its files, when the Folder is destroyed.
class Folder {
public:
    Folder() {
        // Fails before any test can write into a directory that does not exist.
        if (!m_dir.isValid())
            throw std::runtime_error(m_dir.errorString().toStdString());
    }
    QString write(const QString& name, const QString& text) const {
        QFile file(m_dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(text.toLatin1()) < 0)
            throw std::runtime_error("cannot write the file");
        // Returns the full path, which the tests pass straight to duzozar-cli as an argument.
        return file.fileName();
    }
    // Creates nothing. An empty name gives the directory itself, which run() uses for --defaults.
    QString path(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

// The simulated R412-A-LP (serial number 1234, firmware 03:01:05) at 38400 baud, and duzozar-cli run against it.
class CliCompareOnSimulator : public testing::Test {
protected:
    // m_folder is declared before m_simulator, so the folder exists first. The empty duzozar.ini
    // given to --settings keeps the CLI's stored settings confined to this test.
    CliCompareOnSimulator() : m_simulator(config()) { m_folder.write(QStringLiteral("duzozar.ini"), QString()); }

    static sim::SimulatorConfig config() {
        sim::SimulatorConfig config = simulatorConfig();
        // run() passes --baud 38400 on its own, so this line speed and that argument must be
        // changed together.
        config.instrument.line.speedIndex = 6;
        return config;
    }

    CliRun run(const QStringList& arguments) const {
        // The fixed connection arguments come after the command and its own arguments.
        return runCli(arguments + QStringList{QStringLiteral("--settings"),
                                              m_folder.path(QStringLiteral("duzozar.ini")), QStringLiteral("--port"),
                                              m_simulator.portPath(), QStringLiteral("--baud"), QStringLiteral("38400"),
                                              QStringLiteral("--fast"), QStringLiteral("--defaults"),
                                              m_folder.path(QString())},
                      m_folder.path(QString()));
    }

    // The requests the instrument heard since the journal was last cleared, as "function register count data".
    // A read selects each linearisation entry with a write of the selector register; a write changes the rest.
    QStringList requests() const {
        QStringList heard;
        for (const sim::JournalEntry& entry : m_simulator.journal()) {
            QStringList data;
            for (const std::uint16_t word : entry.data)
                data << QString::number(word);
            // A request with no data words ends in a space after the count, because the joined
            // list is empty.
            heard << QStringLiteral("%1 %2 %3 %4")
                         .arg(entry.function)
                         .arg(entry.reg)
                         .arg(entry.count)
                         .arg(data.join(u','));
        }
        return heard;
    }

    // What read-config sends, the instrument's configuration left as it is.
    QStringList readTraffic() {
        // Clearing first leaves only read-config's requests in the journal. Clearing afterwards
        // means the next command's requests can be compared with this list on their own.
        m_simulator.clearJournal();
        const CliRun read = run({QStringLiteral("read-config"), m_folder.path(QStringLiteral("read.qcf"))});
        // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in
        // functions returning void.
        EXPECT_EQ(read.exitCode, 0) << read.errors.toStdString();
        const QStringList heard = requests();
        m_simulator.clearJournal();
        return heard;
    }

    Folder m_folder;
    StartedSimulator m_simulator;
};

} // namespace

TEST(CliDiff, TellsEqualFilesFromDifferentOnesByTheItemsAndTheExitCode) {
    Folder folder;
    const QString original = folder.write(QStringLiteral("standard.qcf"), golden());
    const struct {
        const char* name;
        QString second;
        int exitCode;
        QStringList lines;
    } cases[] = {
        {"the same configuration",
         folder.write(QStringLiteral("copy.qcf"), golden()),
         0,
         {QStringLiteral("compared: standard.qcf (R412-A-LP_030105) | copy.qcf (R412-A-LP_030105)"),
          QStringLiteral("differences: 0")}},
        {"an option and a number with decimals",
         folder.write(QStringLiteral("changed.qcf"), twoChanged()),
         kDifferences,
         {QStringLiteral("compared: standard.qcf (R412-A-LP_030105) | changed.qcf (R412-A-LP_030105)"),
          QStringLiteral("Flowrate - Cut-Off: 15.0 sec | 27.5 sec"), QStringLiteral("Display - Brightness: 60% | 100%"),
          QStringLiteral("differences: 2")}},
        {"another model",
         folder.write(QStringLiteral("r410.qcf"), otherModel()),
         kDifferences,
         {QStringLiteral("compared: standard.qcf (R412-A-LP_030105) | r410.qcf (R410-A_030105)"),
          QStringLiteral("identity: Others - Model: R412-A-LP | R410-A"),
          QStringLiteral("only standard.qcf has the page Linearization (32 items), r410.qcf has not"),
          QStringLiteral("only standard.qcf has the page Datalogging (4 items), r410.qcf has not"),
          QStringLiteral("differences: 3")}},
    };
    for (const auto& c : cases) {
        // Labels any failure in this iteration with the case's name.
        SCOPED_TRACE(c.name);
        const CliRun run = runCli({QStringLiteral("diff"), original, c.second});
        EXPECT_EQ(run.exitCode, c.exitCode) << run.errors.toStdString();
        // The whole output is compared as one string, so a failure shows every line at once.
        EXPECT_EQ(lines(run.output).join(u'\n').toStdString(), c.lines.join(u'\n').toStdString());
    }

    const CliRun missing = runCli({QStringLiteral("diff"), original, folder.path(QStringLiteral("none.qcf"))});
    // A missing file gives 3, distinct from both 0 and kDifferences, and the message carries the
    // system's error text.
    EXPECT_EQ(missing.exitCode, 3);
    EXPECT_TRUE(missing.errors.contains(
        QStringLiteral("cannot compare %1: No such file or directory").arg(folder.path(QStringLiteral("none.qcf")))))
        << missing.errors.toStdString();
}

TEST_F(CliCompareOnSimulator, TheInstrumentWithTwoChangesComparesAsThoseTwoAndIsOnlyRead) {
    const QString changed = m_folder.write(QStringLiteral("changed.qcf"), twoChanged());
    // The instrument now holds the golden configuration with exactly two items changed.
    const CliRun written = run({QStringLiteral("write-config"), changed});
    ASSERT_EQ(written.exitCode, 0) << written.errors.toStdString();
    const QStringList read = readTraffic();
    // A non-empty baseline keeps the traffic check below from passing on two empty lists.
    ASSERT_FALSE(read.isEmpty());

    // The file is the left side and the instrument the right, so the file's 15.0 sec comes before
    // the instrument's 27.5 sec. The serial number 1234 is printed padded to seven digits, as
    // 0001234.
    const CliRun compared = run({QStringLiteral("compare"), goldenPath()});
    EXPECT_EQ(compared.exitCode, kDifferences) << compared.errors.toStdString();
    EXPECT_EQ(lines(compared.output).join(u'\n').toStdString(),
              QStringList({QStringLiteral("compared: R412-A-LP_030105.qcf (R412-A-LP_030105) | instrument (R412-A-LP, "
                                          "serial number 0001234, 03:01:05)"),
                           QStringLiteral("Flowrate - Cut-Off: 15.0 sec | 27.5 sec"),
                           QStringLiteral("Display - Brightness: 60% | 100%"), QStringLiteral("differences: 2")})
                  .join(u'\n')
                  .toStdString());
    // readTraffic cleared the journal, so it holds only compare's requests. Equal to read-config's
    // requests means compare sent the same reads and no writes.
    EXPECT_EQ(requests().join(u'\n').toStdString(), read.join(u'\n').toStdString());

    const CliRun json = run({QStringLiteral("compare"), goldenPath(), QStringLiteral("--json")});
    EXPECT_EQ(json.exitCode, kDifferences);
    const QJsonObject result = QJsonDocument::fromJson(json.output.toUtf8()).object();
    const QJsonArray settings = result.value(QStringLiteral("settings")).toArray();
    ASSERT_EQ(settings.size(), 2) << json.output.toStdString();
    // The JSON keeps the text output's order: Cut-Off first, then Brightness.
    EXPECT_EQ(settings[1].toObject().value(QStringLiteral("item")).toString(), QStringLiteral("Display - Brightness"));
    // "second" is the instrument's side, holding the raw 5 that write-config sent.
    EXPECT_EQ(settings[1].toObject().value(QStringLiteral("second")).toObject().value(QStringLiteral("raw")).toString(),
              QStringLiteral("5"));
    EXPECT_EQ(result.value(QStringLiteral("instrument")).toObject().value(QStringLiteral("serialNumber")).toString(),
              QStringLiteral("0001234"));

    // What the instrument holds now is the changed file: equal, and exit code 0.
    const CliRun same = run({QStringLiteral("compare"), changed});
    EXPECT_EQ(same.exitCode, 0) << same.output.toStdString() << same.errors.toStdString();
    EXPECT_TRUE(same.output.endsWith(QStringLiteral("differences: 0\n"))) << same.output.toStdString();
}

TEST_F(CliCompareOnSimulator, AnotherModelsFileNamesThePagesOnlyTheInstrumentHas) {
    // The file's name is what the output prints for the left side.
    const QString r410 = m_folder.write(QStringLiteral("R410-A_030105.qcf"), otherModel());
    // Here the baseline read runs on the simulator's own configuration, nothing having been
    // written to it.
    const QStringList read = readTraffic();
    const CliRun compared = run({QStringLiteral("compare"), r410});
    // The file names the model R410-A while the instrument reports R412-A-LP, so the model and the
    // two pages only the instrument has count as differences.
    EXPECT_EQ(compared.exitCode, kDifferences) << compared.errors.toStdString();
    const QStringList printed = lines(compared.output);
    for (const QString& line :
         {QStringLiteral("identity: Others - Model: R410-A | R412-A-LP"),
          QStringLiteral("only instrument has the page Linearization (32 items), R410-A_030105.qcf has not"),
          QStringLiteral("only instrument has the page Datalogging (4 items), R410-A_030105.qcf has not")})
        EXPECT_TRUE(printed.contains(line)) << line.toStdString() << "\n" << compared.output.toStdString();
    // As in the first instrument test, compare must have heard exactly what a plain read sends.
    EXPECT_EQ(requests().join(u'\n').toStdString(), read.join(u'\n').toStdString());
}
