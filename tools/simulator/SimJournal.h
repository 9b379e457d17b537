#pragma once

#include <QDateTime>
#include <QFile>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace sim {

/// What became of one received frame.
enum class JournalEvent : std::uint8_t {
    Answered,     // a request to this instrument, answered (possibly with an exception or a fault)
    Unanswered,   // a request to this instrument that got no reply (silence fault, broadcast)
    OtherAddress, // a valid frame for another slave address
    BadFrame,     // a frame with a wrong checksum or a broken ASCII form
    Ignored,      // heard while restarting, with Modbus switched off, or at a wrong line speed
};

/// One received frame and the instrument's reply.
struct JournalEntry {
    QDateTime time{};
    JournalEvent event{JournalEvent::Answered};
    std::uint8_t address{};
    std::uint8_t function{};
    std::uint16_t reg{};
    std::uint16_t count{};
    std::vector<std::uint16_t> data{};  // registers written by function 16
    std::vector<std::uint16_t> reply{}; // registers returned by function 3
    int exception{0};                   // exception code of the reply, 0 for a normal reply
    QString fault{};                    // fault kind applied, empty for none
    QString note{};                     // why a frame was ignored or refused
    // The silence on the line from the last byte of the instrument's previous reply to this frame's first byte, in
    // nanoseconds; none for a frame that no reply went before.
    std::optional<std::int64_t> silenceNs{};
};

/// One line of the journal file:
///   2026-12-12T22:30:01.123 answered addr=1 fn=16 reg=34 count=2 data=000F,4240 reply=- exception=0 fault=-
/// followed by silence=<microseconds>us where a reply went before the frame.
QString formatJournalEntry(const JournalEntry& entry);

/// Receives every journal entry, on the serving thread.
using JournalCallback = std::function<void(const JournalEntry&)>;

/// Sends entries to a callback and/or appends them, one line each, to a file flushed after every line.
class Journal {
public:
    void setCallback(JournalCallback callback) { m_callback = std::move(callback); }
    /// Opens (truncates) the journal file; false with `error` set when it cannot be opened.
    bool openFile(const QString& path, QString& error);
    void record(const JournalEntry& entry);

private:
    JournalCallback m_callback;
    std::unique_ptr<QFile> m_file;
};

} // namespace sim
