// What duzozar-cli does before and during a write, as a bench runs it: the real program as a process of its own
// against the simulated instrument. A damaged file is refused before anything is sent; a signal ends the write only
// between items, with a line in the report and the instrument's state on standard error; read-config and log still
// leave no partial file behind.
#include "CliOnSimulator.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <atomic>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <vector>

namespace {

constexpr int kSelectorRegister = 13;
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

// The write stopped by one signal: the linearisation entry whose selector was out when the signal came is written,
// nothing after it.
TEST(CliWriteGuards, ASignalEndsTheWriteAfterTheItemInProgress) {
    const struct {
        int signal;
        const char* name;
    } cases[] = {{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CliOnSimulator bench;
        const QString file = bench.writeFile(QStringLiteral("bench.qcf"), golden());
        // The third selector: the instrument has it and not yet its entry.
        bench.signalAt([](const sim::JournalEntry& e) { return isWrite(e) && e.reg == kSelectorRegister; }, 3,
                       {c.signal});
        const ProcessRun run = bench.run({QStringLiteral("write-config"), file});

        EXPECT_FALSE(run.crashed);
        EXPECT_EQ(run.exitCode, 5) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(QStringLiteral(
            "Write Device: The write was interrupted after Linearization - Frequencies 3: the device now holds a "
            "partial configuration. Write the whole configuration again.\n")))
            << run.errors.toStdString();
        const QStringList reports = QDir(bench.folder()).entryList({QStringLiteral("WriteLog*.txt")});
        ASSERT_EQ(reports.size(), 1) << bench.files().join(u' ').toStdString();
        EXPECT_TRUE(run.errors.contains(QStringLiteral("duzozar-cli: interrupted by %1; the report is %2\n")
                                            .arg(QLatin1String(c.name), bench.path(reports[0]))))
            << run.errors.toStdString();
        QFile report(bench.path(reports[0]));
        ASSERT_TRUE(report.open(QIODevice::ReadOnly));
        const QByteArray lines = report.readAll();
        EXPECT_TRUE(lines.endsWith("\r\n\r\ninterrupted after Linearization - Frequencies 3\r\n"))
            << lines.toStdString();

        // Every selector is followed by its entry, and the third entry is the last request of all.
        const std::vector<sim::JournalEntry> writes = bench.writes();
        int selectors = 0;
        for (std::size_t i = 0; i < writes.size(); ++i) {
            if (writes[i].reg != kSelectorRegister)
                continue;
            ++selectors;
            ASSERT_LT(i + 1, writes.size());
            EXPECT_EQ(writes[i + 1].reg, kEntryRegister);
        }
        EXPECT_EQ(selectors, 3);
        const std::vector<sim::JournalEntry> journal = bench.journal();
        ASSERT_FALSE(journal.empty());
        EXPECT_TRUE(isWrite(journal.back()) && journal.back().reg == kEntryRegister);
    }
}

TEST(CliWriteGuards, ASecondSignalEndsTheProgramAtOnce) {
    CliOnSimulator bench;
    const QString file = bench.writeFile(QStringLiteral("bench.qcf"), golden());
    bench.signalAt([](const sim::JournalEntry& e) { return isWrite(e) && e.reg == kSelectorRegister; }, 3,
                   {SIGINT, SIGTERM});
    const ProcessRun run = bench.run({QStringLiteral("write-config"), file});
    EXPECT_TRUE(run.crashed);
    EXPECT_FALSE(run.errors.contains(QStringLiteral("interrupted"))) << run.errors.toStdString();
    EXPECT_TRUE(QDir(bench.folder()).entryList({QStringLiteral("WriteLog*.txt")}).isEmpty());
}

// A signal ends read-config and log as it always did, before their file is written.
TEST(CliWriteGuards, ReadConfigAndLogLeaveNoFileWhenASignalEndsThem) {
    const struct {
        const char* name;
        QStringList arguments;
        std::function<bool(const sim::JournalEntry&)> match;
    } cases[] = {
        {"read-config",
         {QStringLiteral("read-config"), QStringLiteral("out.qcf")},
         [](const sim::JournalEntry& e) {
             return e.function == 3;
         }},
        // 8221 moves to the next record of the list.
        {"log",
         {QStringLiteral("log"), QStringLiteral("out.csv"), QStringLiteral("--list"), QStringLiteral("Long")},
         [](const sim::JournalEntry& e) {
             return e.function == 3 && e.reg == 8221;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CliOnSimulator bench;
        const QStringList before = bench.files();
        bench.signalAt(c.match, 40, {SIGINT});
        const ProcessRun run = bench.run(c.arguments);
        EXPECT_TRUE(run.crashed) << run.exitCode << run.errors.toStdString();
        EXPECT_EQ(bench.files(), before);
    }
}

} // namespace
