#pragma once

#include <QColor>
#include <QPalette>

// A dark desktop theme's palette (light text on dark windows), for checking that colours which carry meaning stay
// readable there too.
QPalette darkPalette();

// The contrast ratio of two colours as accessibility guidelines define it: 1 (none) to 21 (black on white). Text
// needs 4.5, larger shapes such as a status lamp 3.
double contrastRatio(const QColor& first, const QColor& second);
