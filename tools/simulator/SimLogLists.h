#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace sim {

/// One data-log list as the instrument keeps it: texts are 8-bit, at most 64 characters (32 registers).
struct LogList {
    QByteArray name;
    QByteArray description;
    QByteArray header;
    std::vector<QByteArray> records;
    /// A faulty log that never reports its end: past the last record `Up` starts over at the first.
    bool endless{false};
};

/// Text the instrument returns when the position holds no record.
inline constexpr char NoRecordText[] = "NO RECORD FOUND";

/// Registers of the data-log interface.
inline constexpr std::uint16_t RegLogListCount = 8192;
inline constexpr std::uint16_t RegLogSelect = 8193;
inline constexpr std::uint16_t RegLogRecordCount = 8194;
inline constexpr std::uint16_t RegLogDescriptor = 8198;
inline constexpr std::uint16_t RegLogHeader = 8208;
inline constexpr std::uint16_t RegLogCurrent = 8214;
inline constexpr std::uint16_t RegLogFirst = 8220;
inline constexpr std::uint16_t RegLogUp = 8221;
inline constexpr int LogTextRegisters = 32;

/// The lists served when none are given: "Daily" with five records, an empty "Events" list and "Long" with 5000
/// records for speed measurements.
std::vector<LogList> defaultLogLists();

/// `count` records one hour apart from 2015-08-12 00:00 with a rising total, for lists of any length.
std::vector<QByteArray> generateLogRecords(int count);

/// Reads lists from a JSON file:
///   {"lists": [{"name": "Daily", "description": "...", "header": "...", "records": ["...", ...]},
///              {"name": "Long", "header": "...", "generate": 5000}]}
/// "description", "header", "records", "generate" and "endless" (true or false) are optional; "generate" appends that
/// many generated records (at most 1000000), and all lists together hold at most 1000000 records, checked before any is
/// generated. At most 255 lists. Every text must fit one read of 32 registers: the header and each record at most 64
/// characters, the name padded to 16 characters and the description at most 64 together. Returns nullopt and sets
/// `error` when the file cannot be read or does not have this form.
std::optional<std::vector<LogList>> loadLogLists(const QString& path, QString& error);
/// The same for the file's text; `path` names it in the messages.
std::optional<std::vector<LogList>> parseLogLists(const QByteArray& text, const QString& path, QString& error);

/// The instrument's log cursor over its lists: a selected list and a position in it. Position -1 is before the
/// first record; a position past the last record holds no record.
class LogCursor {
public:
    explicit LogCursor(std::vector<LogList> lists = {});

    int listCount() const { return static_cast<int>(m_lists.size()); }
    /// Selects a list and puts the position before its first record; false when no such list exists.
    bool select(int list);
    int selected() const { return m_selected; }
    int recordCount() const;
    /// The selected list's name padded to 16 characters, then its description.
    QByteArray descriptor() const;
    QByteArray header() const;
    QByteArray current() const;
    /// Moves to the first record and returns it.
    QByteArray first();
    /// Moves to the next record and returns it; past the last record it stays there and returns NoRecordText (an
    /// endless list starts over at its first record instead).
    QByteArray up();

private:
    const LogList* list() const;

    std::vector<LogList> m_lists;
    int m_selected{0};
    int m_position{-1};
};

} // namespace sim
