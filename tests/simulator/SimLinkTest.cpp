// The simulator through the program's own Modbus master (TModThread) over a real pseudo-terminal.

#include "ModThread.h"
#include "OnceReceiving.h"
#include "ScriptedOperatorDialogs.h"
#include "Simulator.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

using namespace sim;

namespace {

// Speed index handed to OpenPort for every link these tests open.
constexpr int BaudIndex9600 = 3;

// Sets only the kind and the register; every other field keeps FaultRule's defaults, so callers
// set code, count, delay or serial afterwards where a case needs them.
FaultRule fault(FaultKind kind, std::uint16_t reg) {
    FaultRule rule;
    rule.kind = kind;
    rule.reg = reg;
    return rule;
}

// Parameterised by the Modbus protocol byte, so each test runs once over RTU and once over ASCII,
// with start() choosing the matching line mode on the simulator side.
class SimLinkTest : public ::testing::TestWithParam<std::uint8_t> {
protected:
    // Destroys the link before the simulator whose pty it has open. The test then fails if the
    // scripted operator dialogs collected any problem, and the problems are printed one per line.
    void TearDown() override {
        m_link.reset();
        m_simulator.reset();
        EXPECT_TRUE(m_dialogs.problems().isEmpty()) << m_dialogs.problems().join(QLatin1Char('\n')).toStdString();
    }

    // Each call builds a fresh simulator with serial 1234 and version 30105, the values the tests
    // read back, and a TModThread that resolves port 1 to the simulator's pty. Tries is 1, so a
    // fault shows on the first attempt, and the 300 ms response time-out keeps failed reads short.
    // A caller that starts twice must reset m_link and m_simulator first.
    void start(const QString& model = QStringLiteral("R412-A-LP"), std::vector<FaultRule> faults = {},
               int restartMs = 1500) {
        SimulatorConfig config;
        config.instrument.model = *SimModel::parse(model);
        config.instrument.serial = 1234;
        config.instrument.version = 30105;
        // Line mode 2 frames ASCII and 1 frames RTU, so simulator and master speak the same
        // protocol.
        config.instrument.line.mode = protocol() == ModbusProtocolAscii ? 2 : 1;
        config.faults = std::move(faults);
        config.restartMs = restartMs;
        m_simulator = std::make_unique<Simulator>(config);
        // Runs on the simulator's thread. Entries are appended under the mutex, and waiters are
        // woken once it is released.
        m_simulator->setJournalCallback([this](const JournalEntry& entry) {
            {
                std::lock_guard lock(m_mutex);
                m_entries.push_back(entry);
            }
            m_journalChanged.notify_all();
        });
        QString error;
        ASSERT_TRUE(m_simulator->start(error)) << error.toStdString();
        m_link = std::make_unique<TModThread>(m_dialogs, SerialPortResolver({{1, m_simulator->portPath()}}));
        m_link->Protocol = protocol();
        m_link->Tries = 1;
        ASSERT_TRUE(m_link->OpenPort(1, BaudIndex9600, 0, 0, 0));
        ASSERT_TRUE(m_link->SetResponseTimeOut(300));
    }

    std::uint8_t protocol() const { return GetParam(); }

    // A read into a zeroed 64-bit value, as the program reads parameters; nullopt when the link failed.
    std::optional<std::uint64_t> read(std::uint16_t reg, std::uint8_t bytes, std::uint8_t slave = 1) {
        // Zeroing keeps bytes beyond `bytes` out of the value. The buffer arrives least
        // significant byte first, so the loop builds from the top down: three bytes {0xD2, 0x04,
        // 0x00} give 0x0004D2, which is 1234.
        std::uint8_t buffer[8] = {};
        if (m_link->ReadRegisters(buffer, slave, reg, bytes) != LinkSuccess)
            return std::nullopt;
        std::uint64_t value = 0;
        for (int i = bytes - 1; i >= 0; --i)
            value = (value << 8) | buffer[i];
        return value;
    }

