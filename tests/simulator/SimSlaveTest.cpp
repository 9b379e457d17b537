// The simulated instrument behind its Modbus slave, driven in-process with raw frames and a hand-moved clock.

#include "SimSlave.h"

#include "ModbusCodec.h"
#include "SimTestSupport.h"

#include <gtest/gtest.h>
#include <memory>

using namespace sim;
using namespace simtest;

namespace {

// Collects what one request got back: whether the slave replied at all, the reply reduced to
// address, function and data, and the raw Outgoing. Outgoing carries the reply bytes, the effects
// and the delay.
struct Answer {
    bool replied{false};
    std::vector<std::uint8_t> adu; // address through data, checksum checked and removed
    Outgoing outgoing;

    // An exception reply has the high bit of its function byte set and the code in the next byte.
    // For example, adu {1, 0x84, 1} gives 1. A missing or normal reply gives 0, so tests compare
    // against 0 for success. The replied check comes first so an empty adu is never indexed.
    int exception() const { return replied && (adu[1] & 0x80) ? adu[2] : 0; }
    std::vector<std::uint16_t> words() const { return replyWords(adu); }
    // Joins the reply's registers into one number, high-order register first. For example, serial
    // 1234 read as {0, 1234} gives 1234.
    std::uint64_t value() const { return wordsValue(words()); }
};

// Sets only the kind and, optionally, the register. Every other rule field keeps its default until
// a test sets it: skip, count, function, code, delayMs or serial. The fault-kind test passes no
// register, and its rules hit both the read of 165 and the write of 32.
FaultRule fault(FaultKind kind, std::optional<std::uint16_t> reg = std::nullopt) {
    FaultRule rule;
    rule.kind = kind;
    rule.reg = reg;
    return rule;
}

// Turns register words back into bytes, high byte first, and keeps the bytes before the first zero
// byte. A short text read through a wide request then loses its padding.
QByteArray wordsText(const std::vector<std::uint16_t>& words) {
    QByteArray text;
    for (std::uint16_t word : words) {
        text.append(static_cast<char>(word >> 8));
        text.append(static_cast<char>(word & 0xFF));
    }
    return text.left(text.indexOf('\0'));
}

// Each test gets its own Instrument, Slave, Journal and FaultPlan. All of them read one clock,
// m_now, which tests move forward by hand, so time passes only when a test says so.
class SimSlaveTest : public ::testing::Test {
protected:
    // R412-A-LP is the model in the table below that has both the log and the linearisation
    // registers, so most tests can use every part of the map.
    void SetUp() override { build(QStringLiteral("R412-A-LP")); }

    // The model name must be one SimModel::parse accepts, because the result is dereferenced.
    // Serial 1234 and version 30105 are the values many expectations below compare against.
    void build(const QString& modelName, std::vector<LogList> lists = defaultLogLists()) {
        InstrumentConfig config;
        config.model = *SimModel::parse(modelName);
        config.serial = 1234;
        config.version = 30105;
        config.logLists = std::move(lists);
        build(config);
    }

    // The Slave is handed m_faults, the journal and the instrument. Faults added to m_faults after
    // build still reach it, as the fault tests rely on. m_entries is cleared last, so each test
    // starts from an empty list whatever construction journals. The start time 2015-08-12 14:30:05
    // is what the clock registers read until m_now moves.
    void build(const InstrumentConfig& config) {
        m_faults = FaultPlan();
        m_journal = std::make_unique<Journal>();
        m_journal->setCallback([this](const JournalEntry& entry) { m_entries.push_back(entry); });
        m_instrument = std::make_unique<Instrument>(config, clock(), QDateTime(QDate(2015, 8, 12), QTime(14, 30, 5)));
        m_slave = std::make_unique<Slave>(*m_instrument, m_faults, *m_journal, 1500, clock());
        m_entries.clear();
    }

    // The lambda reads m_now on every call rather than copying it. Moving m_now therefore moves
    // time for both the instrument and the slave. It captures this, which outlives both objects.
    MonotonicClock clock() {
        return [this] {
            return m_now;
        };
    }

    // Frames the ADU with an RTU CRC or as ASCII and hands it to onFrame as a line would. It then
    // checks the reply with the codec's own validator before stripping the checksum.
    Answer send(const std::vector<std::uint8_t>& adu, bool ascii = false) {
        const std::vector<std::uint8_t> frame = ascii ? asAscii(adu) : withCrc(adu);
        Answer answer;
        std::optional<Outgoing> outgoing = m_slave->onFrame(frame.data(), static_cast<int>(frame.size()));
        if (!outgoing)
            return answer;
        answer.replied = true;
        answer.outgoing = *outgoing;
        std::vector<std::uint8_t> bytes = outgoing->bytes;
        int length = static_cast<int>(bytes.size());
        const std::uint8_t protocol = ascii ? ModbusProtocolAscii : ModbusProtocolRtu;
        EXPECT_EQ(ValidateResponse(protocol, bytes.data(), length), 0);
        // The resize uses the length left by ValidateResponse. It drops the two CRC bytes for RTU
        // and the one LRC byte for ASCII. For example, an RTU reply {1, 3, 2, 0x04, 0xD2, crc,
        // crc} of 7 bytes keeps 5. The exception and words helpers read this binary form.
        bytes.resize(static_cast<std::size_t>(length - (ascii ? 1 : 2)));
        answer.adu = bytes;
        // Effects such as a new address, line settings or a restart are applied only here, after
        // the reply. This mirrors a slave that must finish answering in the old settings first.
        // Unanswered requests never reach this call.
        m_slave->afterReply(outgoing->effects);
        return answer;
    }

