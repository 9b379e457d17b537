/*
 * Turns runtime readings into log text: a timestamp, a CSV header and rows, or a JSON object.
 * Values come from RuntimeReadout::textsOf with '.' as the separator. csvHeader and csvLine should
 * be given the same Format, so the header's units describe the numbers below them. An unanswered
 * poll still yields a row, keeping the column count fixed.
 */
#include "RuntimeLog.h"

#include <QStringList>

namespace RuntimeLog {

namespace {

// Passed to textsOf in place of the locale's decimal point, so a comma never appears inside a
// number and the CSV fields need no quoting.
const QString kPoint = QStringLiteral(".");

// For example, ("Total", "L") gives "Total (L)", and an empty unit gives just "Total".
QString column(const QString& caption, const QString& unit) {
    return unit.isEmpty() ? caption : caption + QStringLiteral(" (") + unit + QLatin1Char(')');
}

// A field that holds the separator or a quote goes in quotes, its quotes doubled.
QString csvField(const QString& text) {
    // For example, a,b becomes "a,b" and say "hi" becomes "say ""hi""".
    if (!text.contains(u',') && !text.contains(u'"'))
        return text;
    QString quoted = text;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

} // namespace

QString timestamp(const QDateTime& time) {
    // The result is a fixed-offset time equal to the local offset, so the ISO text ends with the
    // numeric offset, such as +01:00.
    const QDateTime local = time.toLocalTime();
    return local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODateWithMs);
}

QString csvHeader(const RuntimeReadout::Format& format) {
    return QStringList{QStringLiteral("Time"), csvField(column(QStringLiteral("Flow rate"), format.flowRateUnit)),
                       csvField(column(QStringLiteral("Total"), format.totalUnit)),
                       csvField(column(QStringLiteral("Acc. Total"), format.totalUnit))}
        .join(u',');
}

QString csvLine(const QDateTime& time, const RuntimeReadout::Sample& sample, const RuntimeReadout::Format& format) {
    const RuntimeReadout::SampleTexts texts = RuntimeReadout::textsOf(sample, format, kPoint);
    return QStringList{timestamp(time), texts.flowRate, texts.total, texts.accumulatedTotal}.join(u',');
}

QString csvLine(const RuntimePoller::Poll& poll, const RuntimeReadout::Format& format) {
    // Three commas leave the flow rate, total and accumulated total empty, four fields like the
    // header.
    return poll.sample ? csvLine(poll.time, *poll.sample, format) : timestamp(poll.time) + QStringLiteral(",,,");
}

QJsonObject jsonObject(const QDateTime& time, const RuntimeReadout::Sample& sample,
                       const RuntimeReadout::Format& format) {
    const RuntimeReadout::SampleTexts texts = RuntimeReadout::textsOf(sample, format, kPoint);
    QJsonObject object{{QStringLiteral("flowRate"), texts.flowRate.toDouble()},
                       {QStringLiteral("flowRateUnit"), format.flowRateUnit},
                       {QStringLiteral("total"), texts.total.toDouble()},
                       {QStringLiteral("totalUnit"), format.totalUnit},
                       {QStringLiteral("accumulatedTotal"), texts.accumulatedTotal.toDouble()},
                       {QStringLiteral("accumulatedTotalUnit"), format.totalUnit}};
    if (!time.isNull())
        object.insert(QStringLiteral("time"), timestamp(time));
    return object;
}

} // namespace RuntimeLog
