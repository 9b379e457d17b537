#pragma once

#include "NetworkAddress.h"
#include "SimSlave.h"

#include <QString>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

namespace sim {

/// Where and how the instrument meets the line.
struct ServerOptions {
    QString devicePath; // serve on this serial device; empty for a new pseudo-terminal
    QString linkPath;   // a symlink to the pseudo-terminal, made on open and removed on close
    // Take the wire time of the line speed in both directions: a request counts as heard only once all its bytes
    // could have arrived (and, in RTU, the frame-end silence has passed); the reply follows after the communication
    // delay, byte by byte.
    bool pace{false};
    bool anySpeed{false}; // on a pseudo-terminal, answer (and pace at) whatever speed the master has set
    // Serve on this TCP address instead of a line (port 0: one the system chooses): Modbus TCP, or the frames as
    // they are over the stream.
    std::optional<NetworkAddress> network{};
};

/// Where the instrument meets its masters: a line, or a TCP port.
class Server {
public:
    virtual ~Server() = default;
    /// Opens the line or the listening socket; false with `error` (including the system's error text) when it cannot.
    virtual bool open(QString& error) = 0;
    /// What a master opens: the pseudo-terminal's slave side, the device, or the network address.
    virtual QString portPath() const = 0;
    /// Serves until requestStop(); returns false with `error` when the line fails.
    virtual bool run(QString& error) = 0;
    /// Makes run() return. Async-signal-safe.
    virtual void requestStop() = 0;
    /// Closes the line (and removes the symlink) or the sockets.
    virtual void close() = 0;
};

/// Serves a Slave on a pseudo-terminal (or a serial device) with poll(): RTU frames end after 3.5 character
/// times of silence (at least 2 ms), ASCII frames at CR LF. On a pseudo-terminal, which carries no line signal,
/// a frame sent at another speed than the instrument's is not heard, as on a real line. Times are nanoseconds of
/// the monotonic clock, so that pacing at high speeds does not drift.
class LineServer : public Server {
public:
    /// `mutex` guards the slave and its instrument; it is held while a frame is handled.
    LineServer(Slave& slave, Instrument& instrument, std::mutex& mutex, ServerOptions options);
    ~LineServer() override;
    LineServer(const LineServer&) = delete;
    LineServer& operator=(const LineServer&) = delete;

    bool open(QString& error) override;
    QString portPath() const override { return m_portPath; }
    bool run(QString& error) override;
    void requestStop() override;
    /// Called by the destructor too.
    void close() override;

private:
    struct Pending {
        std::vector<std::uint8_t> bytes;
        std::size_t sent{0};
        qint64 nextAtNs{0};
        Effects effects;
        bool active{false};
    };

    /// Character time and RTU frame-end silence of the line as it runs now.
    struct WireTime {
        qint64 characterNs{0};
        qint64 frameEndNs{0};
    };

    bool openPty(QString& error);
    /// The hang-up fault: a new pseudo-terminal behind the symlink, then the old one closed, so that a master sees
    /// the hang-up and finds the instrument again when it opens the symlink anew. A serial device stays as it is.
    bool hangUp(QString& error);
    bool repointLink(QString& error);
    bool openDevice(QString& error);
    bool applyDeviceLine(const LineSettings& line, QString& error);
    void handleFrame(const std::uint8_t* frame, int length, qint64 heardAtNs, const WireTime& wire);
    void extractAsciiFrames(const WireTime& wire);
    bool sendPending(qint64 nowNs, const WireTime& wire, QString& error);
    bool speedHeard(const LineSettings& line);
    WireTime wireTime(const LineSettings& line) const;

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
    // When the last received byte has arrived: as read, or, paced, when it could have come over the line.
    qint64 m_lastRxNs{0};
    // When the first byte of the bytes now gathered came, and when the last reply's last byte went out, if no frame
    // has come since: the silence the master kept before its next request, for the journal.
    qint64 m_rxStartNs{0};
    std::optional<qint64> m_replyEndNs;
    Pending m_pending;
    LineSettings m_appliedLine;
};

} // namespace sim
