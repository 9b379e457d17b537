// The data-log readout against the simulated instrument: the list scan, the readout text line by line, and the
// requests it makes, one by one, in the order the instrument saw them.

#include "LogReadout.h"

#include "DeviceTestBench.h"
#include "LogListScan.h"
#include "LogReadoutTexts.h"
#include "LogWindowOpening.h"

#include <gtest/gtest.h>

namespace {

using sim::FaultKind;
using sim::FaultRule;

// The rule line of 71 equals signs that separates the heading and closing from the records.
const QString kRule(71, u'=');
// The clock handed to every readout, so the heading, the closing and the end text always show
// 2015-08-12 14:30:05.
const QDateTime kNow(QDate(2015, 8, 12), QTime(14, 30, 5));

// The read request the bench journals: function 3, count registers from reg, sent to the given bus
// address.
Request rd(int reg, int count, int address = 1) {
    return Request{.function = 3, .reg = reg, .count = count, .address = address};
}
// The write request the bench journals, with function 16; the readout uses it to select a list.
Request wr(int reg, int count, int address = 1) {
    return Request{.function = 16, .reg = reg, .count = count, .address = address};
}

// count 0: every matching request from the first one not skipped.
FaultRule fault(FaultKind kind, int function, int reg, int count = 1, int skip = 0) {
    // skip lets that many matching requests through before the rule applies. For example,
    // fault(Exception, 16, 8193, 1, 1) passes the first select and fails only the second.
    FaultRule rule;
    rule.kind = kind;
    rule.function = static_cast<std::uint8_t>(function);
    rule.reg = static_cast<std::uint16_t>(reg);
    rule.count = count;
    rule.skip = skip;
    return rule;
}
// Passed as count to make a fault hit every matching request.
constexpr int kEvery = 0;

// The description is always "totals". An endless list keeps giving records instead of reporting
// its end.
sim::LogList list(const char* name, const char* header, std::vector<QByteArray> records, bool endless = false) {
    return sim::LogList{
        .name = name, .description = "totals", .header = header, .records = std::move(records), .endless = endless};
}

const QByteArray kHourlyHeader = "Date;Time;Total;Unit;Flow rate;Unit";

// 0 Daily with two records, 1 Events without any, 2 a list whose name is longer than 16 characters, 3 Ring, which
// never reports its end, 4 Hourly with 120 records.
std::vector<sim::LogList> testLists() {
    // The order fixes the list numbers that read() and the scan use, so Daily is list 0 and Hourly
    // list 4.
    return {list("Daily", "Date;Time;Total", {"2015-08-12;00:00;1000", "2015-08-12;01:00;1037"}),
            list("Events", "Date;Time;Event", {}), list("Totals per week  and more", "Week;Total", {"33;1200"}),
            list("Ring", "Date;Total", {"r1", "r2", "r3"}, true),
            list("Hourly", kHourlyHeader.constData(), sim::generateLogRecords(120))};
}

// The readout view as lines.
class RecordingReadoutView : public LogReadoutView {
public:
    // Counts the clears so a test could check that the readout empties the view before writing.
    void clearReadout() override {
        lines.clear();
        ++clears;
    }
    // onLine runs after the line is stored, so a hook sees the line already in lines and can act
    // before the next request, for example by setting cancel.
    void appendLine(const QString& line) override {
        lines << line;
        if (onLine)
            onLine(line);
    }
    void showHeader(const QString& text) override { header = text; }

    QStringList lines;
    QString header;
    int clears = 0;
    std::function<void(const QString&)> onLine;
};

// The bench with the test lists, and a readout on it at 2015-08-12 14:30:05; with wire, over the link.
struct ReadoutBench {
    // address sets the instrument's bus address. wire sends the requests over the link instead of
    // straight to the simulated instrument.
    explicit ReadoutBench(std::vector<FaultRule> faults = {}, std::uint8_t address = 1, bool wire = false)
        : bench({.faults = std::move(faults), .wire = wire, .address = address, .logLists = testLists()}) {}

    // The journal is cleared first, so requests() then holds only this readout's requests and not
    // those of an earlier scan. Each call builds a new LogReadout that asks cancelRequested for
    // the cancel field each time it checks.
    LogReadoutOutcome read(int number, const QString& name, LogReadoutLimits limits = {}) {
        bench.clearJournal();
        LogReadout readout(
            *bench.context, view,
            {.now = [] { return kNow; }, .cancelRequested = [this] { return cancel; }, .limits = limits});
        return readout.run(number, name);
    }