    // Splits value into `bytes` bytes, least significant first, mirroring read(): 1234 over three
    // bytes becomes {0xD2, 0x04, 0x00}.
    bool write(std::uint16_t reg, std::uint8_t bytes, std::uint64_t value, std::uint8_t slave = 1) {
        std::uint8_t buffer[8] = {};
        for (int i = 0; i < bytes; ++i)
            buffer[i] = static_cast<std::uint8_t>(value >> (8 * i));
        return m_link->WriteRegisters(buffer, slave, reg, bytes) == LinkSuccess;
    }

    // A log text read of 32 registers; the link hands the bytes over least significant first.
    QByteArray readText(std::uint16_t reg) {
        std::uint8_t buffer[64] = {};
        // A failed read yields a fixed marker text, so it never equals an expected record.
        if (m_link->ReadRegisters(buffer, 1, reg, 64) != LinkSuccess)
            return "read failed";
        // Reversing turns the least-significant-first buffer into reading order, and the text then
        // ends at its first zero byte.
        std::reverse(std::begin(buffer), std::end(buffer));
        return QByteArray(reinterpret_cast<const char*>(buffer));
    }

    // Collects the registers of answered function 16 requests in the order the instrument
    // journaled them, with duplicates kept.
    std::vector<std::uint16_t> writtenRegisters() {
        std::lock_guard lock(m_mutex);
        std::vector<std::uint16_t> regs;
        for (const JournalEntry& entry : m_entries) {
            if (entry.function == 16 && entry.event == JournalEvent::Answered)
                regs.push_back(entry.reg);
        }
        return regs;
    }

    // Waits (seconds at most) until the instrument has journaled an entry that matches.
    bool journalShows(const std::function<bool(const JournalEntry&)>& match) {
        // Returns false if nothing matches within 10 seconds. The predicate is checked before
        // waiting, so an entry already present counts at once, and again on each journal change.
        std::unique_lock lock(m_mutex);
        return m_journalChanged.wait_for(lock, std::chrono::seconds(10),
                                         [&] { return std::any_of(m_entries.begin(), m_entries.end(), match); });
    }

    // Counts every journaled entry for the register, whatever its event, so unanswered attempts
    // count as well as answered ones.
    int requestsTo(std::uint16_t reg) {
        std::lock_guard lock(m_mutex);
        return static_cast<int>(std::count_if(m_entries.begin(), m_entries.end(),
                                              [reg](const JournalEntry& entry) { return entry.reg == reg; }));
    }

