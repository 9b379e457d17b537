#include "SimLogLists.h"

#include <QDate>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

namespace sim {

std::vector<QByteArray> generateLogRecords(int count) {
    std::vector<QByteArray> records;
    records.reserve(static_cast<std::size_t>(count));
    const QDate start(2015, 8, 12);
    QByteArray day;
    for (int i = 0; i < count; ++i) {
        if (i % 24 == 0)
            day = start.addDays(i / 24).toString(Qt::ISODate).toLatin1();
        char record[64];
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

std::optional<std::vector<LogList>> loadLogLists(const QString& path, QString& error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot open %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (document.isNull()) {
        error = QStringLiteral("%1: %2 at offset %3").arg(path, parseError.errorString()).arg(parseError.offset);
        return std::nullopt;
    }
    const QJsonValue listsValue = document.object().value(QStringLiteral("lists"));
    if (!listsValue.isArray()) {
        error = QStringLiteral("%1: no \"lists\" array").arg(path);
        return std::nullopt;
    }
    std::vector<LogList> lists;
    for (const QJsonValue& item : listsValue.toArray()) {
        const QJsonObject object = item.toObject();
        if (!object.value(QStringLiteral("name")).isString()) {
            error = QStringLiteral("%1: list %2 has no \"name\"").arg(path).arg(lists.size() + 1);
            return std::nullopt;
        }
        LogList list{.name = object.value(QStringLiteral("name")).toString().toLatin1(),
                     .description = object.value(QStringLiteral("description")).toString().toLatin1(),
                     .header = object.value(QStringLiteral("header")).toString().toLatin1(),
                     .records = {}};
        for (const QJsonValue& record : object.value(QStringLiteral("records")).toArray())
            list.records.push_back(record.toString().toLatin1());
        const int generated = object.value(QStringLiteral("generate")).toInt(0);
        for (QByteArray& record : generateLogRecords(generated))
            list.records.push_back(std::move(record));
        lists.push_back(std::move(list));
    }
    if (lists.size() > 255) {
        error = QStringLiteral("%1: more than 255 lists").arg(path);
        return std::nullopt;
    }
    return lists;
}

LogCursor::LogCursor(std::vector<LogList> lists) : m_lists(std::move(lists)) {}

bool LogCursor::select(int list) {
    if (list < 0 || list >= listCount())
        return false;
    m_selected = list;
    m_position = -1;
    return true;
}

const LogList* LogCursor::list() const {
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
    if (m_position < 0 || m_position >= recordCount())
        return QByteArray(NoRecordText);
    return list()->records[static_cast<std::size_t>(m_position)];
}

QByteArray LogCursor::first() {
    m_position = 0;
    return current();
}

QByteArray LogCursor::up() {
    if (m_position < recordCount())
        ++m_position;
    return current();
}

} // namespace sim
