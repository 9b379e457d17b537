// The link over TCP: Modbus TCP and serial frames over a stream, against the simulator serving on a loopback port and
// against a scripted peer that fails the ways a network fails.
#include "ModThread.h"
#include "ModbusCodec.h"
#include "NetworkAddress.h"
#include "NetworkLine.h"
#include "ScriptedOperatorDialogs.h"
#include "StartedSimulator.h"

#include <QTimer>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Transport = NetworkAddress::Transport;

// Kept short so that every case that waits for a reply that never comes still ends quickly.
constexpr std::uint32_t ResponseTimeOutMs = 300;

// Builds the message box the link is expected to show: the address, then the system's text for the
// error, with an information icon and an Ok button. It must match the shown box exactly for the
// scripted dialogs to accept it.
MessageRequest systemError(const char* caption, const QString& address, int error) {
    return {.text = QStringLiteral("%1: %2").arg(address, QString::fromLocal8Bit(std::strerror(error))),
            .caption = QString::fromLatin1(caption),
            .icon = DialogIcon::Information,
            .buttons = DialogButton::Ok};
}

// The link on COM1, which the address names, with short time-outs and one try, as a test wants them.
struct NetworkLink {
    // The resolver maps COM1 to the address, so opening port 1 reaches the network. With one try,
    // a failing transaction is not repeated.
    explicit NetworkLink(const QString& address) : address(address), link(dialogs, SerialPortResolver({{1, address}})) {
        link.Protocol = ModbusProtocolRtu;
        link.Tries = 1;
        link.SetResponseTimeOut(ResponseTimeOutMs);
    }
    // Port number 1 here is the COM1 that the resolver maps to the address.
    bool open() { return link.OpenPort(1, 3, 0, 0, 0); }
    // Whatever the scripted dialogs report, one item per line; every test expects it to be empty.
    QString problems() const { return dialogs.problems().join(u'\n'); }

    // Declared before link, so address and dialogs are already built when link's constructor takes
    // them.
    QString address;
    ScriptedOperatorDialogs dialogs;
    TModThread link;
};

// The simulator modes stand for the instrument's line as the case names say. Modbus TCP cases show
// that the link's protocol setting does not change what goes over TCP.
TEST(NetworkLink, ReadsAndWritesTheSimulatedInstrumentOverEitherTransport) {
    const struct {
        const char* name;
        Transport transport;
        int simulatorMode;
        std::uint8_t linkProtocol;
    } cases[] = {
        {"Modbus TCP", Transport::ModbusTcp, 1, ModbusProtocolRtu},
        {"Modbus TCP, the link set to ASCII: it carries RTU contents all the same", Transport::ModbusTcp, 1,
         ModbusProtocolAscii},
        {"Modbus TCP to an ASCII instrument behind the gateway", Transport::ModbusTcp, 2, ModbusProtocolRtu},
        {"RTU frames over TCP", Transport::SerialOverTcp, 1, ModbusProtocolRtu},
        {"ASCII frames over TCP", Transport::SerialOverTcp, 2, ModbusProtocolAscii},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim::SimulatorConfig config = simulatorConfig();
        config.instrument.serial = 0x123456;
        config.instrument.line.mode = c.simulatorMode;
        // Port 0 lets the system pick a free port; portPath() then gives the address that was
        // bound.
        config.server.network =
            NetworkAddress{.transport = c.transport, .host = QStringLiteral("127.0.0.1"), .port = 0};
        StartedSimulator simulator(config);
        NetworkLink l(simulator.portPath());
        l.link.Protocol = c.linkProtocol;
        ASSERT_TRUE(l.open()) << l.link.openErrorText().toStdString();

        std::uint8_t serial[3] = {};
        ASSERT_EQ(l.link.ReadRegisters(serial, 1, 165, 3), LinkSuccess) << l.link.trace().toStdString();
        // The 3 register bytes come back low byte first and are assembled here into 0x123456.
        EXPECT_EQ(serial[0] | serial[1] << 8 | serial[2] << 16, 0x123456);
        // 0x000F4240 stored low byte first. The journal below shows it reaches the instrument as
        // the registers 0x000F then 0x4240.
        const std::uint8_t flowRate[4] = {0x40, 0x42, 0x0F, 0x00};
        ASSERT_EQ(l.link.WriteRegisters(flowRate, 1, 34, 4), LinkSuccess) << l.link.trace().toStdString();
        EXPECT_EQ(simulator.value(34), 0x0F4240u);

        const std::vector<sim::JournalEntry> journal = simulator.journal();
        // Exactly two entries prove each call was a single transaction, with no retry.
        ASSERT_EQ(journal.size(), 2u);
        EXPECT_EQ(journal[0].event, sim::JournalEvent::Answered);
        EXPECT_EQ(journal[0].reg, 165);
        EXPECT_EQ(journal[1].event, sim::JournalEvent::Answered);
        EXPECT_EQ(journal[1].data, (std::vector<std::uint16_t>{0x000F, 0x4240}));
        EXPECT_TRUE(l.problems().isEmpty()) << l.problems().toStdString();
    }
}

