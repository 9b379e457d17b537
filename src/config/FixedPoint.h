#pragma once

#include <QString>

// Shows an integer held in its smallest step with an implied decimal point: "0" is put in front while the text
// is not longer than decimals, then the separator goes before the last decimals digits (5 with 2 decimals is 0.05).
// A minus sign stays in front of the digits.
QString insertDecimalPoint(const QString& digits, int decimals, const QString& separator);

// The value label of a number edit: the text read as a decimal integer (an empty or invalid text counts as 1) and
// shown with decimals implied digits and the given separator (the locale's, by default).
QString FormatFixedPoint(const QString& text, int decimals, const QString& separator);
QString FormatFixedPoint(const QString& text, int decimals);
