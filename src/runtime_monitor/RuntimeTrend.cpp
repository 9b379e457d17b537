#include "RuntimeTrend.h"

#include <QtCharts/QChart>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <limits>

namespace {

constexpr qint64 kMinuteMs = 60 * 1000;

QString titled(const QString& caption, const QString& unit) {
    return unit.isEmpty() ? caption : caption + QStringLiteral(" (") + unit + QLatin1Char(')');
}

// The axis spans the values of the lines within [from, to], with a little room above and below.
void fit(QValueAxis* axis, const QList<QLineSeries*>& lines, qint64 from, qint64 to) {
    double low = std::numeric_limits<double>::max();
    double high = std::numeric_limits<double>::lowest();
    for (const QLineSeries* line : lines) {
        for (const QPointF& point : line->points()) {
            if (point.x() < static_cast<double>(from) || point.x() > static_cast<double>(to))
                continue;
            low = std::min(low, point.y());
            high = std::max(high, point.y());
        }
    }
    if (low > high)
        return;
    // The range changes only when a value leaves it or it has grown far wider than the values: each change lays out
    // the axis' labels again, which costs more than the rest of a poll's drawing.
    const double needed = std::max(high - low, std::max(1.0, std::abs(high) * 0.01));
    if (axis->min() <= low && axis->max() >= high && axis->max() - axis->min() <= 4 * needed)
        return;
    axis->setRange(low - needed * 0.25, high + needed * 0.25);
}

} // namespace

RuntimeTrend::RuntimeTrend(QWidget* parent) : QChartView(new QChart, parent) {
    setObjectName(QStringLiteral("RuntimeTrend"));
    chart()->legend()->hide();
    chart()->setMargins(QMargins(2, 2, 2, 2));
    m_timeAxis = new QDateTimeAxis(chart());
    m_timeAxis->setFormat(QStringLiteral("HH:mm:ss"));
    m_flowRateAxis = new QValueAxis(chart());
    m_totalAxis = new QValueAxis(chart());
    chart()->addAxis(m_timeAxis, Qt::AlignBottom);
    chart()->addAxis(m_flowRateAxis, Qt::AlignLeft);
    chart()->addAxis(m_totalAxis, Qt::AlignRight);
}

void RuntimeTrend::restart(const RuntimeReadout::Format& format) {
    chart()->removeAllSeries();
    m_flowRateLines.clear();
    m_totalLines.clear();
    m_broken = true;
    m_flowRateAxis->setTitleText(titled(QStringLiteral("Flow rate"), format.flowRateUnit));
    m_totalAxis->setTitleText(titled(QStringLiteral("Total"), format.totalUnit));
}

QLineSeries* RuntimeTrend::newLine(QValueAxis* axis, const QString& name) {
    auto* line = new QLineSeries;
    line->setObjectName(name);
    chart()->addSeries(line);
    line->attachAxis(m_timeAxis);
    line->attachAxis(axis);
    return line;
}

void RuntimeTrend::addPoint(const QDateTime& time, double flowRate, double total) {
    const qint64 at = time.toMSecsSinceEpoch();
    if (m_flowRateLines.isEmpty())
        m_first = at;
    m_last = at;
    if (m_broken) {
        m_flowRateLines.append(newLine(m_flowRateAxis, QStringLiteral("FlowRateLine")));
        m_totalLines.append(newLine(m_totalAxis, QStringLiteral("TotalLine")));
        // Both lines of a stretch wear the colours of the first, so a new stretch reads as the same quantity.
        if (m_flowRateLines.size() > 1) {
            m_flowRateLines.last()->setColor(m_flowRateLines.first()->color());
            m_totalLines.last()->setColor(m_totalLines.first()->color());
        }
        m_broken = false;
    }
    m_flowRateLines.last()->append(static_cast<double>(at), flowRate);
    m_totalLines.last()->append(static_cast<double>(at), total);
    if (m_paused)
        return;
    dropOldPoints();
    fitAxes();
}

void RuntimeTrend::addGap(const QDateTime& time) {
    m_broken = true;
    if (!m_flowRateLines.isEmpty())
        m_last = std::max(m_last, time.toMSecsSinceEpoch());
}

void RuntimeTrend::setKeptMinutes(int minutes) {
    m_keptMs = minutes * kMinuteMs;
    if (m_paused)
        return;
    dropOldPoints();
    fitAxes();
}

void RuntimeTrend::setShownMinutes(int minutes) {
    m_shownMs = minutes * kMinuteMs;
    if (!m_paused)
        fitAxes();
}

void RuntimeTrend::setPaused(bool paused) {
    m_paused = paused;
    if (paused)
        return;
    dropOldPoints();
    fitAxes();
}

void RuntimeTrend::dropOldPoints() {
    const double oldest = static_cast<double>(m_last - m_keptMs);
    while (!m_flowRateLines.isEmpty()) {
        QLineSeries* flowRate = m_flowRateLines.first();
        QLineSeries* total = m_totalLines.first();
        int old = 0;
        while (old < flowRate->count() && flowRate->at(old).x() < oldest)
            ++old;
        if (old < flowRate->count()) {
            flowRate->removePoints(0, old);
            total->removePoints(0, old);
            break;
        }
        // A whole stretch has gone out of the window: its lines go too. The last stretch stays, points or none.
        if (m_flowRateLines.size() == 1 && !m_broken) {
            flowRate->clear();
            total->clear();
            break;
        }
        m_flowRateLines.removeFirst();
        m_totalLines.removeFirst();
        chart()->removeSeries(flowRate);
        chart()->removeSeries(total);
        delete flowRate;
        delete total;
    }
    m_first = std::max(m_first, m_last - m_keptMs);
}

void RuntimeTrend::fitAxes() {
    const qint64 span = m_shownMs > 0 ? std::min(m_shownMs, m_keptMs) : m_keptMs;
    // The view fills from the left until the points span it, then follows the newest point.
    const qint64 from = std::max(m_first, m_last - span);
    m_timeAxis->setRange(QDateTime::fromMSecsSinceEpoch(from), QDateTime::fromMSecsSinceEpoch(from + span));
    fit(m_flowRateAxis, m_flowRateLines, from, from + span);
    fit(m_totalAxis, m_totalLines, from, from + span);
}