// A peer on a loopback port that treats each request as the test says. Its answer to any read: the registers 0x0012
// and 0x3456, so a 3-byte read gives 0x123456.
class ScriptedPeer {
public:
    // Answer serves each read. NeverAccept leaves new connections in the queue and requests
    // unread. CloseMidReply sends half a reply and closes. WrongTransactionId alters byte 1 of the
    // reply. AnswerThenClose closes after a full reply.
    enum class Behaviour { Answer, NeverAccept, CloseMidReply, WrongTransactionId, AnswerThenClose };

    // The wake pipe is non-blocking, so both wake() and the drain in serve() return at once. The
    // listener is set up before the thread starts, so address() already knows the port.
    explicit ScriptedPeer(Transport transport) : m_transport(transport) {
        if (pipe2(m_wake, O_NONBLOCK | O_CLOEXEC) != 0)
            throw std::runtime_error("pipe2");
        listenOn(0);
        m_thread = std::thread([this] { serve(); });
    }
    // The thread is stopped and joined before any descriptor is closed, so serve() never polls a
    // closed one.
    ~ScriptedPeer() {
        m_stop = true;
        wake();
        m_thread.join();
        for (const int fd : {m_listen.load(), m_wake[0], m_wake[1]}) {
            if (fd >= 0)
                ::close(fd);
        }
    }
    ScriptedPeer(const ScriptedPeer&) = delete;
    ScriptedPeer& operator=(const ScriptedPeer&) = delete;

