/*
 * Formats the texts of a readout: the timestamp with the locale's time separator, the serial
 * number, the file name proposed after a readout, and the file's bytes.
 */
#include "LogReadoutTexts.h"

#include "ValueTexts.h"

#include <limits>

namespace LogReadoutTexts {

QString timeSeparator(const QLocale& locale) {
    // The locale names no separator of its own; it is the character after the hours in its time format.
    const QString format = locale.timeFormat(QLocale::LongFormat);
    const auto isHour = [](QChar c) {
        return c == u'h' || c == u'H';
    };
    qsizetype i = 0;
    // Skips to the first hour letter and then past all the hour letters. For example, "HH:mm:ss"
    // leaves ":" and "h.mm.ss" leaves ".". A letter, a quote or the end of the format falls back
    // to ":".
    while (i < format.size() && !isHour(format[i]))
        ++i;
    while (i < format.size() && isHour(format[i]))
        ++i;
    if (i < format.size() && !format[i].isLetter() && format[i] != u'\'')
        return format.mid(i, 1);
    return QStringLiteral(":");
}

QString dateTimeText(const QDateTime& time, const QLocale& locale) {
    const QString separator = timeSeparator(locale);
    const auto two = [](int value) {
        return QString::number(value).rightJustified(2, u'0');
    };
    const QDate date = time.date();
    const QTime clock = time.time();
    // Only the separator comes from the locale. The order of year, month and day and the 24-hour
    // clock stay fixed whatever the locale's own format is.
    return QString::number(date.year()).rightJustified(4, u'0') + u'-' + two(date.month()) + u'-' + two(date.day()) +
           u' ' + two(clock.hour()) + separator + two(clock.minute()) + separator + two(clock.second());
}

QString serialText(std::uint64_t number) {
    // A number above 2147483647 is shown as 0.
    if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
        number = 0;
    return ValueTexts::serialNumber(static_cast<std::uint32_t>(number));
}

QString proposedFileName(const QString& currentName, const QString& endText) {
    // Only "/" counts as a folder separator. Without one, slash is -1 and no folder is kept. For
    // example, "C:/logs/x.csv" with "Daily - 0012345 - 2015-08-12 14:30:05" gives "C:/logs/Daily -
    // 0012345 - 2015-08-12 14-30-05.csv".
    const qsizetype slash = currentName.lastIndexOf(u'/');
    QString name = endText;
    name.replace(u':', u'-').replace(u'/', u'-');
    return currentName.left(slash + 1) + name + QStringLiteral(".csv");
}

QByteArray fileBytes(const QString& text) {
    // Empty text gives an empty file rather than a single CR LF.
    if (text.isEmpty())
        return {};
    QByteArray bytes;
    // Every line gets CR LF, the last one included.
    for (const QStringView line : QStringView(text).split(u'\n'))
        bytes += line.toLatin1() + "\r\n";
    return bytes;
}

} // namespace LogReadoutTexts
