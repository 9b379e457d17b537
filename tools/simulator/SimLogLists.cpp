/*
 * Builds the data-log lists the instrument serves, either generated or read from a JSON document,
 * and walks them with a cursor. parseLogLists checks every list through readList and textField and
 * adds up the given and requested records against one total limit. Only then does it generate
 * records in a second pass, so a file that asks for too many fails before any are built. LogCursor
 * owns the lists, a selected index and a position: select resets the position, first and up move
 * it, and current reads it.
 */
#include "SimLogLists.h"

#include <QDate>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

namespace sim {

// Record i falls at hour i % 24 of day i / 24 after a fixed start day, and the day text is rebuilt
// only when i reaches a multiple of 24.
std::vector<QByteArray> generateLogRecords(int count) {
    std::vector<QByteArray> records;
    records.reserve(static_cast<std::size_t>(count));
    const QDate start(2015, 8, 12);
    QByteArray day;
    for (int i = 0; i < count; ++i) {
        if (i % 24 == 0)
            day = start.addDays(i / 24).toString(Qt::ISODate).toLatin1();
        char record[64];
        // For example, i = 25 gives the next day, "01:00:00", a total of 1000 + 37 * 25 = 1925 and
        // a flow of 10 + 25 % 7 = 14.
        std::snprintf(record, sizeof record, "%s;%02d:00:00;%lld;L;%d;L/min", day.constData(), i % 24, 1000 + 37LL * i,
                      10 + i % 7);
        records.emplace_back(record);
    }
    return records;
}

std::vector<LogList> defaultLogLists() {
    const QByteArray header = "Date;Time;Total;Unit;Flow rate;Unit";
    return {
        LogList{.name = "Daily", .description = "daily totals", .header = header, .records = generateLogRecords(5)},
        LogList{.name = "Events", .description = "", .header = "Date;Time;Event", .records = {}},
        LogList{.name = "Long", .description = "interval log", .header = header, .records = generateLogRecords(5000)},
    };
}

namespace {

// Two bytes per register: 32 registers give 64 characters.
constexpr int MaxTextBytes = 2 * LogTextRegisters;
constexpr int MaxGeneratedRecords = 1000000;
// All lists of a file together: a small file may ask for many large generated lists, and their records are held in
// memory, about a hundred bytes each.
constexpr qint64 MaxTotalRecords = 1000000;
constexpr qsizetype MaxLists = 255;

// A text of the list as the instrument serves it; false when it is not a string or does not fit one read.
bool textField(const QJsonObject& object, const char* key, QByteArray& text) {
    // A missing key yields an empty text and success; a present value must be a string.
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined()) {
        text.clear();
        return true;
    }
    // The text is assigned before the check, but callers stop at the first false, so a rejected
    // value is never used; the size is counted after the Latin-1 conversion, one byte per
    // character.
    text = value.toString().toLatin1();
    return value.isString() && text.size() <= MaxTextBytes;
}

// Reads one list and how many records to generate for it; an empty result means success, otherwise it says what
// is wrong.
QString readList(const QJsonObject& object, LogList& list, int& generated) {
    generated = 0;
    if (!object.value(QStringLiteral("name")).isString())
        return QStringLiteral("has no \"name\"");
    list.name = object.value(QStringLiteral("name")).toString().toLatin1();
    if (!textField(object, "description", list.description) || !textField(object, "header", list.header))
        return QStringLiteral("has a \"description\" or \"header\" that is not a text of at most %1 characters")
            .arg(MaxTextBytes);
    // This mirrors LogCursor::descriptor: the name is padded to 16 (a longer name is not cut), so
    // "Daily" leaves 48 characters for the description.
    if (list.name.leftJustified(16, ' ').size() + list.description.size() > MaxTextBytes)
        return QStringLiteral("has a name and description longer than %1 characters together").arg(MaxTextBytes);
    const QJsonValue records = object.value(QStringLiteral("records"));
    if (!records.isUndefined() && !records.isArray())
        return QStringLiteral("has \"records\" that are not a list");
    // A missing "records" becomes an empty array and adds nothing; each record is pushed before it
    // is checked so that records.size() is its 1-based number in the message.
    for (const QJsonValue& record : records.toArray()) {
        list.records.push_back(record.toString().toLatin1());
        if (!record.isString() || list.records.back().size() > MaxTextBytes)
            return QStringLiteral("has record %1 that is not a text of at most %2 characters")
                .arg(list.records.size())
                .arg(MaxTextBytes);
    }
    const QJsonValue endless = object.value(QStringLiteral("endless"));
    if (!endless.isUndefined() && !endless.isBool())
        return QStringLiteral("has \"endless\" that is not true or false");
    list.endless = endless.toBool(false);
    const QJsonValue generate = object.value(QStringLiteral("generate"));
    if (generate.isUndefined())
        return {};
    // A non-number reads as -1 and fails the range test; the range test comes before the cast so
    // the cast to int never overflows, and the comparison with the cast rejects fractions such as
    // 2.5.
    const double count = generate.toDouble(-1);
    if (!generate.isDouble() || count < 0 || count > MaxGeneratedRecords || count != static_cast<int>(count))
        return QStringLiteral("has \"generate\" that is not a number from 0 to %1").arg(MaxGeneratedRecords);
    generated = static_cast<int>(count);
    return {};
}

} // namespace