    QString address() const {
        return NetworkAddress{.transport = m_transport, .host = QStringLiteral("127.0.0.1"), .port = m_port}.text();
    }
    // The wake makes serve() rebuild its poll set at once with the new behaviour.
    void setBehaviour(Behaviour behaviour) {
        m_behaviour = behaviour;
        wake();
    }
    // Connections to the port are refused until listenAgain().
    void stopListening() {
        // The lock keeps serve() from accepting on the descriptor while it is closed. The exchange
        // to -1 makes serve() leave it out of the next poll.
        const std::lock_guard lock(m_listenMutex);
        ::close(m_listen.exchange(-1));
        wake();
    }
    void listenAgain() {
        // Binds again to the same port, so the address the link already holds becomes reachable
        // again. SO_REUSEADDR in listenOn allows the rebinding.
        listenOn(m_port);
        wake();
    }
    int accepted() const { return m_accepted; }
    // Waits (seconds at most) until the peer has closed as many connections after a reply.
    bool closedAfterReplies(int count) {
        std::unique_lock lock(m_closedMutex);
        // Bounded at five seconds, so a peer that never closes fails the test instead of hanging
        // it.
        return m_closedChanged.wait_for(lock, std::chrono::seconds(5), [&] { return m_closedAfterReply >= count; });
    }

private:
    void listenOn(int port) {
        // With port 0 the kernel picks a free port, and getsockname reads back the one it chose.
        // m_listen is published under the lock only once the socket is listening.
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int reuse = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        socklen_t size = sizeof address;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(fd, 4) != 0 ||
            getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            throw std::runtime_error(std::string("listen: ") + std::strerror(errno));
        m_port = ntohs(address.sin_port);
        const std::lock_guard lock(m_listenMutex);
        m_listen = fd;
    }
    void wake() {
        const char byte = 1;
        // A failed write is ignored: the pipe is non-blocking, and a full pipe already holds a
        // pending wake-up.
        [[maybe_unused]] const ssize_t written = ::write(m_wake[1], &byte, 1);
    }
    // Each round rebuilds the poll set from the current behaviour and listener, then waits without
    // a time limit until a descriptor is ready or wake() is called. rx collects the bytes of the
    // current connection and is cleared on each accept.
    void serve() {
        std::vector<std::uint8_t> rx;
        int client = -1;
        while (!m_stop) {
            std::vector<pollfd> fds{{.fd = m_wake[0], .events = POLLIN, .revents = 0}};
            {
                const std::lock_guard lock(m_listenMutex);
                if (m_behaviour != Behaviour::NeverAccept && m_listen >= 0)
                    fds.push_back({.fd = m_listen, .events = POLLIN, .revents = 0});
            }
            if (client >= 0 && m_behaviour != Behaviour::NeverAccept)
                fds.push_back({.fd = client, .events = POLLIN, .revents = 0});
            poll(fds.data(), fds.size(), -1);
            char sink[16];
            // Drains every pending wake-up, so the next poll blocks again.
            while (::read(m_wake[0], sink, sizeof sink) > 0) {
            }
            for (const pollfd& ready : fds) {
                if (ready.revents == 0 || ready.fd == m_wake[0])
                    continue;
                // Any ready descriptor other than the client was a listener. It is compared with
                // m_listen under the lock because stopListening() may have closed it since the
                // poll.
                if (ready.fd != client) {
                    const std::lock_guard lock(m_listenMutex);
                    if (ready.fd == m_listen) {
                        // A new connection replaces the old one, so the peer serves one client at
                        // a time.
                        if (client >= 0)
                            ::close(client);
                        client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
                        rx.clear();
                        ++m_accepted;
                    }
                    continue;
                }
                // A request that came in with the wake-up that silenced the peer stays unread.
                if (m_behaviour == Behaviour::NeverAccept)
                    continue;
                std::uint8_t buffer[256];
                const ssize_t count = ::recv(client, buffer, sizeof buffer, 0);
                // A recv of 0 means the link closed its end; an error is treated the same way.
                if (count <= 0) {
                    ::close(client);
                    client = -1;
                    continue;
                }
                rx.insert(rx.end(), buffer, buffer + count);
                // A close that answer() asks for is counted separately, for closedAfterReplies().
                if (!answer(client, rx)) {
                    ::close(client);
                    client = -1;
                    {
                        const std::lock_guard lock(m_closedMutex);
                        ++m_closedAfterReply;
                    }
                    m_closedChanged.notify_all();
                }
            }
        }
        if (client >= 0)
            ::close(client);
    }
    // Answers the whole read requests in rx; false when the connection is to be closed.
    bool answer(int client, std::vector<std::uint8_t>& rx) {
        const bool mbap = m_transport == Transport::ModbusTcp;
        const std::size_t requestLength = mbap ? 12 : 8;
        while (rx.size() >= requestLength) {
            std::vector<std::uint8_t> reply;
            // The MBAP reply copies the transaction id and the unit byte, with protocol 0 and a
            // length of 7: the unit byte plus 6 PDU bytes. The serial reply copies the address and
            // gets a CRC, low byte first.
            if (mbap)
                reply = {rx[0], rx[1], 0, 0, 0, 7, rx[6], 3, 4, 0x00, 0x12, 0x34, 0x56};
            else
                reply = {rx[0], 3, 4, 0x00, 0x12, 0x34, 0x56};
            if (!mbap) {
                const std::uint16_t crc = ModbusCrc16(reply.data(), static_cast<int>(reply.size()));
                reply.push_back(static_cast<std::uint8_t>(crc & 0xFF));
                reply.push_back(static_cast<std::uint8_t>(crc >> 8));
            }
            rx.erase(rx.begin(), rx.begin() + static_cast<std::ptrdiff_t>(requestLength));
            // Read once, so one reply is built, cut and closed under a single behaviour even if
            // setBehaviour() runs meanwhile.
            const Behaviour behaviour = m_behaviour;
            if (behaviour == Behaviour::WrongTransactionId)
                reply[1] = static_cast<std::uint8_t>(reply[1] + 1);
            const std::size_t length = behaviour == Behaviour::CloseMidReply ? reply.size() / 2 : reply.size();
            ::send(client, reply.data(), length, MSG_NOSIGNAL);
            if (behaviour == Behaviour::CloseMidReply || behaviour == Behaviour::AnswerThenClose)
                return false;
        }
        return true;
    }

