/*
 * Holds a profile as the list of its text lines, exactly as read, and answers every query by
 * scanning them. findSection finds the first matching header and sectionEnd the next header after
 * it; reading, writing and removing keys only touch the lines between the two. Writes edit single
 * lines in place, so every other line, text before the first header included, comes out of toBytes
 * as it came in apart from line ends. ProfileTextWriter builds new text line by line instead and
 * shares joinLines with it.
 */
#include "ProfileFile.h"

#include "AtomicFileSave.h"

#include <QFile>
#include <QSet>
#include <algorithm>
#include <limits>

namespace {

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

// Only blanks and tabs are trimmed; other control characters belong to the value.
QString trimBlanks(const QString& text) {
    // For " \tCOM1 " begin stops at 'C' and end after '1', giving "COM1"; an all-blank text gives
    // an empty one.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text.at(begin)))
        ++begin;
    while (end > begin && isBlank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString withoutLineBreaks(QString text) {
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

QByteArray joinLines(const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines) {
        // Each code point up to U+00FF becomes the one byte of the same value, the reverse of
        // fromBytes.
        bytes += line.toLatin1();
        bytes += "\r\n";
    }
    return bytes;
}

} // namespace

ProfileFile ProfileFile::fromBytes(const QByteArray& bytes) {
    ProfileFile profile;
    QString text = QString::fromLatin1(bytes);
    // CR LF goes first: replacing lone CR first would turn each CR LF into two line ends and an
    // empty line between them.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    // For "a=1\r\nb=2\r\n" the split gives "a=1", "b=2" and an empty last element, which is
    // dropped below; empty input leaves no lines at all.
    profile.m_lines = text.split(u'\n');
    // The line end of the last line does not start another line.
    if (!profile.m_lines.isEmpty() && profile.m_lines.last().isEmpty())
        profile.m_lines.removeLast();
    return profile;
}

ProfileFile ProfileFile::load(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return fromBytes(file.readAll());
}

std::optional<QString> ProfileFile::sectionName(const QString& line) {
    const QString trimmed = trimBlanks(line);
    if (!trimmed.startsWith(u'['))
        return std::nullopt;
    // close is at least 1, since index 0 is '['; without ']', mid(1, -1) takes the rest of the
    // line as the name, and "[]" gives an empty name.
    const qsizetype close = trimmed.indexOf(u']');
    return trimBlanks(trimmed.mid(1, close < 0 ? -1 : close - 1));
}

std::optional<ProfileFile::KeyLine> ProfileFile::keyLine(const QString& line) {
    // The first '=' splits the line, so "a = b=c" gives key "a" and value "b=c"; a line without
    // '=' or with an empty key, such as "=x", is no key line.
    const qsizetype equals = line.indexOf(u'=');
    if (equals < 0)
        return std::nullopt;
    KeyLine parsed{.key = trimBlanks(line.left(equals)), .value = trimBlanks(line.mid(equals + 1))};
    if (parsed.key.isEmpty())
        return std::nullopt;
    return parsed;
}

// A section name that occurs again later in the file is never found, so that later copy is neither
// read nor written.
int ProfileFile::findSection(const QString& section) const {
    for (int i = 0; i < m_lines.size(); ++i) {
        const std::optional<QString> name = sectionName(m_lines.at(i));
        if (name && sameName(*name, section))
            return i;
    }
    return -1;
}

int ProfileFile::sectionEnd(int headerLine) const {
    int i = headerLine + 1;
    while (i < m_lines.size() && !sectionName(m_lines.at(i)))
        ++i;
    return i;
}

std::optional<QString> ProfileFile::find(const QString& section, const QString& key) const {
    const int header = findSection(section);
    if (header < 0)
        return std::nullopt;
    const int end = sectionEnd(header);
    for (int i = header + 1; i < end; ++i) {
        const std::optional<KeyLine> parsed = keyLine(m_lines.at(i));
        // The first matching line wins; a 3000-character value comes back as its first
        // MaxValueLength (2047) characters.
        if (parsed && sameName(parsed->key, key))
            return parsed->value.left(MaxValueLength);
    }
    return std::nullopt;
}

QString ProfileFile::readString(const QString& section, const QString& key, const QString& defaultValue) const {
    return find(section, key).value_or(defaultValue.left(MaxValueLength));
}

int ProfileFile::readInteger(const QString& section, const QString& key, int defaultValue) const {
    const std::optional<QString> value = find(section, key);
    if (!value)
        return defaultValue;
    // A present key whose text does not parse, such as "12 ms", also gives defaultValue.
    return parseProfileInteger(*value).value_or(defaultValue);
}

bool ProfileFile::contains(const QString& section, const QString& key) const {
    return find(section, key).has_value();
}

QList<std::pair<QString, QString>> ProfileFile::entries(const QString& section) const {
    QList<std::pair<QString, QString>> found;
    const int header = findSection(section);
    if (header < 0)
        return found;
    // Names are compared without regard to case; a set keeps a long section (thousands of port mappings) linear.
    QSet<QString> seen;
    const int end = sectionEnd(header);
    for (int i = header + 1; i < end; ++i) {
        const std::optional<KeyLine> parsed = keyLine(m_lines.at(i));
        if (!parsed)
            continue;
        const QString folded = parsed->key.toCaseFolded();
        if (seen.contains(folded))
            continue;
        seen.insert(folded);
        found.append({parsed->key, parsed->value.left(MaxValueLength)});
    }
    return found;
}

QStringList ProfileFile::keys(const QString& section) const {
    QStringList found;
    for (const auto& [key, value] : entries(section))
        found << key;
    return found;
}

void ProfileFile::writeString(const QString& section, const QString& key, const QString& value) {
    const QString line = withoutLineBreaks(key) + u'=' + withoutLineBreaks(value);
    const int header = findSection(section);
    if (header < 0) {
        // A blank line keeps the new section apart from the text before it.
        if (!m_lines.isEmpty() && !trimBlanks(m_lines.last()).isEmpty())
            m_lines << QString();
        m_lines << u'[' + section + u']' << line;
        return;
    }
    const int end = sectionEnd(header);
    int lastFilled = header;
    for (int i = header + 1; i < end; ++i) {
        const std::optional<KeyLine> parsed = keyLine(m_lines.at(i));
        // Only the first matching line is replaced; a later duplicate stays, but find reads the
        // first, so the new value is the one read back.
        if (parsed && sameName(parsed->key, key)) {
            m_lines[i] = line;
            return;
        }
        // lastFilled starts at the header, so in a section made only of blank lines the key goes
        // right below the header.
        if (!trimBlanks(m_lines.at(i)).isEmpty())
            lastFilled = i;
    }
    // After the section's last filled line, so blank lines that separate it from the next section stay in place.
    m_lines.insert(lastFilled + 1, line);
}

void ProfileFile::removeKey(const QString& section, const QString& key) {
    const int header = findSection(section);
    if (header < 0)
        return;
    // Walks backwards, so removeAt never shifts a line that has not been visited yet.
    for (int i = sectionEnd(header) - 1; i > header; --i) {
        const std::optional<KeyLine> parsed = keyLine(m_lines.at(i));
        if (parsed && sameName(parsed->key, key))
            m_lines.removeAt(i);
    }
}

QByteArray ProfileFile::toBytes() const {
    return joinLines(m_lines);
}

bool ProfileFile::save(const QString& path, QString* errorText, const StorageFlush& flush) const {
    return saveFileAtomically(path, toBytes(), errorText, flush);
}

std::optional<int> parseProfileInteger(const QString& text) {
    bool ok = false;
    // A bare "0x" fails the size test and goes on to toInt below, which refuses it.
    if (text.size() > 2 && (text.startsWith(QStringLiteral("0x")) || text.startsWith(QStringLiteral("0X")))) {
        const QString digits = text.mid(2);
        // toLongLong would also take a sign or blanks here; a hexadecimal value is digits only.
        const auto isHexDigit = [](QChar c) {
            return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        };
        if (!std::all_of(digits.cbegin(), digits.cend(), isHexDigit))
            return std::nullopt;
        const qlonglong value = digits.toLongLong(&ok, 16);
        // The digits are already checked, so ok fails only on a qlonglong overflow; "0x7FFFFFFF"
        // gives 2147483647 while "0x80000000" gives nothing, so a hexadecimal text never yields a
        // negative number.
        if (!ok || value > std::numeric_limits<int>::max())
            return std::nullopt;
        return static_cast<int>(value);
    }
    // toInt would accept surrounding blanks; the caller has already trimmed, so anything left is not a number.
    if (text.isEmpty() || isBlank(text.front()) || isBlank(text.back()))
        return std::nullopt;
    // toInt takes an optional sign ("-12" gives -12) and clears ok for a number outside int's
    // range.
    const int value = text.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

ProfileTextWriter::ProfileTextWriter(QString separator) : m_separator(std::move(separator)) {}

void ProfileTextWriter::addLine(const QString& text) {
    m_lines << text;
}

void ProfileTextWriter::addSection(const QString& name) {
    m_lines << u'[' + name + u']';
}

void ProfileTextWriter::addKey(const QString& key, const QString& value) {
    m_lines << formatKeyLine(key, m_separator, value);
}

QByteArray ProfileTextWriter::toBytes() const {
    return joinLines(m_lines);
}

bool ProfileTextWriter::save(const QString& path, QString* errorText, const StorageFlush& flush,
                             LockedFolder lockedFolder) const {
    return saveFileAtomically(path, toBytes(), errorText, flush, lockedFolder);
}

QString ProfileTextWriter::formatKeyLine(const QString& key, const QString& separator, const QString& value) {
    // leftJustified pads without cutting: "Port" gets 11 blanks before the separator, while a key
    // of 15 or more characters is followed by the separator at once.
    return key.leftJustified(KeyColumnWidth, u' ') + separator + value;
}
