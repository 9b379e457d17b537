// "Monitor" on the runtime values page of the real main window, against the simulated R412-A-LP whose flow rate
// follows a profile: the chart holds every answered poll in order, "Save CSV…" writes a line per poll with the values
// the instrument sent, an unanswered poll leaves a gap and polling goes on, and the monitoring ends when another
// device operation starts, the instrument stays silent, the port changes or the window closes.
#include "DarizForm.h"
#include "LinkSettings.h"
#include "ModbusComponent.h"
#include "OperatorQuestions.h"
#include "RuntimeMonitor.h"
#include "RuntimeTrend.h"
#include "ScriptedOperatorDialogs.h"
#include "StartedSimulator.h"
#include "WindowOnSimulator.h"

#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QtCharts/QLineSeries>
#include <QtTest>
#include <atomic>

namespace {

const MessageRequest kFoundDevice =
    foundDeviceQuestion(QStringLiteral("0001234"), QStringLiteral("R412-A-LP"), QStringLiteral("03:01:05"));

const FileDialogRequest kSaveCsvDialog{.kind = FileDialogKind::Save,
                                       .title = QStringLiteral("Save CSV..."),
                                       .filter = QStringLiteral("CSV file|*.csv"),
                                       .defaultExtension = QStringLiteral("csv"),
                                       .initialName = QStringLiteral("runtime.csv"),
                                       .confirmOverwrite = true};

constexpr int kFlowRateRegister = 572;
constexpr int kTotalRegister = 566;
constexpr int kAccumulatedTotalRegister = 560;

// The registers of a reply as one number, the first register the most significant.
qint64 valueOf(const std::vector<std::uint16_t>& reply) {
    qint64 value = 0;
    for (const std::uint16_t word : reply)
        value = (value << 16) | word;
    return value;
}

// A CSV or chart value as the instrument counts it: the digits without the decimal point.
qint64 counted(const QString& text) {
    QString digits = text;
    return digits.remove(u'.').toLongLong();
}

} // namespace

class RuntimeMonitorWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void theChartAndTheCsvHoldEveryPollAsTheInstrumentSentIt();
    void anUnansweredPollLeavesAGapAndPollingGoesOn();
    void aSilentInstrumentEndsTheMonitoringWithTheReason();
    void anotherOperationWaitsForThePollAndEndsTheMonitoring();
    void switchedOffDuringAPollTheMonitorEndsAfterIt();
    void aChangedPortEndsTheMonitoring();
    void closingTheWindowEndsTheMonitoring();

private:
    void startMonitoring();
    // Waits until the monitor has taken at least count polls.
    void waitForPolls(int count);
    // The answered values of each register, in the order the instrument sent them.
    QList<qint64> replies(int reg) const;
    // Posts a click to the main thread when the instrument hears the next flow rate request: it comes while the
    // monitor's poll is waiting for the link.
    void clickDuringNextPoll(QPushButton* button);

    QTemporaryDir m_folder;
    ScriptedOperatorDialogs m_dialogs;
    std::unique_ptr<StartedSimulator> m_simulator;
    std::unique_ptr<TDarizForm> m_form;
    RuntimeMonitor* m_monitor = nullptr;
    std::atomic<QPushButton*> m_clickOnPoll{nullptr};
};

// The instrument at 38400 baud and the window's link in its fast mode, so that polls every 0.2 s leave time to spare;
// the flow rate changes every 0.3 s. One try a request: a silenced request is a failed poll.
void RuntimeMonitorWindowTest::init() {
    sim::SimulatorConfig config = simulatorConfig();
    config.instrument.line.speedIndex = 6;
    config.instrument.flowProfile = {
        {.flowRate = 600, .ms = 300}, {.flowRate = 1500, .ms = 300}, {.flowRate = 90, .ms = 300}};
    m_simulator = std::make_unique<StartedSimulator>(config, [this](const sim::JournalEntry& entry) {
        if (entry.function != 3 || entry.reg != kFlowRateRegister)
            return;
        if (QPushButton* button = m_clickOnPoll.exchange(nullptr))
            QMetaObject::invokeMethod(button, &QPushButton::click, Qt::QueuedConnection);
    });
    m_form = createWindowOnPort(m_dialogs, m_folder, m_simulator->portPath(),
                                "Port=COM1\r\nSpeed=38400\r\nProtocol=RTU\r\nFastReplies=1\r\nRetries=1\r\n");
    m_form->show();
    m_monitor = m_form->runtimeMonitor();
    QVERIFY(!m_monitor->MonitorButton->isEnabled());
    m_dialogs.expectMessage(kFoundDevice, DialogButton::No);
    m_form->ConnectButton->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_form->DeviceMode, 1234, 10000);
    m_form->setActivePage(QStringLiteral("RuntimeSheet"));
    m_monitor->IntervalEdit->setValue(0.2);
}

void RuntimeMonitorWindowTest::cleanup() {
    m_clickOnPoll = nullptr;
    m_form.reset();
    m_simulator.reset();
    QVERIFY2(m_dialogs.problems().isEmpty(), qPrintable(m_dialogs.problems().join(u'\n')));
}

