// What the simulator accepts on its command line and in its log-list files.

#include "SimFaults.h"
#include "SimInstrument.h"
#include "SimLogLists.h"
#include "SimModel.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace sim;

namespace {

// Model names have the form "R<code>-<letter>" with an optional "-LP" suffix. The suffix sets
// logging. Parsing ignores case, and name() gives the name back in upper case.
TEST(SimModelTest, ParsesAnyCodeAndLetterAndNamesItBack) {
    struct Case {
        const char* text;
        bool valid;
        int code;
        char letter;
        bool logging;
        const char* name;
    };
    // "r412-b-lp" comes back as "R412-B-LP". Code 65536, a missing letter, a prefix other than R,
    // two letters and an unknown suffix are all refused.
    const Case cases[] = {
        {"R410-A", true, 410, 'A', false, "R410-A"},
        {"R412-A-LP", true, 412, 'A', true, "R412-A-LP"},
        {"r412-b-lp", true, 412, 'B', true, "R412-B-LP"},
        {"R1234-A", true, 1234, 'A', false, "R1234-A"},
        {"R65536-A", false, 0, 0, false, ""},
        {"R410", false, 0, 0, false, ""},
        {"X410-A", false, 0, 0, false, ""},
        {"R410-AB", false, 0, 0, false, ""},
        {"R410-A-XP", false, 0, 0, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<SimModel> model = SimModel::parse(QString::fromLatin1(c.text));
        // A wrong validity ends the test here, so the members of an empty optional are never read
        // below.
        ASSERT_EQ(model.has_value(), c.valid);
        if (!c.valid)
            continue;
        EXPECT_EQ(model->code, c.code);
        EXPECT_EQ(model->letter, c.letter);
        EXPECT_EQ(model->logging, c.logging);
        EXPECT_EQ(model->name(), QString::fromLatin1(c.name));
    }
}

// A rule is a kind followed by comma-separated key=value pairs.
TEST(SimFaultRuleTest, ParsesKindsAndKeys) {
    QString error;
    const std::optional<FaultRule> exception =
        parseFaultRule(QStringLiteral("exception,reg=34,fn=16,code=3,skip=2"), error);
    ASSERT_TRUE(exception) << error.toStdString();
    EXPECT_EQ(exception->kind, FaultKind::Exception);
    EXPECT_EQ(exception->reg, std::optional<std::uint16_t>(34));
    EXPECT_EQ(exception->function, std::optional<std::uint8_t>(16));
    EXPECT_EQ(exception->code, 3);
    EXPECT_EQ(exception->skip, 2);
    // With no count given, a rule applies once.
    EXPECT_EQ(exception->count, 1);

    // Register numbers may be written in hex: 0x2010 is 8208. "count=all" is stored as 0, and a
    // function that is not given stays empty.
    const std::optional<FaultRule> delay = parseFaultRule(QStringLiteral("delay,ms=700,count=all,reg=0x2010"), error);
    ASSERT_TRUE(delay);
    EXPECT_EQ(delay->delayMs, 700);
    EXPECT_EQ(delay->count, 0);
    EXPECT_EQ(delay->reg, std::optional<std::uint16_t>(8208));
    EXPECT_FALSE(delay->function);

    const std::optional<FaultRule> exchange = parseFaultRule(QStringLiteral("exchange,serial=7654321"), error);
    ASSERT_TRUE(exchange);
    EXPECT_EQ(exchange->serial, 7654321u);

    // Each bare kind parses on its own, and faultKindName returns exactly the text it was parsed
    // from.
    for (const char* kind :
         {"silence", "bad-checksum", "wrong-address", "wrong-function", "wrong-count", "wrong-length", "hang-up"}) {
        const std::optional<FaultRule> fault = parseFaultRule(QString::fromLatin1(kind), error);
        ASSERT_TRUE(fault) << kind;
        EXPECT_EQ(faultKindName(fault->kind), QString::fromLatin1(kind));
    }
}

// A profile is comma-separated "rate:seconds" steps, with the seconds stored as milliseconds: 2
// becomes 2000 and 0.25 becomes 250. A space after a comma is accepted, and so are negative and
// zero rates.
TEST(SimFlowProfileTest, ParsesStepsAndRefusesMalformedOnes) {
    QString error;
    EXPECT_EQ(sim::parseFlowProfile(QStringLiteral("600:2,-5:0.25, 0:1"), error),
              (std::vector<sim::FlowStep>{
                  {.flowRate = 600, .ms = 2000}, {.flowRate = -5, .ms = 250}, {.flowRate = 0, .ms = 1000}}));
    // These are refused in turn: a step without a duration, a zero duration, a rate that is not a
    // number, a trailing empty step, three fields, and a negative duration. Each error begins with
    // the same phrase.
    for (const char* bad : {"600", "600:0", "x:1", "600:1,", "600:1:2", "600:-1"}) {
        EXPECT_FALSE(sim::parseFlowProfile(QLatin1String(bad), error)) << bad;
        EXPECT_TRUE(error.startsWith(QStringLiteral("bad flow profile step"))) << error.toStdString();
    }
}

// These are refused: an unknown kind, register 70000, a register that is not a number, exception
// code 0, an explicit count=0 (only "all" yields 0), an unknown key, a negative delay, and serial
// 16777216, whereas 7654321 was accepted above.
TEST(SimFaultRuleTest, RefusesMalformedRulesWithAReason) {
    const char* bad[] = {"timeout",         "silence,reg=70000",  "silence,reg=abc", "exception,code=0",
                         "silence,count=0", "silence,colour=red", "delay,ms=-1",     "exchange,serial=16777216"};
    for (const char* text : bad) {
        QString error;
        EXPECT_FALSE(parseFaultRule(QString::fromLatin1(text), error)) << text;
        EXPECT_FALSE(error.isEmpty()) << text;
    }
}

// Every call writes to the same lists.json, truncating it, so each load reads only the latest
// content.
class SimLogListsTest : public ::testing::Test {
protected:
    QString writeFile(const QByteArray& content) {
        const QString path = m_dir.filePath(QStringLiteral("lists.json"));
        QFile file(path);
        // A failed open is only reported, and the path is still returned, so the following load
        // also fails.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        return path;
    }
    QTemporaryDir m_dir;
};

// Listed records come first and "generate" appends after them, so 2 + 3 gives 5 records. Record 2
// equals the first record generateLogRecords makes. A list without records is empty, and endless
// defaults to false.
TEST_F(SimLogListsTest, LoadsListsWithRecordsAndGeneratedRecords) {
    QString error;
    const auto lists = loadLogLists(writeFile(R"({"lists": [
        {"name": "Daily", "description": "totals", "header": "Date;Total", "records": ["a", "b"], "generate": 3},
        {"name": "Empty", "endless": true}]})"),
                                    error);
    ASSERT_TRUE(lists) << error.toStdString();
    ASSERT_EQ(lists->size(), 2u);
    EXPECT_EQ((*lists)[0].name, QByteArray("Daily"));
    EXPECT_EQ((*lists)[0].header, QByteArray("Date;Total"));
    ASSERT_EQ((*lists)[0].records.size(), 5u);
    EXPECT_EQ((*lists)[0].records[1], QByteArray("b"));
    EXPECT_EQ((*lists)[0].records[2], generateLogRecords(1)[0]);
    EXPECT_TRUE((*lists)[1].records.empty());
    EXPECT_FALSE((*lists)[0].endless);
    EXPECT_TRUE((*lists)[1].endless);
}