    Transport m_transport;
    int m_wake[2] = {-1, -1};
    std::mutex m_listenMutex;
    std::atomic<int> m_listen{-1};
    int m_port = 0;
    std::atomic<Behaviour> m_behaviour{Behaviour::Answer};
    std::atomic<int> m_accepted{0};
    std::atomic<bool> m_stop{false};
    std::mutex m_closedMutex;
    std::condition_variable m_closedChanged;
    int m_closedAfterReply = 0;
    std::thread m_thread;
};

// A loopback port whose connections wait in the listener's queue and are never accepted: a connection is made
// while the queue has room, and nothing is ever sent on it.
struct SilentListener {
    // The socket is made in fd's initialiser, before this body runs. The address is left zeroed
    // apart from family and host, so port 0 lets the kernel pick, and getsockname reads the port
    // back.
    explicit SilentListener(int backlog) {
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(fd, backlog) != 0 ||
            getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            throw std::runtime_error(std::string("listen: ") + std::strerror(errno));
    }
    ~SilentListener() { ::close(fd); }
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;
    int port() const { return ntohs(address.sin_port); }

    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
};

// Put into the read buffer beforehand, so anything the link stores there on failure shows up.
constexpr std::uint8_t Untouched = 0xEE;

// Reads the peer's value; true when the read succeeded and brought it.
::testing::AssertionResult readsTheValue(NetworkLink& l) {
    std::uint8_t value[3] = {Untouched, Untouched, Untouched};
    if (l.link.ReadRegisters(value, 1, 165, 3) != LinkSuccess)
        return ::testing::AssertionFailure() << "failed: " << l.link.trace().toStdString();
    if ((value[0] | value[1] << 8 | value[2] << 16) != 0x123456)
        return ::testing::AssertionFailure() << "a wrong value";
    return ::testing::AssertionSuccess();
}

