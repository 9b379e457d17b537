#pragma once

#include "RuntimeReadout.h"

#include <QDateTime>
#include <QList>
#include <QtCharts/QChartView>

class QDateTimeAxis;
class QLineSeries;
class QValueAxis;

// The trend of one monitoring: the flow rate on the left axis, the total on its own axis on the right, over the time
// the chart keeps. An unanswered poll breaks both lines: the points after it go into new series, so that no line
// bridges the time the instrument said nothing.
class RuntimeTrend : public QChartView {
public:
    explicit RuntimeTrend(QWidget* parent = nullptr);

    // An empty chart, its axes titled with the format's units.
    void restart(const RuntimeReadout::Format& format);
    void addPoint(const QDateTime& time, double flowRate, double total);
    void addGap(const QDateTime& time);

    // How long the chart keeps the points (the time window), and how much of it is shown: the last minutes given, or
    // all that is kept (0).
    void setKeptMinutes(int minutes);
    void setShownMinutes(int minutes);
    // A paused chart keeps its view (the new points are still taken, outside it) and drops nothing.
    void setPaused(bool paused);

    // The lines between the gaps, oldest first.
    const QList<QLineSeries*>& flowRateLines() const { return m_flowRateLines; }
    const QList<QLineSeries*>& totalLines() const { return m_totalLines; }
    QDateTimeAxis* timeAxis() const { return m_timeAxis; }

private:
    void dropOldPoints();
    void fitAxes();
    QLineSeries* newLine(QValueAxis* axis, const QString& name);

    QDateTimeAxis* m_timeAxis = nullptr;
    QValueAxis* m_flowRateAxis = nullptr;
    QValueAxis* m_totalAxis = nullptr;
    QList<QLineSeries*> m_flowRateLines;
    QList<QLineSeries*> m_totalLines;
    // The next point starts new lines: the first one, and the first after a gap.
    bool m_broken = true;
    qint64 m_first = 0;
    qint64 m_last = 0;
    qint64 m_keptMs = 10 * 60 * 1000;
    qint64 m_shownMs = 0;
    bool m_paused = false;
};
