/*
 * Serves the instrument over a serial line: either a pseudo-terminal it creates, optionally
 * reached through a symbolic link, or a named device. open must succeed before run. run is one
 * poll loop that gathers bytes, cuts them into frames (RTU by the silence after the last byte,
 * ASCII from ':' to line feed), and passes each to the Slave while holding the shared mutex. Each
 * reply is queued as a Pending send that goes out after its delay, whole or byte by byte when
 * pacing. Once a reply is fully written, afterReply applies its effects and a device switches to
 * new line settings; a hang-up request replaces the pseudo-terminal, and requestStop wakes the
 * loop through a pipe.
 */
#include "SimLineServer.h"

#include "SimWireTime.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace sim {

namespace {

// Any other mode value is framed as RTU in run.
constexpr int ModeAscii = 2;
// Input that would grow past this is dropped whole before the new bytes are added.
constexpr std::size_t MaxFrameBytes = 1024;
constexpr qint64 NsPerMs = 1000000;

qint64 nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QString systemError(const QString& what) {
    return QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(errno)));
}

// CLOCAL ignores modem control lines, CREAD enables the receiver, and both directions get the same
// speed.
void makeRaw(termios& tio, int baud) {
    cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    cfsetispeed(&tio, speedConstantOfBaud(baud));
    cfsetospeed(&tio, speedConstantOfBaud(baud));
}

} // namespace

LineServer::LineServer(Slave& slave, Instrument& instrument, std::mutex& mutex, ServerOptions options)
    : m_slave(slave), m_instrument(instrument), m_mutex(mutex), m_options(std::move(options)) {}

LineServer::~LineServer() {
    close();
}

// The wake pipe comes first so that requestStop can reach run. An existing link is replaced only
// if it is a symbolic link; any other file at that path stops open.
bool LineServer::open(QString& error) {
    if (pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        error = systemError(QStringLiteral("pipe2"));
        return false;
    }
    if (!(m_options.devicePath.isEmpty() ? openPty(error) : openDevice(error)))
        return false;
    if (m_options.linkPath.isEmpty())
        return true;
    const QFileInfo link(m_options.linkPath);
    if (link.exists() && !link.isSymLink()) {
        error = QStringLiteral("%1 exists and is not a symbolic link").arg(m_options.linkPath);
        return false;
    }
    const QByteArray linkName = QFile::encodeName(m_options.linkPath);
    if (link.isSymLink())
        ::unlink(linkName.constData());
    if (::symlink(QFile::encodeName(m_portPath).constData(), linkName.constData()) != 0) {
        error = systemError(QStringLiteral("symlink %1").arg(m_options.linkPath));
        return false;
    }
    m_linkMade = true;
    return true;
}

bool LineServer::openPty(QString& error) {
    m_fd = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_fd < 0) {
        error = systemError(QStringLiteral("posix_openpt"));
        return false;
    }
    char name[128] = {};
    if (grantpt(m_fd) != 0 || unlockpt(m_fd) != 0 || ptsname_r(m_fd, name, sizeof name) != 0) {
        error = systemError(QStringLiteral("pseudo-terminal set-up"));
        return false;
    }
    m_portPath = QString::fromLocal8Bit(name);
    // Holding the slave side open keeps the master readable between the sessions of masters that come and go,
    // and gives the line speed a master has set.
    m_ptySlaveFd = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios tio{};
    if (m_ptySlaveFd < 0 || tcgetattr(m_ptySlaveFd, &tio) != 0) {
        error = systemError(QStringLiteral("open %1").arg(m_portPath));
        return false;
    }
    makeRaw(tio, m_slave.line().baud());
    if (tcsetattr(m_ptySlaveFd, TCSANOW, &tio) != 0) {
        error = systemError(QStringLiteral("tcsetattr %1").arg(m_portPath));
        return false;
    }
    // The master is made non-blocking only after set-up; run relies on reads and writes returning
    // EAGAIN instead of blocking.
    fcntl(m_fd, F_SETFL, fcntl(m_fd, F_GETFL) | O_NONBLOCK);
    m_appliedLine = m_slave.line();
    return true;
}

// Partial input and any reply in flight are dropped. A device needs nothing more. For a
// pseudo-terminal the new pair and the repointed link are made before the old descriptors close,
// and the old ones close even when replacement fails.
bool LineServer::hangUp(QString& error) {
    m_rx.clear();
    m_pending = Pending{};
    if (!m_options.devicePath.isEmpty())
        return true;
    const int oldMaster = m_fd;
    const int oldSlave = m_ptySlaveFd;
    m_fd = -1;
    m_ptySlaveFd = -1;
    const bool replaced = openPty(error) && (!m_linkMade || repointLink(error));
    for (const int fd : {oldSlave, oldMaster}) {
        if (fd >= 0)
            ::close(fd);
    }
    return replaced;
}