void RuntimeMonitorWindowTest::startMonitoring() {
    QVERIFY(m_monitor->MonitorButton->isEnabled());
    m_simulator->clearJournal();
    m_monitor->MonitorButton->click();
    QVERIFY(m_monitor->monitoring());
}

void RuntimeMonitorWindowTest::waitForPolls(int count) {
    QTRY_VERIFY_WITH_TIMEOUT(m_monitor->polls().size() >= count, 20000);
}

QList<qint64> RuntimeMonitorWindowTest::replies(int reg) const {
    QList<qint64> values;
    for (const sim::JournalEntry& entry : m_simulator->journal()) {
        if (entry.function == 3 && entry.reg == reg && entry.event == sim::JournalEvent::Answered &&
            entry.exception == 0 && !entry.reply.empty())
            values << valueOf(entry.reply);
    }
    return values;
}

void RuntimeMonitorWindowTest::clickDuringNextPoll(QPushButton* button) {
    m_clickOnPoll = button;
}

void RuntimeMonitorWindowTest::theChartAndTheCsvHoldEveryPollAsTheInstrumentSentIt() {
    startMonitoring();
    waitForPolls(8);
    m_monitor->MonitorButton->click();
    QTRY_VERIFY_WITH_TIMEOUT(!m_monitor->monitoring(), 10000);
    QCOMPARE(m_form->statusPanelText(1), QStringLiteral(" Status: monitor stopped."));
    const QList<RuntimePoller::Poll> polls = m_monitor->polls();

    // The instrument answered every poll; the CSV has a line per poll with the values it sent.
    const QList<qint64> flowRates = replies(kFlowRateRegister);
    const QList<qint64> totals = replies(kTotalRegister);
    const QList<qint64> accumulated = replies(kAccumulatedTotalRegister);
    QCOMPARE(flowRates.size(), polls.size());
    const QString path = m_folder.filePath(QStringLiteral("runtime.csv"));
    m_dialogs.expectFileDialog(kSaveCsvDialog, {.accepted = true, .path = path});
    m_monitor->SaveCsvButton->click();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), polls.size() + 1);
    QVERIFY2(lines.first().startsWith(QStringLiteral("Time,Flow rate (")), qPrintable(lines.first()));
    QSet<qint64> rates;
    QList<QStringList> rows;
    for (int i = 0; i < polls.size(); ++i) {
        const QStringList fields = lines[i + 1].split(u',');
        QCOMPARE(fields.size(), 4);
        QCOMPARE(QDateTime::fromString(fields[0], Qt::ISODateWithMs), polls[i].time);
        QCOMPARE(counted(fields[1]), flowRates[i]);
        QCOMPARE(counted(fields[2]), totals[i]);
        QCOMPARE(counted(fields[3]), accumulated[i]);
        rates << flowRates[i];
        rows << fields;
    }
    // The profile's changes reached the log.
    QVERIFY2(rates.size() >= 2, "the flow rate did not change while polling");

    // The chart: one line of each, a point per poll at its time, in order, with the logged values.
    QCOMPARE(m_monitor->Trend->flowRateLines().size(), 1);
    QCOMPARE(m_monitor->Trend->totalLines().size(), 1);
    const QList<QPointF> flowPoints = m_monitor->Trend->flowRateLines().first()->points();
    const QList<QPointF> totalPoints = m_monitor->Trend->totalLines().first()->points();
    QCOMPARE(flowPoints.size(), polls.size());
    QCOMPARE(totalPoints.size(), polls.size());
    for (int i = 0; i < polls.size(); ++i) {
        QCOMPARE(flowPoints[i].x(), static_cast<double>(polls[i].time.toMSecsSinceEpoch()));
        QCOMPARE(totalPoints[i].x(), flowPoints[i].x());
        if (i > 0)
            QVERIFY(flowPoints[i].x() > flowPoints[i - 1].x());
        QCOMPARE(flowPoints[i].y(), rows[i][1].toDouble());
        QCOMPARE(totalPoints[i].y(), rows[i][2].toDouble());
    }

    // The page shows the latest values as they came.
    QString latest = m_form->findChild<QLabel*>(QStringLiteral("FlowrateValueLabel"))->text();
    QCOMPARE(latest.replace(QLocale().decimalPoint(), QStringLiteral(".")), rows.last()[1]);
}

