/*
 * Serves a Slave to TCP masters from one poll loop over a wake pipe, the listening socket and one
 * socket per client. Received bytes are cut into requests either as Modbus TCP with an MBAP header
 * or as RTU or ASCII frames sent as they are over the stream. Each request reaches the slave under
 * the shared mutex. Its reply waits in the single Pending slot until its delay has passed, and
 * requests from any client that come meanwhile are ignored. Sockets to drop are gathered in
 * m_dropped and closed only at the end of a pass, so client entries and the pending fd stay valid
 * during it.
 */
#include "SimNetServer.h"

#include "ModbusTypes.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sim {

namespace {

constexpr int ModeAscii = 2;
constexpr int MbapHeaderLength = 7;
constexpr int MbapMaxLength = 254;
constexpr std::size_t MaxRequestBytes = 1024;
constexpr qint64 NsPerMs = 1000000;

qint64 nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QString systemError(const QString& what, int error) {
    return QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(error)));
}

// The length of the RTU request at the front of bytes by its function: 0 while too little has come to tell, -1 for
// a function whose requests have no length the instrument knows.
int rtuRequestLength(const std::vector<std::uint8_t>& bytes) {
    // A read request is address, function, two start bytes, two count bytes and two CRC bytes, 8
    // in all. A write request adds a byte count at offset 6 and that many data bytes, so a count
    // of 4 gives 13.
    if (bytes.size() < 2)
        return 0;
    if (bytes[1] == ModbusReadHoldingRegisters)
        return 8;
    if (bytes[1] != ModbusWriteMultipleRegisters)
        return -1;
    return bytes.size() < 7 ? 0 : 9 + bytes[6];
}

} // namespace

NetServer::NetServer(Slave& slave, std::mutex& mutex, NetworkAddress listenOn)
    : m_slave(slave), m_mutex(mutex), m_address(std::move(listenOn)) {}

NetServer::~NetServer() {
    close();
}

bool NetServer::open(QString& error) {
    // The pipe is made first so that requestStop can wake run; on a later failure the open
    // descriptors stay for close() to release.
    if (pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        error = systemError(QStringLiteral("pipe2"), errno);
        return false;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    const QByteArray host = m_address.host.toUtf8();
    const std::string service = std::to_string(m_address.port);
    if (const int failure = getaddrinfo(host.constData(), service.c_str(), &hints, &found); failure != 0) {
        error = QStringLiteral("%1: %2").arg(m_address.host, QString::fromLocal8Bit(gai_strerror(failure)));
        return false;
    }
    int failure = 0;
    m_listen = ::socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int reuse = 1;
    // The steps stop at the first failure, and errno is saved before freeaddrinfo can change it.
    if (m_listen < 0 || setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse) != 0 ||
        ::bind(m_listen, found->ai_addr, found->ai_addrlen) != 0 || ::listen(m_listen, 8) != 0)
        failure = errno;
    freeaddrinfo(found);
    if (failure != 0) {
        error = systemError(QStringLiteral("listen on %1 port %2").arg(m_address.host).arg(m_address.port), failure);
        return false;
    }
    // The bound port is read back so that port 0 reports the port the system chose.
    sockaddr_storage bound{};
    socklen_t size = sizeof bound;
    getsockname(m_listen, reinterpret_cast<sockaddr*>(&bound), &size);
    m_address.port = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                                       : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
    return true;
}

QString NetServer::portPath() const {
    return m_address.text();
}