TEST_F(SimLogListsTest, ReportsUnreadableFiles) {
    // The 65-character text is one more than the 64 a record may hold.
    const QByteArray longText(65, 'x');
    // These are refused in order: text that is not JSON, no "lists" key, a list without a name, a
    // negative or string "generate", 1000001 records in one list, more than 1000000 in total
    // (600000 + 600000 or 2 + 999999), records that are not an array, a record that is not a
    // string, a header that is not a string, a non-boolean "endless", and 65 bytes in a record,
    // header or description.
    const QByteArray bad[] = {
        "{not json",
        R"({"items": []})",
        R"({"lists": [{"header": "x"}]})",
        R"({"lists": [{"name": "Daily", "generate": -5}]})",
        R"({"lists": [{"name": "Daily", "generate": "5000"}]})",
        R"({"lists": [{"name": "Daily", "generate": 1000001}]})",
        R"({"lists": [{"name": "Daily", "generate": 600000}, {"name": "Long", "generate": 600000}]})",
        R"({"lists": [{"name": "Daily", "records": ["a", "b"], "generate": 999999}]})",
        R"({"lists": [{"name": "Daily", "records": "r1"}]})",
        R"({"lists": [{"name": "Daily", "records": [1]}]})",
        R"({"lists": [{"name": "Daily", "header": 7}]})",
        R"({"lists": [{"name": "Daily", "endless": "yes"}]})",
        R"({"lists": [{"name": "Daily", "records": [")" + longText + R"("]}]})",
        R"({"lists": [{"name": "Daily", "header": ")" + longText + R"("}]})",
        R"({"lists": [{"name": "Daily", "description": ")" + longText + R"("}]})",
    };
    for (const QByteArray& content : bad) {
        QString error;
        EXPECT_FALSE(loadLogLists(writeFile(content), error)) << content.constData();
        EXPECT_FALSE(error.isEmpty());
    }
    // A text that fills the 32 registers exactly is served whole.
    QString error;
    // 64 bytes, two per register, exactly fill 32 registers and load unchanged.
    const auto full = loadLogLists(
        writeFile(R"({"lists": [{"name": "Daily", "records": [")" + QByteArray(64, 'x') + R"("]}]})"), error);
    ASSERT_TRUE(full) << error.toStdString();
    EXPECT_EQ((*full)[0].records[0].size(), 64);
    // The error for a file that cannot be opened names that file.
    EXPECT_FALSE(loadLogLists(m_dir.filePath(QStringLiteral("missing.json")), error));
    EXPECT_TRUE(error.contains(QStringLiteral("missing.json")));
}

