/*
 * Checks the timings and time-outs the link derives, with no port involved: drain delay, RTU
 * default time-out and frame silence from the character format; the read interval from the
 * protocol, the RTS mode and the configured RTU time-out; the settings text; and the result texts.
 * Every link uses an empty SerialPortResolver, so SetResponseTimeOut and SetRtuTimeOut can only
 * store their values and return false.
 */
#include "ModThread.h"
#include "ScriptedOperatorDialogs.h"

#include <gtest/gtest.h>

namespace {

// The codes as ComputeTimings takes them. The names show what they mean: baud index 0 is 1200 and
// 3 is 9600, data bits 1 is 7, parity 1 is E and 2 is O, stop bits 1 is 2. The character length
// counts start, data, parity and stop bits, so 8E2 is 12.
struct TimingCase {
    const char* name;
    int baudIndex, dataBits, parity, stopBits;
    std::uint32_t drain, rtuDefault;
    // 3.5 character times up to 19200 baud, rounded up to the nanosecond; 1.75 ms above.
    std::int64_t frameSilenceNs;
};

class Timings : public testing::TestWithParam<TimingCase> {};

TEST_P(Timings, ComeFromTheTablesByCharacterLength) {
    const TimingCase& c = GetParam();
    ScriptedOperatorDialogs dialogs;
    TModThread link(dialogs, SerialPortResolver());
    link.ComputeTimings(c.baudIndex, c.dataBits, c.parity, c.stopBits);
    EXPECT_EQ(link.TxDrainDelay.load(), c.drain);
    EXPECT_EQ(link.RtuDefaultTimeOut, c.rtuDefault);
    EXPECT_EQ(link.frameSilence().count(), c.frameSilenceNs);
}

const TimingCase timingCases[] = {
    {"Bits10_9600_8N1", 3, 0, 0, 0, 2, 5, 3645834},    {"Bits10_1200_7E1", 0, 1, 1, 0, 10, 32, 29166667},
    {"Bits12_1200_8E2", 0, 0, 1, 1, 11, 37, 35000000}, {"Bits9_1200_7N1", 0, 1, 0, 0, 9, 29, 26250000},
    {"Bits11_2400_8O1", 1, 0, 2, 0, 6, 18, 16041667},  {"Bits12_4800_8E2", 2, 0, 1, 1, 4, 10, 8750000},
    {"Bits11_19200_8E1", 5, 0, 1, 0, 2, 3, 2005209},   {"Bits10_38400", 6, 0, 0, 0, 2, 2, 1750000},
    {"Bits10_115200", 8, 0, 0, 0, 2, 2, 1750000},
};

INSTANTIATE_TEST_SUITE_P(Link, Timings, testing::ValuesIn(timingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The defaults match the Bits10_9600_8N1 row.
TEST(Timings, InitialSettingsAre9600N81) {
    ScriptedOperatorDialogs dialogs;
    TModThread link(dialogs, SerialPortResolver());
    EXPECT_EQ(link.GetSettingsText(), QStringLiteral("9600,N,8,1"));
    EXPECT_EQ(link.TxDrainDelay.load(), 2u);
    EXPECT_EQ(link.RtuDefaultTimeOut, 5u);
    EXPECT_EQ(link.linkState(), lsNotOpened);
    EXPECT_EQ(link.resultText(), QStringLiteral("Last Result: None"));
}

struct IntervalCase {
    const char* name;
    std::uint8_t protocol;
    bool manualRts;
    std::uint32_t rtuTimeOut;
    std::uint32_t interval;
};

class Intervals : public testing::TestWithParam<IntervalCase> {};

// Only the read interval varies: the total read time-out is the 700 ms response time-out, and
// every multiplier and write value is 0.
TEST_P(Intervals, FollowTheProtocolAndRtsRules) {
    const IntervalCase& c = GetParam();
    ScriptedOperatorDialogs dialogs;
    TModThread link(dialogs, SerialPortResolver());
    link.Protocol = c.protocol;
    link.ManualRts = c.manualRts;
    EXPECT_FALSE(link.SetResponseTimeOut(700)) << "no port: the values are only kept";
    EXPECT_FALSE(link.SetRtuTimeOut(c.rtuTimeOut));
    const SerialTimeouts t = link.timeouts();
    EXPECT_EQ(t.readInterval, c.interval);
    EXPECT_EQ(t.readTotalConstant, 700u);
    EXPECT_EQ(t.readTotalMultiplier, 0u);
    EXPECT_EQ(t.writeTotalConstant, 0u);
    EXPECT_EQ(t.writeTotalMultiplier, 0u);
}

// An RTU time-out of 0 selects the default: 5 for RTU and 50 for ASCII. In the RTU cases, manual
// RTS raises the interval to at least 16; otherwise a configured value is used as given.
const IntervalCase intervalCases[] = {
    {"RtuDefault", ModbusProtocolRtu, false, 0, 5},
    {"RtuDefaultManualRtsFloor", ModbusProtocolRtu, true, 0, 16},
    {"RtuConfiguredBelowFloor", ModbusProtocolRtu, true, 8, 16},
    {"RtuConfigured", ModbusProtocolRtu, false, 8, 8},
    {"RtuConfiguredAboveFloor", ModbusProtocolRtu, true, 30, 30},
    {"AsciiDefault", ModbusProtocolAscii, true, 0, 50},
    {"AsciiConfigured", ModbusProtocolAscii, false, 8, 8},
};

INSTANTIATE_TEST_SUITE_P(Link, Intervals, testing::ValuesIn(intervalCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The initial 50 is the ASCII default. Changing Protocol alone leaves the time-outs as they were
// until ApplyTimeouts recomputes them.
TEST(Intervals, ProtocolSwitchTakesEffectAtTheNextApplication) {
    ScriptedOperatorDialogs dialogs;
    TModThread link(dialogs, SerialPortResolver());
    link.ManualRts = false;
    link.SetRtuTimeOut(0);
    EXPECT_EQ(link.timeouts().readInterval, 50u);
    link.Protocol = ModbusProtocolRtu;
    EXPECT_EQ(link.timeouts().readInterval, 50u);
    link.ApplyTimeouts();
    EXPECT_EQ(link.timeouts().readInterval, 5u);
}

// The setters store codes that the settings text names: baud 0 and 4 give 1200 and 14400, parity 1
// and 2 give E and O, and data and stop code 1 give 7 and 2. With no port open, no dialog is
// raised.
TEST(SettingsText, NamesTheStoredCodes) {
    ScriptedOperatorDialogs dialogs;
    TModThread link(dialogs, SerialPortResolver());
    link.SetBaudIndex(0);
    link.SetParity(1);
    link.SetDataBits(1);
    link.SetStopBits(1);
    EXPECT_EQ(link.GetSettingsText(), QStringLiteral("1200,E,7,2"));
    link.SetBaudIndex(4);
    link.SetParity(2);
    EXPECT_EQ(link.GetSettingsText(), QStringLiteral("14400,O,7,2"));
    EXPECT_TRUE(dialogs.problems().isEmpty());
}

// Only the read and write exception texts include the error code, and any code outside the known
// results reads "Unknown".
TEST(ResultTexts, CoverEveryCode) {
    EXPECT_EQ(TModThread::resultTextOf(lrNone, 0), QStringLiteral("Last Result: None"));
    EXPECT_EQ(TModThread::resultTextOf(lrNotAbleToSend, 0), QStringLiteral("Last Result: Not Able To Send"));
    EXPECT_EQ(TModThread::resultTextOf(lrAborted, 0), QStringLiteral("Last Result: Aborted"));
    EXPECT_EQ(TModThread::resultTextOf(lrWriteException, 4),
              QStringLiteral("Last Result: Writing not possible (ErrorCode: 4)"));
    EXPECT_EQ(TModThread::resultTextOf(lrCorruptedStructure, 0), QStringLiteral("Last Result: Corrupted Structure"));
    EXPECT_EQ(TModThread::resultTextOf(lrWrongAddress, 0), QStringLiteral("Last Result: Wrong Address Response"));
    EXPECT_EQ(TModThread::resultTextOf(lrWrongFunction, 0), QStringLiteral("Last Result: Wrong Function Response"));
    EXPECT_EQ(TModThread::resultTextOf(lrWrongVariable, 0), QStringLiteral("Last Result: Wrong Variable Response"));
    EXPECT_EQ(TModThread::resultTextOf(lrWrongNumberOfBytes, 0),
              QStringLiteral("Last Result: Wrong Number Of Bytes Response"));
    EXPECT_EQ(TModThread::resultTextOf(lrWrongLength, 0), QStringLiteral("Last Result: Wrong Response Length"));
    EXPECT_EQ(TModThread::resultTextOf(13, 0), QStringLiteral("Last Result: Unknown"));
}

} // namespace
