/*
 * Emulates a Modbus slave on the master end of a pseudo-terminal pair, with a background thread
 * that runs from construction until destruction. The constructor opens the pair and starts run().
 * run() collects incoming bytes until 5 ms pass with no input, records that burst as one request,
 * takes the next scripted reply and writes it, optionally after a delay and in timed pieces.
 * script(), requests() and hangUp() share the reply queue, the request log and the master
 * descriptor with that thread through m_mutex. The destructor stops and joins the thread before it
 * closes either descriptor.
 */
#include "ScriptedDevice.h"

#include "ModbusCodec.h"

#include <algorithm>
#include <chrono>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

// If openpty fails, m_slavePath stays empty and m_master stays -1, so run() returns on its first
// pass.
ScriptedDevice::ScriptedDevice() {
    char name[256] = {};
    if (openpty(&m_master, &m_slave, name, nullptr, nullptr) == 0)
        m_slavePath = name;
    // The thread starts last, after m_master is set, so it sees the opened descriptor without
    // racing the constructor.
    m_thread = std::thread([this] { run(); });
}

ScriptedDevice::~ScriptedDevice() {
    // run() checks m_stop once per pass, so the join below waits at most one poll time-out plus
    // any reply still being sent.
    m_stop = true;
    m_thread.join();
    // The master is closed only after the join, so run() no longer uses it when it is closed.
    hangUp();
    if (m_slave >= 0)
        ::close(m_slave);
}

void ScriptedDevice::script(std::vector<Reply> replies) {
    const std::lock_guard lock(m_mutex);
    // The whole remaining script is replaced, and any replies that were not yet used are dropped.
    m_replies.assign(replies.begin(), replies.end());
}

std::vector<ScriptedDevice::Bytes> ScriptedDevice::requests() const {
    const std::lock_guard lock(m_mutex);
    // Returns a copy, so the caller can inspect it while the thread keeps appending.
    return m_requests;
}

void ScriptedDevice::hangUp() {
    const std::lock_guard lock(m_mutex);
    if (m_master >= 0)
        ::close(m_master);
    // With m_master at -1, run() returns on its next pass, and a second hangUp() closes nothing.
    m_master = -1;
}

ScriptedDevice::Bytes ScriptedDevice::rtu(Bytes body) {
    const std::uint16_t crc = ModbusCrc16(body.data(), static_cast<int>(body.size()));
    body.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    body.push_back(static_cast<std::uint8_t>(crc >> 8));
    return body;
}

ScriptedDevice::Bytes ScriptedDevice::ascii(Bytes body) {
    body.push_back(ModbusLrc(body.data(), static_cast<int>(body.size())));
    const int count = static_cast<int>(body.size());
    body.resize(static_cast<std::size_t>(2 * count + 3));
    EncodeAsciiFrame(body.data(), count);
    return body;
}

void ScriptedDevice::run() {
    Bytes pending;
    while (!m_stop) {
        int master = -1;
        {
            const std::lock_guard lock(m_mutex);
            master = m_master;
        }
        if (master < 0)
            return;
        pollfd fd{.fd = master, .events = POLLIN, .revents = 0};
        // Idle polls wait 20 ms, but once bytes are pending the wait is only 5 ms; that 5 ms of
        // silence is what ends a request frame.
        const int ready = poll(&fd, 1, pending.empty() ? 20 : 5);
        if (ready > 0 && (fd.revents & POLLIN)) {
            std::uint8_t chunk[512];
            const ssize_t count = ::read(master, chunk, sizeof chunk);
            if (count > 0)
                pending.insert(pending.end(), chunk, chunk + count);
            // Any input restarts the loop, so a frame ends only after a whole poll passes with
            // nothing to read; a read of 0 or -1 bytes adds nothing.
            continue;
        }
        // Silence with nothing collected is just idling.
        if (pending.empty())
            continue;
        Reply reply;
        {
            const std::lock_guard lock(m_mutex);
            // The request is logged even when no reply is left, so tests can check what a silent
            // device was sent.
            m_requests.push_back(pending);
            if (!m_replies.empty()) {
                reply = m_replies.front();
                m_replies.pop_front();
            }
        }
        pending.clear();
        // An empty reply, whether scripted or because the queue ran out, means the device stays
        // silent.
        if (reply.bytes.empty())
            continue;
        std::this_thread::sleep_for(std::chrono::milliseconds(reply.delayMs));
        // A pieceSize of 0 sends the reply in one write; for example, 7 bytes with pieceSize 3 go
        // out as 3, 3 and 1 bytes, with gapMs before the second and third pieces.
        const std::size_t piece = reply.pieceSize == 0 ? reply.bytes.size() : reply.pieceSize;
        for (std::size_t at = 0; at < reply.bytes.size(); at += piece) {
            if (at > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(reply.gapMs));
            [[maybe_unused]] const ssize_t written =
                ::write(master, reply.bytes.data() + at, std::min(piece, reply.bytes.size() - at));
        }
    }
}
