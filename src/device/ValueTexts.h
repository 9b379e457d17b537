#pragma once

#include <QDate>
#include <QString>
#include <QTime>
#include <cstdint>
#include <optional>

// The text forms of register values.
namespace ValueTexts {

// Seven zero-padded digits: the last seven decimal digits of the number (1234 is 0001234).
QString serialNumber(std::uint32_t value);
// Three two-digit groups separated by colons (30105 is 03:01:05).
QString firmwareVersion(std::uint32_t value);
// "R", the model code as three digits, "-" and the variant letter. Identification writes a code above 999 in full;
// the Others page always takes the last three digits of code + 1000 (1234 gives R1234-A and R234-A).
QString modelNameIdentified(std::uint32_t code, char variant);
QString modelNameOthersPage(std::uint32_t code, char variant);
// The password as four zero-padded digits.
QString password(std::uint32_t value);
// What stands for the password wherever it would be shown or written but the operator did not ask to see it:
// reports, comparisons, request listings.
QString maskedPassword();

// Hours × 100 + minutes, and hours × 10000 + minutes × 100 + seconds; none when the value is no time of day.
std::optional<QTime> timeFromHhmm(std::uint32_t value);
std::optional<QTime> timeFromHhmmss(std::uint32_t value);
// (Year modulo 100) × 10000 + month × 100 + day, read as 2000 to 2099; none when it is no date.
std::optional<QDate> dateFromYymmdd(std::uint32_t value);
std::uint32_t hhmm(QTime time);
std::uint32_t hhmmss(QTime time);
std::uint32_t yymmdd(QDate date);

} // namespace ValueTexts