    // Address 1 is the slave's address after build, as the bus-address test confirms.
    Answer read(std::uint16_t reg, std::uint16_t count, std::uint8_t address = 1) {
        return send(readAdu(address, reg, count));
    }

    Answer write(std::uint16_t reg, const std::vector<std::uint16_t>& words, std::uint8_t address = 1) {
        return send(writeAdu(address, reg, words));
    }

    // Milliseconds of the monotonic clock. Tests advance it, for example by 3600000 for an hour.
    qint64 m_now{1000};
    FaultPlan m_faults;
    std::unique_ptr<Journal> m_journal;
    std::unique_ptr<Instrument> m_instrument;
    std::unique_ptr<Slave> m_slave;
    // Every journal entry in the order the journal reported it, filled by the callback set in
    // build.
    std::vector<JournalEntry> m_entries;
};

// Each model's expected code and letter, and whether its log and linearisation registers exist.
// Registers a model lacks are refused with the illegal-address exception rather than read as zero.
TEST_F(SimSlaveTest, IdentificationAndModelSpecificRegistersFollowTheModel) {
    struct Case {
        const char* model;
        int code;
        char letter;
        bool logging;
        bool linearisation;
    };
    const Case cases[] = {
        {"R410-A", 410, 'A', false, false},  {"R412-A", 412, 'A', false, true},    {"R410-A-LP", 410, 'A', true, false},
        {"R412-A-LP", 412, 'A', true, true}, {"R1234-B", 1234, 'B', false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        build(QString::fromLatin1(c.model));
        // The serial number appears both at 165 and at 2.
        EXPECT_EQ(read(165, 2).value(), 1234u);
        EXPECT_EQ(read(2, 2).value(), 1234u);
        EXPECT_EQ(read(160, 1).value(), static_cast<std::uint64_t>(c.code));
        EXPECT_EQ(read(173, 1).value(), static_cast<std::uint64_t>(c.letter));
        // The identification's three bytes and the Others page's one register agree on the version (03:01:05).
        EXPECT_EQ(read(162, 2).value() & 0xFFFFFF, 30105u);
        // A one-register read gets the low-order register. 30105 is 0x7599, which fits in 16 bits,
        // so one register holds the whole version.
        EXPECT_EQ(read(162, 1).value(), 0x7599u);
        const int logException = c.logging ? 0 : ExceptionIllegalAddress;
        const int linException = c.linearisation ? 0 : ExceptionIllegalAddress;
        EXPECT_EQ(read(8208, 2).exception(), logException) << "log header probe";
        EXPECT_EQ(read(176, 2).exception(), logException) << "clock";
        EXPECT_EQ(read(576, 1).exception(), logException) << "log interval";
        EXPECT_EQ(read(13, 1).exception(), linException) << "linearisation selector";
        EXPECT_EQ(read(1024, 3).exception(), linException) << "linearisation entry";
        // The total unit register 32 is present on every model in the table.
        EXPECT_EQ(read(32, 1).exception(), 0) << "total unit";
    }
}

// Each value is written and read back with the same register count. Values sit right-aligned in
// their registers with unused high bytes zero. For example, K-factor 1000000 is 0x0F4240, stored
// as {0x000F, 0x4240}. The date 150812 is 0x24D1C, stored as {0x0002, 0x4D1C}.
TEST_F(SimSlaveTest, WrittenSettingsReadBackRightAligned) {
    struct Case {
        std::uint16_t reg;
        std::vector<std::uint16_t> words;
    };
    const Case cases[] = {
        {32, {0x0005}},           // 1-byte choice
        {34, {0x000F, 0x4240}},   // K-factor 1000000 in three bytes
        {59, {0x8000, 0x0000}},   // rate span with the top bit set
        {56, {0x012C}},           // 2-byte number
        {578, {0x033E}},          // daily hour 08:30
        {179, {0x0002, 0x4D1C}},  // date 2015-08-12
        {168, {9999}},            // password
        {1051, {0}},              // unit type
        {1271, {1}},              // data bits
        {576, {11}},              // log interval
        {170, {0x00FF, 0xFFFF}},  // largest tag number
        {1046, {0x0098, 0x967F}}, // flowmeter K-factor 9999999
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reg);
        ASSERT_EQ(write(c.reg, c.words).exception(), 0);
        EXPECT_EQ(read(c.reg, static_cast<std::uint16_t>(c.words.size())).words(), c.words);
    }
}

// A large serial, a large version and the highest flow rate give every multi-register value a
// non-zero high-order register. Without that, a read of the low registers could not be told from a
// read of the high ones.
TEST_F(SimSlaveTest, ShortReadsGetTheLowOrderRegistersOfEveryValue) {
    InstrumentConfig config;
    config.model = *SimModel::parse(QStringLiteral("R412-A-LP"));
    config.serial = 1234567;
    config.version = 120345;
    config.flowRate = 0x7FFFFFFF;
    build(config);
    m_now += 3600000; // an hour of flow fills all three registers of the totals
    // Each writable multi-register setting gets the pattern cut to its byte width. For example, a
    // 3-byte field takes 0x123456789ABC >> 24 = 0x123456 and is written high register first as
    // {0x0012, 0x3456}.
    for (const RegisterField& field : registerMap()) {
        if (field.role == FieldRole::Setting && field.writable && field.registers() > 1) {
            const std::uint64_t value = 0x123456789ABCULL >> (8 * (6 - field.bytes));
            std::vector<std::uint16_t> words;
            for (int i = field.registers() - 1; i >= 0; --i)
                words.push_back(static_cast<std::uint16_t>(value >> (16 * i)));
            ASSERT_EQ(write(field.reg, words).exception(), 0) << field.name;
        }
    }
    int checked = 0;
    for (const RegisterField& field : registerMap()) {
        if (field.registers() < 2)
            continue;
        SCOPED_TRACE(field.name);
        // A read with fewer registers than the value has must return its trailing registers. For a
        // total {a, b, c}, asking for 1 gives {c} and asking for 2 gives {b, c}.
        const std::vector<std::uint16_t> whole = read(field.reg, static_cast<std::uint16_t>(field.registers())).words();
        ASSERT_EQ(whole.size(), static_cast<std::size_t>(field.registers()));
        // Only a value that reaches beyond its last register tells low-order registers from high-order ones.
        ASSERT_NE(wordsValue(whole) >> 16, 0u);
        for (int asked = 1; asked < field.registers(); ++asked) {
            const std::vector<std::uint16_t> lowOrder(whole.end() - asked, whole.end());
            EXPECT_EQ(read(field.reg, static_cast<std::uint16_t>(asked)).words(), lowOrder) << asked << " registers";
        }
        ++checked;
    }
    // The count pins the number of multi-register fields in the map. Adding or removing one
    // changes it, so the test fails instead of silently skipping a field.
    EXPECT_EQ(checked, 17) << "multi-register values of the map";
}

// Out-of-range values are refused with exception 3. Each encoded number is checked against its
// range: daily hour as decimal HHMM, clock HHMMSS (0x3A980 = 240000, 0x399B8 = 235960) and date
// YYMMDD (0x24D30 = 150832). Pad bytes must stay zero. Writes that start mid-field, stop
// mid-field, hit read-only or unmapped registers get exception 2.
TEST_F(SimSlaveTest, RefusesBadValuesWithException3AndBadAddressesWithException2) {
    struct Case {
        const char* what;
        std::uint16_t reg;
        std::vector<std::uint16_t> words;
        int exception;
    };
    const Case cases[] = {
        {"choice beyond its list", 32, {11}, ExceptionIllegalValue},
        {"pad byte of a 1-byte value set", 33, {0x0100}, ExceptionIllegalValue},
        {"pad byte of a 3-byte value set", 34, {0x0100, 0x0000}, ExceptionIllegalValue},
        {"bus address 0", 145, {0}, ExceptionIllegalValue},
        {"bus address 248", 145, {248}, ExceptionIllegalValue},
        {"linearisation entry 15", 13, {15}, ExceptionIllegalValue},
        {"restart with a wrong key", 25, {0x1234}, ExceptionIllegalValue},
        {"total set to non-zero", 566, {0, 0, 1}, ExceptionIllegalValue},
        {"daily hour 24:00", 578, {2400}, ExceptionIllegalValue},
        {"daily hour 08:60", 578, {860}, ExceptionIllegalValue},
        {"clock at 24:00:00", 176, {0x0003, 0xA980}, ExceptionIllegalValue},
        {"clock at 23:59:60", 176, {0x0003, 0x99B8}, ExceptionIllegalValue},
        {"clock at 23:60:00", 176, {0x0003, 0x99E0}, ExceptionIllegalValue},
        {"date 2015-08-32", 179, {0x0002, 0x4D30}, ExceptionIllegalValue},
        {"password 10000", 168, {10000}, ExceptionIllegalValue},
        {"middle of the K-factor", 35, {0}, ExceptionIllegalAddress},
        {"K-factor cut short", 34, {0x000F}, ExceptionIllegalAddress},
        {"read-only model code", 160, {410}, ExceptionIllegalAddress},
        {"read-only accumulated total", 560, {0, 0, 0}, ExceptionIllegalAddress},
        {"read-only serial number", 165, {0, 1}, ExceptionIllegalAddress},
        {"register in a gap of the map", 30, {0}, ExceptionIllegalAddress},
        {"register beyond the map", 9999, {0}, ExceptionIllegalAddress},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(write(c.reg, c.words).exception(), c.exception);
    }
    // A refused write changes nothing, not even the fields before the refused one.
    EXPECT_EQ(write(32, {5, 9}).exception(), ExceptionIllegalValue);
    // 5 is a valid choice for 32 but 9 is not for 33. After the refusal, 32 still reads its
    // default 1 and 33 its 0, so the whole request is checked before any field is stored.
    EXPECT_EQ(read(32, 2).words(), (std::vector<std::uint16_t>{1, 0}));
    EXPECT_EQ(read(30, 1).exception(), ExceptionIllegalAddress);
    // One read may span neighbouring fields, but it is refused as soon as any of its registers
    // falls in a gap.
    EXPECT_EQ(read(33, 2).exception(), 0) << "neighbouring fields read in one request";
    EXPECT_EQ(read(35, 2).exception(), ExceptionIllegalAddress) << "runs into the gap at 36";
}

TEST_F(SimSlaveTest, OtherFunctionsAndMalformedRequestsGetExceptions) {
    // Function 4 gets exception 1 in a three-byte reply: address, function with the high bit set,
    // and the code.
    EXPECT_EQ(send({1, 4, 0, 2, 0, 1}).adu, (std::vector<std::uint8_t>{1, 0x84, 1}));
    EXPECT_EQ(send({1, 6, 0, 32, 0, 1}).exception(), ExceptionIllegalFunction);
    // A count of 0 and a count of 126 are both refused. Modbus allows at most 125 registers per
    // read.
    EXPECT_EQ(read(2, 0).exception(), ExceptionIllegalValue);
    EXPECT_EQ(read(2, 126).exception(), ExceptionIllegalValue);
    // One register needs a byte count of 2, so 4 is inconsistent even though enough data bytes
    // follow.
    EXPECT_EQ(send({1, 16, 0, 32, 0, 1, 4, 0, 5, 0, 0}).exception(), ExceptionIllegalValue) << "byte count 4 for 1";
    // The count's low byte is missing, so the request is refused without a register being read.
    EXPECT_EQ(send({1, 3, 0, 2, 0}).exception(), ExceptionIllegalValue) << "truncated read";
}

// Feeds fixed byte sequences to onFrame directly, so the check does not depend on the test's own
// framing helpers.
TEST_F(SimSlaveTest, AnswersTheLiteralFramesOfTheProtocol) {
    const std::vector<std::uint8_t> rtu{0x01, 0x03, 0x00, 0x02, 0x00, 0x01, 0x25, 0xCA};
    const std::optional<Outgoing> reply = m_slave->onFrame(rtu.data(), static_cast<int>(rtu.size()));
    ASSERT_TRUE(reply);
    // One register of serial 1234 is 0x04D2, with a byte count of 2.
    EXPECT_EQ(reply->bytes, withCrc({0x01, 0x03, 0x02, 0x04, 0xD2})) << "the low-order register of serial number 1234";

    const std::vector<std::uint8_t> restart{0x01, 0x10, 0x00, 0x19, 0x00, 0x01, 0x02, 0xA5, 0x0F, 0x9F, 0x0D};
    const std::optional<Outgoing> echo = m_slave->onFrame(restart.data(), static_cast<int>(restart.size()));
    ASSERT_TRUE(echo);
    // A function-16 reply echoes address, function, start register 0x0019 (25) and quantity 1.
    // Only the restart flag in the effects is checked; afterReply is not called here.
    EXPECT_EQ(echo->bytes, withCrc({0x01, 0x10, 0x00, 0x19, 0x00, 0x01}));
    EXPECT_TRUE(echo->effects.restart);
}

// Register 13 picks which of the entries 0 to 14 registers 1024 to 1026 show. Writing 1024 changes
// only the selected entry. Entry 0 gets M-factor 0x0F4240 = 1000000 and frequency 0x01F4 = 500.
// Entry 14 gets 0x07A120 = 500000 and 0x0064 = 100.
TEST_F(SimSlaveTest, LinearisationEntriesAreSelectedByRegister13) {
    ASSERT_EQ(write(13, {0}).exception(), 0);
    ASSERT_EQ(write(1024, {0x0F42, 0x4000, 0x01F4}).exception(), 0); // M-factor 1.000000, frequency 500
    ASSERT_EQ(write(13, {14}).exception(), 0);
    ASSERT_EQ(write(1024, {0x0007, 0xA120, 0x0064}).exception(), 0);
    ASSERT_EQ(write(13, {1}).exception(), 0);
    // An entry never written keeps M-factor 1000000 and frequency 0.
    EXPECT_EQ(read(1024, 3).words(), (std::vector<std::uint16_t>{0x0F42, 0x4000, 0x0000})) << "untouched entry";
    ASSERT_EQ(write(13, {0}).exception(), 0);
    EXPECT_EQ(read(1024, 3).words(), (std::vector<std::uint16_t>{0x0F42, 0x4000, 0x01F4}));
    ASSERT_EQ(write(13, {14}).exception(), 0);
    EXPECT_EQ(read(1024, 3).words(), (std::vector<std::uint16_t>{0x0007, 0xA120, 0x0064}));
}

TEST_F(SimSlaveTest, ClockRunsAndCanBeSet) {
    // Clock and date read as decimal HHMMSS and YYMMDD taken from the start time in build:
    // 14:30:05 is 143005 and 2015-08-12 is 150812.
    EXPECT_EQ(read(176, 2).value(), 143005u);
    EXPECT_EQ(read(179, 2).value(), 150812u);
    ASSERT_EQ(write(176, {0x0003, 0x99B7}).exception(), 0); // 23:59:59
    ASSERT_EQ(write(179, {0x0002, 0xEAFF}).exception(), 0); // 2019-12-31
    // Two seconds after 23:59:59 on 2019-12-31 the clock reads 000001 and the date rolls to
    // 200101. Both the day and the year carry over.
    m_now += 2000;
    EXPECT_EQ(read(176, 2).value(), 1u) << "00:00:01";
    EXPECT_EQ(read(179, 2).value(), 200101u);
}

// In these numbers a total grows by rate × elapsed ms / 60000. At rate 600, 60000 ms adds 600 and
// 30000 ms adds 300. Register 566 can be cleared; 560 keeps counting.
TEST_F(SimSlaveTest, TotalsIntegrateTheFlowRateAndClearTotalResetsOnlyTheTotal) {
    m_instrument->setFlowRate(600);
    m_now += 60000;
    EXPECT_EQ(read(566, 3).value(), 600u);
    EXPECT_EQ(read(560, 3).value(), 600u);
    EXPECT_EQ(read(572, 2).value(), 600u);
    ASSERT_EQ(write(566, {0, 0, 0}).exception(), 0);
    EXPECT_EQ(read(566, 3).value(), 0u);
    m_now += 30000;
    EXPECT_EQ(read(566, 3).value(), 300u);
    EXPECT_EQ(read(560, 3).value(), 900u);

    m_instrument->setFlowRate(-5);
    m_now += 60000;
    // Rate -5 reads back as the 32-bit two's complement 0xFFFFFFFB. While it lasts the totals
    // stand still.
    EXPECT_EQ(read(572, 2).words(), (std::vector<std::uint16_t>{0xFFFF, 0xFFFB}));
    EXPECT_EQ(read(560, 3).value(), 900u) << "a negative rate adds nothing";
}

// A flow profile: each step's rate for its time, over and over; the totals count every step at its own rate, also
// across steps that passed between two reads.
TEST_F(SimSlaveTest, AFlowProfileChangesTheRateOverTimeAndTheTotalsFollowIt) {
    InstrumentConfig config;
    config.model = *SimModel::parse(QStringLiteral("R412-A-LP"));
    config.flowProfile = {
        {.flowRate = 600, .ms = 60000}, {.flowRate = -60, .ms = 30000}, {.flowRate = 1200, .ms = 30000}};
    build(config);
    const struct {
        qint64 at;
        std::int32_t rate;
        std::uint64_t total;
    } reads[] = {
        {0, 600, 0},        {59999, 600, 599},   {60000, -60, 600},   {89999, -60, 600},
        {90000, 1200, 600}, {120000, 600, 1200}, {250000, 600, 2500},
    };
    // The start is taken after build, and the reads set m_now in rising order, so the clock only
    // moves forward.
    const qint64 start = m_now;
    for (const auto& r : reads) {
        m_now = start + r.at;
        EXPECT_EQ(static_cast<std::int32_t>(read(572, 2).value()), r.rate) << r.at;
        EXPECT_EQ(read(560, 3).value(), r.total) << r.at;
    }
    m_instrument->setFlowRate(5);
    m_now += 120000;
    EXPECT_EQ(read(572, 2).value(), 5u) << "a fixed rate ends the profile";
}

TEST_F(SimSlaveTest, RestartRepliesThenStaysSilentAndKeepsTotals) {
    m_instrument->setFlowRate(60);
    m_now += 60000;
    // The restart write is answered before the slave goes quiet.
    EXPECT_TRUE(write(25, {0xA50F}).replied);
    m_now += 1000;
    // A request during the quiet time gets no reply and is journaled as Ignored.
    EXPECT_FALSE(read(2, 2).replied);
    ASSERT_FALSE(m_entries.empty());
    EXPECT_EQ(m_entries.back().event, JournalEvent::Ignored);
    m_now += 500;
    EXPECT_EQ(read(2, 2).value(), 1234u);
    // The total reached 60 before the restart. Counting went on through the quiet 1500 ms, giving
    // 61.5, kept as 61, so the restart clears nothing.
    EXPECT_EQ(read(560, 3).value(), 61u);
}

// Calls onFrame and afterReply separately to observe the state between the reply and its effects.
TEST_F(SimSlaveTest, BusAddressChangesOnlyAfterTheReply) {
    const std::vector<std::uint8_t> frame = withCrc(writeAdu(1, 145, {7}));
    const std::optional<Outgoing> reply = m_slave->onFrame(frame.data(), static_cast<int>(frame.size()));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->bytes[0], 1) << "the reply still comes from the old address";
    EXPECT_EQ(m_slave->line().address, 1);
    m_slave->afterReply(reply->effects);
    EXPECT_EQ(m_slave->line().address, 7);
    EXPECT_FALSE(read(2, 2, 1).replied);
    // After the change, a request to the old address is journaled as OtherAddress instead of being
    // answered.
    EXPECT_EQ(m_entries.back().event, JournalEvent::OtherAddress);
    EXPECT_EQ(read(2, 2, 7).value(), 1234u);
}

