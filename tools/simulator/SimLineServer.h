#pragma once

#include "SimSlave.h"

#include <QString>
#include <cstdint>
#include <mutex>
#include <vector>

namespace sim {

/// Where and how the instrument meets the line.
struct ServerOptions {
    QString devicePath;   // serve on this serial device; empty for a new pseudo-terminal
    QString linkPath;     // a symlink to the pseudo-terminal, made on open and removed on close
    bool pace{false};     // send replies at the byte time of the line speed, after the communication delay
    bool anySpeed{false}; // on a pseudo-terminal, answer whatever speed the master has set
};

/// Serves a Slave on a pseudo-terminal (or a serial device) with poll(): RTU frames end after 3.5 character
/// times of silence (at least 2 ms), ASCII frames at CR LF. On a pseudo-terminal, which carries no line signal,
/// a frame sent at another speed than the instrument's is not heard, as on a real line.
class LineServer {
public:
    /// `mutex` guards the slave and its instrument; it is held while a frame is handled.
    LineServer(Slave& slave, Instrument& instrument, std::mutex& mutex, ServerOptions options);
    ~LineServer();
    LineServer(const LineServer&) = delete;
    LineServer& operator=(const LineServer&) = delete;

    /// Opens the line; false with `error` (including the system's error text) when it cannot.
    bool open(QString& error);
    /// The path a master opens: the pseudo-terminal's slave side or the device.
    QString portPath() const { return m_portPath; }
    /// Serves until requestStop(); returns false with `error` when the line fails.
    bool run(QString& error);
    /// Makes run() return. Async-signal-safe.
    void requestStop();
    /// Closes the line and removes the symlink. Called by the destructor.
    void close();

private:
    struct Pending {
        std::vector<std::uint8_t> bytes;
        std::size_t sent{0};
        qint64 nextAtUs{0};
        Effects effects;
        bool active{false};
    };

    bool openPty(QString& error);
    bool openDevice(QString& error);
    bool applyDeviceLine(const LineSettings& line, QString& error);
    void handleFrame(const std::uint8_t* frame, int length);
    void extractAsciiFrames();
    bool sendPending(qint64 nowUs, QString& error);
    bool speedHeard(const LineSettings& line);
    qint64 silenceUs(const LineSettings& line) const;
    qint64 byteTimeUs(const LineSettings& line) const;

    Slave& m_slave;
    Instrument& m_instrument;
    std::mutex& m_mutex;
    ServerOptions m_options;
    QString m_portPath;
    int m_fd{-1};
    int m_ptySlaveFd{-1};
    int m_wake[2]{-1, -1};
    bool m_linkMade{false};
    std::vector<std::uint8_t> m_rx;
    qint64 m_lastRxUs{0};
    Pending m_pending;
    LineSettings m_appliedLine;
};

} // namespace sim
