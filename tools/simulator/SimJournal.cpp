/*
 * Turns one record of a received frame and its reply into a single text line, and hands each
 * record to an optional file and an optional callback.
 */
#include "SimJournal.h"

#include <QStringList>

namespace sim {

namespace {

QString eventName(JournalEvent event) {
    switch (event) {
    case JournalEvent::Answered:
        return QStringLiteral("answered");
    case JournalEvent::Unanswered:
        return QStringLiteral("unanswered");
    case JournalEvent::OtherAddress:
        return QStringLiteral("other-address");
    case JournalEvent::BadFrame:
        return QStringLiteral("bad-frame");
    case JournalEvent::Ignored:
        return QStringLiteral("ignored");
    }
    return {};
}

// An empty list prints "-"; each value is printed as four uppercase hex digits, joined by commas:
// 15 and 16960 give 000F,4240.
QString words(const std::vector<std::uint16_t>& values) {
    if (values.empty())
        return QStringLiteral("-");
    QStringList texts;
    for (std::uint16_t value : values)
        texts << QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper();
    return texts.join(QLatin1Char(','));
}

} // namespace

QString formatJournalEntry(const JournalEntry& entry) {
    QString line = QStringLiteral("%1 %2 addr=%3 fn=%4 reg=%5 count=%6 data=%7 reply=%8 exception=%9")
                       .arg(entry.time.toString(Qt::ISODateWithMs), eventName(entry.event))
                       .arg(entry.address)
                       .arg(entry.function)
                       .arg(entry.reg)
                       .arg(entry.count)
                       .arg(words(entry.data), words(entry.reply))
                       .arg(entry.exception);
    // fault always appears, as "-" when empty; silence is added only when known, truncated from
    // nanoseconds to whole microseconds.
    line += QStringLiteral(" fault=%1").arg(entry.fault.isEmpty() ? QStringLiteral("-") : entry.fault);
    if (entry.silenceNs)
        line += QStringLiteral(" silence=%1us").arg(*entry.silenceNs / 1000);
    if (!entry.note.isEmpty())
        line += QStringLiteral(" note=\"%1\"").arg(entry.note);
    return line;
}

// The member is replaced only on success, so a failed open leaves any earlier file in use.
bool Journal::openFile(const QString& path, QString& error) {
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        error = QStringLiteral("cannot open journal %1: %2").arg(path, file->errorString());
        return false;
    }
    m_file = std::move(file);
    return true;
}

// The file gets the line first, then the callback runs.
void Journal::record(const JournalEntry& entry) {
    if (m_file) {
        m_file->write(formatJournalEntry(entry).toUtf8() + '\n');
        m_file->flush();
    }
    if (m_callback)
        m_callback(entry);
}

} // namespace sim