TEST_F(SimSlaveTest, LineSettingsAndFramingSwitchAfterTheReply) {
    // Baud choice 5 and parity 2 take effect once send has applied the reply's effects. The line
    // then reports 19200 baud.
    ASSERT_EQ(write(144, {5}).exception(), 0);
    ASSERT_EQ(write(1272, {2}).exception(), 0);
    EXPECT_EQ(m_slave->line().baud(), 19200);
    EXPECT_EQ(m_slave->line().parity, 2);
    // Mode 2 switches the framing to ASCII. Afterwards RTU frames are journaled as BadFrame.
    ASSERT_TRUE(write(146, {2}).replied) << "the mode change is acknowledged in RTU";
    EXPECT_FALSE(read(2, 2).replied) << "RTU is no longer understood";
    EXPECT_EQ(m_entries.back().event, JournalEvent::BadFrame);
    const Answer ascii = send(readAdu(1, 2, 2), true);
    ASSERT_TRUE(ascii.replied);
    EXPECT_EQ(ascii.value(), 1234u);
    ASSERT_EQ(send(writeAdu(1, 1271, {1}), true).exception(), 0);
    EXPECT_EQ(m_slave->line().dataBitCount(), 7);
    // Mode 0 switches Modbus off. Even well-formed ASCII requests are then only journaled as
    // Ignored.
    ASSERT_TRUE(send(writeAdu(1, 146, {0}), true).replied);
    EXPECT_FALSE(send(readAdu(1, 2, 2), true).replied) << "Modbus switched off";
    EXPECT_EQ(m_entries.back().event, JournalEvent::Ignored);
}