std::optional<std::vector<LogList>> loadLogLists(const QString& path, QString& error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot open %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    return parseLogLists(file.readAll(), path, error);
}

std::optional<std::vector<LogList>> parseLogLists(const QByteArray& text, const QString& path, QString& error) {
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text, &parseError);
    // A document whose top level is an array, not an object, passes here and fails below for
    // lacking "lists".
    if (document.isNull()) {
        error = QStringLiteral("%1: %2 at offset %3").arg(path, parseError.errorString()).arg(parseError.offset);
        return std::nullopt;
    }
    const QJsonValue listsValue = document.object().value(QStringLiteral("lists"));
    if (!listsValue.isArray()) {
        error = QStringLiteral("%1: no \"lists\" array").arg(path);
        return std::nullopt;
    }
    const QJsonArray items = listsValue.toArray();
    if (items.size() > MaxLists) {
        error = QStringLiteral("%1: more than %2 lists").arg(path).arg(MaxLists);
        return std::nullopt;
    }
    std::vector<LogList> lists;
    std::vector<int> generated;
    qint64 total = 0;
    for (const QJsonValue& item : items) {
        LogList list;
        int count = 0;
        // A non-object item becomes an empty object and is reported as having no "name"; the list
        // number in the message is 1-based.
        const QString problem = readList(item.toObject(), list, count);
        if (!problem.isEmpty()) {
            error = QStringLiteral("%1: list %2 %3").arg(path).arg(lists.size() + 1).arg(problem);
            return std::nullopt;
        }
        // Literal and requested records count together, in 64 bits.
        total += static_cast<qint64>(list.records.size()) + count;
        lists.push_back(std::move(list));
        generated.push_back(count);
    }
    if (total > MaxTotalRecords) {
        error = QStringLiteral("%1: more than %2 records in all lists together").arg(path).arg(MaxTotalRecords);
        return std::nullopt;
    }
    // Generated records come after the file's own records in each list.
    for (std::size_t i = 0; i < lists.size(); ++i) {
        for (QByteArray& record : generateLogRecords(generated[i]))
            lists[i].records.push_back(std::move(record));
    }
    return lists;
}

LogCursor::LogCursor(std::vector<LogList> lists) : m_lists(std::move(lists)) {}

bool LogCursor::select(int list) {
    // A rejected index leaves the selection and position as they were.
    if (list < 0 || list >= listCount())
        return false;
    m_selected = list;
    m_position = -1;
    return true;
}

const LogList* LogCursor::list() const {
    // m_selected starts at 0 and select never stores a negative, so only an empty set of lists
    // gives null here.
    return m_selected < listCount() ? &m_lists[static_cast<std::size_t>(m_selected)] : nullptr;
}

int LogCursor::recordCount() const {
    return list() ? static_cast<int>(list()->records.size()) : 0;
}

QByteArray LogCursor::descriptor() const {
    if (!list())
        return {};
    return list()->name.leftJustified(16, ' ') + list()->description;
}

QByteArray LogCursor::header() const {
    return list() ? list()->header : QByteArray();
}

QByteArray LogCursor::current() const {
    // Both -1 (before the first record) and any position at or past the end give NoRecordText.
    if (m_position < 0 || m_position >= recordCount())
        return QByteArray(NoRecordText);
    return list()->records[static_cast<std::size_t>(m_position)];
}

QByteArray LogCursor::first() {
    m_position = 0;
    return current();
}

// From -1 after select, up reaches the first record. Without endless, the position stops one past
// the last: with 5 records, up from 4 gives 5 and NoRecordText, and stays there. An endless list
// wraps to 0 instead; an empty endless list also goes to 0 and still returns NoRecordText.
QByteArray LogCursor::up() {
    if (list() && list()->endless && m_position + 1 >= recordCount())
        m_position = 0;
    else if (m_position < recordCount())
        ++m_position;
    return current();
}

} // namespace sim
