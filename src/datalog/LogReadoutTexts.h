#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <cstdint>

// The texts a log readout writes and the file it is saved to.
namespace LogReadoutTexts {

// The separator the locale puts between hours, minutes and seconds (":" in most settings).
QString timeSeparator(const QLocale& locale = QLocale());
// "2015-08-12 14:30:05": four-digit year, hours 00 to 23, with the locale's time separator.
QString dateTimeText(const QDateTime& time, const QLocale& locale = QLocale());
// The instrument's serial number as seven digits; a number that does not fit a signed 32-bit integer counts as 0.
QString serialText(std::uint64_t number);
// The name the save dialog proposes after a readout: the folder of its current file name, then the readout's end
// text with every ":" (and "/", which would name a folder) replaced by "-", and ".csv".
QString proposedFileName(const QString& currentName, const QString& endText);
// The readout text as its file holds it: 8-bit characters, every line ended by CR LF.
QByteArray fileBytes(const QString& text);

} // namespace LogReadoutTexts
