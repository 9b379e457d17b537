#include "NetworkLine.h"

#include "ModbusCodec.h"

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

namespace {

using Clock = std::chrono::steady_clock;

// MBAP header: transaction id, protocol id, length (unit id and PDU), unit id.
constexpr int MbapHeaderLength = 7;
// The longest PDU of Modbus, and the unit id before it.
constexpr int MbapMaxLength = 254;

// Milliseconds left until deadline, at least 0; -1 for no deadline.
int remainingMs(const std::optional<Clock::time_point>& deadline) {
    // poll treats -1 as waiting without end.
    if (!deadline)
        return -1;
    // Rounding up keeps a deadline 0.3 ms away from becoming 0, which would make poll return at
    // once before the deadline.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
    // A deadline already past gives 0, so poll only checks and returns.
    return static_cast<int>(std::max<long long>(0, left));
}

} // namespace

NetworkLine::~NetworkLine() {
    close();
}

int NetworkLine::open(const std::string& devicePath) {
    // Reopening closes the old socket first and drops any bytes still buffered from it.
    close();
    m_resolveFailure.clear();
    const std::optional<NetworkAddress> address = NetworkAddress::parse(QString::fromStdString(devicePath));
    if (!address)
        return EINVAL;
    m_address = *address;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const QByteArray host = m_address.host.toUtf8();
    const std::string service = std::to_string(m_address.port);
    if (const int failure = getaddrinfo(host.constData(), service.c_str(), &hints, &found); failure != 0) {
        // EAI_SYSTEM means the reason is in errno instead of the resolver's own message.
        m_resolveFailure = failure == EAI_SYSTEM ? std::strerror(errno) : gai_strerror(failure);
        // errorText shows m_resolveFailure in place of the system text when it gets this code.
        return EADDRNOTAVAIL;
    }
    // This is returned when the resolver gives no address at all.
    int error = EADDRNOTAVAIL;
    // connectTo sets m_fd on success, which ends the loop; after all addresses fail, error holds
    // the last one's failure.
    for (const addrinfo* candidate = found; candidate && m_fd < 0; candidate = candidate->ai_next)
        error = connectTo(candidate->ai_addr, candidate->ai_addrlen, candidate->ai_family);
    freeaddrinfo(found);
    return m_fd >= 0 ? 0 : error;
}

int NetworkLine::connectTo(const void* socketAddress, unsigned length, int family) {
    // The socket is non-blocking, so connect returns at once and the wait below is bounded by
    // ConnectTimeoutMs.
    const int fd = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return errno;
    int error = 0;
    if (::connect(fd, static_cast<const sockaddr*>(socketAddress), length) != 0) {
        error = errno;
        if (error == EINPROGRESS) {
            pollfd connecting{.fd = fd, .events = POLLOUT, .revents = 0};
            int ready = 0;
            const auto deadline = Clock::now() + std::chrono::milliseconds(ConnectTimeoutMs);
            do {
                // A poll interrupted by a signal is retried with the time left to the same
                // deadline, not a fresh ConnectTimeoutMs.
                ready = poll(&connecting, 1, remainingMs(deadline));
            } while (ready < 0 && errno == EINTR);
            socklen_t size = sizeof error;
            if (ready == 0)
                error = ETIMEDOUT;
            else if (ready < 0)
                error = errno;
            else if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
                error = errno;
        }
    }
    if (error != 0) {
        ::close(fd);
        return error;
    }
    // A request is one small write that must go out at once, not wait for more to join it.
    const int noDelay = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
    m_fd = fd;
    // A new connection starts with no bytes left over from an earlier one.
    m_stream.clear();
    return 0;
}

void NetworkLine::close() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_stream.clear();
}

int NetworkLine::setTimeouts(const SerialTimeouts& timeouts) {
    // Each read takes one copy of the timeouts through timeouts(), and the mutex keeps that copy
    // whole.
    const std::lock_guard lock(m_timeoutsMutex);
    m_timeouts = timeouts;
    return 0;
}

SerialTimeouts NetworkLine::timeouts() const {
    const std::lock_guard lock(m_timeoutsMutex);
    return m_timeouts;
}