void NetServer::close() {
    for (const Client& client : m_clients)
        ::close(client.fd);
    m_clients.clear();
    // Every descriptor is set to -1, so close may be called again, as the destructor does.
    for (int* fd : {&m_listen, &m_wake[0], &m_wake[1]}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

void NetServer::requestStop() {
    // write is async-signal-safe; on a full nonblocking pipe the byte is lost, but a wake is then
    // already pending.
    const char byte = 1;
    if (m_wake[1] >= 0) {
        [[maybe_unused]] const ssize_t written = ::write(m_wake[1], &byte, 1);
    }
}

void NetServer::acceptClient() {
    // A failed accept is ignored, and the next poll reports the listening socket again.
    const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0)
        return;
    const int noDelay = 1;
    // Without Nagle's delay, short replies leave at once.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
    m_clients.push_back(Client{.fd = fd, .rx = {}});
}

void NetServer::dropClient(int fd) {
    // A client can be marked twice in one pass, and this keeps each fd closed once.
    if (std::find(m_dropped.begin(), m_dropped.end(), fd) == m_dropped.end())
        m_dropped.push_back(fd);
}

// Returns false when the stream cannot be cut into requests, and the caller then drops the client.
bool NetServer::takeRequests(Client& client) {
    std::vector<std::uint8_t>& rx = client.rx;
    for (;;) {
        if (modbusTcp()) {
            if (rx.size() < MbapHeaderLength)
                return true;
            // The MBAP length counts the unit byte and the PDU after the six header bytes; for
            // example, 00 01 00 00 00 06 and six more bytes make one 12-byte request with
            // transaction 1.
            const int length = (rx[4] << 8) | rx[5];
            if (length < 2 || length > MbapMaxLength)
                return false;
            if (rx.size() < static_cast<std::size_t>(6 + length))
                return true;
            const auto id = static_cast<std::uint16_t>((rx[0] << 8) | rx[1]);
            const bool modbus = rx[2] == 0 && rx[3] == 0;
            std::vector<std::uint8_t> adu(rx.begin() + 6, rx.begin() + 6 + length);
            rx.erase(rx.begin(), rx.begin() + 6 + length);
            // A protocol other than 0 is consumed without a reply.
            if (!modbus)
                continue;
            std::vector<std::uint8_t> frame;
            {
                const std::lock_guard lock(m_mutex);
                // The ADU goes through the slave's frameReply, and the result is handled as a
                // frame with the transaction id kept for the reply.
                frame = m_slave.frameReply(std::move(adu));
            }
            handleFrame(client.fd, frame.data(), static_cast<int>(frame.size()), id);
            continue;
        }
        int mode = 0;
        {
            const std::lock_guard lock(m_mutex);
            // The mode is read afresh for each request, so a frame that changes it takes effect
            // for the next one.
            mode = m_slave.line().mode;
        }
        std::size_t length = 0;
        if (mode == ModeAscii) {
            // Bytes before ':' are dropped; the frame runs to LF, and an unfinished tail over
            // MaxRequestBytes drops the client.
            const auto start = std::find(rx.begin(), rx.end(), ':');
            rx.erase(rx.begin(), start);
            const auto lf = std::find(rx.begin(), rx.end(), '\n');
            if (lf == rx.end())
                return rx.size() <= MaxRequestBytes;
            length = static_cast<std::size_t>(lf - rx.begin()) + 1;
        } else {
            const int needed = rtuRequestLength(rx);
            if (needed == 0 || static_cast<std::size_t>(needed) > rx.size())
                return rx.size() <= MaxRequestBytes;
            // A function of unknown length takes the whole buffer as one frame.
            length = needed < 0 ? rx.size() : static_cast<std::size_t>(needed);
        }
        const std::vector<std::uint8_t> frame(rx.begin(), rx.begin() + static_cast<std::ptrdiff_t>(length));
        rx.erase(rx.begin(), rx.begin() + static_cast<std::ptrdiff_t>(length));
        handleFrame(client.fd, frame.data(), static_cast<int>(frame.size()), 0);
        if (rx.empty())
            return true;
    }
}

void NetServer::handleFrame(int fd, const std::uint8_t* frame, int length, std::uint16_t transactionId) {
    const std::lock_guard lock(m_mutex);
    // The one pending slot serves all clients, so a second request waits for nothing and is only
    // noted.
    if (m_pending.active) {
        m_slave.noteIgnored(QStringLiteral("busy replying"));
        return;
    }
    std::optional<Outgoing> outgoing = m_slave.onFrame(frame, length);
    // A hang-up fault drops the client that sent the frame.
    if (m_slave.takeHangUp())
        dropClient(fd);
    if (!outgoing)
        return;
    std::vector<std::uint8_t> bytes = std::move(outgoing->bytes);
    if (modbusTcp()) {
        // The reply's address and PDU behind an MBAP header; a reply whose checksum is spoilt never leaves.
        const std::optional<std::vector<std::uint8_t>> adu =
            m_slave.unframe(bytes.data(), static_cast<int>(bytes.size()));
        // When unframe gives nothing, the pending reply is empty: nothing is sent, but afterReply
        // still runs.
        bytes.clear();
        if (adu) {
            const auto size = static_cast<std::uint16_t>(adu->size());
            bytes = {
                static_cast<std::uint8_t>(transactionId >> 8), static_cast<std::uint8_t>(transactionId & 0xFF), 0, 0,
                static_cast<std::uint8_t>(size >> 8),          static_cast<std::uint8_t>(size & 0xFF)};
            bytes.insert(bytes.end(), adu->begin(), adu->end());
        }
    }
    m_pending = Pending{.fd = fd,
                        .bytes = std::move(bytes),
                        .transactionId = transactionId,
                        .dueNs = nowNs() + NsPerMs * outgoing->delayMs,
                        .effects = outgoing->effects,
                        .active = true};
}

void NetServer::sendPending() {
    if (!m_pending.active || nowNs() < m_pending.dueNs)
        return;
    // A client dropped since its request gets nothing, yet the effects are still applied and the
    // slot is freed.
    const bool connected = std::any_of(m_clients.begin(), m_clients.end(),
                                       [this](const Client& client) { return client.fd == m_pending.fd; });
    std::size_t sent = 0;
    while (connected && sent < m_pending.bytes.size()) {
        const ssize_t count =
            ::send(m_pending.fd, m_pending.bytes.data() + sent, m_pending.bytes.size() - sent, MSG_NOSIGNAL);
        if (count > 0) {
            sent += static_cast<std::size_t>(count);
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        // A master that takes nothing more within a second has gone.
        pollfd room{.fd = m_pending.fd, .events = POLLOUT, .revents = 0};
        // A send that returns 0, or fails with anything but EAGAIN, is taken as a lost master too.
        if (count == 0 || errno != EAGAIN || poll(&room, 1, 1000) <= 0) {
            dropClient(m_pending.fd);
            break;
        }
    }
    const std::lock_guard lock(m_mutex);
    m_pending.active = false;
    m_slave.afterReply(m_pending.effects);
}

bool NetServer::run(QString& error) {
    std::vector<pollfd> fds;
    for (;;) {
        fds.clear();
        fds.push_back({.fd = m_wake[0], .events = POLLIN, .revents = 0});
        fds.push_back({.fd = m_listen, .events = POLLIN, .revents = 0});
        for (const Client& client : m_clients)
            fds.push_back({.fd = client.fd, .events = POLLIN, .revents = 0});
        int waitMs = -1;
        if (m_pending.active)
            waitMs = static_cast<int>(std::max<qint64>(0, (m_pending.dueNs - nowNs() + NsPerMs - 1) / NsPerMs));
        if (poll(fds.data(), fds.size(), waitMs) < 0 && errno != EINTR) {
            error = systemError(QStringLiteral("poll"), errno);
            return false;
        }
        // A stop request wins over any other event in the same pass.
        if (fds[0].revents & POLLIN)
            return true;
        if (fds[1].revents & POLLIN)
            acceptClient();
        for (std::size_t index = 2; index < fds.size(); ++index) {
            // POLLHUP or POLLERR also set revents, and the recv that follows returns 0 or an
            // error, which drops the client.
            if (fds[index].revents == 0)
                continue;
            const auto client = std::find_if(m_clients.begin(), m_clients.end(),
                                             [&](const Client& each) { return each.fd == fds[index].fd; });
            std::uint8_t buffer[512];
            const ssize_t count = ::recv(client->fd, buffer, sizeof buffer, 0);
            if (count < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            if (count <= 0) {
                dropClient(client->fd);
                continue;
            }
            client->rx.insert(client->rx.end(), buffer, buffer + count);
            if (!takeRequests(*client))
                dropClient(client->fd);
        }
        sendPending();
        for (const int fd : m_dropped) {
            ::close(fd);
            std::erase_if(m_clients, [fd](const Client& client) { return client.fd == fd; });
            // A pending reply for a closed socket keeps its slot but no longer matches any client,
            // so sendPending only applies its effects.
            if (m_pending.fd == fd)
                m_pending.fd = -1;
        }
        m_dropped.clear();
    }
}

} // namespace sim
