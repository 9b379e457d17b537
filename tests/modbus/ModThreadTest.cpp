/*
 * Drives a Modbus master link end to end against a ScriptedDevice on a pseudo-terminal. It checks
 * the exact traces, results and attempt counts for good, silent, corrupt, exception and malformed
 * replies in RTU and ASCII. It also covers busy and aborted transactions, status callbacks and
 * dialogs on the UI thread, opening and closing the port, and memo output. Before each test the
 * fixture opens COM1 with a 300 ms response time-out; afterwards TearDown checks that the scripted
 * dialogs recorded no problem. Tests that act partway through a transaction pass the action to
 * onceReceiving, then clear the callback with SetOnStatusChange({}).
 */
#include "ModThread.h"

#include "OnceReceiving.h"
#include "ScriptedDevice.h"
#include "ScriptedOperatorDialogs.h"
#include "TraceMemo.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace {

using Bytes = ScriptedDevice::Bytes;
using Clock = std::chrono::steady_clock;

// Formats bytes the way the link's trace does, as two uppercase hex digits and a space each:
// {0x01, 0xCA} gives "01 CA ".
QString traceOf(const Bytes& bytes) {
    QString text;
    for (const std::uint8_t b : bytes)
        text += QStringLiteral("%1 ").arg(b, 2, 16, QLatin1Char('0')).toUpper();
    return text;
}

// The exact bytes read() should put on the wire; tests compare it with what the device received.
const Bytes readRequest{0x01, 0x03, 0x00, 0x02, 0x00, 0x01, 0x25, 0xCA};
const QString readRequestTrace = QStringLiteral("S= 01 03 00 02 00 01 25 CA ");
// Its two data bytes 0x12 0x34 arrive in the caller's buffer in reverse order, so value[0] is
// 0x34.
const Bytes goodReply = ScriptedDevice::rtu({0x01, 0x03, 0x02, 0x12, 0x34});

// Forwards to the script and notes whether any question came from a thread other than the UI thread.
class ThreadCheckingDialogs : public OperatorDialogs {
public:
    explicit ThreadCheckingDialogs(OperatorDialogs& target) : m_target(target) {}
    DialogButton showMessage(const MessageRequest& request) override {
        note();
        return m_target.showMessage(request);
    }
    FileDialogAnswer chooseFile(const FileDialogRequest& request) override {
        note();
        return m_target.chooseFile(request);
    }
    // Atomic because the note may be taken on the worker thread while the test reads it.
    std::atomic<bool> offUiThread{false};

private:
    // Sticky: once any call comes from another thread, the flag stays true.
    void note() { offUiThread = offUiThread || QThread::currentThread() != QCoreApplication::instance()->thread(); }
    OperatorDialogs& m_target;
};

// The link on COM1, which the resolver maps to a scripted device on a pseudo-terminal; RTU at 9600 8N1.
class ModThreadTest : public testing::Test {
protected:
    // Protocol and time-out are set before opening. 300 ms keeps the silent-device tests short,
    // since three tries take at least 900 ms.
    void SetUp() override {
        m_link.Protocol = ModbusProtocolRtu;
        m_link.SetResponseTimeOut(300);
        ASSERT_TRUE(m_link.OpenPort(1, 3, 0, 0, 0));
        ASSERT_EQ(m_link.linkState(), lsIdle);
    }
    void TearDown() override {
        EXPECT_TRUE(m_dialogs.problems().isEmpty()) << m_dialogs.problems().join(u'\n').toStdString();
    }

    // Reads two bytes from the same address and register in every test, so the device should
    // receive readRequest.
    int read(std::uint8_t* buffer) { return m_link.ReadRegisters(buffer, 1, 2, 2); }

    ScriptedDevice m_device;
    ScriptedOperatorDialogs m_dialogs;
    ThreadCheckingDialogs m_checkedDialogs{m_dialogs};
    // Declared after m_device and m_checkedDialogs because it uses both, and members are
    // constructed in declaration order.
    TModThread m_link{m_checkedDialogs, SerialPortResolver({{1, m_device.slavePath()}})};
};