    DeviceTestBench bench;
    RecordingReadoutView view;
    bool cancel = false;
};

// The requests of a readout up to the first record: select, record count, serial number, header, First.
std::vector<Request> readoutStart(int address = 1) {
    // The address is passed into every request, so the test on bus address 7 can reuse the same
    // sequence.
    return {wr(8193, 1, address), rd(8194, 1, address), rd(2, 2, address), rd(8208, 32, address),
            rd(8220, 32, address)};
}

// The four heading lines: the title with serial and time, the record count, the rule, and the
// column header after "## read;".
QStringList heading(const QString& name, int count, const QString& header) {
    return {QStringLiteral("Readout of ") + name + QStringLiteral(" for s/n 0001234 at 2015-08-12 14:30:05"),
            QStringLiteral("There are %1 records in this list.").arg(count), kRule,
            QStringLiteral("## read;") + header};
}

// The serial defaults to the bench's 0001234. The serial-number failure case passes 0000000.
QStringList closing(const QString& name, const QString& serial = QStringLiteral("0001234")) {
    return {kRule, QStringLiteral("End of readout: ") + name + QStringLiteral(" - ") + serial +
                       QStringLiteral(" - 2015-08-12 14:30:05")};
}

QString retries(int count) {
    return QStringLiteral("Total number of retries: %1").arg(count);
}

QStringList abandoned(int errors) {
    return {QStringLiteral("Total number of errors: %1 - errors forced termination of readout.").arg(errors),
            QStringLiteral("Readout NOT successful!")};
}

QString record(int number, const QByteArray& text) {
    // The record number is padded to seven digits: record(3, "x") is "0000003;x".
    return QString::number(number).rightJustified(7, u'0') + u';' + QString::fromLatin1(text);
}

// Compares up to the shorter list and then the sizes, so a failure names the first differing line
// instead of dumping both lists.
void expectLines(const QStringList& actual, const QStringList& expected) {
    for (qsizetype i = 0; i < std::min(actual.size(), expected.size()); ++i)
        EXPECT_EQ(actual[i], expected[i]) << "line " << i + 1;
    EXPECT_EQ(actual.size(), expected.size());
}

// "Totals per week  and more" is cut to its first 16 characters, "Totals per week ", and then the
// trailing blank is dropped. Tab and carriage return count as blanks too, and an empty descriptor
// gives a null name.
TEST(LogListScanTest, ListNamesAreTheFirstSixteenCharactersWithoutTrailingBlanks) {
    const struct {
        QByteArray descriptor;
        QString name;
    } cases[] = {
        {"Daily           daily totals", QStringLiteral("Daily")},
        {"Totals per month and year", QStringLiteral("Totals per month")},
        {"Totals per week  and more", QStringLiteral("Totals per week")},
        {"Hourly\t\r         log", QStringLiteral("Hourly")},
        {"", QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(logListName(c.descriptor), c.name) << c.descriptor.constData();
}

TEST(LogListScanTest, EveryListIsSelectedAndNamedInTurn) {
    ReadoutBench readout;
    EXPECT_EQ(scanLogLists(*readout.bench.context),
              (QStringList{QStringLiteral("Daily"), QStringLiteral("Events"), QStringLiteral("Totals per week"),
                           QStringLiteral("Ring"), QStringLiteral("Hourly")}));
    // One read of register 8192 for the number of lists, then for each list a select write and a
    // 32-register read of its descriptor.
    std::vector<Request> expected{rd(8192, 1)};
    for (int i = 0; i < 5; ++i) {
        expected.push_back(wr(8193, 1));
        expected.push_back(rd(8198, 32));
    }
    EXPECT_EQ(readout.bench.requests(), expected);
}

TEST(LogListScanTest, AListThatCannotBeSelectedKeepsItsPlaceByNumber) {
    // With skip 1 the second select fails, and that is the one for list 1.
    ReadoutBench readout({fault(FaultKind::Exception, 16, 8193, 1, 1)});
    const QStringList names = scanLogLists(*readout.bench.context);
    EXPECT_EQ(names, (QStringList{QStringLiteral("Daily"), QStringLiteral("List 1"), QStringLiteral("Totals per week"),
                                  QStringLiteral("Ring"), QStringLiteral("Hourly")}));
    const std::vector<Request> requests = readout.bench.requests();
    ASSERT_GE(requests.size(), 5u);
    // Requests 0 to 2 are the count read and list 0's select and name, so request 3 is list 1's
    // failed select and request 4 is already list 2's select.
    EXPECT_EQ(requests[3], wr(8193, 1)) << "the failed select";
    EXPECT_EQ(requests[4], wr(8193, 1)) << "no name is read for it";

    // The entry at position 2 reads list 2.
    readout.read(2, names[2]);
    EXPECT_EQ(readout.view.lines.value(0).left(30), QStringLiteral("Readout of Totals per week for"));
    EXPECT_EQ(readout.view.lines.value(3), QStringLiteral("## read;Week;Total"));
    EXPECT_EQ(readout.view.lines.value(4), record(1, "33;1200"));
}

TEST(LogListScanTest, NoListsWhenTheirNumberCannotBeRead) {
    ReadoutBench readout({fault(FaultKind::Exception, 3, 8192)});
    EXPECT_TRUE(scanLogLists(*readout.bench.context).isEmpty());
    // Once the number of lists cannot be read, nothing is selected.
    EXPECT_EQ(readout.bench.requests(), (std::vector<Request>{rd(8192, 1)}));
}

TEST(LogReadoutTest, AnEmptyListGivesOneNoRecordLine) {
    ReadoutBench readout;
    // The First read of an empty list already reports no record, so one numbered NO RECORD FOUND
    // line follows and no Up is sent.
    const LogReadoutOutcome outcome = readout.read(1, QStringLiteral("Events"));
    expectLines(readout.view.lines, heading(QStringLiteral("Events"), 0, QStringLiteral("Date;Time;Event")) +
                                        QStringList{record(1, "NO RECORD FOUND")} + closing(QStringLiteral("Events")) +
                                        QStringList{retries(0)});
    EXPECT_EQ(readout.bench.requests(), readoutStart());
    EXPECT_EQ(readout.view.header, QStringLiteral("Date;Time;Event"));
    // endText is the closing line without its "End of readout: " prefix.
    EXPECT_EQ(outcome.endText, QStringLiteral("Events - 0001234 - 2015-08-12 14:30:05"));
    EXPECT_FALSE(outcome.abandoned || outcome.limited);
}

TEST(LogReadoutTest, TwoRecordsGiveThreeNumberedLines) {
    ReadoutBench readout;
    // The stale line is not expected below, so the readout must clear the view before its heading.
    readout.view.lines = {QStringLiteral("previous readout")};
    readout.read(0, QStringLiteral("Daily"));
    expectLines(readout.view.lines, heading(QStringLiteral("Daily"), 2, QStringLiteral("Date;Time;Total")) +
                                        QStringList{record(1, "2015-08-12;00:00;1000"),
                                                    record(2, "2015-08-12;01:00;1037"), record(3, "NO RECORD FOUND")} +
                                        closing(QStringLiteral("Daily")) + QStringList{retries(0)});
    std::vector<Request> expected = readoutStart();
    // First gives record 1, the first Up gives record 2, and the second Up finds no record. Two
    // records therefore take two Up reads and produce three lines.
    expected.push_back(rd(8221, 32));
    expected.push_back(rd(8221, 32));
    EXPECT_EQ(readout.bench.requests(), expected);
}

TEST(LogReadoutTest, ARecordWhoseReplyIsLostIsReadAgainAtThePosition) {
    // The lost reply's request still moved the instrument on, so Current_1 gives the record that Up did not.
    ReadoutBench readout({fault(FaultKind::Silence, 3, 8221)}, 1, true);
    const LogReadoutOutcome outcome = readout.read(0, QStringLiteral("Daily"));
    expectLines(readout.view.lines, heading(QStringLiteral("Daily"), 2, QStringLiteral("Date;Time;Total")) +
                                        QStringList{record(1, "2015-08-12;00:00;1000"),
                                                    record(2, "2015-08-12;01:00;1037"), record(3, "NO RECORD FOUND")} +
                                        closing(QStringLiteral("Daily")) + QStringList{retries(1)});
    std::vector<Request> expected = readoutStart();
    // The first Up's reply is lost, so record 2 comes from a re-read of register 8214. The next Up
    // then reports the end, and that one lost reply counts as one error and one retry.
    for (const Request& r : {rd(8221, 32), rd(8214, 32), rd(8221, 32)})
        expected.push_back(r);
    EXPECT_EQ(readout.bench.requests(), expected);
    EXPECT_EQ(outcome.errors, 1);
    EXPECT_FALSE(outcome.abandoned);
}

TEST(LogReadoutTest, ACancelStopsAfterTheRecordBeingRead) {
    ReadoutBench readout;
    // Record 3 arrives with the second Up. Setting cancel as its line is written means no further
    // Up is sent, yet the closing lines are still written and the outcome is not abandoned.
    readout.view.onLine = [&readout](const QString& line) {
        if (line.startsWith(QStringLiteral("0000003;")))
            readout.cancel = true;
    };
    const std::vector<QByteArray> records = sim::generateLogRecords(3);
    const LogReadoutOutcome outcome = readout.read(4, QStringLiteral("Hourly"));
    expectLines(readout.view.lines,
                heading(QStringLiteral("Hourly"), 120, QString::fromLatin1(kHourlyHeader)) +
                    QStringList{record(1, records[0]), record(2, records[1]), record(3, records[2])} +
                    closing(QStringLiteral("Hourly")) + QStringList{retries(0)});
    std::vector<Request> expected = readoutStart();
    expected.push_back(rd(8221, 32));
    expected.push_back(rd(8221, 32));
    EXPECT_EQ(readout.bench.requests(), expected);
    EXPECT_FALSE(outcome.abandoned);
}

TEST(LogReadoutTest, TooManyFailedReadsAbandonTheReadout) {
    const QStringList daily = heading(QStringLiteral("Daily"), 2, QStringLiteral("Date;Time;Total"));
    const QByteArray hourlyFirst = sim::generateLogRecords(1)[0];
    struct Case {
        const char* what;
        std::vector<FaultRule> faults;
        int list;
        QStringList lines;
        std::vector<Request> requests;
        int errors;
    };
    std::vector<Case> cases;
    {
        // Without the serial number the previous text stays and the closing lines follow it.
        Case c{"serial number", {fault(FaultKind::Exception, 3, 2, kEvery)}, 0, {}, {}, 5};
        c.lines = QStringList{QStringLiteral("previous readout")} +
                  closing(QStringLiteral("Daily"), QStringLiteral("0000000")) + abandoned(5);
        c.requests = {wr(8193, 1), rd(8194, 1)};
        for (int i = 0; i < 6; ++i)
            c.requests.push_back(rd(2, 2));
        cases.push_back(c);
    }
    {
        Case c{"header", {fault(FaultKind::Exception, 3, 8208, kEvery)}, 0, {}, {}, 10};
        // The header was never read, so the heading ends with a bare "## read;" line.
        c.lines = heading(QStringLiteral("Daily"), 2, QString()) + closing(QStringLiteral("Daily")) + abandoned(10);
        c.requests = {wr(8193, 1), rd(8194, 1), rd(2, 2)};
        for (int i = 0; i < 11; ++i)
            c.requests.push_back(rd(8208, 32));
        cases.push_back(c);
    }
    {
        Case c{"first record", {fault(FaultKind::Exception, 3, 8220, kEvery)}, 0, {}, {}, 15};
        // When First keeps failing, record 1 is still written, but empty.
        c.lines = daily + QStringList{record(1, "")} + closing(QStringLiteral("Daily")) + abandoned(15);
        c.requests = {wr(8193, 1), rd(8194, 1), rd(2, 2), rd(8208, 32)};
        for (int i = 0; i < 16; ++i)
            c.requests.push_back(rd(8220, 32));
        cases.push_back(c);
    }
    {
        // Each move fails and its re-read succeeds: one error a record, a hundred in all. A refused move leaves the
        // position where it was, so every re-read gives the first record again.
        Case c{"hundred errors", {fault(FaultKind::Exception, 3, 8221, kEvery)}, 4, {}, {}, 100};
        c.lines = heading(QStringLiteral("Hourly"), 120, QString::fromLatin1(kHourlyHeader));
        // 101 lines: one from First and one from each of the 100 re-reads. The hundredth error
        // ends the readout.
        for (int n = 1; n <= 101; ++n)
            c.lines << record(n, hourlyFirst);
        c.lines += closing(QStringLiteral("Hourly")) + abandoned(100);
        // After First, each record costs a failed Up and a successful re-read of register 8214.
        c.requests = readoutStart();
        for (int i = 0; i < 100; ++i) {
            c.requests.push_back(rd(8221, 32));
            c.requests.push_back(rd(8214, 32));
        }
        cases.push_back(c);
    }
    {
        // The move to the third record and all five re-reads fail: its line is written empty, and that ends it.
        Case c{"five retries of one record",
               {fault(FaultKind::Exception, 3, 8221, 1, 1), fault(FaultKind::Exception, 3, 8214, 5)},
               0,
               {},
               {},
               5};
        c.lines = daily +
                  QStringList{record(1, "2015-08-12;00:00;1000"), record(2, "2015-08-12;01:00;1037"), record(3, "")} +
                  closing(QStringLiteral("Daily")) + abandoned(5);
        c.requests = readoutStart();
        c.requests.push_back(rd(8221, 32));
        c.requests.push_back(rd(8221, 32));
        for (int i = 0; i < 5; ++i)
            c.requests.push_back(rd(8214, 32));
        cases.push_back(c);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts on a fresh bench, so no faults or journal entries carry over between
        // cases.
        ReadoutBench readout(c.faults);
        readout.view.lines = {QStringLiteral("previous readout")};
        const QString name = c.list == 0 ? QStringLiteral("Daily") : QStringLiteral("Hourly");
        const LogReadoutOutcome outcome = readout.read(c.list, name);
        expectLines(readout.view.lines, c.lines);
        EXPECT_EQ(readout.bench.requests(), c.requests);
        EXPECT_TRUE(outcome.abandoned);
        EXPECT_EQ(outcome.errors, c.errors);
    }
}

TEST(LogReadoutTest, AListThatNeverEndsStopsAtTheRecordLimit) {
    const struct {
        const char* what;
        std::vector<FaultRule> faults;
        int announced;
        int records;
    } cases[] = {
        {"announced count and margin", {}, 3, 7},
        {"no count read", {fault(FaultKind::Exception, 3, 8194)}, 0, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ReadoutBench readout(c.faults);
        const LogReadoutOutcome outcome =
            readout.read(3, QStringLiteral("Ring"), LogReadoutLimits{.recordMargin = 4, .unannouncedRecords = 6});
        QStringList expected = heading(QStringLiteral("Ring"), c.announced, QStringLiteral("Date;Total"));
        for (int n = 1; n <= c.records; ++n)
            expected << record(n, QByteArray("r") + QByteArray::number((n - 1) % 3 + 1));
        expected += closing(QStringLiteral("Ring"));
        expected << QStringLiteral("Readout stopped after %1 records: the instrument did not report the end of the "
                                   "list.")
                        .arg(c.records)
                 << retries(0);
        expectLines(readout.view.lines, expected);
        // The heading's five requests, then one Up for each further record.
        EXPECT_EQ(readout.bench.requests().size(), static_cast<std::size_t>(5 + c.records - 1));
        EXPECT_TRUE(outcome.limited);
        EXPECT_FALSE(outcome.abandoned);
    }
}

TEST(LogReadoutTest, EveryRequestGoesToTheBusAddress) {
    // Bus address 7 over the link. The scan runs first, but read() clears the journal, so only the
    // readout's requests are compared.
    ReadoutBench readout({}, 7, true);
    EXPECT_EQ(scanLogLists(*readout.bench.context).value(0), QStringLiteral("Daily"));
    readout.read(0, QStringLiteral("Daily"));
    std::vector<Request> expected = readoutStart(7);
    expected.push_back(rd(8221, 32, 7));
    expected.push_back(rd(8221, 32, 7));
    EXPECT_EQ(readout.bench.requests(), expected);
    EXPECT_EQ(readout.view.lines.value(6), record(3, "NO RECORD FOUND"));
}

TEST(LogReadoutTest, TheLinkMakesOneAttemptPerCallDuringTheReadout) {
    ReadoutBench readout;
    FollowInstrument& follow = readout.bench.context->follow;
    // Three tries are set before the readout. Every line written sees just one try, and the three
    // are back once the readout returns.
    follow.SetTries(3);
    QList<int> triesSeen;
    readout.view.onLine = [&](const QString&) {
        triesSeen << follow.GetTries();
    };
    readout.read(0, QStringLiteral("Daily"));
    EXPECT_EQ(triesSeen, QList<int>(readout.view.lines.size(), 1));
    EXPECT_EQ(follow.GetTries(), 3);
}

TEST(LogReadoutTextsTest, TheProposedFileNameKeepsTheFolderAndReplacesColons) {
    const QString end = QStringLiteral("Daily - 0012345 - 2015-08-12 14:30:05");
    const struct {
        QString current;
        QString endText;
        QString proposed;
    } cases[] = {
        {QString(), end, QStringLiteral("Daily - 0012345 - 2015-08-12 14-30-05.csv")},
        {QStringLiteral("*.csv"), end, QStringLiteral("Daily - 0012345 - 2015-08-12 14-30-05.csv")},
        {QStringLiteral("/home/op/logs/old.csv"), end,
         QStringLiteral("/home/op/logs/Daily - 0012345 - 2015-08-12 14-30-05.csv")},
        {QString(), QStringLiteral("In/Out - 0012345 - 2015-08-12 14:30:05"),
         QStringLiteral("In-Out - 0012345 - 2015-08-12 14-30-05.csv")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LogReadoutTexts::proposedFileName(c.current, c.endText), c.proposed);
}

TEST(LogReadoutTextsTest, TextsOfTheReadout) {
    EXPECT_EQ(LogReadoutTexts::serialText(12345), QStringLiteral("0012345"));
    // Only the last seven digits are kept: 123456789 gives 3456789.
    EXPECT_EQ(LogReadoutTexts::serialText(123456789), QStringLiteral("3456789"));
    EXPECT_EQ(LogReadoutTexts::serialText(0x80000000u), QStringLiteral("0000000")) << "beyond a signed 32-bit number";
    EXPECT_EQ(LogReadoutTexts::dateTimeText(QDateTime(QDate(2015, 8, 2), QTime(4, 3, 9)), QLocale::c()),
              QStringLiteral("2015-08-02 04:03:09"));
    // The date stays in year-month-day form, but the time separator follows the locale, so the
    // Finnish locale gives dots.
    EXPECT_EQ(LogReadoutTexts::dateTimeText(kNow, QLocale(QLocale::Finnish, QLocale::Finland)),
              QStringLiteral("2015-08-12 14.30.05"));
    // Each line ends in CR LF, the last one included, and é becomes the single byte 0xE9. Empty
    // text gives no bytes at all, not even a line end.
    EXPECT_EQ(LogReadoutTexts::fileBytes(QStringLiteral("a;1\n\nb") + QChar(0xE9)), QByteArray("a;1\r\n\r\nb\xE9\r\n"));
    EXPECT_TRUE(LogReadoutTexts::fileBytes(QString()).isEmpty());
}

TEST(LogWindowOpeningTest, TheWindowOpensOnlyForTheIdentifiedInstrument) {
    const QString different = QStringLiteral("Found a device with a different serialnumber!\r\nExpected: 99 Found: "
                                             "0001234\r\nPlease go to the configuration page to identify this new "
                                             "device.");
    const struct {
        const char* what;
        qint32 deviceMode;
        std::vector<FaultRule> faults;
        QString message;
        bool opens;
        std::vector<Request> requests;
        bool homePageShown;
    } cases[] = {
        {"no instrument", -1, {}, QStringLiteral("No device found."), false, {}, false},
        {"same instrument", 1234, {}, QString(), true, {rd(2, 2)}, false},
        {"no answer",
         1234,
         {fault(FaultKind::Exception, 3, 2)},
         QStringLiteral("Unable to communicate with device."),
         false,
         {rd(2, 2)},
         false},
        {"another instrument", 99, {}, different, false, {rd(2, 2)}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceTestBench bench({.faults = c.faults});
        bench.state.DeviceMode = c.deviceMode;
        // The bench expects a dialog only when the case has a message: an error box captioned
        // Write Device with a single OK button.
        if (!c.message.isEmpty())
            bench.dialogs.expectMessage(MessageRequest{.text = c.message,
                                                       .caption = QStringLiteral("Write Device"),
                                                       .icon = DialogIcon::Error,
                                                       .buttons = DialogButton::Ok},
                                        DialogButton::Ok);
        EXPECT_EQ(mayOpenLogWindow(*bench.context), c.opens);
        // The main window is enabled again whenever the log window does not open.
        EXPECT_EQ(bench.view->windowEnabled(), !c.opens) << "disabled only while the log window is open";
        EXPECT_EQ(bench.requests(), c.requests);
        // Only a different serial number sends the main window to its ConfigurationSheet page.
        EXPECT_EQ(bench.view->calls().contains(QStringLiteral("active ConfigurationSheet")), c.homePageShown);
        // An empty problem list means no dialog or call was made that the case did not expect.
        EXPECT_TRUE(bench.problems().isEmpty()) << bench.problems().toStdString();
    }
}

} // namespace