bool LineServer::repointLink(QString& error) {
    // In one step, so that the symlink never dangles for a master that opens it again at once.
    const QByteArray linkName = QFile::encodeName(m_options.linkPath);
    const QByteArray newName = linkName + ".new";
    ::unlink(newName.constData());
    if (::symlink(QFile::encodeName(m_portPath).constData(), newName.constData()) == 0 &&
        ::rename(newName.constData(), linkName.constData()) == 0)
        return true;
    error = systemError(QStringLiteral("symlink %1").arg(m_options.linkPath));
    ::unlink(newName.constData());
    return false;
}

// Non-blocking from the start, with the configured line applied at once.
bool LineServer::openDevice(QString& error) {
    m_portPath = m_options.devicePath;
    m_fd = ::open(QFile::encodeName(m_portPath).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0) {
        error = systemError(QStringLiteral("open %1").arg(m_portPath));
        return false;
    }
    return applyDeviceLine(m_slave.line(), error);
}

// Ends with one stop bit, 7 or 8 data bits, and parity that is odd for 2 and even for any other
// non-zero value; m_appliedLine changes only when tcsetattr succeeds.
bool LineServer::applyDeviceLine(const LineSettings& line, QString& error) {
    termios tio{};
    if (tcgetattr(m_fd, &tio) != 0) {
        error = systemError(QStringLiteral("tcgetattr %1").arg(m_portPath));
        return false;
    }
    makeRaw(tio, line.baud());
    // Hardware flow control left on by an earlier program would hold every reply back on a line without CTS.
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    tio.c_cflag |= line.dataBitCount() == 7 ? CS7 : CS8;
    if (line.parity != 0)
        tio.c_cflag |= PARENB | (line.parity == 2 ? PARODD : 0);
    // The reply that announced new settings may still be in the output queue; it goes out at the old ones.
    if (tcsetattr(m_fd, TCSADRAIN, &tio) != 0) {
        error = systemError(QStringLiteral("tcsetattr %1").arg(m_portPath));
        return false;
    }
    m_appliedLine = line;
    return true;
}

