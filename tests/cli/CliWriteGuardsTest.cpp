// What duzozar-cli does before a write, as a bench runs it: the real program as a process of its own against the
// simulated instrument. A damaged file is refused before anything is sent.
#include "Simulator.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <vector>

namespace {

constexpr int kEntryRegister = 1024;

QByteArray golden() {
    QFile file(QStringLiteral(DUZOZAR_CLI_GOLDEN_DIR "/R412-A-LP_030105.qcf"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The golden file with the line of key set to "KEY=value".
QByteArray withValue(const QByteArray& bytes, const char* key, const char* value) {
    QString text = QString::fromLatin1(bytes);
    text.replace(
        QRegularExpression(QStringLiteral("^%1 *=[^\r]*").arg(QLatin1String(key)), QRegularExpression::MultilineOption),
        QStringLiteral("%1=%2").arg(QLatin1String(key), QLatin1String(value)));
    return text.toLatin1();
}

QByteArray withoutFactorLines(const QByteArray& bytes) {
    QString text = QString::fromLatin1(bytes);
    text.remove(QRegularExpression(QStringLiteral("^FACT[1-9A-F] *=[^\r]*\r\n"), QRegularExpression::MultilineOption));
    return text.toLatin1();
}

bool isWrite(const sim::JournalEntry& entry) {
    return entry.function == 16;
}

// One run of the program: how it ended and what it printed.
struct ProcessRun {
    bool crashed = false;
    int exitCode = -1;
    QString output{};
    QString errors{};
};

// The simulated R412-A-LP in-process, serving at 38400 baud, its journal kept, and duzozar-cli run against it in a
// scratch folder, where its reports go.
class CliOnSimulator {
public:
    CliOnSimulator() {
        sim::SimulatorConfig config;
        config.instrument.model = *sim::SimModel::parse(QStringLiteral("R412-A-LP"));
        config.instrument.line.speedIndex = 6;
        m_simulator = std::make_unique<sim::Simulator>(config);
        m_simulator->setJournalCallback([this](const sim::JournalEntry& entry) { heard(entry); });
        QString error;
        if (!m_dir.isValid() || !m_simulator->start(error))
            throw std::runtime_error(error.toStdString());
        QFile settings(path(QStringLiteral("duzozar.ini")));
        if (!settings.open(QIODevice::WriteOnly) || !QDir().mkpath(m_defaults.path()))
            throw std::runtime_error("cannot prepare the scratch folder");
    }

    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString writeFile(const QString& name, const QByteArray& bytes) const {
        QFile file(path(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            throw std::runtime_error("cannot write the file");
        return file.fileName();
    }

    ProcessRun run(const QStringList& arguments) {
        QProcess process;
        process.setWorkingDirectory(m_dir.path());
        process.start(QStringLiteral(DUZOZAR_CLI_PATH),
                      arguments + QStringList{QStringLiteral("--settings"), path(QStringLiteral("duzozar.ini")),
                                              QStringLiteral("--port"), m_simulator->portPath(),
                                              QStringLiteral("--baud"), QStringLiteral("38400"),
                                              QStringLiteral("--fast"), QStringLiteral("--defaults"),
                                              m_defaults.path()});
        if (!process.waitForStarted(10000))
            throw std::runtime_error("duzozar-cli did not start");
        const bool finished = process.waitForFinished(120000);
        if (!finished)
            process.kill();
        return {.crashed = !finished || process.exitStatus() == QProcess::CrashExit,
                .exitCode = process.exitCode(),
                .output = QString::fromLocal8Bit(process.readAllStandardOutput()),
                .errors = QString::fromLocal8Bit(process.readAllStandardError())};
    }

    std::vector<sim::JournalEntry> journal() {
        const std::lock_guard lock(m_mutex);
        return m_journal;
    }
    std::vector<sim::JournalEntry> writes() {
        std::vector<sim::JournalEntry> found;
        for (const sim::JournalEntry& entry : journal())
            if (isWrite(entry))
                found.push_back(entry);
        return found;
    }
    void clearJournal() {
        const std::lock_guard lock(m_mutex);
        m_journal.clear();
    }

private:
    void heard(const sim::JournalEntry& entry) {
        const std::lock_guard lock(m_mutex);
        m_journal.push_back(entry);
    }

    QTemporaryDir m_dir;
    QTemporaryDir m_defaults;
    std::unique_ptr<sim::Simulator> m_simulator;
    std::mutex m_mutex;
    std::vector<sim::JournalEntry> m_journal;
};

TEST(CliWriteGuards, ADamagedFileIsRefusedBeforeAnyWriteNamingEachKey) {
    const QByteArray file = golden();
    ASSERT_FALSE(file.isEmpty());
    const struct {
        const char* name;
        QByteArray bytes;
        QStringList faults;
    } cases[] = {
        {"truncated at 1000 bytes",
         file.left(1000),
         {QStringLiteral("[LINEARISATION] FACT1 is missing"), QStringLiteral("[LINEARISATION] FACTF is missing"),
          QStringLiteral("[PULSE] AMOUNT is missing"), QStringLiteral("[COMMUNICATION] ADDRESS is missing"),
          QStringLiteral("[OTHERS] TAG is missing")}},
        {"M-factor lines deleted", withoutFactorLines(file),
         [] {
             QStringList faults;
             for (const char* row : {"1", "2", "3", "4", "5", "6", "7", "8", "9", "A", "B", "C", "D", "E", "F"})
                 faults << QStringLiteral("[LINEARISATION] FACT%1 is missing").arg(QLatin1String(row));
             return faults;
         }()},
        {"negative pulses",
         withValue(file, "PULSES", "-5"),
         {QStringLiteral("[FLOWRATE] PULSES=-5 is outside 0..255")}},
        {"tag beyond 32 bits",
         withValue(file, "TAG", "4294967296"),
         {QStringLiteral("[OTHERS] TAG=4294967296 is outside 0..9999999")}},
        {"frequency 10^20",
         withValue(file, "FREQ5", "1e20"),
         {QStringLiteral("[LINEARISATION] FREQ5=1e20 is not a number in 0..99999")}},
    };
    CliOnSimulator bench;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = bench.writeFile(QStringLiteral("damaged.qcf"), c.bytes);
        bench.clearJournal();
        const ProcessRun run = bench.run({QStringLiteral("write-config"), path});
        EXPECT_FALSE(run.crashed);
        EXPECT_EQ(run.exitCode, 3);
        for (const QString& fault : c.faults)
            EXPECT_TRUE(run.errors.contains(QStringLiteral("duzozar-cli: %1: %2\n").arg(path, fault)))
                << fault.toStdString() << "\n"
                << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(QStringLiteral("; nothing was sent to the instrument\n")))
            << run.errors.toStdString();
        EXPECT_TRUE(bench.writes().empty()) << bench.writes().size() << " writes";
        // The instrument was asked, so the file was checked against its model.
        EXPECT_FALSE(bench.journal().empty());
    }
}

TEST(CliWriteGuards, MissingKeysTakeTheirDefaultsOnlyWhenAllowedAndBadValuesNever) {
    CliOnSimulator bench;
    const QString noFactors = bench.writeFile(QStringLiteral("no-factors.qcf"), withoutFactorLines(golden()));
    const ProcessRun allowed =
        bench.run({QStringLiteral("write-config"), noFactors, QStringLiteral("--allow-missing-keys")});
    EXPECT_EQ(allowed.exitCode, 0) << allowed.errors.toStdString();
    EXPECT_TRUE(allowed.output.contains(QStringLiteral("differences: 0\n"))) << allowed.output.toStdString();
    // Every entry went in with the M-factor a load gives a missing key: 0 (the upper three bytes of the entry).
    int entries = 0;
    for (const sim::JournalEntry& write : bench.writes()) {
        if (write.reg != kEntryRegister)
            continue;
        ++entries;
        ASSERT_EQ(write.data.size(), 3u);
        EXPECT_EQ(write.data[0], 0);
        EXPECT_EQ(write.data[1] >> 8, 0);
    }
    EXPECT_EQ(entries, 15);

    bench.clearJournal();
    const QString negative = bench.writeFile(QStringLiteral("negative.qcf"), withValue(golden(), "PULSES", "-5"));
    const ProcessRun refused =
        bench.run({QStringLiteral("write-config"), negative, QStringLiteral("--allow-missing-keys")});
    EXPECT_EQ(refused.exitCode, 3);
    EXPECT_TRUE(refused.errors.contains(QStringLiteral("[FLOWRATE] PULSES=-5 is outside 0..255")))
        << refused.errors.toStdString();
    EXPECT_TRUE(bench.writes().empty());
}

} // namespace