TEST_F(SimSlaveTest, BroadcastWritesAreCarriedOutWithoutReply) {
    // Address 0 is a broadcast. The write is stored and journaled as Unanswered, but no reply is
    // sent.
    EXPECT_FALSE(write(33, {2}, 0).replied);
    EXPECT_EQ(m_entries.back().event, JournalEvent::Unanswered);
    EXPECT_EQ(read(33, 1).value(), 2u);
}

// 8192 reads the number of lists and 8193 selects one by index. 8194 reads its record count. 8198
// reads the name, padded to 16 characters and followed by the description, and 8208 the header.
// 8220 reads the first record, 8221 the next one, and 8214 the current one again.
TEST_F(SimSlaveTest, LogInterfaceWalksTheSelectedList) {
    build(QStringLiteral("R410-A-LP"),
          {LogList{.name = "Daily", .description = "totals", .header = "Date;Total", .records = {"r1", "r2", "r3"}},
           LogList{.name = "Empty", .description = "", .header = "Date", .records = {}}});
    auto text = [this](std::uint16_t reg) {
        return wordsText(read(reg, 32).words());
    };
    EXPECT_EQ(read(8192, 1).value(), 2u);
    ASSERT_EQ(write(8193, {0}).exception(), 0);
    EXPECT_EQ(read(8194, 1).value(), 3u);
    EXPECT_EQ(text(8198), QByteArray("Daily           totals"));
    EXPECT_EQ(text(8208), QByteArray("Date;Total"));
    // Until 8220 is read there is no position, so 8214 gives the no-record text.
    EXPECT_EQ(text(8214), QByteArray(NoRecordText)) << "no position before First";
    EXPECT_EQ(text(8220), QByteArray("r1"));
    EXPECT_EQ(text(8221), QByteArray("r2"));
    EXPECT_EQ(text(8214), QByteArray("r2")) << "Current_1 repeats the position";
    EXPECT_EQ(text(8221), QByteArray("r3"));
    // Past the last record, 8221 keeps giving the no-record text instead of wrapping; only 8220
    // starts over.
    EXPECT_EQ(text(8221), QByteArray(NoRecordText));
    EXPECT_EQ(text(8221), QByteArray(NoRecordText));
    EXPECT_EQ(text(8220), QByteArray("r1")) << "First starts over";

    ASSERT_EQ(write(8193, {1}).exception(), 0);
    // An empty list reports 0 records, and 8220 gives the no-record text.
    EXPECT_EQ(read(8194, 1).value(), 0u);
    EXPECT_EQ(text(8220), QByteArray(NoRecordText));
    EXPECT_EQ(write(8193, {2}).exception(), ExceptionIllegalValue);
    // A text read of 33 registers is refused, as is a read starting inside the name at 8199.
    EXPECT_EQ(read(8220, 33).exception(), ExceptionIllegalAddress);
    EXPECT_EQ(read(8199, 1).exception(), ExceptionIllegalAddress);
    // Text is cut from its start, unlike numbers, whose short reads keep the low-order end.
    EXPECT_EQ(read(8208, 2).words(), (std::vector<std::uint16_t>{0x4461, 0x7465})) << "\"Date\" cut to two registers";
}

