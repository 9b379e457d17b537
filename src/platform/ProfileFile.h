#pragma once

#include "AtomicFileSave.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

// Whether a profile file can hold a character: its text is 8-bit, so only the first 256 code points.
inline bool profileCanHold(QChar c) {
    return c.unicode() <= 0xFF;
}

// Our INI profile service. Files are 8-bit text with CR LF line ends.
//
// Reading follows the rules operators' existing files were written for: lines before the first section header are
// ignored, section and key names match without regard to case, blanks around names and values are ignored, and a
// value is cut at MaxValueLength characters. When a section or key occurs twice, the first one counts.
//
// Writing a key changes only that key's line (or adds it at the end of its section, or adds the section at the end of
// the file); every other line, including text before the first section, stays as it was.
class ProfileFile {
public:
    static constexpr int MaxValueLength = 2047;

    ProfileFile() = default;

    // Parses 8-bit text; CR LF, LF and lone CR all end a line.
    static ProfileFile fromBytes(const QByteArray& bytes);
    // Reads the file at path. A missing or unreadable file gives an empty profile, so every read gives its default.
    static ProfileFile load(const QString& path);

    // The value of key in section, or defaultValue when the section or key is missing.
    QString readString(const QString& section, const QString& key, const QString& defaultValue) const;
    // The value read as an integer (see parseProfileInteger), or defaultValue when missing or not an integer.
    int readInteger(const QString& section, const QString& key, int defaultValue) const;
    bool contains(const QString& section, const QString& key) const;
    // The key names of section in file order, each once, as spelled in the file.
    QStringList keys(const QString& section) const;
    // The keys of section in file order with their values, each key once (its first line counts).
    QList<std::pair<QString, QString>> entries(const QString& section) const;

    // Sets key in section to value ("key=value"). Line breaks in value become blanks so that a value can never add
    // lines of its own to the file.
    void writeString(const QString& section, const QString& key, const QString& value);
    // Removes every line of key in section; other lines are untouched.
    void removeKey(const QString& section, const QString& key);

    // The whole profile as 8-bit text with CR LF line ends.
    QByteArray toBytes() const;
    // Writes the profile to path (see saveFileAtomically). On failure errorText, when given, receives the reason.
    bool save(const QString& path, QString* errorText = nullptr, const StorageFlush& flush = {}) const;

private:
    struct KeyLine {
        QString key{};
        QString value{};
    };

    int findSection(const QString& section) const;
    int sectionEnd(int headerLine) const;
    static std::optional<QString> sectionName(const QString& line);
    static std::optional<KeyLine> keyLine(const QString& line);
    std::optional<QString> find(const QString& section, const QString& key) const;

    QStringList m_lines{};
};

// An integer value as profile readers take it: a decimal number with an optional sign, or, for a text of more than two
// characters starting with "0x" or "0X", a hexadecimal number. Anything else, and numbers outside int, give nothing.
std::optional<int> parseProfileInteger(const QString& text);

// Writes profile text line by line in the fixed-width layout of configuration files and exports: a key line is the key
// left-aligned in a column of KeyColumnWidth characters, the separator, then the value.
class ProfileTextWriter {
public:
    static constexpr int KeyColumnWidth = 15;

    explicit ProfileTextWriter(QString separator = QStringLiteral("="));

    // A line of free text (an empty text gives an empty line).
    void addLine(const QString& text = {});
    // A section header "[name]".
    void addSection(const QString& name);
    // A key line in the fixed-width layout.
    void addKey(const QString& key, const QString& value);

    // The text so far, 8-bit with CR LF after every line.
    QByteArray toBytes() const;
    // Writes the text to path without ever leaving a half-written file, unless lockedFolder allows it as the last
    // resort (see saveFileAtomically).
    bool save(const QString& path, QString* errorText = nullptr, const StorageFlush& flush = {},
              LockedFolder lockedFolder = LockedFolder::Refuse) const;

    // One key line: the key padded with blanks to KeyColumnWidth characters, separator, value.
    static QString formatKeyLine(const QString& key, const QString& separator, const QString& value);

private:
    QString m_separator;
    QStringList m_lines{};
};