TEST_F(ModThreadTest, FirstTrySuccessLeavesTheExactTraceAndTheValue) {
    m_device.script({{goodReply}});
    std::uint8_t value[2] = {};
    EXPECT_EQ(read(value), LinkSuccess);
    EXPECT_EQ(value[0], 0x34);
    EXPECT_EQ(value[1], 0x12);
    EXPECT_EQ(m_link.trace(),
              readRequestTrace + QStringLiteral("\r\nR= ") + traceOf(goodReply) + QStringLiteral("\r\nSuccess"));
    EXPECT_EQ(m_link.LastResult.load(), lrSuccess);
    EXPECT_EQ(m_link.attemptCounter(), 1);
    EXPECT_EQ(m_link.linkState(), lsIdle);
    EXPECT_EQ(m_link.resultText(), QStringLiteral("Last Result: Success"));
    EXPECT_EQ(m_link.stateText(), QStringLiteral("ModMaster: Idle"));
    ASSERT_EQ(m_device.requests().size(), 1u);
    EXPECT_EQ(m_device.requests()[0], readRequest);
}

// The caller's bytes {0x0F, 0xA5} go out as A5 0F, and register 25 appears in the frame as 0019.
TEST_F(ModThreadTest, AsciiWriteGoesOutFramedAndIsAcknowledged) {
    m_link.Protocol = ModbusProtocolAscii;
    m_device.script({{ScriptedDevice::ascii({0x01, 0x10, 0x00, 0x19, 0x00, 0x01})}});
    const std::uint8_t value[2] = {0x0F, 0xA5};
    EXPECT_EQ(m_link.WriteRegisters(value, 1, 25, 2), LinkSuccess) << m_link.trace().toStdString();
    const auto requests = m_device.requests();
    ASSERT_EQ(requests.size(), 1u);
    const std::string sent(requests[0].begin(), requests[0].end());
    EXPECT_EQ(sent, ":01100019000102A50F1F\r\n");
    // ASCII traces show the colon and each data byte separately, and escape the CR LF as "\r \n".
    EXPECT_TRUE(m_link.trace().startsWith(QStringLiteral("S= : 01 10 00 19 00 01 02 A5 0F 1F  \\r \\n\r\nR= : ")));
}

// Every one of the three default tries times out. Each attempt adds its request, "Timed Out" and a
// blank line, and each waits the full 300 ms.
TEST_F(ModThreadTest, SilentDeviceUsesEveryTryAndTimesOut) {
    const auto start = Clock::now();
    EXPECT_EQ(read(nullptr), LinkFailed);
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    EXPECT_EQ(m_link.LastResult.load(), lrTimedOut);
    EXPECT_EQ(m_link.resultText(), QStringLiteral("Last Result: Response Timed Out"));
    EXPECT_EQ(m_link.attemptCounter(), 3);
    EXPECT_EQ(m_device.requests().size(), 3u);
    const QString block = readRequestTrace + QStringLiteral("\r\nTimed Out\r\n\r\n");
    EXPECT_EQ(m_link.trace(), block + block + block);
    EXPECT_GE(elapsed, 3 * 300);
}

TEST_F(ModThreadTest, BadChecksumThenGoodReplySucceedsOnTheSecondAttempt) {
    Bytes damaged = goodReply;
    // Flipping one bit makes the reply fail its check, so the first attempt ends "Structure
    // Corrupt" and the second attempt gets the good reply.
    damaged[3] ^= 0x01;
    m_device.script({{damaged}, {goodReply}});
    std::uint8_t value[2] = {};
    EXPECT_EQ(read(value), LinkSuccess);
    EXPECT_EQ(m_link.attemptCounter(), 2);
    EXPECT_EQ(m_link.trace(), readRequestTrace + QStringLiteral("\r\nR= ") + traceOf(damaged) +
                                  QStringLiteral("\r\nStructure Corrupt\r\n\r\n") + readRequestTrace +
                                  QStringLiteral("\r\nR= ") + traceOf(goodReply) + QStringLiteral("\r\nSuccess"));
    EXPECT_EQ(value[0], 0x34);
}

