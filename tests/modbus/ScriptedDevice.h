#pragma once

#include <QString>
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A Modbus slave stand-in on the master side of a pseudo-terminal pair. The link opens slavePath(); each request
// frame the device receives (a burst of bytes ended by 5 ms of silence) is recorded and answered with the next
// scripted reply, raw, after its delay, in pieces of pieceSize bytes gapMs apart when a piece size is given. An
// empty reply, or none left, leaves the device silent.
class ScriptedDevice {
public:
    using Bytes = std::vector<std::uint8_t>;
    struct Reply {
        Bytes bytes{};
        int delayMs = 0;
        std::size_t pieceSize = 0;
        int gapMs = 0;
    };

    ScriptedDevice();
    ~ScriptedDevice();
    ScriptedDevice(const ScriptedDevice&) = delete;
    ScriptedDevice& operator=(const ScriptedDevice&) = delete;

    QString slavePath() const { return QString::fromStdString(m_slavePath); }
    void script(std::vector<Reply> replies);
    std::vector<Bytes> requests() const;
    // Closes the device's end: the link's next read fails as if the adapter had been pulled.
    void hangUp();

    // An RTU frame with its CRC appended.
    static Bytes rtu(Bytes body);
    // An ASCII frame: ':' hex, LRC, CR LF.
    static Bytes ascii(Bytes body);

private:
    void run();

    int m_master = -1;
    int m_slave = -1;
    std::string m_slavePath;
    mutable std::mutex m_mutex;
    std::deque<Reply> m_replies;
    std::vector<Bytes> m_requests;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