    // Stands in for the operator dialogs the link raises; TearDown expects it to hold no problem.
    ScriptedOperatorDialogs m_dialogs;
    std::unique_ptr<Simulator> m_simulator;
    std::unique_ptr<TModThread> m_link;
    // Guards m_entries, which the simulator thread appends to while the test thread reads it.
    std::mutex m_mutex;
    std::condition_variable m_journalChanged;
    std::vector<JournalEntry> m_entries;
};

// Runs for a logging and a non-logging model. Registers 165 and 2 both carry the serial, 160 the
// model number, 173 the letter 'A' and 162 the version, whether 162 is read as three bytes or two.
TEST_P(SimLinkTest, IdentificationRegistersAndTheLogProbe) {
    struct Case {
        const char* model;
        bool logging;
    };
    for (const Case c : {Case{"R412-A-LP", true}, Case{"R410-A", false}}) {
        SCOPED_TRACE(c.model);
        // start() replaces both objects, so the previous pair goes first, link before simulator.
        m_link.reset();
        m_simulator.reset();
        start(QString::fromLatin1(c.model));
        EXPECT_EQ(read(165, 3), 1234u);
        EXPECT_EQ(read(2, 3), 1234u);
        EXPECT_EQ(read(160, 2), c.logging ? 412u : 410u);
        EXPECT_EQ(read(173, 1), static_cast<std::uint64_t>('A'));
        EXPECT_EQ(read(162, 3), 30105u);
        EXPECT_EQ(read(162, 2), 30105u) << "the Others page reads one register of the version";
        // Register 8208 answers only on the logging model; the other model refuses it with Modbus
        // exception 2.
        EXPECT_EQ(read(8208, 4).has_value(), c.logging);
        if (!c.logging) {
            EXPECT_EQ(m_link->LastResult, lrReadException);
            EXPECT_EQ(m_link->ExceptionCode, 2u);
        }
    }
}

// A pty carries neither parity nor 7-bit characters; choosing them for the simulator's port must not raise the
// port-settings error box.
TEST_P(SimLinkTest, SevenBitsWithParityOnThePtyRaiseNoError) {
    start(QStringLiteral("R410-A"));
    m_link->ClosePort();
    constexpr int sevenBits = 1;
    constexpr int evenParity = 1;
    ASSERT_TRUE(m_link->OpenPort(1, BaudIndex9600, sevenBits, evenParity, 0));
    EXPECT_EQ(read(160, 2), 410u);
}

// Writes go in the order of the cases, register 34 twice, and the journal must list the answered
// writes in that same order.
TEST_P(SimLinkTest, ConfigurationValuesRoundTripInWriteOrder) {
    start();
    struct Case {
        std::uint16_t reg;
        std::uint8_t writeBytes;
        std::uint8_t readBytes;
        std::uint64_t value;
    };
    // Register 179 is written with three bytes and read back with four, and must still give the
    // same value.
    const Case cases[] = {
        {34, 3, 3, 1000000}, {37, 1, 1, 2},       {34, 3, 3, 123456}, {59, 4, 4, 0x80000000}, {578, 2, 2, 830},
        {179, 3, 4, 150812}, {176, 4, 4, 143005}, {168, 2, 2, 9999},  {1271, 1, 1, 1},        {14, 2, 2, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reg);
        ASSERT_TRUE(write(c.reg, c.writeBytes, c.value));
        if (c.reg != 176) { // the clock moves on
            EXPECT_EQ(read(c.reg, c.readBytes), c.value);
        }
    }
    EXPECT_EQ(writtenRegisters(), (std::vector<std::uint16_t>{34, 37, 34, 59, 578, 179, 176, 168, 1271, 14}));
    // The refusal comes back as Modbus exception 3, which the link records as a write exception.
    EXPECT_FALSE(write(32, 1, 11)) << "a choice beyond its list";
    EXPECT_EQ(m_link->LastResult, lrWriteException);
    EXPECT_EQ(m_link->ExceptionCode, 3u);
}

TEST_P(SimLinkTest, LinearisationEntriesFollowTheSelector) {
    start(QStringLiteral("R412-A"));
    // A six-byte entry: 1000000 above the lowest three bytes and 500 in them, that is 1000000 *
    // 2^24 + 500.
    const std::uint64_t entry = (std::uint64_t{1000000} << 24) | 500;
    // Register 13 selects the entry that register 1024 shows. Selecting 9 shows an entry with only
    // its upper part set, and selecting 0 again must bring back what was written.
    ASSERT_TRUE(write(13, 1, 0));
    ASSERT_TRUE(write(1024, 6, entry));
    ASSERT_TRUE(write(13, 1, 9));
    EXPECT_EQ(read(1024, 6), std::uint64_t{1000000} << 24) << "entry 9 untouched";
    ASSERT_TRUE(write(13, 1, 0));
    EXPECT_EQ(read(1024, 6), entry);

    m_link.reset();
    m_simulator.reset();
    start(QStringLiteral("R410-A"));
    EXPECT_FALSE(write(13, 1, 0));
    EXPECT_EQ(m_link->ExceptionCode, 2u) << "no linearisation on the 410";
}

// Register 8193 selects a list, 8194 gives its record count, 8198 its name and 8208 its header.
// 8220 yields the first record, and each read of 8221 the next, until NoRecordText.
TEST_P(SimLinkTest, LogReadoutWalksAListToNoRecordFound) {
    start();
    ASSERT_TRUE(write(8193, 1, 0));
    EXPECT_EQ(read(8194, 2), 5u);
    EXPECT_TRUE(readText(8198).startsWith("Daily           "));
    EXPECT_EQ(readText(8208), defaultLogLists()[0].header);
    QList<QByteArray> records{readText(8220)};
    // The bound of ten stops the loop should the end marker never come. Five records make six
    // texts, the last being the marker.
    while (records.size() < 10 && records.last() != NoRecordText)
        records.append(readText(8221));
    ASSERT_EQ(records.size(), 6);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(records[i], defaultLogLists()[0].records[static_cast<std::size_t>(i)]);

    ASSERT_TRUE(write(8193, 1, 1));
    EXPECT_EQ(readText(8220), QByteArray(NoRecordText)) << "the empty list";
}

// Each case starts a fresh simulator with one fault on register 2. The rule carries exception code
// 6 and a 1500 ms delay for the kinds that use them, and the repeated read shows normal service
// after one failed transaction.
TEST_P(SimLinkTest, EachFaultKindFailsTheTransactionAsExpected) {
    struct Case {
        FaultKind kind;
        LastResultCode result;
    };
    const Case cases[] = {
        {FaultKind::Exception, lrReadException},        {FaultKind::Silence, lrTimedOut},
        {FaultKind::BadChecksum, lrCorruptedStructure}, {FaultKind::WrongAddress, lrWrongAddress},
        {FaultKind::WrongFunction, lrWrongFunction},    {FaultKind::WrongCount, lrWrongNumberOfBytes},
        {FaultKind::WrongLength, lrWrongLength},        {FaultKind::Delay, lrTimedOut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(faultKindName(c.kind).toStdString());
        m_link.reset();
        m_simulator.reset();
        FaultRule rule = fault(c.kind, 2);
        rule.code = 6;
        // More than a second beyond the 300 ms response time-out.
        rule.delayMs = 1500;
        start(QStringLiteral("R410-A"), {rule});
        EXPECT_FALSE(read(2, 3));
        EXPECT_EQ(m_link->LastResult, c.result);
        if (c.kind == FaultKind::Exception) {
            EXPECT_EQ(m_link->ExceptionCode, 6u);
        }
        // Let the late reply pass before the next request: the instrument hears nothing while it still has to reply.
        if (c.kind == FaultKind::Delay)
            std::this_thread::sleep_for(std::chrono::milliseconds(rule.delayMs + 1000));
        EXPECT_EQ(read(2, 3), 1234u) << "the fault hits once";
    }
}

// A reply carries no register number: one that comes after the time-out must end its own transaction as timed out
// and never answer the next request. The register values differ (160: 410, 173: 65; 168 and 14 are echoed).
TEST_P(SimLinkTest, LateRepliesTimeOutAndNeverAnswerTheNextRequest) {
    struct Case {
        const char* name;
        bool write;
        int tries;
    };
    // Reads go to 160 with the delay and then to 173; writes go to 168 and then to 14. Each case
    // runs with a single try and with three.
    const Case cases[] = {{"read, one try", false, 1},
                          {"read, three tries", false, 3},
                          {"write, one try", true, 1},
                          {"write, three tries", true, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_link.reset();
        m_simulator.reset();
        // The reply comes half a second after the response time-out, and half a second before the line has been
        // quiet for a whole response time-out again, when the next request may go.
        FaultRule late = fault(FaultKind::Delay, c.write ? 168 : 160);
        late.count = 0;
        late.delayMs = 1500;
        start(QStringLiteral("R410-A"), {late});
        ASSERT_TRUE(m_link->SetResponseTimeOut(1000));
        m_link->Tries = c.tries;
        if (c.write) {
            EXPECT_FALSE(write(168, 2, 9999));
            EXPECT_EQ(m_link->LastResult, lrTimedOut);
            EXPECT_TRUE(write(14, 2, 20)) << m_link->trace().toStdString();
        } else {
            EXPECT_FALSE(read(160, 2));
            EXPECT_EQ(m_link->LastResult, lrTimedOut);
            EXPECT_EQ(read(173, 2), 65u) << m_link->trace().toStdString();
        }
        // After the second request the link must report success on its first attempt, with nothing
        // taken from the earlier late reply.
        EXPECT_EQ(m_link->resultText(), QStringLiteral("Last Result: Success"));
        EXPECT_EQ(m_link->attemptCounter(), 1);
    }
}

TEST_P(SimLinkTest, AReplyToAnAbortedTransactionNeverAnswersTheNextRequest) {
    // Aborted as soon as the request is out; the reply follows a second later, within the response time-out.
    FaultRule late = fault(FaultKind::Delay, 160);
    late.delayMs = 1000;
    start(QStringLiteral("R410-A"), {late});
    ASSERT_TRUE(m_link->SetResponseTimeOut(2000));
    // Abort runs from onceReceiving while the link waits for the reply. SetOnStatusChange({}) then
    // removes the status hook so the following read runs to its end.
    onceReceiving(*m_link, [this] { m_link->Abort(); });
    EXPECT_FALSE(read(160, 2));
    m_link->SetOnStatusChange({});
    EXPECT_EQ(m_link->LastResult, lrAborted);
    EXPECT_EQ(read(173, 2), 65u) << m_link->trace().toStdString();
}

// Register 165 is silent for two requests, so with three tries the third gets through and three
// requests to it are journaled. The exchange rule on register 2 brings in serial 7654321, and the
// later read of 165 shows the new serial as well.
TEST_P(SimLinkTest, RetriesGetThroughPassingFaultsAndExchangeIsNoticed) {
    FaultRule silence = fault(FaultKind::Silence, 165);
    silence.count = 2;
    FaultRule exchange = fault(FaultKind::Exchange, 2);
    exchange.serial = 7654321;
    start(QStringLiteral("R410-A"), {silence, exchange});
    m_link->Tries = 3;
    EXPECT_EQ(read(165, 3), 1234u);
    EXPECT_EQ(requestsTo(165), 3);
    EXPECT_EQ(read(2, 3), 7654321u);
    EXPECT_EQ(read(165, 3), 7654321u);
}

TEST_P(SimLinkTest, BusAddressRestartAndClearTotal) {
    // A restart silence of seconds: the read right after the restart surely falls into it.
    constexpr int restartMs = 2000;
    start(QStringLiteral("R410-A"), {}, restartMs);
    m_simulator->setFlowRate(600000); // 10 counts a millisecond
    // At 10 counts a millisecond, the 50 ms pause gives the totals a few hundred counts, so the
    // cleared resettable total must read below the accumulated one.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(write(566, 6, 0));
    const std::optional<std::uint64_t> total = read(566, 6);
    const std::optional<std::uint64_t> accumulated = read(560, 6);
    ASSERT_TRUE(total && accumulated);
    EXPECT_LT(*total, *accumulated) << "only the resettable total was cleared";

    // After the acknowledgement from address 1, requests to address 1 go unanswered and address 7
    // answers.
    ASSERT_TRUE(write(145, 1, 7)) << "acknowledged from the old address";
    EXPECT_FALSE(read(2, 3, 1));
    EXPECT_EQ(m_link->LastResult, lrTimedOut);
    EXPECT_EQ(read(2, 3, 7), 1234u);

    // The restart key goes to the new address 7.
    ASSERT_TRUE(write(25, 2, RestartKey, 7));
    EXPECT_FALSE(read(2, 3, 7)) << "silent while restarting";
    EXPECT_EQ(m_link->LastResult, lrTimedOut);
    EXPECT_TRUE(journalShows([](const JournalEntry& entry) { return entry.note == QStringLiteral("restarting"); }));
    // The silence began when the acknowledgement went out, before the failed read started.
    std::this_thread::sleep_for(std::chrono::milliseconds(restartMs));
    EXPECT_EQ(read(2, 3, 7), 1234u);
    // Address 7 still answers after the restart, and the accumulated total must have grown past
    // its earlier value.
    const std::optional<std::uint64_t> after = read(560, 6, 7);
    ASSERT_TRUE(after);
    EXPECT_GT(*after, *accumulated) << "totals kept across the restart";
}

// Runs every SimLinkTest once per protocol, with Rtu or Ascii as the name suffix.
INSTANTIATE_TEST_SUITE_P(Protocols, SimLinkTest, ::testing::Values(ModbusProtocolRtu, ModbusProtocolAscii),
                         [](const ::testing::TestParamInfo<std::uint8_t>& info) {
                             return info.param == ModbusProtocolRtu ? std::string("Rtu") : std::string("Ascii");
                         });

} // namespace