// 195 bytes and more come back as over 400 characters, more than the usual reception takes.
TEST_F(ModThreadTest, AsciiReadsOfEveryByteCountFitTheReception) {
    m_link.Protocol = ModbusProtocolAscii;
    for (const int count : {194, 195, 254}) {
        SCOPED_TRACE(count);
        // 195 rounds up to 196 bytes on the wire, while 194 stays 194.
        const int padded = count + count % 2;
        Bytes body{0x01, 0x03, static_cast<std::uint8_t>(padded)};
        for (int i = 0; i < padded; ++i)
            body.push_back(static_cast<std::uint8_t>(i));
        m_device.script({{ScriptedDevice::ascii(body)}});
        std::vector<std::uint8_t> value(static_cast<std::size_t>(count));
        EXPECT_EQ(m_link.ReadRegisters(value.data(), 1, 2, static_cast<std::uint8_t>(count)), LinkSuccess)
            << m_link.resultText().toStdString();
        EXPECT_EQ(value.front(), padded - 1) << "the last byte on the wire is the least significant";
        // The wire carries 0 to padded-1, reversed into the buffer. For 195 the buffer holds 195
        // down to 1, so the first wire byte, the padding, is dropped.
        EXPECT_EQ(value.back(), padded - count);
    }
}

// Modbus exception replies carry the function code with its top bit set and the exception code
// next. Such a reply is not retried, and a failed read leaves the buffer unchanged.
TEST_F(ModThreadTest, ExceptionReplyEndsAfterOneAttempt) {
    m_device.script({{ScriptedDevice::rtu({0x01, 0x83, 0x02})}});
    std::uint8_t value[2] = {0xAA, 0xBB};
    EXPECT_EQ(read(value), LinkFailed);
    EXPECT_EQ(m_device.requests().size(), 1u);
    EXPECT_EQ(m_link.LastResult.load(), lrReadException);
    EXPECT_EQ(m_link.ExceptionCode.load(), 2u);
    EXPECT_EQ(m_link.resultText(), QStringLiteral("Last Result: Reading not possible (ErrorCode: 2)"));
    EXPECT_TRUE(m_link.trace().endsWith(QStringLiteral("\r\nError")));
    EXPECT_EQ(value[0], 0xAA) << "a failed read leaves the buffer untouched";

    m_device.script({{ScriptedDevice::rtu({0x01, 0x90, 0x03})}});
    EXPECT_EQ(m_link.WriteRegisters(value, 1, 2, 2), LinkFailed);
    EXPECT_EQ(m_link.LastResult.load(), lrWriteException);
    EXPECT_EQ(m_link.resultText(), QStringLiteral("Last Result: Writing not possible (ErrorCode: 3)"));
}

struct BadReplyCase {
    const char* name;
    bool write;
    Bytes reply;
    int lastResult;
    const char* traceEnd;
};

class BadReplies : public ModThreadTest, public testing::WithParamInterface<BadReplyCase> {};

// Each malformed reply is retried. With Tries 2 the device sees two requests, and the trace ends
// with the case's text and a blank line.
TEST_P(BadReplies, AreRetriedWithTheirCodeAndText) {
    const BadReplyCase& c = GetParam();
    m_link.Tries = 2;
    m_device.script({{c.reply}, {c.reply}});
    const std::uint8_t value[2] = {0x34, 0x12};
    std::uint8_t target[2] = {};
    EXPECT_EQ(c.write ? m_link.WriteRegisters(value, 1, 2, 2) : m_link.ReadRegisters(target, 1, 2, 2), LinkFailed);
    EXPECT_EQ(m_link.LastResult.load(), c.lastResult);
    EXPECT_EQ(m_device.requests().size(), 2u);
    EXPECT_EQ(m_link.attemptCounter(), 2);
    EXPECT_TRUE(m_link.trace().endsWith(QString::fromLatin1(c.traceEnd) + QStringLiteral("\r\n\r\n")))
        << m_link.trace().toStdString();
}

// Apart from Corrupted, which is raw bytes with no ScriptedDevice::rtu, each reply is well framed
// but differs from the request in one field. The differences are address 2, function 4, byte count
// 4 instead of 2, one extra data byte, and a write echo of register 3 instead of 2.
const BadReplyCase badReplyCases[] = {
    {"Corrupted", false, {0x01, 0x03, 0x02, 0x12, 0x34, 0x00, 0x00}, lrCorruptedStructure, "\r\nStructure Corrupt"},
    {"WrongAddress", false, ScriptedDevice::rtu({0x02, 0x03, 0x02, 0x12, 0x34}), lrWrongAddress, "\r\nAddress Error"},
    {"WrongFunction", false, ScriptedDevice::rtu({0x01, 0x04, 0x02, 0x12, 0x34}), lrWrongFunction,
     "\r\nFunction Error"},
    {"WrongByteCount", false, ScriptedDevice::rtu({0x01, 0x03, 0x04, 0x12, 0x34, 0x56, 0x78}), lrWrongNumberOfBytes,
     "\r\nNumber of Bytes Error"},
    {"WrongLength", false, ScriptedDevice::rtu({0x01, 0x03, 0x02, 0x12, 0x34, 0x56}), lrWrongLength,
     "\r\nWrong Length"},
    {"WrongVariable", true, ScriptedDevice::rtu({0x01, 0x10, 0x00, 0x03, 0x00, 0x01}), lrWrongVariable,
     "\rVariable Number Error"},
};