// With endless set, 8221 wraps from the last record back to the first instead of giving the
// no-record text.
TEST_F(SimSlaveTest, AnEndlessListStartsOverInsteadOfEnding) {
    build(QStringLiteral("R410-A-LP"),
          {LogList{.name = "Ring", .description = "", .header = "", .records = {"r1", "r2"}, .endless = true}});
    ASSERT_EQ(write(8193, {0}).exception(), 0);
    EXPECT_EQ(read(8194, 1).value(), 2u);
    EXPECT_EQ(wordsText(read(8220, 32).words()), QByteArray("r1"));
    for (const char* expected : {"r2", "r1", "r2", "r1"})
        EXPECT_EQ(wordsText(read(8221, 32).words()), QByteArray(expected));
}

// Each fault kind is applied to a read of 165 and a write of 32, in both RTU and ASCII. Bad
// checksums must fail ValidateResponse with code 2. Every other fault must pass framing and then
// be caught by CheckReadReply or CheckWriteReply with the listed result. Delay leaves the reply
// intact and only sets delayMs.
TEST_F(SimSlaveTest, FaultsSpoilTheReplyAsTheLinkSeesIt) {
    struct Case {
        FaultKind kind;
        std::uint8_t function;
        int validation; // ValidateResponse code
        LastResultCode result;
    };
    const Case cases[] = {
        {FaultKind::Exception, 3, 0, lrReadException},
        {FaultKind::Exception, 16, 0, lrWriteException},
        {FaultKind::BadChecksum, 3, 2, lrSuccess},
        {FaultKind::WrongAddress, 3, 0, lrWrongAddress},
        {FaultKind::WrongFunction, 3, 0, lrWrongFunction},
        {FaultKind::WrongFunction, 16, 0, lrWrongFunction},
        {FaultKind::WrongCount, 3, 0, lrWrongNumberOfBytes},
        {FaultKind::WrongCount, 16, 0, lrWrongNumberOfBytes},
        {FaultKind::WrongLength, 3, 0, lrWrongLength},
        {FaultKind::WrongLength, 16, 0, lrWrongLength},
        {FaultKind::Delay, 3, 0, lrSuccess},
    };
    for (const bool ascii : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << faultKindName(c.kind).toStdString() << " fn " << int(c.function)
                                            << (ascii ? " ASCII" : " RTU"));
            // Rebuilding per case resets the fault plan and the line mode. Switching to ASCII
            // before the rule is added keeps the mode write from being hit.
            build(QStringLiteral("R410-A"));
            if (ascii) {
                ASSERT_TRUE(write(146, {2}).replied);
            }
            FaultRule rule = fault(c.kind);
            // The code and delay are set for every kind, but only the Exception and Delay cases
            // check them.
            rule.code = 6;
            rule.delayMs = 250;
            m_faults.add(rule);
            const std::uint16_t reg = c.function == 3 ? 165 : 32;
            const std::vector<std::uint8_t> adu = c.function == 3 ? readAdu(1, reg, 2) : writeAdu(1, reg, {1});
            const std::vector<std::uint8_t> request = ascii ? asAscii(adu) : withCrc(adu);
            // Calls onFrame directly, because send expects a valid frame and would strip bytes
            // from a spoilt one.
            const std::optional<Outgoing> reply = m_slave->onFrame(request.data(), static_cast<int>(request.size()));
            ASSERT_TRUE(reply);
            std::vector<std::uint8_t> bytes = reply->bytes;
            int length = static_cast<int>(bytes.size());
            const std::uint8_t protocol = ascii ? ModbusProtocolAscii : ModbusProtocolRtu;
            ASSERT_EQ(ValidateResponse(protocol, bytes.data(), length), c.validation);
            EXPECT_EQ(m_entries.back().fault, faultKindName(c.kind));
            if (c.validation != 0)
                continue;
            std::uint32_t exceptionCode = 0;
            const LastResultCode result =
                c.function == 3 ? CheckReadReply(protocol, false, 1, 3, bytes.data(), length, exceptionCode)
                                : CheckWriteReply(protocol, 1, reg, 1, bytes.data(), length, exceptionCode);
            EXPECT_EQ(result, c.result);
            if (c.kind == FaultKind::Exception) {
                EXPECT_EQ(exceptionCode, 6u);
            }
            EXPECT_EQ(reply->delayMs, c.kind == FaultKind::Delay ? 250 : 0);
        }
    }
}

