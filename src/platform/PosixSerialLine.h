#pragma once

#include "PollWakeUp.h"
#include "SerialLine.h"

#include <atomic>
#include <linux/serial.h>
#include <mutex>
#include <optional>

// SerialLine over a POSIX tty: termios for the line settings, poll() for the read time-outs, tcdrain() for the
// end of transmission, a flock and TIOCEXCL for exclusive use, and the driver's low-latency mode where it has one
// (USB adapters otherwise hold received bytes back for up to 16 ms). Pseudo-terminals (the slave simulator and the
// tests) are recognised and the settings they cannot carry are ignored.
class PosixSerialLine : public SerialLine {
public:
    PosixSerialLine() = default;
    ~PosixSerialLine() override;
    PosixSerialLine(const PosixSerialLine&) = delete;
    PosixSerialLine& operator=(const PosixSerialLine&) = delete;

    int open(const std::string& devicePath) override;
    bool isOpen() const override { return m_fd >= 0; }
    void close() override;
    int configure(const SerialLineSettings& settings) override;
    int enableDriverRts() override;
    int setRts(bool raised) override;
    bool hasModemLines() const override { return !m_pseudoTerminal; }
    int setTimeouts(const SerialTimeouts& timeouts) override;
    SerialTimeouts timeouts() const override;
    int read(std::uint8_t* buffer, int capacity, int& received) override;
    int readUntil(std::uint8_t* buffer, int capacity, int& received, const ReplyCompleteTest& complete) override;
    void cancelRead() override;
    void discardCancel() override;
    int write(const std::uint8_t* data, int length, int& written) override;
    void purgeReceive() override;
    std::chrono::steady_clock::time_point lastTraffic() const override;

    bool isPseudoTerminal() const { return m_pseudoTerminal; }

private:
    void noteTraffic();

    int m_fd = -1;
    bool m_pseudoTerminal = false;
    // The port's RS-485 mode before this program switched it: given back on close, since the port is shared with
    // whatever uses it next (a console, another program).
    std::optional<serial_rs485> m_rs485BeforeOpen{};
    // Time-outs may change while another thread waits in read(); each read takes a copy at its start.
    mutable std::mutex m_timeoutsMutex;
    SerialTimeouts m_timeouts{};
    // Wakes a blocked poll() in read().
    PollWakeUp m_cancel;
    // lastTraffic() as a count of the steady clock: written by the reading and the writing thread.
    std::atomic<std::chrono::steady_clock::rep> m_lastTraffic{0};
};
