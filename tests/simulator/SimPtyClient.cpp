/*
 * Wraps one descriptor opened on a serial path as a raw, non-blocking master at a chosen speed.
 * The constructor opens and configures it, leaving the descriptor at -1 when either step fails,
 * and the destructor closes it. transact sends a request and then gathers reply bytes until enough
 * have come or a deadline passes.
 */
#include "SimPtyClient.h"

#include <QFile>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace simtest {

namespace {

// Speeds other than 1200, 19200 and 38400 all become 9600.
speed_t speedOf(int baud) {
    switch (baud) {
    case 1200:
        return B1200;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    default:
        return B9600;
    }
}

} // namespace

PtyClient::PtyClient(const QString& path, int baud) {
    // O_NONBLOCK keeps a read after poll from blocking.
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd >= 0 && !setBaud(baud)) {
        ::close(m_fd);
        m_fd = -1;
    }
}

PtyClient::~PtyClient() {
    if (m_fd >= 0)
        ::close(m_fd);
}

bool PtyClient::setBaud(int baud) {
    termios tio{};
    if (tcgetattr(m_fd, &tio) != 0)
        return false;
    // Raw mode passes frame bytes unchanged, with no echo, line editing or translation.
    cfmakeraw(&tio);
    cfsetispeed(&tio, speedOf(baud));
    cfsetospeed(&tio, speedOf(baud));
    return tcsetattr(m_fd, TCSANOW, &tio) == 0;
}

void PtyClient::send(const std::vector<std::uint8_t>& bytes) {
    // Unread input is dropped first, so bytes from an earlier exchange are not taken for this
    // reply.
    tcflush(m_fd, TCIFLUSH);
    [[maybe_unused]] const ssize_t written = ::write(m_fd, bytes.data(), bytes.size());
}

std::vector<std::uint8_t> PtyClient::receive(std::size_t expected, int timeoutMs) {
    std::vector<std::uint8_t> bytes;
    // One deadline covers the whole call, and each poll waits only the time left. The result may
    // be shorter than expected, or longer when a read brings more.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (bytes.size() < expected) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        pollfd fd{.fd = m_fd, .events = POLLIN, .revents = 0};
        if (left <= 0 || poll(&fd, 1, static_cast<int>(left)) <= 0)
            break;
        std::uint8_t buffer[256];
        const ssize_t count = ::read(m_fd, buffer, sizeof buffer);
        if (count > 0)
            bytes.insert(bytes.end(), buffer, buffer + count);
    }
    return bytes;
}

std::vector<std::uint8_t> PtyClient::transact(const std::vector<std::uint8_t>& request, std::size_t expected,
                                              int timeoutMs) {
    send(request);
    return receive(expected, timeoutMs);
}

} // namespace simtest