INSTANTIATE_TEST_SUITE_P(Engine, BadReplies, testing::ValuesIn(badReplyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModThreadTest, OneTryMeansOneAttempt) {
    m_link.Tries = 1;
    EXPECT_EQ(read(nullptr), LinkFailed);
    EXPECT_EQ(m_device.requests().size(), 1u);
    EXPECT_EQ(m_link.attemptCounter(), 1);
    EXPECT_EQ(m_link.LastResult.load(), lrTimedOut);
}

// The device takes 100 ms to reply, and the nested ReadRegisters runs from the Receiving status
// change.
TEST_F(ModThreadTest, TransactionStartedWhileOneWaitsIsBusy) {
    // The link reports its wait on the UI thread before the worker reads, so the second transaction starts while the
    // first waits; the long time-out only keeps a busy machine from missing the reply.
    m_link.SetResponseTimeOut(5000);
    m_device.script({{goodReply, 100}});
    int inner = -1;
    onceReceiving(m_link, [&] {
        std::uint8_t other[2] = {};
        inner = m_link.ReadRegisters(other, 1, 2, 2);
    });
    std::uint8_t value[2] = {};
    EXPECT_EQ(read(value), LinkSuccess);
    m_link.SetOnStatusChange({});
    // The nested call is refused outright, and the device still sees only the outer request.
    EXPECT_EQ(inner, LinkBusy);
    EXPECT_EQ(m_device.requests().size(), 1u);
    EXPECT_EQ(value[0], 0x34);
}

// Changing the baud rate while a transaction waits aborts it after the first attempt, and the new
// setting takes effect: index 5 shows as 19200.
TEST_F(ModThreadTest, BaudChangeDuringATransactionAbortsIt) {
    // The device stays silent: without the abort the read would end timed out after three tries.
    m_link.SetResponseTimeOut(2000);
    // The first entry stays silent for the aborted transaction; the second answers the read made
    // after the abort.
    m_device.script({{}, {goodReply}});
    onceReceiving(m_link, [&] { m_link.SetBaudIndex(5); });
    EXPECT_EQ(read(nullptr), LinkFailed);
    m_link.SetOnStatusChange({});
    EXPECT_EQ(m_link.LastResult.load(), lrAborted);
    EXPECT_EQ(m_link.attemptCounter(), 1);
    EXPECT_EQ(m_link.GetSettingsText(), QStringLiteral("19200,N,8,1"));
    EXPECT_EQ(read(nullptr), LinkSuccess) << "the link works on after the abort\n" << m_link.trace().toStdString();
    EXPECT_EQ(m_device.requests().size(), 2u);
}

TEST_F(ModThreadTest, StatusChangesRunOnTheUiThreadInCycleOrder) {
    QStringList states;
    bool offThread = false;
    m_link.SetOnStatusChange([&] {
        offThread |= QThread::currentThread() != QCoreApplication::instance()->thread();
        // Repeated notifications of the same state are collapsed, leaving only the distinct states
        // in order.
        if (states.isEmpty() || states.last() != m_link.stateText())
            states << m_link.stateText();
    });
    m_device.script({{goodReply}});
    EXPECT_EQ(read(nullptr), LinkSuccess);
    m_link.SetOnStatusChange({});
    EXPECT_FALSE(offThread);
    EXPECT_EQ(states, QStringList({QStringLiteral("ModMaster: Sending"), QStringLiteral("ModMaster: Receiving"),
                                   QStringLiteral("ModMaster: Idle")}));
    EXPECT_EQ(m_link.attemptText(), QStringLiteral("1"));
}

// The device hangs up while the link waits for the reply. The read error appears as a dialog shown
// on the UI thread, and the transaction ends timed out.
TEST_F(ModThreadTest, VanishedDeviceShowsTheReadErrorOnTheUiThread) {
    m_link.Tries = 1;
    m_link.SetResponseTimeOut(5000);
    // Pulled while the link waits for the reply: the request went out, the read fails.
    onceReceiving(m_link, [&] { m_device.hangUp(); });
    m_dialogs.expectMessage({.text = QString::fromLocal8Bit(std::strerror(EIO)),
                             .caption = QStringLiteral("ReadFile - GetLastError"),
                             .icon = DialogIcon::Information,
                             .buttons = DialogButton::Ok},
                            DialogButton::Ok);
    EXPECT_EQ(read(nullptr), LinkFailed);
    m_link.SetOnStatusChange({});
    EXPECT_EQ(m_link.LastResult.load(), lrTimedOut);
    EXPECT_FALSE(m_checkedDialogs.offUiThread);
}

TEST_F(ModThreadTest, PortControlOpensClosesAndRefusesSilently) {
    EXPECT_EQ(m_link.portNumber(), 1);
    EXPECT_EQ(m_link.portRunState(), prsRunning);
    // Port 0 closes the port and still counts as success. Transactions are then refused as busy
    // with the trace "Modbus Busy", and LastResult keeps its earlier value.
    EXPECT_TRUE(m_link.OpenPort(0, 3, 0, 0, 0));
    EXPECT_FALSE(m_link.isPortOpen());
    EXPECT_EQ(m_link.portNumber(), 0);
    EXPECT_EQ(m_link.linkState(), lsNotOpened);
    EXPECT_EQ(m_link.stateText(), QStringLiteral("ModMaster: Port not opened"));

    const int lastResult = m_link.LastResult.load();
    EXPECT_EQ(read(nullptr), LinkBusy);
    EXPECT_EQ(m_link.trace(), QStringLiteral("Modbus Busy"));
    EXPECT_EQ(m_link.LastResult.load(), lastResult);

    // An unmapped port fails to open, but its number is still stored.
    EXPECT_FALSE(m_link.OpenPort(9, 3, 0, 0, 0)) << "COM9 is not mapped";
    EXPECT_EQ(m_link.portNumber(), 9);
    EXPECT_FALSE(m_link.isPortOpen());

    EXPECT_TRUE(m_link.AutoOpenPort()) << "keeps the stored number";
    EXPECT_TRUE(m_link.OpenPort(0, 3, 0, 0, 0));
    EXPECT_TRUE(m_link.AutoOpenPort());
    EXPECT_EQ(m_link.portNumber(), 1);
    EXPECT_EQ(m_link.linkState(), lsIdle);

    ScriptedOperatorDialogs otherDialogs;
    TModThread other(otherDialogs, SerialPortResolver({{1, m_device.slavePath()}}));
    // A second link cannot open a device the first link holds, and it fails without asking the
    // operator anything.
    EXPECT_FALSE(other.OpenPort(1, 3, 0, 0, 0)) << "the port is held by the first link";
    EXPECT_TRUE(otherDialogs.asked().isEmpty());
}

class RecordingMemo : public TraceMemo {
public:
    QString text() const override { return m_text; }
    void setText(const QString& text) override { m_text = text; }
    QString m_text;
};

// Without MemoRemember the memo shows only the current transaction's trace; with it, each new
// trace is appended after a CR LF.
TEST_F(ModThreadTest, MemoShowsTheCurrentTransactionOrKeepsEarlierOnes) {
    RecordingMemo memo;
    m_link.SetMemo(&memo);
    m_device.script({{goodReply}, {goodReply}, {goodReply}});
    ASSERT_EQ(read(nullptr), LinkSuccess);
    ASSERT_EQ(read(nullptr), LinkSuccess);
    EXPECT_EQ(memo.text(), m_link.trace());
    m_link.MemoRemember = true;
    ASSERT_EQ(read(nullptr), LinkSuccess);
    // Both traces here are the same, because the second and third transactions got identical
    // replies, so the earlier and the current trace can be written with the same trace().
    EXPECT_EQ(memo.text(), m_link.trace() + QStringLiteral("\r\n") + m_link.trace());
}

} // namespace