// The silence rule on register 2 lets one request through, then hits two: answered, silent,
// silent, answered, answered. The exception rule is bound to function 16 on register 32 with count
// 0, so it hits every write but no read. With no code set, its replies carry exception 4.
TEST_F(SimSlaveTest, FaultsHitOnlyTheirRequestsAndAsOftenAsAsked) {
    FaultRule silence = fault(FaultKind::Silence, 2);
    silence.skip = 1;
    silence.count = 2;
    m_faults.add(silence);
    FaultRule exception = fault(FaultKind::Exception, 32);
    exception.function = 16;
    exception.count = 0;
    m_faults.add(exception);
    const bool expected[] = {true, false, false, true, true};
    for (bool answered : expected)
        EXPECT_EQ(read(2, 2).replied, answered);
    EXPECT_TRUE(read(160, 1).replied);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(write(32, {3}).exception(), 4) << "count 0 hits every time";
    EXPECT_EQ(read(32, 1).value(), 1u) << "an exception reply leaves the value alone";
    EXPECT_EQ(read(32, 1).exception(), 0) << "reads of the register are not hit";
}

TEST_F(SimSlaveTest, ALostReplyStillMovesTheLogPosition) {
    // Silence hits the Next register 8221 and a bad checksum hits writes to 33. Both spoil only
    // the reply, so the position and the stored value still change.
    m_faults.add(fault(FaultKind::Silence, 8221));
    m_faults.add(fault(FaultKind::BadChecksum, 33));
    ASSERT_EQ(write(8193, {0}).exception(), 0);
    ASSERT_TRUE(read(8220, 32).replied);
    EXPECT_FALSE(read(8221, 32).replied);
    // Reading 8214 shows the second record, so the unanswered 8221 still moved the position. The
    // default first list must hold at least two records.
    EXPECT_EQ(wordsText(read(8214, 32).words()), defaultLogLists()[0].records[1]);
    // Sent through onFrame directly, since send would fail on the spoilt checksum.
    const std::vector<std::uint8_t> frame = withCrc(writeAdu(1, 33, {3}));
    ASSERT_TRUE(m_slave->onFrame(frame.data(), static_cast<int>(frame.size())));
    EXPECT_EQ(read(33, 1).value(), 3u) << "the write took effect although its reply was spoilt";
}

