// The monitor's trend over a given clock: what the chart keeps (its time window), what it shows (the last minutes),
// the lines a gap breaks, and a paused view.
#include "RuntimeTrend.h"

#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLineSeries>
#include <QtTest>

namespace {

const QDateTime kStart(QDate(2026, 12, 13), QTime(10, 0), Qt::UTC);

QDateTime at(int seconds) {
    return kStart.addSecs(seconds);
}

// The points' times of every flow rate line, in seconds from the start, a line per list.
QList<QList<int>> lineTimes(const RuntimeTrend& trend) {
    QList<QList<int>> lines;
    for (const QLineSeries* line : trend.flowRateLines()) {
        QList<int> times;
        for (const QPointF& point : line->points())
            times << static_cast<int>((static_cast<qint64>(point.x()) - kStart.toMSecsSinceEpoch()) / 1000);
        lines << times;
    }
    return lines;
}

// The time axis' range in seconds from the start.
QPair<int, int> shownRange(const RuntimeTrend& trend) {
    return {static_cast<int>(kStart.secsTo(trend.timeAxis()->min())),
            static_cast<int>(kStart.secsTo(trend.timeAxis()->max()))};
}

} // namespace

class RuntimeTrendTest : public QObject {
    Q_OBJECT

private slots:
    void keepsTheTimeWindowAndBreaksTheLinesAtGaps_data();
    void keepsTheTimeWindowAndBreaksTheLinesAtGaps();
    void showsTheLastMinutesOrAllItKeeps();
    void aPausedViewStaysWhereItWas();
};

void RuntimeTrendTest::keepsTheTimeWindowAndBreaksTheLinesAtGaps_data() {
    QTest::addColumn<QList<int>>("polls"); // seconds from the start; negative: an unanswered poll at that second
    QTest::addColumn<QList<QList<int>>>("lines");
    QTest::newRow("within the minute") << QList<int>{0, 20, 40} << QList<QList<int>>{{0, 20, 40}};
    QTest::newRow("older than a minute dropped") << QList<int>{0, 30, 61, 90} << QList<QList<int>>{{30, 61, 90}};
    QTest::newRow("a gap breaks the line") << QList<int>{0, 10, -20, 30, 40} << QList<QList<int>>{{0, 10}, {30, 40}};
    QTest::newRow("a line gone out of the window goes")
        << QList<int>{0, 10, -20, 75, 80} << QList<QList<int>>{{75, 80}};
    QTest::newRow("a gap at the end starts the next line")
        << QList<int>{0, -10, -20, 30} << QList<QList<int>>{{0}, {30}};
}

void RuntimeTrendTest::keepsTheTimeWindowAndBreaksTheLinesAtGaps() {
    QFETCH(QList<int>, polls);
    QFETCH(QList<QList<int>>, lines);
    RuntimeTrend trend;
    trend.restart({});
    trend.setKeptMinutes(1);
    for (const int poll : polls) {
        if (poll < 0)
            trend.addGap(at(-poll));
        else
            trend.addPoint(at(poll), poll, 10 * poll);
    }
    QCOMPARE(lineTimes(trend), lines);
    QCOMPARE(trend.totalLines().size(), lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i)
        QCOMPARE(trend.totalLines()[i]->count(), lines[i].size());
}

void RuntimeTrendTest::showsTheLastMinutesOrAllItKeeps() {
    RuntimeTrend trend;
    trend.restart({});
    trend.setKeptMinutes(10);
    for (int second = 0; second <= 180; second += 10)
        trend.addPoint(at(second), second, second);
    // All that is kept: the view fills from the first point until the points span it.
    QCOMPARE(shownRange(trend), qMakePair(0, 600));
    trend.setShownMinutes(1);
    QCOMPARE(shownRange(trend), qMakePair(120, 180));
    trend.addPoint(at(190), 190, 190);
    QCOMPARE(shownRange(trend), qMakePair(130, 190));
    trend.setShownMinutes(0);
    QCOMPARE(shownRange(trend), qMakePair(0, 600));
}

void RuntimeTrendTest::aPausedViewStaysWhereItWas() {
    RuntimeTrend trend;
    trend.restart({});
    trend.setKeptMinutes(1);
    trend.addPoint(at(0), 0, 0);
    trend.addPoint(at(50), 50, 50);
    trend.setPaused(true);
    trend.addPoint(at(100), 100, 100);
    QCOMPARE(shownRange(trend), qMakePair(0, 60));
    QCOMPARE(lineTimes(trend), (QList<QList<int>>{{0, 50, 100}}));
    trend.setPaused(false);
    QCOMPARE(shownRange(trend), qMakePair(40, 100));
    QCOMPARE(lineTimes(trend), (QList<QList<int>>{{50, 100}}));
}

QTEST_MAIN(RuntimeTrendTest)
#include "RuntimeTrendTest.moc"
