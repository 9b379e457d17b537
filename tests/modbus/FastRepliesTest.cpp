// The fast link mode ends a reply by its length; every reply it cannot take by length ends by silence as in the
// default mode, with the same result. The link runs against a scripted device on a pseudo-terminal.

#include "ModThread.h"
#include "ScriptedDevice.h"
#include "ScriptedOperatorDialogs.h"

#include <gtest/gtest.h>

namespace {

using Bytes = ScriptedDevice::Bytes;

struct Outcome {
    int result{-1};
    int lastResult{-1};
    std::uint32_t exceptionCode{0};
    std::uint8_t value[2]{};
    QString trace;
};

// One read of register 2 (two bytes), one try, through a link in the given mode.
Outcome readOnce(bool fast, std::uint8_t protocol, const ScriptedDevice::Reply& reply, std::uint32_t rtuTimeOut = 0) {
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
    outcome.result = link.ReadRegisters(outcome.value, 1, 2, 2);
    outcome.lastResult = link.LastResult;
    outcome.exceptionCode = link.ExceptionCode;
    outcome.trace = link.trace();
    EXPECT_TRUE(dialogs.problems().isEmpty()) << dialogs.problems().join(u'\n').toStdString();
    return outcome;
}

TEST(FastRepliesTest, RepliesTheLengthCannotEndGiveTheDefaultModesResult) {
    const Bytes good = ScriptedDevice::rtu({1, 3, 2, 0x12, 0x34});
    Bytes extra = good;
    extra.push_back(0);
    struct Case {
        const char* what;
        std::uint8_t protocol;
        ScriptedDevice::Reply reply;
        int lastResult;
    };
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome usual = readOnce(false, c.protocol, c.reply);
        const Outcome fast = readOnce(true, c.protocol, c.reply);
        EXPECT_EQ(usual.lastResult, c.lastResult);
        EXPECT_EQ(fast.result, usual.result);
        EXPECT_EQ(fast.lastResult, usual.lastResult);
        EXPECT_EQ(fast.exceptionCode, usual.exceptionCode);
        EXPECT_EQ(fast.value[0], usual.value[0]);
        EXPECT_EQ(fast.value[1], usual.value[1]);
        EXPECT_EQ(fast.trace, usual.trace);
    }
}

TEST(FastRepliesTest, AReplyCompleteByItsLengthDoesNotWaitForTheSilence) {
    // With a 100 ms read interval, a stray byte 40 ms behind the reply still belongs to it in the default mode; the
    // fast mode has taken the reply by then.
    Bytes withStray = ScriptedDevice::rtu({1, 3, 2, 0x12, 0x34});
    withStray.push_back(0);
    const ScriptedDevice::Reply reply{.bytes = withStray, .pieceSize = 7, .gapMs = 40};
    const Outcome usual = readOnce(false, ModbusProtocolRtu, reply, 100);
    const Outcome fast = readOnce(true, ModbusProtocolRtu, reply, 100);
    EXPECT_EQ(usual.lastResult, lrWrongLength);
    EXPECT_EQ(fast.lastResult, lrSuccess);
    EXPECT_EQ(fast.value[0], 0x34);
    EXPECT_EQ(fast.value[1], 0x12);
}

} // namespace
