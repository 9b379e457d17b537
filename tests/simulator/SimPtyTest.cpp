// The simulator serving on a real pseudo-terminal: framing by silence and by CR LF, line speed, pacing, symlink.

#include "SimPtyClient.h"
#include "SimTestSupport.h"
#include "Simulator.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <mutex>
#include <poll.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

using namespace sim;
using namespace simtest;

namespace {

class SimPtyTest : public ::testing::Test {
protected:
    void start(SimulatorConfig config = {}) {
        m_simulator = std::make_unique<Simulator>(config);
        m_simulator->setJournalCallback([this](const JournalEntry& entry) {
            {
                std::lock_guard lock(m_mutex);
                m_entries.push_back(entry);
            }
            m_journalChanged.notify_all();
        });
        QString error;
        ASSERT_TRUE(m_simulator->start(error)) << error.toStdString();
    }

    std::vector<JournalEntry> entries() {
        std::lock_guard lock(m_mutex);
        return m_entries;
    }

    // Waits (seconds at most) until the journal holds count entries, and returns it.
    std::vector<JournalEntry> entriesOnceThereAre(std::size_t count) {
        std::unique_lock lock(m_mutex);
        m_journalChanged.wait_for(lock, std::chrono::seconds(10), [&] { return m_entries.size() >= count; });
        return m_entries;
    }

    static std::vector<std::uint8_t> rtuRead(std::uint16_t reg, std::uint16_t count, std::uint8_t slave = 1) {
        return withCrc(readAdu(slave, reg, count));
    }

    static std::size_t rtuReadReplySize(std::uint16_t count) { return 5u + 2u * count; }

