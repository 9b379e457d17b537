/*
 * Drives a POSIX tty for the link. open() takes exclusive hold of the device; configure() sets
 * framing, speed and DTR. readUntil() waits in poll() on both the port and a PollWakeUp, so that
 * cancelRead() from another thread ends a wait. The timeouts sit behind a mutex, and the
 * last-traffic time is kept as an atomic tick count. close() restores the RS-485 mode found before
 * enableDriverRts first changed it, then releases the locks. Pseudo-terminals are detected at open
 * and skip the modem-line and arbitrary-speed calls.
 */
#include "PosixSerialLine.h"

#include "SerialBaudRate.h"
#include "TermiosSettings.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Device majors of Unix98 pseudo-terminal slaves (/dev/pts/N).
constexpr unsigned PtySlaveMajorFirst = 136;
constexpr unsigned PtySlaveMajorLast = 143;

// Only the listed rates map to a termios constant. Any other rate returns false and leaves speed
// as it was, so configure falls back to setArbitraryBaudRate.
bool standardSpeed(int baudRate, speed_t& speed) {
    static constexpr struct {
        int rate;
        speed_t speed;
    } table[] = {{1200, B1200},   {2400, B2400},   {4800, B4800},     {9600, B9600},    {19200, B19200},
                 {38400, B38400}, {57600, B57600}, {115200, B115200}, {230400, B230400}};
    for (const auto& entry : table) {
        if (entry.rate == baudRate) {
            speed = entry.speed;
            return true;
        }
    }
    return false;
}

// Maps a system-call result of 0 or -1 to 0 or the errno the call set.
int errorOf(int result) {
    return result == 0 ? 0 : errno;
}

} // namespace

PosixSerialLine::~PosixSerialLine() {
    close();
}

int PosixSerialLine::open(const std::string& devicePath) {
    close();
    // Opened non-blocking so that the open itself cannot wait on the line. Blocking writes are
    // restored further down.
    const int fd = ::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno;
    // The flock also keeps out other processes running as root, which TIOCEXCL does not.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || !isatty(fd)) {
        // A lock held by another process is reported as EBUSY rather than EWOULDBLOCK. For a file
        // that is not a tty, the errno left by isatty is returned.
        const int error = errno == EWOULDBLOCK ? EBUSY : errno;
        ::close(fd);
        return error;
    }
    // Refuses further opens of the device by other non-root processes; a failure here is ignored.
    ioctl(fd, TIOCEXCL);
    struct stat info {};
    m_pseudoTerminal =
        fstat(fd, &info) == 0 && major(info.st_rdev) >= PtySlaveMajorFirst && major(info.st_rdev) <= PtySlaveMajorLast;
    // Writes block until everything is queued; reads never block (poll() does the waiting).
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    serial_struct serial{};
    // Requests low latency only where the driver answers TIOCGSERIAL; otherwise the port is used
    // as it is.
    if (ioctl(fd, TIOCGSERIAL, &serial) == 0) {
        serial.flags |= ASYNC_LOW_LATENCY;
        ioctl(fd, TIOCSSERIAL, &serial);
    }
    // m_fd is set only at the end, so every early return leaves the line closed.
    m_fd = fd;
    // Discards a cancel given while no port was open, so it cannot end the first read on this
    // port.
    m_cancel.drain();
    return 0;
}

void PosixSerialLine::close() {
    if (m_fd < 0)
        return;
    // Pending input and output are discarded before the RS-485 mode is restored and the locks are
    // released.
    tcflush(m_fd, TCIOFLUSH);
    // Restores the mode read at the first enableDriverRts since this open, then forgets it.
    if (m_rs485BeforeOpen) {
        ioctl(m_fd, TIOCSRS485, &*m_rs485BeforeOpen);
        m_rs485BeforeOpen.reset();
    }
    ioctl(m_fd, TIOCNXCL);
    flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
    m_pseudoTerminal = false;
}

int PosixSerialLine::configure(const SerialLineSettings& settings) {
    if (m_fd < 0)
        return EBADF;
    termios tio{};
    if (tcgetattr(m_fd, &tio) != 0)
        return errno;
    applyLineSettings(tio, settings, m_pseudoTerminal);
    // B9600 is only a starting value. cfsetspeed runs only for a rate from the table; otherwise
    // the speed stays as tcgetattr read it until the step below.
    speed_t speed = B9600;
    const bool standard = standardSpeed(settings.baudRate, speed);
    if (standard)
        cfsetspeed(&tio, speed);
    if (tcsetattr(m_fd, TCSANOW, &tio) != 0)
        return errno;
    // A non-standard rate is applied after tcsetattr, and never on a pseudo-terminal, where
    // configure then succeeds with the old speed.
    if (!standard && !m_pseudoTerminal) {
        if (const int error = setArbitraryBaudRate(m_fd, settings.baudRate); error != 0)
            return error;
    }
    if (!m_pseudoTerminal) {
        // DTR is raised on every configure of a real port.
        const int dtr = TIOCM_DTR;
        if (ioctl(m_fd, TIOCMBIS, &dtr) != 0)
            return errno;
    }
    return 0;
}

int PosixSerialLine::enableDriverRts() {
    if (m_fd < 0)
        return EBADF;
    serial_rs485 before{};
    // The current mode is read before the switch so that close can restore it. A driver without
    // TIOCGRS485 leaves nothing to restore.
    const bool known = ioctl(m_fd, TIOCGRS485, &before) == 0;
    serial_rs485 rs485{};
    // All other fields, including the RTS delays, stay zero.
    rs485.flags = SER_RS485_ENABLED | SER_RS485_RTS_ON_SEND;
    if (ioctl(m_fd, TIOCSRS485, &rs485) != 0)
        return errno;
    // Only the mode found at the first switch is the port's own.
    if (known && !m_rs485BeforeOpen)
        m_rs485BeforeOpen = before;
    return 0;
}

