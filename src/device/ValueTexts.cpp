/*
 * Converts register values to and from their text and clock forms by splitting decimal digits.
 * lastDigits zero-pads by adding a power of ten and dropping its leading 1, and the time and date
 * readers give none for values that name no valid time or date.
 */
#include "ValueTexts.h"

namespace ValueTexts {

namespace {

// The last count digits of value, zero-padded: the decimal text of value + 10^count without its first character.
QString lastDigits(std::uint64_t value, int count) {
    // count 7 gives 10^7; the counts used here are at most 7, well inside 64 bits.
    std::uint64_t power = 1;
    for (int i = 0; i < count; ++i)
        power *= 10;
    // 1234 with count 7: 1234 + 10000000 = 10001234, and dropping the "1" leaves "0001234"; higher
    // digits are cut by the modulo first.
    return QString::number(value % power + power).mid(1);
}

QString modelName(const QString& digits, char variant) {
    return QStringLiteral("R") + digits + QLatin1Char('-') + QLatin1Char(variant);
}

} // namespace

QString serialNumber(std::uint32_t value) {
    return lastDigits(value, 7);
}

QString firmwareVersion(std::uint32_t value) {
    QString digits = lastDigits(value, 6);
    // The later colon goes in first so the earlier position still counts in the six digits: 30105
    // gives "030105", then "0301:05", then "03:01:05".
    digits.insert(4, QLatin1Char(':'));
    digits.insert(2, QLatin1Char(':'));
    return digits;
}

QString modelNameIdentified(std::uint32_t code, char variant) {
    // 7 gives "R007-A"; 1234 keeps all four digits.
    return modelName(code > 999 ? QString::number(code) : lastDigits(code, 3), variant);
}

QString modelNameOthersPage(std::uint32_t code, char variant) {
    return modelName(lastDigits(code, 3), variant);
}

QString password(std::uint32_t value) {
    return lastDigits(value, 4);
}

QString maskedPassword() {
    return QStringLiteral("****");
}

std::optional<QTime> timeFromHhmm(std::uint32_t value) {
    // 2460 splits into hour 24 and minute 60, which QTime refuses, giving none.
    const QTime time(static_cast<int>(value / 100), static_cast<int>(value % 100));
    return time.isValid() ? std::optional<QTime>(time) : std::nullopt;
}

std::optional<QTime> timeFromHhmmss(std::uint32_t value) {
    const QTime time(static_cast<int>(value / 10000), static_cast<int>(value / 100 % 100),
                     static_cast<int>(value % 100));
    return time.isValid() ? std::optional<QTime>(time) : std::nullopt;
}

std::optional<QDate> dateFromYymmdd(std::uint32_t value) {
    // Larger values would give a year past 2099.
    if (value > 999999)
        return std::nullopt;
    const QDate date(2000 + static_cast<int>(value / 10000), static_cast<int>(value / 100 % 100),
                     static_cast<int>(value % 100));
    // A month or day out of range, such as month 13, gives none.
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

std::uint32_t hhmm(QTime time) {
    return static_cast<std::uint32_t>(time.hour() * 100 + time.minute());
}

std::uint32_t hhmmss(QTime time) {
    return static_cast<std::uint32_t>(time.hour() * 10000 + time.minute() * 100 + time.second());
}

std::uint32_t yymmdd(QDate date) {
    // Only the last two digits of the year are kept, the inverse of dateFromYymmdd for 2000 to
    // 2099.
    return static_cast<std::uint32_t>(date.year() % 100 * 10000 + date.month() * 100 + date.day());
}

} // namespace ValueTexts