int NetworkLine::receiveMore(int waitMs) {
    // The second descriptor is the wake-up that cancelRead signals.
    pollfd fds[2] = {{.fd = m_fd, .events = POLLIN, .revents = 0},
                     {.fd = m_cancel.descriptor(), .events = POLLIN, .revents = 0}};
    int ready = 0;
    do {
        ready = poll(fds, 2, waitMs);
    } while (ready < 0 && errno == EINTR);
    if (ready < 0)
        return errno;
    if (ready == 0)
        return ETIMEDOUT;
    // A cancel is checked before the socket, so it wins when data and a cancel arrive together.
    if (fds[1].revents != 0) {
        // Draining the wake-up keeps the next read from being cut short by the same cancel.
        m_cancel.drain();
        return ECANCELED;
    }
    std::uint8_t chunk[512];
    const ssize_t count = ::recv(m_fd, chunk, sizeof chunk, 0);
    if (count < 0)
        return errno == EAGAIN || errno == EINTR ? 0 : errno;
    // The peer closed the connection (a gateway restarting, a server that drops idle clients).
    if (count == 0)
        return ECONNRESET;
    // Bytes that do not fit the caller's buffer stay here for the next read.
    m_stream.insert(m_stream.end(), chunk, chunk + count);
    return 0;
}

int NetworkLine::read(std::uint8_t* buffer, int capacity, int& received) {
    return readUntil(buffer, capacity, received, {});
}

int NetworkLine::readUntil(std::uint8_t* buffer, int capacity, int& received, const ReplyCompleteTest& complete) {
    // Every return path, errors included, starts from 0 bytes received.
    received = 0;
    if (m_fd < 0)
        return EBADF;
    return modbusTcp() ? readModbusTcp(buffer, capacity, received) : readStream(buffer, capacity, received, complete);
}

int NetworkLine::readStream(std::uint8_t* buffer, int capacity, int& received, const ReplyCompleteTest& complete) {
    const SerialTimeouts limits = timeouts();
    std::optional<Clock::time_point> deadline;
    // A readTotalConstant of 0 means no overall deadline.
    if (limits.readTotalConstant > 0)
        deadline = Clock::now() + std::chrono::milliseconds(limits.readTotalConstant);
    while (true) {
        // Bytes left from earlier receives are handed out first, at most as many as still fit.
        const int taken = std::min(capacity - received, static_cast<int>(m_stream.size()));
        std::copy_n(m_stream.begin(), taken, buffer + received);
        m_stream.erase(m_stream.begin(), m_stream.begin() + taken);
        received += taken;
        if (received == capacity || (received > 0 && complete && complete(buffer, received)))
            return 0;
        // Running out of time is not an error: the read returns 0 with whatever was received, and
        // the caller judges the length.
        if (deadline && Clock::now() >= *deadline)
            return 0;
        int wait = remainingMs(deadline);
        // Without a frame length to go by (the link listening a line quiet), a pause after bytes ends the read.
        if (!complete && received > 0 && limits.readInterval > 0)
            wait = wait < 0 ? static_cast<int>(limits.readInterval)
                            : std::min(wait, static_cast<int>(limits.readInterval));
        const int error = receiveMore(wait);
        // A time-out or a cancel ends the read with success and the bytes so far.
        if (error == ETIMEDOUT || error == ECANCELED)
            return 0;
        if (error != 0)
            return error;
    }
}

int NetworkLine::readModbusTcp(std::uint8_t* buffer, int capacity, int& received) {
    const SerialTimeouts limits = timeouts();
    std::optional<Clock::time_point> deadline;
    if (limits.readTotalConstant > 0)
        deadline = Clock::now() + std::chrono::milliseconds(limits.readTotalConstant);
    while (true) {
        // A reply already buffered is returned without another poll.
        if (takeReply(buffer, capacity, received))
            return 0;
        // A length no reply can have: the stream is out of step and nothing after it can be trusted.
        if (static_cast<int>(m_stream.size()) >= MbapHeaderLength) {
            // Bytes 4 and 5 of the MBAP header are the length, high byte first.
            const int length = (m_stream[4] << 8) | m_stream[5];
            if (length < 2 || length > MbapMaxLength)
                return EPROTO;
        }
        if (deadline && Clock::now() >= *deadline)
            return 0;
        const int error = receiveMore(remainingMs(deadline));
        if (error == ETIMEDOUT || error == ECANCELED)
            return 0;
        if (error != 0)
            return error;
    }
}

