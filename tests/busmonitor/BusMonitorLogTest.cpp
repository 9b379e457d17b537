/*
 * Tests BusMonitorLog, which keeps added frames up to a capacity clamped to a fixed range. Its
 * counters of requests, retries, time-outs and errors cover every frame added until clear. It
 * turns frames into fixed-column lines, a file text with header and counters, and decoded
 * descriptions that use register labels. Hidden registers and the reveal switch are settings of
 * the log that act when a frame is added, masking the data bytes the stored frame keeps. Small
 * builders make request and reply frames for slave 1 and function 3.
 */
#include "BusMonitorLog.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace {

// Milliseconds since the epoch for a local time of day on one fixed day. lineText shows that time
// of day back, so at(14, 3, 5, 7) prints as 14:03:05.007.
qint64 at(int hour, int minute, int second, int ms) {
    return QDateTime(QDate(2026, 12, 13), QTime(hour, minute, second, ms)).toMSecsSinceEpoch();
}

// A request with the given attempt number. Attempts past 1 count as retries, so three tries give 2
// retries. An unsent request gets result NotSent.
LinkFrame request(int attempt, bool sent = true) {
    return LinkFrame{.attempt = attempt,
                     .slave = 1,
                     .function = 3,
                     .result = sent ? LinkFrameResult::Sent : LinkFrameResult::NotSent};
}

// A reply from slave 1 to function 3. check is the link's last result, which chooses the text of a
// WrongReply.
LinkFrame reply(LinkFrameResult result, LastResultCode check = lrSuccess) {
    return LinkFrame{.request = false, .slave = 1, .function = 3, .result = result, .lastResult = check};
}

// One parameter set; its name becomes the test's name after cleaning.
struct CountCase {
    const char* name;
    std::vector<LinkFrame> frames;
    BusMonitorLog::Counters expected;
};

class BusMonitorCounters : public ::testing::TestWithParam<CountCase> {};

// Every frame fits in the default capacity, so all of them are kept as well as counted.
TEST_P(BusMonitorCounters, countRequestsRetriesTimeOutsAndErrors) {
    BusMonitorLog log;
    for (const LinkFrame& frame : GetParam().frames)
        log.add(frame);
    EXPECT_EQ(log.counters(), GetParam().expected);
    EXPECT_EQ(log.frames().size(), GetParam().frames.size());
}