    // The journal is declared first so that it outlives the simulator, whose thread records into it until it stops.
    std::mutex m_mutex;
    std::condition_variable m_journalChanged;
    std::vector<JournalEntry> m_entries;
    std::unique_ptr<Simulator> m_simulator;
};

// How long a frame that must go unanswered is watched for a reply once the instrument has journaled it: a reply
// would follow the journal entry at once.
constexpr int NoReplyWaitMs = 500;

TEST_F(SimPtyTest, ServesOnThePtyBehindTheSymlinkAndRemovesItOnStop) {
    QTemporaryDir dir;
    SimulatorConfig config;
    config.server.linkPath = dir.filePath(QStringLiteral("instrument"));
    start(config);
    EXPECT_EQ(QFileInfo(config.server.linkPath).symLinkTarget(), m_simulator->portPath());
    {
        PtyClient client(config.server.linkPath);
        ASSERT_TRUE(client.isOpen());
        const std::vector<std::uint8_t> reply = client.transact(rtuRead(165, 2), rtuReadReplySize(2));
        EXPECT_EQ(reply, withCrc({1, 3, 4, 0, 0, 0x04, 0xD2}));
    }
    m_simulator->stop();
    EXPECT_FALSE(QFileInfo(config.server.linkPath).isSymLink());
}

TEST_F(SimPtyTest, RtuFramesEndOnSilence) {
    // At 1200 baud a frame ends after 29 ms of silence.
    SimulatorConfig config;
    config.instrument.line.speedIndex = 0;
    start(config);
    PtyClient client(m_simulator->portPath(), 1200);
    ASSERT_TRUE(client.isOpen());
    const std::vector<std::uint8_t> request = rtuRead(2, 2);

    // Bytes that follow one another closely, each written on its own, are one frame. A busy machine may hold this
    // writer back between two bytes for longer than the frame-end silence, which cuts the frame as a line would: such
    // a try gets no reply and is made again.
    bool answered = false;
    for (int attempt = 0; attempt < 10 && !answered; ++attempt) {
        for (std::uint8_t byte : request)
            client.send({byte});
        answered = client.receive(rtuReadReplySize(2), 2000).size() == rtuReadReplySize(2);
    }
    EXPECT_TRUE(answered);

    // A pause of many character times in the middle cuts the frame in two broken ones.
    const std::size_t before = entries().size();
    client.send(std::vector<std::uint8_t>(request.begin(), request.begin() + 4));
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    client.send(std::vector<std::uint8_t>(request.begin() + 4, request.end()));
    const std::vector<JournalEntry> journal = entriesOnceThereAre(before + 2);
    ASSERT_EQ(journal.size(), before + 2);
    EXPECT_EQ(journal[before].event, JournalEvent::BadFrame);
    EXPECT_EQ(journal[before + 1].event, JournalEvent::BadFrame);
    EXPECT_TRUE(client.receive(1, NoReplyWaitMs).empty());
}

TEST_F(SimPtyTest, AsciiFramesEndAtCrLfWhateverThePauses) {
    SimulatorConfig config;
    config.instrument.line.mode = 2;
    start(config);
    PtyClient client(m_simulator->portPath());
    const std::vector<std::uint8_t> request = asAscii(readAdu(1, 165, 2));
    client.send(std::vector<std::uint8_t>(request.begin(), request.begin() + 7));
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    client.send(std::vector<std::uint8_t>(request.begin() + 7, request.end()));
    const std::vector<std::uint8_t> expected = asAscii({1, 3, 4, 0, 0, 0x04, 0xD2});
    EXPECT_EQ(client.receive(expected.size(), 5000), expected);
}

TEST_F(SimPtyTest, AMasterAtAnotherSpeedIsNotHeard) {
    start();
    PtyClient client(m_simulator->portPath(), 19200);
    const auto expectIgnored = [&](const char* when) {
        SCOPED_TRACE(when);
        const std::size_t before = entries().size();
        client.send(rtuRead(2, 2));
        const std::vector<JournalEntry> journal = entriesOnceThereAre(before + 1);
        ASSERT_EQ(journal.size(), before + 1);
        EXPECT_EQ(journal.back().event, JournalEvent::Ignored);
        EXPECT_TRUE(client.receive(1, NoReplyWaitMs).empty());
    };
    expectIgnored("master at 19200, instrument at 9600");
    ASSERT_TRUE(client.setBaud(9600));
    EXPECT_EQ(client.transact(rtuRead(2, 2), rtuReadReplySize(2)).size(), rtuReadReplySize(2));

    // After the instrument has been told to run at 19200 baud, it is the other way round.
    EXPECT_EQ(client.transact(withCrc(writeAdu(1, 144, {5})), 8).size(), 8u);
    expectIgnored("master at 9600, instrument at 19200");
    ASSERT_TRUE(client.setBaud(19200));
    EXPECT_EQ(client.transact(rtuRead(2, 2), rtuReadReplySize(2)).size(), rtuReadReplySize(2));
}

TEST_F(SimPtyTest, AnySpeedAnswersWhateverTheMasterSet) {
    SimulatorConfig config;
    config.server.anySpeed = true;
    start(config);
    PtyClient client(m_simulator->portPath(), 38400);
    EXPECT_EQ(client.transact(rtuRead(2, 2), rtuReadReplySize(2)).size(), rtuReadReplySize(2));
}

TEST_F(SimPtyTest, PacedRepliesTakeTheirWireTimeAndDelayedOnesTheirDelay) {
    SimulatorConfig config;
    config.instrument.line.speedIndex = 0; // 1200 baud: 10 bits a byte, 8.3 ms
    config.instrument.model = *SimModel::parse(QStringLiteral("R410-A-LP"));
    config.server.pace = true;
    start(config);
    PtyClient client(m_simulator->portPath(), 1200);
    auto started = std::chrono::steady_clock::now();
    const std::vector<std::uint8_t> reply = client.transact(rtuRead(8220, 32), rtuReadReplySize(32), 10000);
    auto elapsed = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(reply.size(), rtuReadReplySize(32));
    // 69 bytes at 1200 baud take 575 ms, after the 15 ms communication delay.
    EXPECT_GE(elapsed, std::chrono::milliseconds(585));

    FaultRule delay;
    delay.kind = FaultKind::Delay;
    delay.delayMs = 400;
    m_simulator->addFault(delay);
    started = std::chrono::steady_clock::now();
    EXPECT_EQ(client.transact(rtuRead(2, 2), rtuReadReplySize(2), 10000).size(), rtuReadReplySize(2));
    elapsed = std::chrono::steady_clock::now() - started;
    EXPECT_GE(elapsed, std::chrono::milliseconds(400));
}

TEST_F(SimPtyTest, PacedRequestsTakeTheirWireTimeBeforeTheReplyStarts) {
    // At 1200 baud a character takes 8.33 ms. A reply cannot be complete before the request has crossed the line,
    // the instrument has seen the frame end (RTU: 3.5 characters), waited its 15 ms communication delay and sent
    // every reply byte.
    struct Case {
        const char* what;
        int mode;
        int instrumentSpeedIndex;
        bool anySpeed;
        std::vector<std::uint8_t> request;
        std::size_t replySize;
        int earliestMs;
    };
    const Case cases[] = {
        {"RTU: 8 + 3.5 + 9 characters", 1, 0, false, rtuRead(165, 2), rtuReadReplySize(2), 185},
        {"ASCII: 17 + 19 characters", 2, 0, false, asAscii(readAdu(1, 165, 2)), 19, 314},
        {"any speed paces at the master's 1200 baud, not the instrument's 9600", 1, 3, true, rtuRead(165, 2),
         rtuReadReplySize(2), 185},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimulatorConfig config;
        config.instrument.line.mode = c.mode;
        config.instrument.line.speedIndex = c.instrumentSpeedIndex;
        config.server.pace = true;
        config.server.anySpeed = c.anySpeed;
        start(config);
        PtyClient client(m_simulator->portPath(), 1200);
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(client.transact(c.request, c.replySize, 10000).size(), c.replySize);
        EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(c.earliestMs));
        m_simulator->stop();
    }
}