// The length field counts the unit id and PDU, so a whole reply is 6 + length bytes. A write reply
// of length 6 (unit, function, register, quantity) becomes 8 bytes once the CRC is added, which is
// the RTU length CheckWriteReply expects.
bool NetworkLine::takeReply(std::uint8_t* buffer, int capacity, int& received) {
    while (static_cast<int>(m_stream.size()) >= MbapHeaderLength) {
        const int length = (m_stream[4] << 8) | m_stream[5];
        // With a bad length the loop stops and leaves the stream as it is; readModbusTcp then
        // reports EPROTO.
        if (length < 2 || length > MbapMaxLength || static_cast<int>(m_stream.size()) < 6 + length)
            return false;
        const std::uint16_t id = static_cast<std::uint16_t>((m_stream[0] << 8) | m_stream[1]);
        const bool modbus = m_stream[2] == 0 && m_stream[3] == 0;
        // A reply is taken only if its protocol id is 0, its id matches the last request and the
        // buffer has room for the two CRC bytes; a reply that fails any of these is dropped.
        const bool current = modbus && id == m_transactionId && length + 2 <= capacity;
        if (current) {
            // Unit id and PDU, then the CRC the instrument would have put behind them on the line.
            std::copy_n(m_stream.begin() + 6, length, buffer);
            // The CRC is worked out here so that the RTU check the link makes passes for the
            // rebuilt frame.
            const std::uint16_t crc = ModbusCrc16(buffer, length);
            buffer[length] = static_cast<std::uint8_t>(crc & 0xFF);
            buffer[length + 1] = static_cast<std::uint8_t>(crc >> 8);
            received = length + 2;
        }
        // The reply is removed from the stream whether it was taken or dropped, and the loop goes
        // on to the next one.
        m_stream.erase(m_stream.begin(), m_stream.begin() + 6 + length);
        if (current)
            return true;
    }
    return false;
}

void NetworkLine::cancelRead() {
    m_cancel.wake();
}

void NetworkLine::discardCancel() {
    // A wake-up still pending from an earlier cancel is dropped, so it cannot end the next read.
    m_cancel.drain();
}

int NetworkLine::write(const std::uint8_t* data, int length, int& written) {
    written = 0;
    if (m_fd < 0)
        return EBADF;
    if (!modbusTcp()) {
        const int error = sendAll(data, length);
        written = error == 0 ? length : 0;
        return error;
    }
    // Address, function and CRC at least; the CRC stays behind.
    if (length < 4)
        return EINVAL;
    // The two CRC bytes at the end are left out of the Modbus TCP message.
    const int unitAndPdu = length - 2;
    // Each request gets a new id, which wraps from 65535 to 0; takeReply accepts only replies with
    // this id.
    ++m_transactionId;
    std::vector<std::uint8_t> adu{
        static_cast<std::uint8_t>(m_transactionId >> 8), static_cast<std::uint8_t>(m_transactionId & 0xFF), 0, 0,
        static_cast<std::uint8_t>(unitAndPdu >> 8),      static_cast<std::uint8_t>(unitAndPdu & 0xFF)};
    adu.insert(adu.end(), data, data + unitAndPdu);
    const int error = sendAll(adu.data(), static_cast<int>(adu.size()));
    // written reports the full RTU length, CRC included, although the CRC never goes out.
    written = error == 0 ? length : 0;
    return error;
}

int NetworkLine::sendAll(const std::uint8_t* data, int length) {
    int sent = 0;
    // One deadline covers the whole send, however many partial sends it takes.
    const auto deadline = Clock::now() + std::chrono::milliseconds(ConnectTimeoutMs);
    while (sent < length) {
        // MSG_NOSIGNAL makes a broken connection return EPIPE instead of raising SIGPIPE.
        const ssize_t count = ::send(m_fd, data + sent, static_cast<size_t>(length - sent), MSG_NOSIGNAL);
        if (count >= 0) {
            sent += static_cast<int>(count);
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN)
            return errno;
        // The peer takes nothing more: wait for room, as long as a connection may take to be made.
        pollfd room{.fd = m_fd, .events = POLLOUT, .revents = 0};
        // Only a poll that times out ends the send; otherwise the loop tries to send again.
        if (poll(&room, 1, remainingMs(deadline)) == 0)
            return ETIMEDOUT;
    }
    return 0;
}

void NetworkLine::purgeReceive() {
    // Bytes already buffered here are dropped, then what the socket holds is read off without
    // waiting.
    m_stream.clear();
    if (m_fd < 0)
        return;
    std::uint8_t sink[512];
    while (::recv(m_fd, sink, sizeof sink, MSG_DONTWAIT) > 0) {
    }
}

bool NetworkLine::closedByPeer() const {
    if (m_fd < 0)
        return false;
    // POLLRDHUP reports that the peer has shut down its side; a zero time-out makes this a check,
    // not a wait.
    pollfd state{.fd = m_fd, .events = POLLIN | POLLRDHUP, .revents = 0};
    if (poll(&state, 1, 0) <= 0)
        return false;
    if (state.revents & (POLLRDHUP | POLLHUP | POLLERR))
        return true;
    std::uint8_t next = 0;
    // A peek that returns 0 means end of stream; pending data returns 1 and counts as still
    // connected.
    return ::recv(m_fd, &next, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

std::string NetworkLine::errorText(int error) const {
    const std::string reason =
        error == EADDRNOTAVAIL && !m_resolveFailure.empty() ? m_resolveFailure : std::strerror(error);
    return m_address.text().toStdString() + ": " + reason;
}