// A request counts once per transaction, not per attempt, and every TimeOut reply counts as a
// time-out but not an error. Checksum, framing, wrong-reply, abort and exception replies are
// errors. An unsent request counts as an error and not as a request.
INSTANTIATE_TEST_SUITE_P(
    Transactions, BusMonitorCounters,
    ::testing::Values(
        CountCase{"answered", {request(1), reply(LinkFrameResult::Ok)}, {.requests = 1}},
        CountCase{"silent slave, three tries",
                  {request(1), reply(LinkFrameResult::TimeOut), request(2), reply(LinkFrameResult::TimeOut), request(3),
                   reply(LinkFrameResult::TimeOut)},
                  {.requests = 1, .retries = 2, .timeOuts = 3}},
        CountCase{"checksum error, then answered",
                  {request(1), reply(LinkFrameResult::ChecksumError), request(2), reply(LinkFrameResult::Ok)},
                  {.requests = 1, .retries = 1, .errors = 1}},
        CountCase{"exception", {request(1), reply(LinkFrameResult::Exception)}, {.requests = 1, .errors = 1}},
        CountCase{"wrong reply, framing error and abort",
                  {request(1), reply(LinkFrameResult::WrongReply, lrWrongAddress), request(2),
                   reply(LinkFrameResult::FramingError), request(3), reply(LinkFrameResult::Aborted)},
                  {.requests = 1, .retries = 2, .errors = 3}},
        CountCase{"request not sent", {request(1, false)}, {.errors = 1}}),
    [](const ::testing::TestParamInfo<CountCase>& info) {
        // Test names may hold only letters, digits and underscores, so every other character
        // becomes '_'. For example, "silent slave, three tries" gives "silent_slave__three_tries".
        std::string name = info.param.name;
        std::replace_if(
            name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
        return name;
    });

// Twenty-five frames with times 0 to 24 go into a capacity of 10. The oldest frames are dropped
// first, leaving 15 to 24, while all 25 requests stay counted. clear then empties both.
TEST(BusMonitorLog, keepsOnlyTheLastFramesButCountsThemAll) {
    BusMonitorLog log(10);
    for (int i = 0; i < 25; ++i) {
        LinkFrame frame = request(1);
        frame.time = i;
        log.add(frame);
    }
    ASSERT_EQ(log.frames().size(), 10u);
    EXPECT_EQ(log.frames().front().time, 15);
    EXPECT_EQ(log.frames().back().time, 24);
    EXPECT_EQ(log.counters().requests, 25);

    log.clear();
    EXPECT_TRUE(log.frames().empty());
    EXPECT_EQ(log.counters(), BusMonitorLog::Counters{});
}

// Zero and negative sizes rise to the minimum, 1 << 30 falls to the maximum, and 500 is kept as it
// is.
TEST(BusMonitorLog, capacityStaysWithinItsRange) {
    EXPECT_EQ(BusMonitorLog(0).capacity(), BusMonitorLog::MinimumCapacity);
    EXPECT_EQ(BusMonitorLog(-5).capacity(), BusMonitorLog::MinimumCapacity);
    EXPECT_EQ(BusMonitorLog(500).capacity(), 500);
    EXPECT_EQ(BusMonitorLog(1 << 30).capacity(), BusMonitorLog::MaximumCapacity);
}

// A sent request has no result text. A WrongReply's text comes from the link's last result, while
// checksum and framing errors share one last result and differ only by the frame's own result.
TEST(BusMonitorLog, resultTexts) {
    const std::pair<LinkFrame, const char*> cases[] = {
        {request(1), ""},
        {request(1, false), "not sent"},
        {reply(LinkFrameResult::Ok), "ok"},
        {LinkFrame{.request = false, .result = LinkFrameResult::Exception, .exceptionCode = 2}, "exception 2"},
        {reply(LinkFrameResult::TimeOut, lrTimedOut), "time-out"},
        {reply(LinkFrameResult::ChecksumError, lrCorruptedStructure), "checksum error"},
        {reply(LinkFrameResult::FramingError, lrCorruptedStructure), "framing error"},
        {reply(LinkFrameResult::WrongReply, lrWrongAddress), "wrong address"},
        {reply(LinkFrameResult::WrongReply, lrWrongFunction), "wrong function"},
        {reply(LinkFrameResult::WrongReply, lrWrongVariable), "wrong register"},
        {reply(LinkFrameResult::WrongReply, lrWrongNumberOfBytes), "wrong byte count"},
        {reply(LinkFrameResult::WrongReply, lrWrongLength), "wrong length"},
        {reply(LinkFrameResult::Aborted, lrAborted), "aborted"},
    };
    for (const auto& [frame, text] : cases)
        EXPECT_EQ(BusMonitorLog::resultText(frame).toStdString(), text);
}

// Lines follow the header's fixed columns. A reply with no bytes ends after its result with no
// padding, and ASCII bytes keep the colon and show CR and LF escaped. A frame with no slave or
// function shows dashes. The request's register bytes 00 A0 decode to "read 160 count 1", while
// the exception reply leaves that column blank.
TEST(BusMonitorLog, linesShowTimeDirectionSlaveFunctionResultAndBytes) {
    const LinkFrame sent{
        .time = at(14, 3, 5, 7), .slave = 1, .function = 3, .bytes = QByteArray::fromHex("010300a00001842a")};
    const LinkFrame exception{.time = at(14, 3, 5, 61),
                              .request = false,
                              .slave = 1,
                              .function = 0x83,
                              .bytes = QByteArray::fromHex("018302c0f1"),
                              .result = LinkFrameResult::Exception,
                              .lastResult = lrReadException,
                              .exceptionCode = 2};
    const LinkFrame silence{.time = at(14, 3, 6, 500),
                            .request = false,
                            .slave = 7,
                            .function = 16,
                            .result = LinkFrameResult::TimeOut,
                            .lastResult = lrTimedOut};
    const LinkFrame ascii{.time = at(9, 0, 0, 0),
                          .protocol = ModbusProtocolAscii,
                          .slave = 1,
                          .function = 3,
                          .bytes = QByteArrayLiteral(":010300A000015B\r\n")};
    const LinkFrame garbage{.time = at(9, 0, 0, 40),
                            .request = false,
                            .bytes = QByteArray::fromHex("ff"),
                            .result = LinkFrameResult::FramingError,
                            .lastResult = lrCorruptedStructure};

    EXPECT_EQ(BusMonitorLog::headerText().toStdString(),
              "Time          Dir  Slave   Fn  Result             Frame                                     Bytes");
    EXPECT_EQ(BusMonitorLog::lineText(sent).toStdString(),
              "14:03:05.007  TX       1    3                     read 160 count 1                          01 03 00 A0 "
              "00 01 84 2A");
    EXPECT_EQ(BusMonitorLog::lineText(exception).toStdString(),
              "14:03:05.061  RX       1    3  exception 2                                                  01 83 02 C0 "
              "F1");
    EXPECT_EQ(BusMonitorLog::lineText(silence).toStdString(), "14:03:06.500  RX       7   16  time-out");
    EXPECT_EQ(BusMonitorLog::lineText(ascii).toStdString(),
              "09:00:00.000  TX       1    3                     read 160 count 1                          : 01 03 00 "
              "A0 00 01 5B  \\r \\n");
    EXPECT_EQ(BusMonitorLog::lineText(garbage).toStdString(),
              "09:00:00.040  RX       -    -  framing error                                                FF");
}

// What each frame asks or answers, beside its bytes: the register and count of a request, the values of a write and
// of a read's reply (of the transaction's first register), the parameter's label where the register has one, and
// nothing of a frame the link's checks refused or whose data are hidden.
TEST(BusMonitorLog, framesAreDecodedWithTheParametersLabels) {
    // Builds a frame of the transaction at register 34 with count 2. An RTU frame takes its
    // function from the second byte; any other frame gets 3.
    const auto frame = [](bool request, LinkFrameResult result, const QByteArray& bytes,
                          std::uint8_t protocol = ModbusProtocolRtu) {
        return LinkFrame{
            .request = request,
            .protocol = protocol,
            .slave = 1,
            .function = protocol == ModbusProtocolRtu && bytes.size() > 1 ? static_cast<std::uint8_t>(bytes.at(1)) : 3,
            .bytes = bytes,
            .result = result,
            .firstRegister = 34,
            .registerCount = 2};
    };
    // Only register 34 has a label; an empty label adds no parenthesis.
    const RegisterLabels labels = [](int reg) {
        return reg == 34 ? QStringLiteral("K-factor") : QString();
    };
    // Values are read as big-endian 16-bit words: 00 0F 42 40 gives 15 and 16960, and the write's
    // 00 11 42 41 gives 17 and 16961. Exceptions, checksum errors and time-outs decode to nothing.
    const struct {
        const char* name;
        LinkFrame frame;
        const char* decoded;
    } cases[] = {
        {"read request", frame(true, LinkFrameResult::Sent, QByteArray::fromHex("010300220002ffff")),
         "read 34 count 2 (K-factor)"},
        {"read reply", frame(false, LinkFrameResult::Ok, QByteArray::fromHex("010304000f4240ffff")),
         "registers from 34 (K-factor) = 15, 16960"},
        {"write request", frame(true, LinkFrameResult::Sent, QByteArray::fromHex("0110002200020400114241ffff")),
         "write 34 count 2 (K-factor) = 17, 16961"},
        {"write reply", frame(false, LinkFrameResult::Ok, QByteArray::fromHex("011000220002ffff")),
         "written 34 count 2 (K-factor)"},
        {"unlabelled register", frame(true, LinkFrameResult::Sent, QByteArray::fromHex("010300a50002ffff")),
         "read 165 count 2"},
        {"ASCII read request",
         frame(true, LinkFrameResult::Sent, QByteArrayLiteral(":010300220002D8\r\n"), ModbusProtocolAscii),
         "read 34 count 2 (K-factor)"},
        {"exception reply", frame(false, LinkFrameResult::Exception, QByteArray::fromHex("018302ffff")), ""},
        {"checksum error", frame(false, LinkFrameResult::ChecksumError, QByteArray::fromHex("010304000f4240ffff")), ""},
        {"time-out", frame(false, LinkFrameResult::TimeOut, QByteArray()), ""},
    };
    // Each case is checked through the free decoder and also in the line of a log that carries the
    // same labels.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(linkFrameDecodedText(c.frame, labels).toStdString(), c.decoded);
        BusMonitorLog log;
        log.setRegisterLabels(labels);
        log.add(c.frame);
        // An empty expectation is skipped here, since every line contains the empty string.
        if (*c.decoded != '\0') {
            EXPECT_TRUE(log.line(log.frames().back()).contains(QLatin1String(c.decoded)));
        }
    }

    // A hidden register's value stays out of the decoding too.
    BusMonitorLog log;
    // Only 35, the second register of the 34 to 35 transaction, is hidden, yet the values of both
    // the whole reply and the whole write are withheld. These decodings pass no labels, so no
    // label shows.
    log.setHiddenRegisters({35});
    log.add(cases[1].frame);
    log.add(cases[2].frame);
    EXPECT_EQ(linkFrameDecodedText(log.frames().at(0)).toStdString(), "registers from 34 = <hidden>");
    EXPECT_EQ(linkFrameDecodedText(log.frames().at(1)).toStdString(), "write 34 count 2 = <hidden>");
}