// The connection counts: a queued connection that NeverAccept left is accepted once answering
// resumes and is used for recovery (1). After a close mid-reply the link connects again (2). A
// reply with the wrong id is ignored until the time-out, and the same connection goes on (1).
TEST(NetworkLink, EachNetworkFailureIsAClearFailureAndTheNextTransactionConnectsAgain) {
    using B = ScriptedPeer::Behaviour;
    const struct {
        const char* name;
        Transport transport;
        B behaviour;
        // The box the operator sees (caption, and the system's reason with the address), if any.
        const char* caption;
        int error;
        LastResultCode result;
        int connectionsAfterRecovery;
    } cases[] = {
        {"a listening socket that never accepts", Transport::ModbusTcp, B::NeverAccept, nullptr, 0, lrTimedOut, 1},
        {"the same, frames over TCP", Transport::SerialOverTcp, B::NeverAccept, nullptr, 0, lrTimedOut, 1},
        {"the peer closes mid-reply", Transport::ModbusTcp, B::CloseMidReply, "ReadFile - GetLastError", ECONNRESET,
         lrTimedOut, 2},
        {"the same, frames over TCP", Transport::SerialOverTcp, B::CloseMidReply, "ReadFile - GetLastError", ECONNRESET,
         lrTimedOut, 2},
        {"a reply with another transaction id", Transport::ModbusTcp, B::WrongTransactionId, nullptr, 0, lrTimedOut, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPeer peer(c.transport);
        NetworkLink l(peer.address());
        ASSERT_TRUE(l.open());
        peer.setBehaviour(c.behaviour);
        if (c.caption)
            l.dialogs.expectMessage(systemError(c.caption, peer.address(), c.error), DialogButton::Ok);
        std::uint8_t value[3] = {Untouched, Untouched, Untouched};
        EXPECT_EQ(l.link.ReadRegisters(value, 1, 165, 3), LinkFailed);
        EXPECT_EQ(l.link.lastResult(), c.result);
        // Even half a reply, or a reply with the wrong id, must not reach the caller's buffer.
        EXPECT_EQ(value[0], Untouched) << "nothing taken as the answer";

        peer.setBehaviour(B::Answer);
        EXPECT_TRUE(readsTheValue(l));
        EXPECT_EQ(peer.accepted(), c.connectionsAfterRecovery);
        EXPECT_TRUE(l.problems().isEmpty()) << l.problems().toStdString();
    }
}

// Open fails with the system's reason next to the address. The read then tries to connect, fails
// again with a box and lrNotAbleToSend, and once the peer listens, a read connects by itself.
TEST(NetworkLink, ARefusedConnectionIsSaidWithTheAddressUntilThePeerListens) {
    ScriptedPeer peer(Transport::ModbusTcp);
    peer.stopListening();
    NetworkLink l(peer.address());
    EXPECT_FALSE(l.open());
    EXPECT_EQ(l.link.openError(), ECONNREFUSED);
    EXPECT_EQ(l.link.openErrorText(), peer.address() + QStringLiteral(": Connection refused"));

    l.dialogs.expectMessage(systemError("CreateFile - GetLastError", peer.address(), ECONNREFUSED), DialogButton::Ok);
    // A null buffer is passed, since the read must fail before any data could be stored.
    EXPECT_EQ(l.link.ReadRegisters(nullptr, 1, 165, 3), LinkFailed);
    EXPECT_EQ(l.link.lastResult(), lrNotAbleToSend);

    peer.listenAgain();
    EXPECT_TRUE(readsTheValue(l));
    // Only one connection was ever accepted; the refused attempts were never queued.
    EXPECT_EQ(peer.accepted(), 1);
    EXPECT_TRUE(l.problems().isEmpty()) << l.problems().toStdString();
}

TEST(NetworkLink, AConnectionThatIsNotMadeEndsAtItsTimeOutWhileTheEventsRun) {
    // A listener whose queue is full, with one connection never accepted: the kernel drops further connections'
    // first packets, as a host that does not answer does.
    const SilentListener listener(0);
    // This connection fills the zero backlog. It is kept until the end, so the link's connection
    // is never completed.
    const int queued = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(::connect(queued, reinterpret_cast<const sockaddr*>(&listener.address), sizeof listener.address), 0);

    NetworkLink l(QStringLiteral("tcp://127.0.0.1:%1").arg(listener.port()));
    bool eventsRan = false;
    // Fires only if the event loop runs while open() waits for the connection.
    QTimer::singleShot(0, [&] { eventsRan = true; });
    EXPECT_FALSE(l.open());
    EXPECT_TRUE(eventsRan) << "the window goes on while the connection is being made";
    EXPECT_EQ(l.link.openError(), ETIMEDOUT);
    // The time-out ends the open with ETIMEDOUT and no box, as problems() below shows.
    EXPECT_EQ(l.link.openErrorText(), l.address + QStringLiteral(": Connection timed out"));
    EXPECT_TRUE(l.problems().isEmpty()) << l.problems().toStdString();
    ::close(queued);
}

// closedAfterReplies(1) makes sure the second read starts on a connection the peer has already
// closed. That read must connect again without a failure, so two connections are accepted.
TEST(NetworkLink, APeerThatClosedBetweenTransactionsIsConnectedToAgainWithoutAFailure) {
    for (const Transport transport : {Transport::ModbusTcp, Transport::SerialOverTcp}) {
        ScriptedPeer peer(transport);
        peer.setBehaviour(ScriptedPeer::Behaviour::AnswerThenClose);
        NetworkLink l(peer.address());
        ASSERT_TRUE(l.open());
        EXPECT_TRUE(readsTheValue(l));
        // Between the transactions: the peer has closed before the next request goes out.
        ASSERT_TRUE(peer.closedAfterReplies(1));
        EXPECT_TRUE(readsTheValue(l));
        EXPECT_EQ(peer.accepted(), 2);
        EXPECT_TRUE(l.problems().isEmpty()) << l.problems().toStdString();
    }
}

// A read that waits on a peer which never answers ends at a cancel from another thread, as on a serial line; a
// cancel given before the read ends it too, and a discarded one is forgotten. The peer is a listener's queue: the
// connection is made there and nothing is ever sent.
TEST(NetworkLine, ACancelEndsAPendingReadOrTheNextOne) {
    using Clock = std::chrono::steady_clock;
    const SilentListener listener(4);
    // Both schemes go to a connection that is queued and never answered, since the listener's
    // queue has room for 4.
    for (const char* scheme : {"tcp", "socket"}) {
        SCOPED_TRACE(scheme);
        NetworkLine line;
        ASSERT_EQ(line.open(std::string(scheme) + "://127.0.0.1:" + std::to_string(listener.port())), 0);
        // With a total of 60000 ms, only the cancel can end the read well inside the 30-second
        // bound.
        ASSERT_EQ(line.setTimeouts({.readInterval = 20, .readTotalConstant = 60000}), 0);
        std::uint8_t buffer[16] = {};
        int received = -1;
        auto start = Clock::now();
        std::thread canceller([&line] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            line.cancelRead();
        });
        EXPECT_EQ(line.read(buffer, 16, received), 0);
        canceller.join();
        EXPECT_EQ(received, 0);
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(30)) << "a pending read ends at the cancel";

        // A cancel given with no read pending stays armed and ends the next read at once.
        line.cancelRead();
        start = Clock::now();
        EXPECT_EQ(line.read(buffer, 16, received), 0);
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(30)) << "a cancel before the read ends the read";

        // A total of 100 ms, with the cancel discarded, means the read must run out its own
        // time-out, so at least 90 ms pass.
        ASSERT_EQ(line.setTimeouts({.readInterval = 20, .readTotalConstant = 100}), 0);
        line.cancelRead();
        line.discardCancel();
        start = Clock::now();
        EXPECT_EQ(line.read(buffer, 16, received), 0);
        EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(90)) << "a discarded cancel is forgotten";
    }
}

