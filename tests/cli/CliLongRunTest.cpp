// duzozar-cli as a process against duzozar-sim as a process, for what shows only over a whole run: the wait after a
// restart, timed by the instrument's own journal, and a line that hangs up in the middle of a long command.
#include "SimulatorProcess.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

namespace {

struct CliResult {
    int exitCode = -1;
    QString output{};
    QString errors{};
};

// One line of the simulator's journal.
struct JournalLine {
    QDateTime time{};
    QString text{};
};

class CliLongRun : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // The simulated instrument (serial number 1234567), served behind the link "instrument", journal on.
    void startSimulator(const QStringList& arguments) {
        QString error;
        ASSERT_TRUE(m_simulator.start(QStringLiteral(DUZOZAR_SIM_PROGRAM), link(),
                                      QStringList{QStringLiteral("--serial"), QStringLiteral("1234567"),
                                                  QStringLiteral("--journal"), journalPath()} +
                                          arguments,
                                      error))
            << error.toStdString();
    }

    QString link() const { return m_dir.filePath(QStringLiteral("instrument")); }
    QString journalPath() const { return m_dir.filePath(QStringLiteral("journal.txt")); }

    // duzozar-cli on the instrument's link, from the test's folder (where its reports go).
    CliResult run(const QStringList& arguments) const {
        QProcess process;
        process.setWorkingDirectory(m_dir.path());
        process.start(QStringLiteral(DUZOZAR_CLI_PATH),
                      arguments +
                          QStringList{QStringLiteral("--port"), link(), QStringLiteral("--defaults"), m_dir.path()});
        process.waitForFinished(120000);
        return {.exitCode = process.exitCode(),
                .output = QString::fromLocal8Bit(process.readAllStandardOutput()),
                .errors = QString::fromLocal8Bit(process.readAllStandardError())};
    }

    std::vector<JournalLine> journal() const {
        QFile file(journalPath());
        std::vector<JournalLine> lines;
        if (!file.open(QIODevice::ReadOnly))
            return lines;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine()).trimmed();
            lines.push_back({QDateTime::fromString(line.section(QLatin1Char(' '), 0, 0), Qt::ISODateWithMs), line});
        }
        return lines;
    }

    // The index of the first journal line from `from` on that contains text.
    static std::optional<std::size_t> find(const std::vector<JournalLine>& lines, const QString& text,
                                           std::size_t from = 0) {
        for (std::size_t i = from; i < lines.size(); ++i) {
            if (lines[i].text.contains(text))
                return i;
        }
        return std::nullopt;
    }

    QTemporaryDir m_dir;
    SimulatorProcess m_simulator;
};

TEST_F(CliLongRun, TheInstrumentGetsItsWholeTwoSecondsAfterARestart) {
    startSimulator({QStringLiteral("--restart-ms"), QStringLiteral("300")});
    for (int restart = 1; restart <= 3; ++restart) {
        const CliResult restarted = run({QStringLiteral("restart")});
        EXPECT_EQ(restarted.exitCode, 0) << restarted.errors.toStdString();
    }
    const std::vector<JournalLine> lines = journal();
    int restarts = 0;
    for (std::optional<std::size_t> write = find(lines, QStringLiteral(" fn=16 reg=25 ")); write;
         write = find(lines, QStringLiteral(" fn=16 reg=25 "), *write + 1)) {
        ++restarts;
        ASSERT_LT(*write + 1, lines.size()) << "no identification after the restart";
        const JournalLine& next = lines[*write + 1];
        EXPECT_TRUE(next.text.contains(QStringLiteral(" answered addr=1 fn=3 reg=165 "))) << next.text.toStdString();
        EXPECT_GE(lines[*write].time.msecsTo(next.time), 2000) << lines[*write].text.toStdString() << "\n"
                                                               << next.text.toStdString();
    }
    EXPECT_EQ(restarts, 3);
}

TEST_F(CliLongRun, ALineThatHangsUpIsOpenedAgainForTheRestOfTheRun) {
    // An R412-A-LP's configuration, read beforehand, for the write.
    const QString configuration = m_dir.filePath(QStringLiteral("instrument.qcf"));
    {
        SimulatorProcess plain;
        QString error;
        ASSERT_TRUE(plain.start(QStringLiteral(DUZOZAR_SIM_PROGRAM), link(),
                                {QStringLiteral("--serial"), QStringLiteral("1234567"), QStringLiteral("--model"),
                                 QStringLiteral("R412-A-LP")},
                                error))
            << error.toStdString();
        const CliResult read = run({QStringLiteral("read-config"), configuration});
        ASSERT_EQ(read.exitCode, 0) << read.errors.toStdString();
    }
    const struct {
        const char* name;
        QStringList arguments;
        QString fault;
        // Every item but the one whose request the line hung up on goes through.
        int exitCode;
    } cases[] = {
        {"read-config",
         {QStringLiteral("read-config"), m_dir.filePath(QStringLiteral("read.qcf")), QStringLiteral("--on-error"),
          QStringLiteral("continue")},
         QStringLiteral("hang-up,reg=34,fn=3"),
         2},
        {"write-config",
         {QStringLiteral("write-config"), configuration, QStringLiteral("--on-error"), QStringLiteral("continue")},
         QStringLiteral("hang-up,reg=47,fn=16"),
         2},
        // The log readout retries a record once, so it loses nothing.
        {"log",
         {QStringLiteral("log"), QStringLiteral("--list"), QStringLiteral("Daily")},
         QStringLiteral("hang-up,reg=8221,skip=2"),
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(journalPath());
        SimulatorProcess instrument;
        QString error;
        ASSERT_TRUE(instrument.start(QStringLiteral(DUZOZAR_SIM_PROGRAM), link(),
                                     {QStringLiteral("--serial"), QStringLiteral("1234567"), QStringLiteral("--model"),
                                      QStringLiteral("R412-A-LP"), QStringLiteral("--journal"), journalPath(),
                                      QStringLiteral("--fault"), c.fault},
                                     error))
            << error.toStdString();
        const CliResult hungUp = run(c.arguments);
        EXPECT_EQ(hungUp.exitCode, c.exitCode) << hungUp.errors.toStdString();
        EXPECT_TRUE(hungUp.errors.contains(QStringLiteral("GetLastError: Input/output error")))
            << hungUp.errors.toStdString();

        const std::vector<JournalLine> lines = journal();
        const std::optional<std::size_t> hangUp = find(lines, QStringLiteral(" fault=hang-up"));
        ASSERT_TRUE(hangUp) << "the line never hung up";
        // The rest of the run reached the instrument on the new line: every request after the hang-up was answered.
        ASSERT_LT(*hangUp + 1, lines.size()) << "nothing reached the instrument after the hang-up";
        for (std::size_t i = *hangUp + 1; i < lines.size(); ++i)
            EXPECT_TRUE(lines[i].text.contains(QStringLiteral(" answered "))) << lines[i].text.toStdString();
    }
}

} // namespace
