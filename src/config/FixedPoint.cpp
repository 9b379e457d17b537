/*
 * Turns an integer held in its smallest step into decimal text. FormatFixedPoint parses and
 * re-renders the number, and insertDecimalPoint pads it and places the separator.
 */
#include "FixedPoint.h"

#include <QLocale>

QString insertDecimalPoint(const QString& digits, int decimals, const QString& separator) {
    if (decimals <= 0)
        return digits;
    const bool negative = digits.startsWith(QLatin1Char('-'));
    QString result = negative ? digits.mid(1) : digits;
    while (result.size() <= decimals)
        result.prepend(QLatin1Char('0'));
    result.insert(result.size() - decimals, separator);
    return negative ? QLatin1Char('-') + result : result;
}

QString FormatFixedPoint(const QString& text, int decimals, const QString& separator) {
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    // Re-rendering the parsed value drops leading zeros, so "0050" with 2 decimals becomes "50"
    // and then "0.50".
    return insertDecimalPoint(QString::number(ok ? value : 1), decimals, separator);
}

QString FormatFixedPoint(const QString& text, int decimals) {
    return FormatFixedPoint(text, decimals, QLocale().decimalPoint());
}
