/*
 * Exercises PosixSerialLine against a pseudo-terminal pair, where the line opens the slave path
 * and the test plays the device through the master descriptor. Timing checks measure elapsed time
 * with a steady clock and use bounds far apart, so a read that stops on the wrong rule misses them
 * by seconds. Device-side writes run on helper threads with sleeps, so the line's read is already
 * waiting when bytes or cancels arrive. Input that comes late is awaited with inputArrived() and
 * then purged, so it cannot leak into the next read.
 */
#include "PosixSerialLine.h"

#include "SerialPortResolver.h"

#include <chrono>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// A steady clock is used so changes to the wall clock cannot shorten or stretch the measured time.
long long msSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// A pseudo-terminal pair: the line under test opens the slave path, the test talks through the master.
class PseudoTerminal : public testing::Test {
protected:
    void SetUp() override {
        char name[256] = {};
        // An ASSERT that fails in SetUp skips the test body, so every test starts from an open
        // line.
        ASSERT_EQ(openpty(&m_master, &m_slave, name, nullptr, nullptr), 0);
        m_path = name;
        ASSERT_EQ(m_line.open(m_path), 0);
        // Configuring with default settings before each test means no test relies on how the
        // terminal was left.
        ASSERT_EQ(m_line.configure({}), 0);
    }
    void TearDown() override {
        m_line.close();
        ::close(m_slave);
        // A test may already have closed the master, and it marks that by setting m_master to -1.
        if (m_master >= 0)
            ::close(m_master);
    }
    void sendFromDevice(const std::string& bytes) {
        ASSERT_EQ(::write(m_master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // True once what the device sent has reached the line's input (a pseudo-terminal passes it on a moment later).
    bool inputArrived() {
        // This polls the slave descriptor directly, which does not consume the input; it returns
        // false only if nothing arrives within 10 s.
        pollfd input{.fd = m_slave, .events = POLLIN, .revents = 0};
        return poll(&input, 1, 10000) == 1;
    }

    int m_master = -1;
    int m_slave = -1;
    std::string m_path;
    PosixSerialLine m_line;
};

TEST_F(PseudoTerminal, IsRecognisedAndOpenedExclusively) {
    EXPECT_TRUE(m_line.isPseudoTerminal());
    PosixSerialLine second;
    // While the first line holds the port, a second open fails with EBUSY and leaves that object
    // closed.
    EXPECT_EQ(second.open(m_path), EBUSY);
    EXPECT_FALSE(second.isOpen());
    m_line.close();
    EXPECT_EQ(second.open(m_path), 0) << "a closed port is free again";
}

TEST_F(PseudoTerminal, MissingDeviceIsReported) {
    PosixSerialLine line;
    EXPECT_EQ(line.open("/dev/duzozar-no-such-port"), ENOENT);
    EXPECT_FALSE(line.isOpen());
}

TEST_F(PseudoTerminal, AcceptsEverySettingTheLinkUses) {
    // 9 baud rates times 3 parities times 2 data-bit counts times 2 stop-bit counts make 108
    // combinations, and each must configure cleanly.
    for (const int baud : {1200, 2400, 4800, 9600, 14400, 19200, 38400, 57600, 115200}) {
        for (const char parity : {'N', 'E', 'O'}) {
            for (const int dataBits : {8, 7}) {
                for (const int stopBits : {1, 2}) {
                    const SerialLineSettings settings{
                        .baudRate = baud, .dataBits = dataBits, .parity = parity, .stopBits = stopBits};
                    EXPECT_EQ(m_line.configure(settings), 0) << baud << parity << dataBits << stopBits;
                }
            }
        }
    }
    EXPECT_EQ(m_line.setRts(true), 0);
    EXPECT_EQ(m_line.setRts(false), 0);
    // The expectation is any non-zero code, not a particular errno.
    EXPECT_NE(m_line.enableDriverRts(), 0) << "a pseudo-terminal has no RS-485 direction control";
}

TEST_F(PseudoTerminal, ReadEndsAtTheTotalTimeOutWhenNothingComes) {
    ASSERT_EQ(m_line.setTimeouts({.readInterval = 20, .readTotalConstant = 150}), 0);
    std::uint8_t buffer[400] = {};
    int received = -1;
    const auto start = Clock::now();
    // With no bytes at all, the read still returns 0 (success) with received 0, and only after the
    // 150 ms total.
    EXPECT_EQ(m_line.read(buffer, 400, received), 0);
    EXPECT_EQ(received, 0);
    EXPECT_GE(msSince(start), 150);
}

TEST_F(PseudoTerminal, ReadEndsAfterSilenceFollowingTheFirstBytes) {
    // "late" follows seconds after "abc", long past the 40 ms interval and long before the 10 s total: a read that
    // ended on the total would hold both.
    ASSERT_EQ(m_line.setTimeouts({.readInterval = 40, .readTotalConstant = 10000}), 0);
    std::thread device([this] {
        // The 50 ms head start makes the read already wait when "abc" arrives.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        sendFromDevice("abc");
        std::this_thread::sleep_for(std::chrono::milliseconds(2000));
        sendFromDevice("late");
    });
    std::uint8_t buffer[400] = {};
    int received = 0;
    EXPECT_EQ(m_line.read(buffer, 400, received), 0);
    // The join comes before the second read, so "late" is already waiting and that read returns it
    // at once.
    device.join();
    EXPECT_EQ(std::string(buffer, buffer + received), "abc") << "the read must end on the interval, not the total";
    EXPECT_EQ(m_line.read(buffer, 400, received), 0);
    EXPECT_EQ(std::string(buffer, buffer + received), "late");
}

TEST_F(PseudoTerminal, ReadEndsWhenTheBufferIsFull) {
    // An interval of a minute: a read that waited for the silence after the bytes would take that long.
    ASSERT_EQ(m_line.setTimeouts({.readInterval = 60000, .readTotalConstant = 120000}), 0);
    // The bytes are sent before the read starts, so all 10 are available and only the 4-byte
    // buffer can end the read early.
    sendFromDevice("0123456789");
    std::uint8_t buffer[4] = {};
    int received = 0;
    const auto start = Clock::now();
    EXPECT_EQ(m_line.read(buffer, 4, received), 0);
    EXPECT_EQ(std::string(buffer, buffer + received), "0123");
    // 30 s lies well below the 60 s interval and far above normal scheduling delay.
    EXPECT_LT(msSince(start), 30000);
}

TEST_F(PseudoTerminal, CancelEndsAPendingReadOrTheNextOne) {
    // The device speaks seconds later, long before the read total: a read that the cancel did not end holds its bytes.
    ASSERT_EQ(m_line.setTimeouts({.readInterval = 20, .readTotalConstant = 60000}), 0);
    const auto speakLater = [this](const std::string& bytes) {
        return std::thread([this, bytes] {
            // Two seconds is far past the 50 ms cancel and far short of the 60 s total.
            std::this_thread::sleep_for(std::chrono::milliseconds(2000));
            sendFromDevice(bytes);
        });
    };
    std::uint8_t buffer[16] = {};
    int received = -1;
    std::thread device = speakLater("x");
    std::thread canceller([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        m_line.cancelRead();
    });
    EXPECT_EQ(m_line.read(buffer, 16, received), 0);
    canceller.join();
    device.join();
    EXPECT_EQ(received, 0) << "a pending read ends at the cancel";
    // The purge waits until "x" has actually arrived; otherwise it could run first and the late
    // byte would satisfy the next read.
    ASSERT_TRUE(inputArrived());
    m_line.purgeReceive();

    device = speakLater("y");
    // This cancel is issued before any read is pending, and it must still end the next read.
    m_line.cancelRead();
    EXPECT_EQ(m_line.read(buffer, 16, received), 0);
    device.join();
    EXPECT_EQ(received, 0) << "a cancel before the read ends the read";
    ASSERT_TRUE(inputArrived());
    m_line.purgeReceive();

    // A cancel that came too late for its read is forgotten: the next read waits its time-out.
    ASSERT_EQ(m_line.setTimeouts({.readInterval = 20, .readTotalConstant = 100}), 0);
    m_line.cancelRead();
    // discardCancel drops the cancel that is still pending, so the read below runs its full 100
    // ms.
    m_line.discardCancel();
    const auto start = Clock::now();
    EXPECT_EQ(m_line.read(buffer, 16, received), 0);
    EXPECT_GE(msSince(start), 100);
}

TEST_F(PseudoTerminal, WritesReachTheDeviceAndPurgeDropsStaleInput) {
    const std::uint8_t frame[] = {0x01, 0x03, 0x00, 0x02, 0x00, 0x01, 0x25, 0xCA};
    int written = 0;
    EXPECT_EQ(m_line.write(frame, 8, written), 0);
    EXPECT_EQ(written, 8);
    std::uint8_t seen[8] = {};
    // The master sees exactly the 8 bytes the line wrote, in one read.
    EXPECT_EQ(::read(m_master, seen, 8), 8);
    EXPECT_TRUE(std::equal(frame, frame + 8, seen));

    sendFromDevice("stale");
    // The purge happens only once "stale" has reached the input; a purge that ran before the bytes
    // arrived would let them through.
    ASSERT_TRUE(inputArrived());
    m_line.purgeReceive();
    ASSERT_EQ(m_line.setTimeouts({.readInterval = 20, .readTotalConstant = 100}), 0);
    int received = -1;
    std::uint8_t buffer[16] = {};
    EXPECT_EQ(m_line.read(buffer, 16, received), 0);
    EXPECT_EQ(received, 0);
}

TEST_F(PseudoTerminal, VanishedDeviceEndsTheReadWithAnError) {
    ::close(m_master);
    m_master = -1;
    ASSERT_EQ(m_line.setTimeouts({.readInterval = 20, .readTotalConstant = 2000}), 0);
    std::uint8_t buffer[16] = {};
    int received = -1;
    EXPECT_EQ(m_line.read(buffer, 16, received), EIO);
}

TEST(SerialPortResolver, MapsComNumbersThroughItsTable) {
    // The resolver is built from a table of COM numbers to paths, and a number missing from the
    // table yields an empty path.
    SerialPortResolver custom({{7, QStringLiteral("/dev/pts/9")}});
    EXPECT_EQ(custom.devicePath(7), QStringLiteral("/dev/pts/9"));
    EXPECT_TRUE(custom.devicePath(1).isEmpty());
}

} // namespace
