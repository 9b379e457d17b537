/*
 * Implements a serial line that opens any path that exists, takes every setting, never delivers
 * bytes and records what it was told in a FakeLineState shared with the test. m_mutex guards the
 * line's own flags and time-outs; the shared state has its own mutex, taken after m_mutex wherever
 * both are held.
 */
#include "FakeSerialLine.h"

#include <QFileInfo>
#include <cerrno>
#include <chrono>

int FakeSerialLine::open(const std::string& devicePath) {
    const QString path = QString::fromStdString(devicePath);
    // A missing path gives ENOENT, the errno a real open gives, so a test can drive the open-error
    // handling by removing a node.
    if (!QFileInfo::exists(path))
        return ENOENT;
    const std::lock_guard lock(m_mutex);
    m_open = true;
    const std::lock_guard stateLock(m_state->mutex);
    m_state->openPath = path;
    return 0;
}

bool FakeSerialLine::isOpen() const {
    const std::lock_guard lock(m_mutex);
    return m_open;
}

void FakeSerialLine::close() {
    // Cancelling first wakes any read waiting on the condition variable, so closing does not wait
    // out the read time-out.
    cancelRead();
    const std::lock_guard lock(m_mutex);
    m_open = false;
    const std::lock_guard stateLock(m_state->mutex);
    m_state->openPath.clear();
}

int FakeSerialLine::configure(const SerialLineSettings& settings) {
    const std::lock_guard stateLock(m_state->mutex);
    m_state->settings = settings;
    return 0;
}

int FakeSerialLine::enableDriverRts() {
    // Reports driver RTS control as unsupported, with the errno an ioctl on a non-terminal
    // returns.
    return ENOTTY;
}

int FakeSerialLine::setRts(bool) {
    return 0;
}

int FakeSerialLine::setTimeouts(const SerialTimeouts& timeouts) {
    const std::lock_guard lock(m_mutex);
    m_timeouts = timeouts;
    return 0;
}

SerialTimeouts FakeSerialLine::timeouts() const {
    const std::lock_guard lock(m_mutex);
    return m_timeouts;
}

int FakeSerialLine::read(std::uint8_t*, int, int& received) {
    received = 0;
    std::unique_lock lock(m_mutex);
    // Waits up to the read total constant in milliseconds, or until cancelRead sets m_cancel; a
    // cancel made before the read ends it at once. The flag is then cleared, so one cancel ends
    // one read only.
    m_cancelled.wait_for(lock, std::chrono::milliseconds(m_timeouts.readTotalConstant), [this] { return m_cancel; });
    m_cancel = false;
    return 0;
}

void FakeSerialLine::cancelRead() {
    {
        const std::lock_guard lock(m_mutex);
        m_cancel = true;
    }
    // Notifies after the lock is released, so the woken read can take it at once.
    m_cancelled.notify_all();
}

int FakeSerialLine::write(const std::uint8_t*, int length, int& written) {
    // Every byte counts as written.
    written = length;
    return 0;
}