TEST(NetworkLink, AddressesAreReadAsOperatorsWriteThem) {
    const struct {
        const char* text;
        std::optional<NetworkAddress> expected;
    } cases[] = {
        {"tcp://10.0.0.5:502", NetworkAddress{Transport::ModbusTcp, QStringLiteral("10.0.0.5"), 502}},
        {"tcp://gateway", NetworkAddress{Transport::ModbusTcp, QStringLiteral("gateway"), 502}},
        {"TCP://[::1]:1502", NetworkAddress{Transport::ModbusTcp, QStringLiteral("::1"), 1502}},
        {"socket://10.0.0.6:4001", NetworkAddress{Transport::SerialOverTcp, QStringLiteral("10.0.0.6"), 4001}},
        {"socket://10.0.0.6", std::nullopt},
        {"tcp://10.0.0.5:0", std::nullopt},
        {"tcp://10.0.0.5:65536", std::nullopt},
        {"tcp://", std::nullopt},
        {"tcp://a b:502", std::nullopt},
        {"udp://10.0.0.5:502", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(NetworkAddress::parse(QString::fromLatin1(c.text)), c.expected);
    }
    // text() writes the scheme in lower case and puts the brackets back around an IPv6 host.
    EXPECT_EQ(NetworkAddress::parse(QStringLiteral("TCP://[::1]:1502"))->text(), QStringLiteral("tcp://[::1]:1502"));
}

} // namespace