void RuntimeMonitorWindowTest::anUnansweredPollLeavesAGapAndPollingGoesOn() {
    startMonitoring();
    waitForPolls(2);
    sim::FaultRule silence;
    silence.kind = sim::FaultKind::Silence;
    silence.reg = kFlowRateRegister;
    silence.count = 1;
    m_simulator->addFault(silence);
    QTRY_VERIFY_WITH_TIMEOUT(std::any_of(m_monitor->polls().cbegin(), m_monitor->polls().cend(),
                                         [](const RuntimePoller::Poll& poll) { return !poll.sample; }),
                             20000);
    QVERIFY2(m_form->statusPanelText(1).contains(QStringLiteral("no answer")) &&
                 m_form->statusPanelText(1).contains(QStringLiteral("polling goes on")),
             qPrintable(m_form->statusPanelText(1)));
    const int gapAt = static_cast<int>(m_monitor->polls().size());
    waitForPolls(gapAt + 2);
    QVERIFY(m_monitor->polls().last().sample.has_value());
    QVERIFY(m_monitor->monitoring());
    QVERIFY2(m_form->statusPanelText(1).startsWith(QStringLiteral(" Status: monitoring every")),
             qPrintable(m_form->statusPanelText(1)));

    // Two lines, one either side of the gap, together every answered poll in order.
    const QList<QLineSeries*>& lines = m_monitor->Trend->flowRateLines();
    QCOMPARE(lines.size(), 2);
    QList<double> times;
    for (const QLineSeries* line : lines) {
        for (const QPointF& point : line->points())
            times << point.x();
    }
    QList<double> answered;
    for (const RuntimePoller::Poll& poll : m_monitor->polls()) {
        if (poll.sample)
            answered << static_cast<double>(poll.time.toMSecsSinceEpoch());
    }
    QCOMPARE(times, answered);
    QCOMPARE(lines.first()->count(), gapAt - 1);
}

void RuntimeMonitorWindowTest::aSilentInstrumentEndsTheMonitoringWithTheReason() {
    startMonitoring();
    waitForPolls(1);
    sim::FaultRule silence;
    silence.kind = sim::FaultKind::Silence;
    silence.count = 0;
    m_simulator->addFault(silence);
    QTRY_VERIFY_WITH_TIMEOUT(!m_monitor->monitoring(), 60000);
    QVERIFY2(m_form->statusPanelText(1).startsWith(
                 QStringLiteral(" Status: monitor stopped: the instrument stopped answering")),
             qPrintable(m_form->statusPanelText(1)));
    QCOMPARE(m_monitor->polls().size() - 1, qsizetype(RuntimeMonitor::kSilentPollsToStop));
    QVERIFY(!m_monitor->MonitorButton->isChecked());
}

// Refresh clicked while a poll waits for its reply: the poll ends, the monitoring with it, and Refresh reads on a free
// link (no error box).
void RuntimeMonitorWindowTest::anotherOperationWaitsForThePollAndEndsTheMonitoring() {
    startMonitoring();
    waitForPolls(1);
    clickDuringNextPoll(m_form->RefeshButton);
    QTRY_COMPARE_WITH_TIMEOUT(m_form->statusPanelText(1),
                              QStringLiteral(" Status: operator values were read correctly from the device."), 10000);
    QVERIFY(!m_monitor->monitoring());
    QCOMPARE(m_monitor->StatusLabel->text(),
             QStringLiteral("Status: monitor stopped: another device operation started"));
}

// The poll in progress is answered and kept; "Monitor" can be switched on again once it has ended.
void RuntimeMonitorWindowTest::switchedOffDuringAPollTheMonitorEndsAfterIt() {
    startMonitoring();
    waitForPolls(1);
    const qsizetype before = m_monitor->polls().size();
    clickDuringNextPoll(m_monitor->MonitorButton);
    QTRY_VERIFY_WITH_TIMEOUT(!m_monitor->monitoring(), 10000);
    QCOMPARE(m_form->statusPanelText(1), QStringLiteral(" Status: monitor stopped."));
    QVERIFY(m_monitor->polls().size() > before);
    QVERIFY(m_monitor->polls().last().sample.has_value());
    QCOMPARE(replies(kFlowRateRegister).size(), m_monitor->polls().size());
    QVERIFY(m_monitor->MonitorButton->isEnabled());
    QVERIFY(!m_monitor->MonitorButton->isChecked());
}

void RuntimeMonitorWindowTest::aChangedPortEndsTheMonitoring() {
    startMonitoring();
    waitForPolls(1);
    m_form->Modbus1->linkSettings().setPort(2);
    QTRY_VERIFY_WITH_TIMEOUT(!m_monitor->monitoring(), 10000);
    QCOMPARE(m_form->statusPanelText(1), QStringLiteral(" Status: monitor stopped: the port changed"));
}

void RuntimeMonitorWindowTest::closingTheWindowEndsTheMonitoring() {
    startMonitoring();
    waitForPolls(1);
    bool closed = false;
    connect(m_form.get(), &TDarizForm::closed, this, [&closed] { closed = true; });
    m_clickOnPoll = nullptr;
    QTimer::singleShot(0, m_form.get(), &QWidget::close);
    QTRY_VERIFY_WITH_TIMEOUT(closed, 10000);
    QVERIFY(!m_monitor->monitoring());
    QCOMPARE(m_monitor->StatusLabel->text(), QStringLiteral("Status: monitor stopped: the window closed"));
}

QTEST_MAIN(RuntimeMonitorWindowTest)
#include "RuntimeMonitorWindowTest.moc"