TEST_F(SimPtyTest, RestartSilenceAndAddressChangeHoldOnTheLine) {
    // A restart silence of seconds: the read right after the restart surely falls into it.
    SimulatorConfig config;
    config.restartMs = 2000;
    start(config);
    PtyClient client(m_simulator->portPath());
    EXPECT_EQ(client.transact(withCrc(writeAdu(1, 25, {0xA50F})), 8), withCrc({1, 16, 0, 25, 0, 1}));
    // The silence began when the acknowledgement went out.
    const auto silenceEnds = std::chrono::steady_clock::now() + std::chrono::milliseconds(config.restartMs);
    client.send(rtuRead(2, 2));
    std::vector<JournalEntry> journal = entriesOnceThereAre(2);
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(journal[1].event, JournalEvent::Ignored);
    EXPECT_EQ(journal[1].note, QStringLiteral("restarting"));
    EXPECT_TRUE(client.receive(1, NoReplyWaitMs).empty());
    std::this_thread::sleep_until(silenceEnds);
    EXPECT_EQ(client.transact(rtuRead(2, 2), rtuReadReplySize(2)).size(), rtuReadReplySize(2));

    EXPECT_EQ(client.transact(withCrc(writeAdu(1, 145, {9})), 8), withCrc({1, 16, 0, 145, 0, 1}));
    const std::size_t before = entries().size();
    client.send(rtuRead(2, 2, 1));
    journal = entriesOnceThereAre(before + 1);
    ASSERT_EQ(journal.size(), before + 1);
    EXPECT_EQ(journal.back().event, JournalEvent::OtherAddress);
    EXPECT_TRUE(client.receive(1, NoReplyWaitMs).empty());
    EXPECT_EQ(client.transact(rtuRead(2, 2, 9), rtuReadReplySize(2)), withCrc({9, 3, 4, 0, 0, 0x04, 0xD2}));
    EXPECT_EQ(m_simulator->line().address, 9);
}

// A pty pair stands in for a serial device: the simulator opens the slave side as its device, the test is the line.
TEST_F(SimPtyTest, ADeviceIsSetRawWithoutFlowControlAndFollowsTheInstrumentsSpeed) {
    const int line = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(line, 0);
    ASSERT_EQ(grantpt(line), 0);
    ASSERT_EQ(unlockpt(line), 0);
    const QString devicePath = QString::fromLocal8Bit(ptsname(line));
    // A device left with hardware flow control by an earlier program would hold every reply back.
    const int device = ::open(ptsname(line), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(device, 0);
    termios tio{};
    ASSERT_EQ(tcgetattr(device, &tio), 0);
    tio.c_cflag |= CRTSCTS;
    ASSERT_EQ(tcsetattr(device, TCSANOW, &tio), 0);

    SimulatorConfig config;
    config.server.devicePath = devicePath;
    start(config);
    ASSERT_EQ(tcgetattr(device, &tio), 0);
    EXPECT_EQ(tio.c_cflag & CRTSCTS, 0u);
    EXPECT_EQ(cfgetospeed(&tio), static_cast<speed_t>(B9600));

    auto transact = [line](const std::vector<std::uint8_t>& request, std::size_t expected) {
        EXPECT_EQ(::write(line, request.data(), request.size()), static_cast<ssize_t>(request.size()));
        std::vector<std::uint8_t> reply;
        std::uint8_t buffer[64];
        pollfd fd{.fd = line, .events = POLLIN, .revents = 0};
        while (reply.size() < expected && poll(&fd, 1, 5000) > 0) {
            const ssize_t count = ::read(line, buffer, sizeof buffer);
            if (count <= 0)
                break;
            reply.insert(reply.end(), buffer, buffer + count);
        }
        return reply;
    };
    EXPECT_EQ(transact(withCrc(writeAdu(1, 144, {5})), 8), withCrc({1, 16, 0, 144, 0, 1}));
    EXPECT_EQ(transact(rtuRead(160, 1), rtuReadReplySize(1)), withCrc({1, 3, 2, 0x01, 0x9A}));
    ASSERT_EQ(tcgetattr(device, &tio), 0);
    EXPECT_EQ(cfgetospeed(&tio), static_cast<speed_t>(B19200)) << "the device runs at the instrument's new speed";
    m_simulator->stop();
    ::close(device);
    ::close(line);
}

} // namespace
