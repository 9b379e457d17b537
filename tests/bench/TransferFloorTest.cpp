// The floor of a transfer, on a hand-computed journal: at 10000 baud and 10 bits a character takes exactly 1 ms.

#include "TransferFloor.h"

#include <gtest/gtest.h>

using namespace bench;

namespace {

sim::JournalEntry answered(std::uint8_t function, std::uint16_t count, int exception = 0) {
    return sim::JournalEntry{.event = sim::JournalEvent::Answered,
                             .address = 1,
                             .function = function,
                             .reg = 14,
                             .count = count,
                             .exception = exception};
}

TEST(TransferFloorTest, FrameSizesOfEveryReplyKindInBothFramings) {
    struct Case {
        const char* what;
        sim::JournalEntry entry;
        FrameSizes rtu;
        FrameSizes ascii;
    };
    const Case cases[] = {
        {"read of one register", answered(3, 1), {8, 7}, {17, 15}},
        {"read of 32 registers", answered(3, 32), {8, 69}, {17, 139}},
        {"write of one register", answered(16, 1), {11, 8}, {23, 17}},
        {"write of three registers", answered(16, 3), {15, 8}, {31, 17}},
        {"read refused", answered(3, 2, 2), {8, 5}, {17, 11}},
        {"write refused", answered(16, 1, 3), {11, 5}, {23, 11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(frameSizes(c.entry, false).request, c.rtu.request);
        EXPECT_EQ(frameSizes(c.entry, false).reply, c.rtu.reply);
        EXPECT_EQ(frameSizes(c.entry, true).request, c.ascii.request);
        EXPECT_EQ(frameSizes(c.entry, true).reply, c.ascii.reply);
    }
}

TEST(TransferFloorTest, EachExchangeTakesTheLongerOfDrainAndArrivalThenTheLongerSilence) {
    // A one-register read (8 + 7 characters) and a one-register write (11 + 8), RTU frame end 3.5 ms, communication
    // delay 15 ms.
    const std::vector<sim::JournalEntry> journal{answered(3, 1), answered(16, 1)};
    const InstrumentTurnaround instrument{.rtuFrameEndMs = 3.5, .replyDelayMs = 15};
    struct Case {
        const char* what;
        bool ascii;
        LinkWaits link;
        double floor;
    };
    const Case cases[] = {
        // read: 8 + 3.5 + 15 + 7 = 33.5; write: 11 + 3.5 + 15 + 8 = 37.5; each + 5 ms silence
        {"arrival beyond the drain", false, {.drainMs = 12, .silenceMs = 5, .writeTakesWireTime = false}, 81},
        // the 40 ms drain outlasts both arrivals
        {"drain beyond the arrival", false, {.drainMs = 40, .silenceMs = 5, .writeTakesWireTime = false}, 90},
        // the 3.5 ms frame silence runs within the 5 ms read interval
        {"frame silence within the read interval",
         false,
         {.drainMs = 12, .silenceMs = 5, .frameSilenceMs = 3.5, .writeTakesWireTime = false},
         81},
        // the bare line: arrivals of 33.5 and 37.5 ms, each followed by the 3.5 ms frame silence
        {"frame silence alone", false, {.frameSilenceMs = 3.5}, 78},
        // the drain starts after the request's wire time: 8 + max(40, 25.5) + 5 and 11 + max(40, 26.5) + 5
        {"write returns after the wire time", false, {.drainMs = 40, .silenceMs = 5, .writeTakesWireTime = true}, 109},
        // no frame-end silence: 17 + 15 + 15 = 47 and 23 + 15 + 17 = 55, each + 50 ms
        {"ASCII ends at the line end", true, {.drainMs = 12, .silenceMs = 50, .writeTakesWireTime = false}, 202},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LineTiming line{.baud = 10000, .characterBits = 10, .ascii = c.ascii};
        const std::optional<double> floor = floorMs(journal, line, c.link, instrument);
        ASSERT_TRUE(floor.has_value());
        EXPECT_DOUBLE_EQ(*floor, c.floor);
    }
}

TEST(TransferFloorTest, AJournalWithAnUnansweredRequestHasNoFloor) {
    sim::JournalEntry lost = answered(3, 1);
    lost.event = sim::JournalEvent::Unanswered;
    const LineTiming line{.baud = 9600, .characterBits = 10, .ascii = false};
    EXPECT_FALSE(floorMs({answered(3, 1), lost}, line, LinkWaits{}, InstrumentTurnaround{}).has_value());
    EXPECT_EQ(floorMs({}, line, LinkWaits{}, InstrumentTurnaround{}), 0.0);
}

} // namespace