// With 300 lists, whose records also exceed the total, the reason given is the list count, so that
// limit is reported first. With 200 lists, the 200000000 records exceed the total limit.
TEST_F(SimLogListsTest, RefusesManyLargeGeneratedListsBeforeGeneratingThem) {
    QByteArray content = R"({"lists": [)";
    for (int i = 0; i < 300; ++i)
        content += (i == 0 ? "" : ", ") + QByteArray(R"({"name": "L", "generate": 1000000})");
    content += "]}";
    QString error;
    EXPECT_FALSE(loadLogLists(writeFile(content), error));
    EXPECT_TRUE(error.endsWith(QStringLiteral("more than 255 lists"))) << error.toStdString();

    content = R"({"lists": [)";
    for (int i = 0; i < 200; ++i)
        content += (i == 0 ? "" : ", ") + QByteArray(R"({"name": "L", "generate": 1000000})");
    content += "]}";
    EXPECT_FALSE(loadLogLists(writeFile(content), error));
    EXPECT_TRUE(error.endsWith(QStringLiteral("more than 1000000 records in all lists together")))
        << error.toStdString();
}

TEST_F(SimLogListsTest, ShippedExampleLoads) {
    QString error;
    // DUZOZAR_SIM_EXAMPLE_LISTS is a path defined at build time.
    const auto lists = loadLogLists(QStringLiteral(DUZOZAR_SIM_EXAMPLE_LISTS), error);
    ASSERT_TRUE(lists) << error.toStdString();
    EXPECT_GE(lists->size(), 2u);
}

// The long default list has 5000 records, and every one must fit a single 32-register read.
TEST(SimLogDefaultsTest, DefaultListsHaveADailyAnEmptyAndALongList) {
    const std::vector<LogList> lists = defaultLogLists();
    ASSERT_EQ(lists.size(), 3u);
    EXPECT_EQ(lists[0].name, QByteArray("Daily"));
    EXPECT_EQ(lists[0].records.size(), 5u);
    EXPECT_TRUE(lists[1].records.empty());
    EXPECT_EQ(lists[2].records.size(), 5000u);
    for (const QByteArray& record : lists[2].records)
        ASSERT_LE(record.size(), 64) << "a record must fit the 32 registers of a read";
}

} // namespace