// The exchange hits the second read of register 2. From then on both 2 and 165 report 7654321, so
// the new serial outlives the request that triggered it.
TEST_F(SimSlaveTest, ExchangedInstrumentReportsAnotherSerialNumberFromThenOn) {
    FaultRule exchange = fault(FaultKind::Exchange, 2);
    exchange.skip = 1;
    exchange.serial = 7654321;
    m_faults.add(exchange);
    EXPECT_EQ(read(2, 2).value(), 1234u);
    EXPECT_EQ(read(2, 2).value(), 7654321u);
    EXPECT_EQ(read(165, 2).value(), 7654321u);
}

TEST_F(SimSlaveTest, JournalKeepsTheOrderOfWritesAndTheirData) {
    ASSERT_EQ(write(34, {0, 0}).exception(), 0);
    ASSERT_EQ(write(37, {2}).exception(), 0);
    ASSERT_EQ(write(34, {0x0001, 0xE240}).exception(), 0);
    ASSERT_TRUE(read(2, 2).replied);
    // A zero checksum makes this frame invalid. onFrame returns nothing and journals a BadFrame
    // entry.
    const std::vector<std::uint8_t> corrupt{1, 3, 0, 2, 0, 1, 0, 0};
    EXPECT_FALSE(m_slave->onFrame(corrupt.data(), static_cast<int>(corrupt.size())));
    std::vector<std::uint16_t> writes;
    for (const JournalEntry& entry : m_entries) {
        if (entry.function == 16)
            writes.push_back(entry.reg);
    }
    EXPECT_EQ(writes, (std::vector<std::uint16_t>{34, 37, 34}));
    // The five entries are three writes, the read of 2 and the bad frame, in that order.
    ASSERT_EQ(m_entries.size(), 5u);
    EXPECT_EQ(m_entries[2].data, (std::vector<std::uint16_t>{0x0001, 0xE240}));
    // The journal keeps a read's reply as register words: {0, 1234} for serial 1234.
    EXPECT_EQ(m_entries[3].reply, (std::vector<std::uint16_t>{0, 1234}));
    EXPECT_EQ(m_entries[4].event, JournalEvent::BadFrame);

    // A copy with a fixed time and fault, so the formatted text does not depend on when the test
    // runs.
    JournalEntry entry = m_entries[2];
    entry.time = QDateTime(QDate(2026, 12, 12), QTime(22, 30, 1, 123));
    entry.fault = QStringLiteral("delay");
    // A write has no reply words, shown as "-".
    EXPECT_EQ(formatJournalEntry(entry), QStringLiteral("2026-12-12T22:30:01.123 answered addr=1 fn=16 reg=34 count=2 "
                                                        "data=0001,E240 reply=- exception=0 fault=delay"));
    // Silence is given in nanoseconds and printed in whole microseconds: 1823499 ns becomes
    // 1823us.
    entry.silenceNs = 1823499;
    entry.note = QStringLiteral("refused");
    EXPECT_EQ(formatJournalEntry(entry),
              QStringLiteral("2026-12-12T22:30:01.123 answered addr=1 fn=16 reg=34 count=2 data=0001,E240 reply=- "
                             "exception=0 fault=delay silence=1823us note=\"refused\""));
}

} // namespace