// Register 168 is hidden: a frame of a transaction that includes it keeps no data, whatever else it reads or writes.
TEST(BusMonitorLog, keepsTheDataOfAHiddenRegisterOutOfItsFrames) {
    // Builds a frame of any function and register range; requests are Sent and replies Ok.
    const auto frame = [](bool request, int function, int first, int count, const QByteArray& bytes,
                          std::uint8_t protocol = ModbusProtocolRtu) {
        return LinkFrame{.request = request,
                         .protocol = protocol,
                         .slave = 1,
                         .function = function,
                         .bytes = bytes,
                         .result = request ? LinkFrameResult::Sent : LinkFrameResult::Ok,
                         .firstRegister = first,
                         .registerCount = count};
    };
    // Once a frame's range covers 168, frames that carry data (write requests and read replies)
    // are cut after the byte count, checksum included; 166 with count 4 is one such range. Frames
    // without data stay whole, as do ranges that miss 168, such as 167 alone or 170 with count 2.
    // The unreadable reply, with function -1, is masked by its range alone, and the ASCII frame
    // keeps its colon.
    const struct {
        const char* name;
        LinkFrame frame;
        const char* bytes;
    } cases[] = {
        {"write request", frame(true, 16, 168, 1, QByteArray::fromHex("011000a800010212d5ffff")),
         "01 10 00 A8 00 01 02 <hidden>"},
        {"read reply", frame(false, 3, 168, 1, QByteArray::fromHex("01030212d5ffff")), "01 03 02 <hidden>"},
        {"read reply over several registers",
         frame(false, 3, 166, 4, QByteArray::fromHex("0103080000000012d50000ffff")), "01 03 08 <hidden>"},
        {"ASCII write request",
         frame(true, 16, 168, 1, QByteArrayLiteral(":011000A800010212D5FF\r\n"), ModbusProtocolAscii),
         ": 01 10 00 A8 00 01 02 <hidden>"},
        {"unreadable reply", frame(false, -1, 168, 1, QByteArray::fromHex("01030212d5")), "01 03 02 <hidden>"},
        {"read request", frame(true, 3, 168, 1, QByteArray::fromHex("010300a80001ffff")), "01 03 00 A8 00 01 FF FF"},
        {"write reply", frame(false, 16, 168, 1, QByteArray::fromHex("011000a80001ffff")), "01 10 00 A8 00 01 FF FF"},
        {"exception reply", frame(false, 0x83, 168, 1, QByteArray::fromHex("018302ffff")), "01 83 02 FF FF"},
        {"another register", frame(false, 3, 170, 2, QByteArray::fromHex("01030400001234ffff")),
         "01 03 04 00 00 12 34 FF FF"},
        {"the register before", frame(false, 3, 167, 1, QByteArray::fromHex("01030212d5ffff")), "01 03 02 12 D5 FF FF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BusMonitorLog log;
        log.setHiddenRegisters({168});
        log.add(c.frame);
        EXPECT_TRUE(BusMonitorLog::lineText(log.frames().back()).endsWith(QLatin1String(c.bytes)))
            << BusMonitorLog::lineText(log.frames().back()).toStdString();
        // Revealed, every frame keeps its bytes.
        log.setHiddenRevealed(true);
        // Revealing acts on frames added afterwards, so this second copy keeps its original bytes.
        log.add(c.frame);
        EXPECT_EQ(log.frames().back().bytes, c.frame.bytes);
    }
}

// The file text is the header, one line per frame, an empty line and the counters, which makes
// five entries for two frames.
TEST(BusMonitorLog, textForAFileHasTheHeaderTheFramesAndTheCounters) {
    BusMonitorLog log;
    LinkFrame sent = request(1);
    sent.time = at(10, 0, 0, 0);
    LinkFrame timedOut = reply(LinkFrameResult::TimeOut, lrTimedOut);
    timedOut.time = at(10, 0, 0, 500);
    log.add(sent);
    log.add(timedOut);
    const QStringList text = log.text();
    ASSERT_EQ(text.size(), 5);
    EXPECT_EQ(text[0], BusMonitorLog::headerText());
    EXPECT_TRUE(text[1].startsWith(QStringLiteral("10:00:00.000  TX"))) << text[1].toStdString();
    EXPECT_TRUE(text[2].startsWith(QStringLiteral("10:00:00.500  RX"))) << text[2].toStdString();
    EXPECT_EQ(text[3], QString());
    EXPECT_EQ(text[4].toStdString(), "Requests: 1   Retries: 0   Time-outs: 1   Errors: 0");
}

} // namespace