int PosixSerialLine::setRts(bool raised) {
    if (m_fd < 0)
        return EBADF;
    // On a pseudo-terminal an RTS change reports success and does nothing.
    if (m_pseudoTerminal)
        return 0;
    const int rts = TIOCM_RTS;
    return errorOf(ioctl(m_fd, raised ? TIOCMBIS : TIOCMBIC, &rts));
}

int PosixSerialLine::setTimeouts(const SerialTimeouts& timeouts) {
    if (m_fd < 0)
        return EBADF;
    const std::lock_guard lock(m_timeoutsMutex);
    m_timeouts = timeouts;
    return 0;
}

SerialTimeouts PosixSerialLine::timeouts() const {
    const std::lock_guard lock(m_timeoutsMutex);
    return m_timeouts;
}

int PosixSerialLine::read(std::uint8_t* buffer, int capacity, int& received) {
    return readUntil(buffer, capacity, received, {});
}

int PosixSerialLine::readUntil(std::uint8_t* buffer, int capacity, int& received, const ReplyCompleteTest& complete) {
    using Clock = std::chrono::steady_clock;
    // Reset first, so an early return never reports a count left from an earlier call.
    received = 0;
    if (m_fd < 0)
        return EBADF;
    const SerialTimeouts limits = timeouts();
    // The total time scales with capacity, not with the bytes received: a constant of 100 and a
    // multiplier of 2 with capacity 256 allow 100 + 512 = 612 ms. When both are zero there is no
    // overall limit, and the wait stays -1 (poll waits forever).
    const auto total = std::chrono::milliseconds(limits.readTotalConstant) +
                       std::chrono::milliseconds(limits.readTotalMultiplier) * capacity;
    const bool limited = total.count() > 0;
    const auto deadline = Clock::now() + total;
    while (received < capacity) {
        int wait = -1;
        if (limited) {
            // Rounded up, so 0.4 ms remaining still waits 1 ms rather than ending early or polling
            // with a zero timeout.
            const auto remaining = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            if (remaining.count() <= 0)
                break;
            wait = static_cast<int>(remaining.count());
        }
        // The interval runs from the last byte received, which is the moment of the previous poll's return.
        if (received > 0 && limits.readInterval > 0)
            wait = wait < 0 ? static_cast<int>(limits.readInterval)
                            : std::min(wait, static_cast<int>(limits.readInterval));
        // If the wake-up pipe was never created its descriptor is -1, which poll ignores.
        pollfd fds[2] = {{.fd = m_fd, .events = POLLIN, .revents = 0},
                         {.fd = m_cancel.descriptor(), .events = POLLIN, .revents = 0}};
        const int ready = poll(fds, 2, wait);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // A timeout means either the overall deadline or the inter-byte interval ran out; both end
        // the read with success and whatever has arrived.
        if (ready == 0)
            break;
        // A cancel takes priority over data that is ready at the same moment. Its wake-up is
        // drained so it cannot end the next read.
        if (fds[1].revents != 0) {
            m_cancel.drain();
            break;
        }
        if (fds[0].revents & POLLIN) {
            const ssize_t count = ::read(m_fd, buffer + received, static_cast<size_t>(capacity - received));
            // EINTR and EAGAIN after POLLIN are tolerated, and the loop polls again.
            if (count < 0 && errno != EINTR && errno != EAGAIN)
                return errno;
            // Readable but empty: the line was hung up (a USB adapter pulled, the pseudo-terminal's master closed).
            if (count == 0)
                return EIO;
            if (count > 0) {
                received += static_cast<int>(count);
                noteTraffic();
            }
            // With a completion test the read ends as soon as the bytes form a whole reply,
            // without waiting for the interval. read() passes no test and relies on the timeouts
            // alone.
            if (count > 0 && complete && complete(buffer, received))
                break;
        } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
            // A hang-up or error with no readable data ends the read with EIO, as an empty read
            // does.
            return EIO;
        }
    }
    // A timeout, a cancel, a full buffer and a complete reply all return 0; the caller tells them
    // apart by received.
    return 0;
}

void PosixSerialLine::cancelRead() {
    m_cancel.wake();
}

void PosixSerialLine::discardCancel() {
    m_cancel.drain();
}

int PosixSerialLine::write(const std::uint8_t* data, int length, int& written) {
    written = 0;
    if (m_fd < 0)
        return EBADF;
    // Loops because write may take only part of the data; EINTR retries the rest.
    while (written < length) {
        const ssize_t count = ::write(m_fd, data + written, static_cast<size_t>(length - written));
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        written += static_cast<int>(count);
    }
    // tcdrain waits until the bytes have left the port, so the traffic time noted next marks the
    // end of sending. A drain error is still returned after the time is noted.
    const int error = errorOf(tcdrain(m_fd));
    noteTraffic();
    return error;
}

void PosixSerialLine::noteTraffic() {
    // Stored as a raw tick count in an atomic; lastTraffic rebuilds the time_point from it.
    m_lastTraffic = std::chrono::steady_clock::now().time_since_epoch().count();
}

std::chrono::steady_clock::time_point PosixSerialLine::lastTraffic() const {
    return std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(m_lastTraffic.load()));
}

void PosixSerialLine::purgeReceive() {
    // Only received input is discarded; output still queued for sending stays.
    if (m_fd >= 0)
        tcflush(m_fd, TCIFLUSH);
}
