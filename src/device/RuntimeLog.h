#pragma once

#include "RuntimePoller.h"
#include "RuntimeReadout.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

// The runtime values of one poll as a log takes them, alike in the window and the command-line tool: CSV with the
// units in the header, or one JSON object. Timestamps are ISO 8601 with milliseconds and the offset from UTC, and
// numbers take '.' as decimal point whatever the locale, so that a log reads the same everywhere.
namespace RuntimeLog {

// "2026-12-13T15:45:17.123+01:00"
QString timestamp(const QDateTime& time);

// "Time,Flow rate (L / Min),Total (L),Acc. Total (L)"; a value without a unit has none in brackets.
QString csvHeader(const RuntimeReadout::Format& format);
// "2026-12-13T15:45:17.123+01:00,12.5,1234.567,98765.432"
QString csvLine(const QDateTime& time, const RuntimeReadout::Sample& sample, const RuntimeReadout::Format& format);
// A poll's line: its values, or its time and empty fields when the instrument left it unanswered.
QString csvLine(const RuntimePoller::Poll& poll, const RuntimeReadout::Format& format);

// {"time": "...", "flowRate": 12.5, "flowRateUnit": "L / Min", "total": ..., "totalUnit": "L",
//  "accumulatedTotal": ..., "accumulatedTotalUnit": "L"}; without a time when time is null.
QJsonObject jsonObject(const QDateTime& time, const RuntimeReadout::Sample& sample,
                       const RuntimeReadout::Format& format);

} // namespace RuntimeLog
