// duzozar-cli runtime as a process of its own against the simulated instrument with a flow rate that changes over
// time: the few reads it sends, a line per poll with what the instrument answered, the end on a signal with every
// line whole, and polls the instrument leaves unanswered.
#include "CliOnSimulator.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

struct Read {
    int reg = 0;
    int count = 0;
    bool operator==(const Read&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Read& read) {
    return out << "read " << read.reg << "/" << read.count;
}

// The requests of the journal; any write shows as a read of register -1, so that it cannot pass unseen.
std::vector<Read> readsOf(const std::vector<sim::JournalEntry>& journal) {
    std::vector<Read> reads;
    for (const sim::JournalEntry& entry : journal)
        reads.push_back({.reg = entry.function == 3 ? entry.reg : -1, .count = entry.count});
    return reads;
}

std::vector<Read> expectedReads(int polls) {
    std::vector<Read> reads{{.reg = 32, .count = 2}, {.reg = 48, .count = 3}};
    for (int i = 0; i < polls; ++i)
        reads.insert(reads.end(), {{.reg = 572, .count = 2}, {.reg = 566, .count = 3}, {.reg = 560, .count = 3}});
    return reads;
}

// The value of each answered read of reg, in journal order, as a decimal text with decimals implied.
QStringList journaled(const std::vector<sim::JournalEntry>& journal, int reg, int decimals) {
    QStringList values;
    for (const sim::JournalEntry& entry : journal) {
        if (entry.function != 3 || entry.reg != reg || entry.reply.empty())
            continue;
        std::uint64_t value = 0;
        for (const std::uint16_t word : entry.reply)
            value = value << 16 | word;
        const qint64 number = reg == 572 ? static_cast<std::int32_t>(value) : static_cast<qint64>(value);
        QString digits = QString::number(std::abs(number)).rightJustified(decimals + 1, u'0');
        if (decimals > 0)
            digits.insert(digits.size() - decimals, u'.');
        values << (number < 0 ? QStringLiteral("-") : QString()) + digits;
    }
    return values;
}

// Flow rates that change between polls of a 0.2 s interval, so that a line shows which poll it belongs to.
void changingFlow(sim::SimulatorConfig& config) {
    config.instrument.flowProfile = {
        {.flowRate = 1234, .ms = 150}, {.flowRate = -250, .ms = 130}, {.flowRate = 98765, .ms = 170}};
}

QStringList lines(const QString& output) {
    QStringList all = output.split(u'\n');
    EXPECT_EQ(all.takeLast(), QString()) << "the last line ends";
    return all;
}

TEST(CliRuntime, PollsWithTheFewReadsOfTheUnitsAndALinePerPoll) {
    CliOnSimulator bench(changingFlow);
    // Two flow-rate decimals and "m³ / Hr"; the totals in kg with three decimals: the instrument's configuration, not
    // the settings file's or a default.
    for (const auto& [reg, value] :
         {std::pair{48, 3}, std::pair{49, 2}, std::pair{50, 2}, std::pair{32, 7}, std::pair{33, 3}}) {
        ASSERT_EQ(bench
                      .run({QStringLiteral("write"), QStringLiteral("--register"), QString::number(reg),
                            QStringLiteral("--bytes"), QStringLiteral("1"), QStringLiteral("--value"),
                            QString::number(value)})
                      .exitCode,
                  0);
    }
    // A comma as the locale's decimal separator changes nothing in the CSV.
    bench.environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("de_DE.UTF-8"));
    bench.environment.insert(QStringLiteral("TZ"), QStringLiteral("Asia/Kolkata"));
    bench.clearJournal();
    const ProcessRun csv = bench.run({QStringLiteral("runtime"), QStringLiteral("--interval"), QStringLiteral("0.5"),
                                      QStringLiteral("--count"), QStringLiteral("5"), QStringLiteral("--csv")});
    ASSERT_FALSE(csv.crashed);
    EXPECT_EQ(csv.exitCode, 0) << csv.errors.toStdString();
    const std::vector<sim::JournalEntry> journal = bench.journal();
    EXPECT_EQ(readsOf(journal), expectedReads(5));
    QStringList rows = lines(csv.output);
    ASSERT_EQ(rows.size(), 6) << csv.output.toStdString();
    EXPECT_EQ(rows.takeFirst(), QString::fromUtf8("Time,Flow rate (m³ / Hr),Total (kg),Acc. Total (kg)"));
    const QStringList flow = journaled(journal, 572, 2);
    const QStringList total = journaled(journal, 566, 3);
    const QStringList accumulated = journaled(journal, 560, 3);
    QDateTime previous;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QStringList fields = rows[i].split(u',');
        ASSERT_EQ(fields.size(), 4) << rows[i].toStdString();
        const QDateTime time = QDateTime::fromString(fields[0], Qt::ISODateWithMs);
        EXPECT_TRUE(time.isValid() && fields[0].endsWith(QStringLiteral("+05:30"))) << fields[0].toStdString();
        EXPECT_TRUE(previous.isNull() || time > previous) << fields[0].toStdString();
        previous = time;
        EXPECT_EQ(fields.mid(1), (QStringList{flow.value(i), total.value(i), accumulated.value(i)}));
    }
    EXPECT_GT(QSet<QString>(flow.begin(), flow.end()).size(), 1)
        << "the flow rate changed between polls: " << flow.join(u' ').toStdString();

    // One JSON object per line: numbers as numbers, units as they are.
    bench.clearJournal();
    const ProcessRun json = bench.run({QStringLiteral("runtime"), QStringLiteral("--interval"), QStringLiteral("0"),
                                       QStringLiteral("--count"), QStringLiteral("2"), QStringLiteral("--json")});
    EXPECT_EQ(json.exitCode, 0) << json.errors.toStdString();
    const QStringList objects = lines(json.output);
    ASSERT_EQ(objects.size(), 2) << json.output.toStdString();
    const QStringList jsonFlow = journaled(bench.journal(), 572, 2);
    for (qsizetype i = 0; i < objects.size(); ++i) {
        const QJsonObject object = QJsonDocument::fromJson(objects[i].toUtf8()).object();
        EXPECT_EQ(object.value(QStringLiteral("flowRate")).toDouble(), jsonFlow.value(i).toDouble());
        EXPECT_EQ(object.value(QStringLiteral("flowRateUnit")).toString(), QString::fromUtf8("m³ / Hr"));
        EXPECT_EQ(object.value(QStringLiteral("totalUnit")).toString(), QStringLiteral("kg"));
        EXPECT_TRUE(object.value(QStringLiteral("total")).isDouble());
    }
}