// The link is removed only while it still points at this port, so a link pointed elsewhere since
// is left alone. Each descriptor is reset to -1, so calling close again, as the destructor does,
// closes nothing twice.
void LineServer::close() {
    if (m_linkMade) {
        const QByteArray linkName = QFile::encodeName(m_options.linkPath);
        if (QFileInfo(m_options.linkPath).symLinkTarget() == QFileInfo(m_portPath).absoluteFilePath())
            ::unlink(linkName.constData());
        m_linkMade = false;
    }
    for (int* fd : {&m_fd, &m_ptySlaveFd, &m_wake[0], &m_wake[1]}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

// Any byte in the pipe makes run return true; a failed write is ignored.
void LineServer::requestStop() {
    const char byte = 1;
    if (m_wake[1] >= 0) {
        [[maybe_unused]] const ssize_t written = ::write(m_wake[1], &byte, 1);
    }
}

// With anySpeed on a pseudo-terminal, timing follows the speed the master set on the slave side; a
// speed that maps to no baud falls back to the configured one.
LineServer::WireTime LineServer::wireTime(const LineSettings& line) const {
    int baud = line.baud();
    termios tio{};
    if (m_options.anySpeed && m_ptySlaveFd >= 0 && tcgetattr(m_ptySlaveFd, &tio) == 0)
        baud = baudOfSpeedConstant(cfgetospeed(&tio));
    if (baud <= 0)
        baud = line.baud();
    return WireTime{.characterNs = characterTimeNs(baud, line.characterBits()),
                    .frameEndNs = rtuFrameEndNs(baud, line.characterBits())};
}

// Only a pseudo-terminal without anySpeed can refuse a frame for its speed; a device, or a failed
// tcgetattr, accepts it.
bool LineServer::speedHeard(const LineSettings& line) {
    if (m_ptySlaveFd < 0 || m_options.anySpeed)
        return true;
    termios tio{};
    if (tcgetattr(m_ptySlaveFd, &tio) != 0)
        return true;
    return cfgetospeed(&tio) == speedConstantOfBaud(line.baud());
}

// The silence runs from the end of the previous reply's write to this frame's first byte, and it
// is reset so that only the first frame after a reply carries one. The mutex is held from the busy
// check through onFrame. Paced, a reply delayMs 0 with a communication delay of 5 is due 5 ms plus
// one character time after heardAtNs.
void LineServer::handleFrame(const std::uint8_t* frame, int length, qint64 heardAtNs, const WireTime& wire) {
    std::optional<qint64> silenceNs;
    if (m_replyEndNs)
        silenceNs = m_rxStartNs - *m_replyEndNs;
    m_replyEndNs.reset();
    std::lock_guard lock(m_mutex);
    if (m_pending.active) {
        m_slave.noteIgnored(QStringLiteral("busy replying"));
        return;
    }
    if (!speedHeard(m_slave.line())) {
        m_slave.noteIgnored(QStringLiteral("master at another line speed than %1 baud").arg(m_slave.line().baud()));
        return;
    }
    std::optional<Outgoing> outgoing = m_slave.onFrame(frame, length, silenceNs);
    if (!outgoing)
        return;
    qint64 delayNs = NsPerMs * outgoing->delayMs;
    // Paced, each byte is handed over once its wire time has passed, the first after the communication delay.
    if (m_options.pace)
        delayNs += NsPerMs * static_cast<qint64>(m_instrument.value(RegCommDelay)) + wire.characterNs;
    m_pending = Pending{.bytes = std::move(outgoing->bytes),
                        .sent = 0,
                        .nextAtNs = heardAtNs + delayNs,
                        .effects = outgoing->effects,
                        .active = true};
}

// Bytes before ':' are discarded. A frame runs from ':' to the first line feed before any later
// ':'; a frame with no line feed yet stays buffered. The loop takes every complete frame in one
// read.
void LineServer::extractAsciiFrames(const WireTime& wire) {
    for (;;) {
        const auto start = std::find(m_rx.begin(), m_rx.end(), ':');
        m_rx.erase(m_rx.begin(), start);
        if (m_rx.empty())
            return;
        // A second ':' before the line end starts a new frame; what came before it is lost, as on a real line.
        const auto restart = std::find(m_rx.begin() + 1, m_rx.end(), ':');
        const auto lf = std::find(m_rx.begin(), restart, '\n');
        if (lf == restart) {
            if (restart == m_rx.end())
                return;
            m_rx.erase(m_rx.begin(), restart);
            continue;
        }
        const int length = static_cast<int>(lf - m_rx.begin()) + 1;
        const std::vector<std::uint8_t> frame(m_rx.begin(), lf + 1);
        m_rx.erase(m_rx.begin(), lf + 1);
        // Paced, the line end arrived as many character times before the last byte as bytes follow it.
        const qint64 heardAtNs =
            m_options.pace ? m_lastRxNs - static_cast<qint64>(m_rx.size()) * wire.characterNs : nowNs();
        handleFrame(frame.data(), length, heardAtNs, wire);
    }
}

// Does nothing until the reply is due. Paced, one byte goes per call and the next is due one
// character time later; unpaced, the whole rest is written, and a partial write goes on in the
// next round. EAGAIN and EINTR are retried in the next round.
bool LineServer::sendPending(qint64 now, const WireTime& wire, QString& error) {
    if (!m_pending.active || now < m_pending.nextAtNs)
        return true;
    const std::size_t remaining = m_pending.bytes.size() - m_pending.sent;
    const std::size_t chunk = m_options.pace ? 1 : remaining;
    const ssize_t written = ::write(m_fd, m_pending.bytes.data() + m_pending.sent, chunk);
    if (written < 0 && errno != EAGAIN && errno != EINTR) {
        error = systemError(QStringLiteral("write %1").arg(m_portPath));
        return false;
    }
    if (written > 0)
        m_pending.sent += static_cast<std::size_t>(written);
    if (m_pending.sent < m_pending.bytes.size()) {
        if (m_options.pace && written > 0)
            m_pending.nextAtNs += wire.characterNs;
        return true;
    }
    // The time taken before the write: the master may have the byte, keep its silence and send its next request
    // before this thread, held up after the write, could take a later one.
    m_replyEndNs = now;
    // The lock is taken only once the last byte is written, as handleFrame takes it too.
    std::lock_guard lock(m_mutex);
    m_pending.active = false;
    m_slave.afterReply(m_pending.effects);
    // A device that refuses the instrument's new line settings keeps the old ones; the instrument goes on serving.
    QString refused;
    // Only a device is retuned, and only when the registers differ from what was applied. A
    // refusal is printed to stderr, and the call still returns true.
    if (!m_options.devicePath.isEmpty() && !(m_slave.line() == m_appliedLine) &&
        !applyDeviceLine(m_slave.line(), refused))
        std::fprintf(stderr, "duzozar-sim: %s\n", qPrintable(refused));
    return true;
}

// Each round reads the line settings under the mutex and sets a deadline: the RTU frame end after
// the last byte, and/or the time the pending reply is due. With no deadline, ppoll waits with no
// time-out. POLLOUT is asked for only when a reply is due.
bool LineServer::run(QString& error) {
    std::uint8_t buffer[512];
    for (;;) {
        qint64 now = nowNs();
        qint64 deadline = -1;
        LineSettings line;
        {
            std::lock_guard lock(m_mutex);
            line = m_slave.line();
        }
        WireTime wire = wireTime(line);
        const bool rtu = line.mode != ModeAscii;
        if (rtu && !m_rx.empty())
            deadline = m_lastRxNs + wire.frameEndNs;
        pollfd fds[2] = {{.fd = m_fd, .events = POLLIN, .revents = 0},
                         {.fd = m_wake[0], .events = POLLIN, .revents = 0}};
        // A reply that is due waits for the line to take it; one that is not yet due sets the time-out.
        if (m_pending.active && m_pending.nextAtNs <= now)
            fds[0].events |= POLLOUT;
        else if (m_pending.active)
            deadline = deadline < 0 ? m_pending.nextAtNs : std::min(deadline, m_pending.nextAtNs);
        timespec timeout{};
        // With no deadline this value is unused, since ppoll gets a null time-out.
        const qint64 waitNs = deadline < 0 ? 0 : std::max<qint64>(0, deadline - now);
        timeout.tv_sec = static_cast<time_t>(waitNs / 1000000000);
        timeout.tv_nsec = static_cast<long>(waitNs % 1000000000);
        const int ready = ppoll(fds, 2, deadline < 0 ? nullptr : &timeout, nullptr);
        if (ready < 0 && errno != EINTR) {
            error = systemError(QStringLiteral("poll"));
            return false;
        }
        // The wake pipe wins over any data this round; run then returns true and leaves close to
        // the caller or destructor.
        if (fds[1].revents & POLLIN)
            return true;
        if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) {
            error = QStringLiteral("%1: the line failed").arg(m_portPath);
            return false;
        }
        now = nowNs();
        // A master may have set its speed while the loop slept; the bytes it sent came at that speed.
        wire = wireTime(line);
        if (fds[0].revents & POLLIN) {
            const ssize_t count = ::read(m_fd, buffer, sizeof buffer);
            // EIO is tolerated along with EAGAIN and EINTR, so the loop goes on.
            if (count < 0 && errno != EAGAIN && errno != EINTR && errno != EIO) {
                error = systemError(QStringLiteral("read %1").arg(m_portPath));
                return false;
            }
            if (count > 0) {
                if (m_rx.size() + static_cast<std::size_t>(count) > MaxFrameBytes)
                    m_rx.clear();
                if (m_rx.empty())
                    m_rxStartNs = m_options.pace ? std::max(now, m_lastRxNs) : now;
                m_rx.insert(m_rx.end(), buffer, buffer + count);
                // Paced, the bytes take their wire time after those still on their way.
                m_lastRxNs = m_options.pace ? std::max(now, m_lastRxNs) + count * wire.characterNs : now;
                if (!rtu)
                    extractAsciiFrames(wire);
            }
        }
        // An RTU frame is complete once the line has been quiet for the frame-end time since the
        // last byte. Paced, it counts as heard at that moment rather than at the time of the
        // check.
        if (rtu && !m_rx.empty() && now - m_lastRxNs >= wire.frameEndNs) {
            const std::vector<std::uint8_t> frame = std::move(m_rx);
            m_rx.clear();
            handleFrame(frame.data(), static_cast<int>(frame.size()),
                        m_options.pace ? m_lastRxNs + wire.frameEndNs : now, wire);
        }
        // Hang-up and sending come last in each round, so a frame received this round is handled
        // first.
        bool hungUp = false;
        {
            std::lock_guard lock(m_mutex);
            hungUp = m_slave.takeHangUp();
        }
        if (hungUp && !hangUp(error))
            return false;
        if (!sendPending(nowNs(), wire, error))
            return false;
    }
}

} // namespace sim
