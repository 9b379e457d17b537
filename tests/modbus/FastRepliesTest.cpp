// The fast link mode ends a reply by its length; every reply it cannot take by length ends by silence as in the
// default mode, with the same result. The link runs against a scripted device on a pseudo-terminal.

#include "ModThread.h"
#include "ScriptedDevice.h"
#include "ScriptedOperatorDialogs.h"

#include <gtest/gtest.h>
#include <span>

namespace {

using Bytes = ScriptedDevice::Bytes;

struct Outcome {
    int result{-1};
    int lastResult{-1};
    std::uint32_t exceptionCode{0};
    std::uint8_t value[2]{};
    QString trace;
};

// One read of register 2 (two bytes), or a write of 0x1234 to it, one try, through a link in the given mode.
Outcome transferOnce(bool fast, std::uint8_t protocol, const ScriptedDevice::Reply& reply, bool write = false,
                     std::uint32_t rtuTimeOut = 0) {
    ScriptedDevice device;
    ScriptedOperatorDialogs dialogs;
    TModThread link(dialogs, SerialPortResolver({{1, device.slavePath()}}));
    link.Protocol = protocol;
    link.Tries = 1;
    link.FastReplies = fast;
    link.SetResponseTimeOut(300);
    if (!link.OpenPort(1, 3, 0, 0, 0))
        return {};
    link.SetRtuTimeOut(rtuTimeOut);
    device.script({reply});
    Outcome outcome;
    if (write) {
        const std::uint8_t value[2] = {0x34, 0x12};
        outcome.result = link.WriteRegisters(value, 1, 2, 2);
    } else {
        outcome.result = link.ReadRegisters(outcome.value, 1, 2, 2);
    }
    outcome.lastResult = link.LastResult;
    outcome.exceptionCode = link.ExceptionCode;
    outcome.trace = link.trace();
    EXPECT_TRUE(dialogs.problems().isEmpty()) << dialogs.problems().join(u'\n').toStdString();
    return outcome;
}

struct Case {
    const char* what;
    std::uint8_t protocol;
    ScriptedDevice::Reply reply;
    int lastResult;
};

// Each reply in both modes: the default mode's result, and the fast mode's the same in every respect.
void expectTheSameInBothModes(std::span<const Case> cases, bool write) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome usual = transferOnce(false, c.protocol, c.reply, write);
        const Outcome fast = transferOnce(true, c.protocol, c.reply, write);
        EXPECT_EQ(usual.lastResult, c.lastResult);
        EXPECT_EQ(fast.result, usual.result);
        EXPECT_EQ(fast.lastResult, usual.lastResult);
        EXPECT_EQ(fast.exceptionCode, usual.exceptionCode);
        EXPECT_EQ(fast.value[0], usual.value[0]);
        EXPECT_EQ(fast.value[1], usual.value[1]);
        EXPECT_EQ(fast.trace, usual.trace);
    }
}

TEST(FastRepliesTest, RepliesTheLengthCannotEndGiveTheDefaultModesResult) {
    const Bytes good = ScriptedDevice::rtu({1, 3, 2, 0x12, 0x34});
    Bytes extra = good;
    extra.push_back(0);
    const Case cases[] = {
        {"pieces 3 ms apart", ModbusProtocolRtu, {.bytes = good, .pieceSize = 2, .gapMs = 3}, lrSuccess},
        {"exception reply", ModbusProtocolRtu, {.bytes = ScriptedDevice::rtu({1, 0x83, 2})}, lrReadException},
        {"one extra byte", ModbusProtocolRtu, {.bytes = extra}, lrWrongLength},
        {"byte count that lies",
         ModbusProtocolRtu,
         {.bytes = ScriptedDevice::rtu({1, 3, 4, 0x12, 0x34})},
         lrWrongNumberOfBytes},
        {"ASCII with CR and LF apart",
         ModbusProtocolAscii,
         {.bytes = ScriptedDevice::ascii({1, 3, 2, 0x12, 0x34}), .pieceSize = 14, .gapMs = 3},
         lrSuccess},
    };
    expectTheSameInBothModes(cases, false);
}

// A write's reply has a fixed length (an exception reply a shorter one), which the fast mode ends it by.
TEST(FastRepliesTest, WriteRepliesGiveTheDefaultModesResult) {
    const Bytes echo = ScriptedDevice::rtu({1, 0x10, 0, 2, 0, 1});
    Bytes extra = echo;
    extra.push_back(0);
    const Case cases[] = {
        {"echo in pieces 3 ms apart", ModbusProtocolRtu, {.bytes = echo, .pieceSize = 4, .gapMs = 3}, lrSuccess},
        {"exception reply", ModbusProtocolRtu, {.bytes = ScriptedDevice::rtu({1, 0x90, 2})}, lrWriteException},
        {"one extra byte", ModbusProtocolRtu, {.bytes = extra}, lrWrongLength},
        {"echo of another register",
         ModbusProtocolRtu,
         {.bytes = ScriptedDevice::rtu({1, 0x10, 0, 3, 0, 1})},
         lrWrongVariable},
        {"ASCII with CR and LF apart",
         ModbusProtocolAscii,
         {.bytes = ScriptedDevice::ascii({1, 0x10, 0, 2, 0, 1}), .pieceSize = 16, .gapMs = 3},
         lrSuccess},
    };
    expectTheSameInBothModes(cases, true);
}

TEST(FastRepliesTest, AReplyCompleteByItsLengthDoesNotWaitForTheSilence) {
    // With a 100 ms read interval, a stray byte 40 ms behind the reply still belongs to it in the default mode; the
    // fast mode has taken the reply by then.
    Bytes withStray = ScriptedDevice::rtu({1, 3, 2, 0x12, 0x34});
    withStray.push_back(0);
    const ScriptedDevice::Reply reply{.bytes = withStray, .pieceSize = 7, .gapMs = 40};
    const Outcome usual = transferOnce(false, ModbusProtocolRtu, reply, false, 100);
    const Outcome fast = transferOnce(true, ModbusProtocolRtu, reply, false, 100);
    EXPECT_EQ(usual.lastResult, lrWrongLength);
    EXPECT_EQ(fast.lastResult, lrSuccess);
    EXPECT_EQ(fast.value[0], 0x34);
    EXPECT_EQ(fast.value[1], 0x12);
}

} // namespace