// A signal ends polling after the poll in progress, and every line printed so far is whole.
TEST(CliRuntime, ASignalEndsPollingWithTheLinesWhole) {
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        CliOnSimulator bench(changingFlow);
        bench.signalAt([](const sim::JournalEntry& e) { return e.reg == 566; }, 3, {signal});
        const ProcessRun run = bench.run(
            {QStringLiteral("runtime"), QStringLiteral("--interval"), QStringLiteral("0.2"), QStringLiteral("--csv")});
        ASSERT_FALSE(run.crashed);
        EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
        EXPECT_EQ(readsOf(bench.journal()), expectedReads(3));
        const QStringList rows = lines(run.output);
        ASSERT_EQ(rows.size(), 4) << run.output.toStdString();
        for (const QString& row : rows.mid(1))
            EXPECT_EQ(row.count(u','), 3) << row.toStdString();
    }
}

// A poll the instrument leaves unanswered is said on standard error and leaves a line without values; polling goes
// on and picks up once the instrument answers again.
TEST(CliRuntime, AnUnansweredPollLeavesAGapAndPollingGoesOn) {
    CliOnSimulator bench(changingFlow);
    sim::FaultRule silence;
    silence.kind = sim::FaultKind::Silence;
    silence.reg = 572;
    silence.skip = 1;
    silence.count = 2;
    bench.addFault(silence);
    const ProcessRun run =
        bench.run({QStringLiteral("runtime"), QStringLiteral("--interval"), QStringLiteral("0.2"),
                   QStringLiteral("--count"), QStringLiteral("4"), QStringLiteral("--csv"), QStringLiteral("--tries"),
                   QStringLiteral("1"), QStringLiteral("--timeout"), QStringLiteral("100")});
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QStringList rows = lines(run.output);
    ASSERT_EQ(rows.size(), 5) << run.output.toStdString();
    EXPECT_FALSE(rows[1].endsWith(u','));
    EXPECT_TRUE(rows[2].endsWith(QStringLiteral(",,,"))) << rows[2].toStdString();
    EXPECT_TRUE(rows[3].endsWith(QStringLiteral(",,,"))) << rows[3].toStdString();
    EXPECT_FALSE(rows[4].endsWith(u','));
    EXPECT_EQ(run.errors.count(QStringLiteral("no runtime values at ")), 2) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(QStringLiteral("duzozar-cli: the instrument answers again\n")))
        << run.errors.toStdString();
    const std::vector<Read> reads = readsOf(bench.journal());
    EXPECT_EQ(std::count(reads.begin(), reads.end(), Read{.reg = 572, .count = 2}), 4);
    EXPECT_EQ(std::count(reads.begin(), reads.end(), Read{.reg = 566, .count = 3}), 2);
}

} // namespace
