// The bus scan against the simulated instrument paced at wire time: its short time-outs still let the instrument's
// reply in at every speed and framing, and the link gets its own settings back afterwards.
#include "BusScan.h"

#include "ModThread.h"
#include "ScriptedOperatorDialogs.h"
#include "Simulator.h"

#include <gtest/gtest.h>

namespace {

// One scan case: the speed index and framing the instrument is set to, and the bus address it
// answers at.
struct ScanCase {
    const char* name;
    int baudIndex;
    bool rtu;
    std::uint8_t address;
};

class ScanFinds : public testing::TestWithParam<ScanCase> {};

// The link is opened with the other framing and another speed (index 0 or 6 gives 3, index 3 gives
// 5), so the scan must change both to reach the instrument, and the checks after it show they come
// back.
TEST_P(ScanFinds, TheInstrumentAtItsAddressWithTheQuickTimeOut) {
    const ScanCase& c = GetParam();
    sim::SimulatorConfig config;
    // The instrument's speed list matches the link's up to 9600 and at 19200 and 38400.
    config.instrument.line = {.address = c.address, .mode = c.rtu ? 1 : 2, .speedIndex = c.baudIndex};
    config.server.pace = true;
    sim::Simulator simulator(config);
    QString error;
    ASSERT_TRUE(simulator.start(error)) << error.toStdString();

    ScriptedOperatorDialogs dialogs;
    TModThread link(dialogs, SerialPortResolver({{1, simulator.portPath()}}));
    link.Protocol = c.rtu ? ModbusProtocolAscii : ModbusProtocolRtu;
    link.Tries = 3;
    ASSERT_TRUE(link.OpenPort(1, c.baudIndex == 3 ? 5 : 3, 0, 0, 0));
    link.SetResponseTimeOut(500);
    {
        // One speed, one framing and two addresses: address - 1 first, where nothing answers, then
        // the instrument's own. For Rtu9600 that is 246, then 247, hence two steps.
        BusScan scan(
            link,
            {.baudIndexes = {c.baudIndex}, .rtu = {c.rtu}, .firstAddress = c.address - 1, .lastAddress = c.address});
        ASSERT_EQ(scan.stepCount(), 2);
        // Step 0's time-out is below the link's 500 ms, yet probe(1) still gets the paced reply
        // in.
        EXPECT_LT(scan.timeOutMs(scan.step(0)), 500);
        EXPECT_FALSE(scan.probe(0));
        // While the scan exists the link makes a single try per probe.
        EXPECT_EQ(link.Tries, 1);
        EXPECT_TRUE(scan.probe(1)) << link.resultText().toStdString();
    }
    // The scan was destroyed at the closing brace; the link's speed, framing, tries and time-out
    // are back to what was set before it.
    EXPECT_EQ(link.baudIndex(), c.baudIndex == 3 ? 5 : 3);
    EXPECT_EQ(link.Protocol, c.rtu ? ModbusProtocolAscii : ModbusProtocolRtu);
    EXPECT_EQ(link.Tries, 3);
    EXPECT_EQ(link.responseTimeOut(), 500u);
    EXPECT_TRUE(dialogs.problems().isEmpty()) << dialogs.problems().join(u'\n').toStdString();
}

const ScanCase scanCases[] = {
    {"Rtu1200", 0, true, 17},   {"Ascii1200", 0, false, 2}, {"Rtu9600", 3, true, 247},
    {"Ascii9600", 3, false, 9}, {"Rtu38400", 6, true, 100},
};

INSTANTIATE_TEST_SUITE_P(BusScan, ScanFinds, testing::ValuesIn(scanCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BusScan, StepsGoThroughAddressesFirstAndKeepTheFoundLineWhenAsked) {
    sim::SimulatorConfig config;
    config.instrument.line = {.address = 4, .mode = 2, .speedIndex = 5};
    // Not paced here, unlike the cases above, so the twelve probes run quickly.
    sim::Simulator simulator(config);
    QString error;
    ASSERT_TRUE(simulator.start(error)) << error.toStdString();
    ScriptedOperatorDialogs dialogs;
    TModThread link(dialogs, SerialPortResolver({{1, simulator.portPath()}}));
    link.Protocol = ModbusProtocolRtu;
    ASSERT_TRUE(link.OpenPort(1, 3, 0, 0, 0));
    {
        BusScan scan(link, {.baudIndexes = {3, 5}, .rtu = {true, false}, .firstAddress = 3, .lastAddress = 5});
        // Two speeds × two framings × three addresses gives 12 steps.
        ASSERT_EQ(scan.stepCount(), 12);
        int found = -1;
        for (int index = 0; index < scan.stepCount() && found < 0; ++index) {
            if (scan.probe(index))
                found = index;
        }
        // RTU 9600, RTU 19200, ASCII 9600 (three addresses each), then ASCII 19200 address 4.
        ASSERT_EQ(found, 10);
        EXPECT_EQ(scan.step(found).address, 4);
        // Asked to keep the found line, the link stays at ASCII and speed index 5 after the scan,
        // while its tries still return to 3.
        scan.keepFoundLine();
    }
    EXPECT_EQ(link.baudIndex(), 5);
    EXPECT_EQ(link.Protocol, ModbusProtocolAscii);
    EXPECT_EQ(link.Tries, 3);
}

} // namespace
