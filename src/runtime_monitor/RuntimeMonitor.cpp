/*
 * Drives live monitoring of the instrument: start reads the display format synchronously, then
 * hands the poller its interval, and each poll comes back through polled, which records it, feeds
 * the trend and the value receiver and updates the status. Stopping goes through stopThen, which
 * may have to wait for a request already on the link. stopped is where the widgets are reset and
 * any queued follow-up runs. m_starting, m_stopAsked and m_next carry that hand-off between the
 * format read, the poller and callers that want the link next.
 */
#include "RuntimeMonitor.h"

#include "AtomicFileSave.h"
#include "OperatorDialogs.h"
#include "RegisterAccess.h"
#include "RuntimeLog.h"
#include "RuntimeTrend.h"

#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <chrono>
#include <cmath>
#include <utility>

namespace {

// A poll takes about 160 ms at 9600 baud: half a second leaves the line idle most of the time.
constexpr double kDefaultIntervalSeconds = 0.5;
// The interval edit's lower bound, which still leaves room for one poll inside each interval.
constexpr double kShortestIntervalSeconds = 0.2;
constexpr int kDefaultKeptMinutes = 10;
// One day, the upper bound of both minute edits.
constexpr int kLongestMinutes = 24 * 60;

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    // Not auto-default, so pressing Enter inside a dialog does not press this button.
    button->setAutoDefault(false);
    return button;
}

QSpinBox* makeMinutes(QWidget* parent, const char* name, int minimum, int value) {
    auto* edit = new QSpinBox(parent);
    edit->setObjectName(QString::fromLatin1(name));
    // The minimum differs per edit: the kept span needs at least one minute, while the shown span
    // allows 0, which ShownMinutesEdit displays as "all".
    edit->setRange(minimum, kLongestMinutes);
    edit->setValue(value);
    edit->setSuffix(QStringLiteral(" min"));
    return edit;
}

} // namespace

// The poller gets its clock as a function, here the current local time, and its callbacks route
// back into polled and stopped on this object.
RuntimeMonitor::RuntimeMonitor(DeviceContext& context, QWidget* parent)
    : QWidget(parent), m_context(context),
      m_poller(
          context, [] { return QDateTime::currentDateTime(); },
          RuntimePoller::Callbacks{.polled = [this](const RuntimePoller::Poll& poll) { polled(poll); },
                                   .stopped =
                                       [this](const QString& reason) {
                                           stopped(reason);
                                       }}) {
    setObjectName(QStringLiteral("RuntimeMonitor"));
    MonitorButton = makeButton(this, "MonitorButton", QStringLiteral("&Monitor"));
    MonitorButton->setCheckable(true);
    // Stays off until setConnected reports an instrument.
    MonitorButton->setEnabled(false);
    IntervalEdit = new QDoubleSpinBox(this);
    IntervalEdit->setObjectName(QStringLiteral("IntervalEdit"));
    IntervalEdit->setDecimals(1);
    IntervalEdit->setRange(kShortestIntervalSeconds, 3600.0);
    IntervalEdit->setSingleStep(0.1);
    IntervalEdit->setValue(kDefaultIntervalSeconds);
    IntervalEdit->setSuffix(QStringLiteral(" s"));
    KeptMinutesEdit = makeMinutes(this, "KeptMinutesEdit", 1, kDefaultKeptMinutes);
    ShownMinutesEdit = makeMinutes(this, "ShownMinutesEdit", 0, 0);
    ShownMinutesEdit->setPrefix(QStringLiteral("last "));
    ShownMinutesEdit->setSpecialValueText(QStringLiteral("all"));
    PauseButton = makeButton(this, "PauseButton", QStringLiteral("Pa&use"));
    PauseButton->setCheckable(true);
    SaveCsvButton = makeButton(this, "SaveCsvButton", QStringLiteral("Save CSV…"));
    // Nothing to save until the first poll of a monitoring arrives.
    SaveCsvButton->setEnabled(false);
    StatusLabel = new QLabel(this);
    StatusLabel->setObjectName(QStringLiteral("MonitorStatusLabel"));
    Trend = new RuntimeTrend(this);
    Trend->setKeptMinutes(kDefaultKeptMinutes);

    auto* controls = new QHBoxLayout;
    controls->addWidget(MonitorButton);
    controls->addSpacing(8);
    for (const auto& [caption, edit] : {std::pair<const char*, QWidget*>{"Every", IntervalEdit},
                                        {"Keep", KeptMinutesEdit},
                                        {"Show", ShownMinutesEdit}}) {
        auto* label = new QLabel(QString::fromLatin1(caption), this);
        label->setBuddy(edit);
        controls->addWidget(label);
        controls->addWidget(edit);
    }
    controls->addWidget(PauseButton);
    controls->addWidget(SaveCsvButton);
    controls->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addLayout(controls);
    layout->addWidget(Trend, 1);
    layout->addWidget(StatusLabel);

    connect(MonitorButton, &QPushButton::clicked, this, &RuntimeMonitor::MonitorButtonClick);
    connect(PauseButton, &QPushButton::toggled, this, [this](bool paused) { Trend->setPaused(paused); });
    connect(KeptMinutesEdit, &QSpinBox::valueChanged, this, [this](int minutes) { Trend->setKeptMinutes(minutes); });
    connect(ShownMinutesEdit, &QSpinBox::valueChanged, this, [this](int minutes) { Trend->setShownMinutes(minutes); });
    connect(SaveCsvButton, &QPushButton::clicked, this, &RuntimeMonitor::SaveCsvButtonClick);
}

void RuntimeMonitor::setConnected(bool connected) {
    m_connected = connected;
    // Stays enabled while monitoring even after the connection is lost, so the operator can still
    // switch it off.
    MonitorButton->setEnabled(connected || monitoring());
}

void RuntimeMonitor::MonitorButtonClick(bool on) {
    if (on)
        start();
    else
        stopThen(QString(), {});
}

void RuntimeMonitor::stopThen(const QString& reason, std::function<void()> next) {
    // When not monitoring there is nothing to wait for, so next runs at once.
    if (!monitoring()) {
        if (next)
            next();
        return;
    }
    if (next) {
        // An operation already waiting goes first.
        m_next = m_next ? [first = std::move(m_next), then = std::move(next)] {
            first();
            then();
        } : std::move(next);
    }
    // While the format read or a poll's request is on the link, the stop is recorded in
    // m_stopAsked and m_stopReason. start or stopped then sees it, and stopped defers next to the
    // event loop instead of running it inline.
    if (linkBusy()) {
        m_stopAsked = true;
        m_stopReason = reason;
        // Not on again before the request in progress has ended: the start would send while it waits.
        MonitorButton->setEnabled(false);
        m_poller.stop(reason);
        return;
    }
    // With the link idle there is no reply to wait for, and m_stopAsked stays false, so stopped
    // runs next directly.
    m_poller.stop(reason);
}

void RuntimeMonitor::start() {
    // m_starting makes monitoring() and linkBusy() true during the synchronous format read, so a
    // stopThen that arrives during the read only records m_stopAsked.
    m_starting = true;
    m_stopAsked = false;
    // The interval is read once below for the poller, so it is locked until monitoring stops.
    IntervalEdit->setEnabled(false);
    setStatus(QStringLiteral(" Status: monitor: reading the decimals and units..."));
    const std::optional<RuntimeReadout::Format> format = RuntimeReadout::readFormat(m_context);
    m_starting = false;
    // A stop asked for during the read wins over the read's result, whether it succeeded or not.
    if (m_stopAsked) {
        stopped(m_stopReason);
        return;
    }
    if (!format) {
        stopped(
            QStringLiteral("the instrument did not answer (%1)").arg(RegisterAccess::failureText(m_context).trimmed()));
        return;
    }
    m_format = *format;
    // Starting anew discards the previous run's polls, so Save CSV writes only the latest
    // monitoring.
    m_polls.clear();
    SaveCsvButton->setEnabled(false);
    Trend->restart(m_format);
    // Seconds are rounded to whole milliseconds: 0.5 s gives 500 ms and 0.2 s gives 200 ms.
    const auto interval = std::chrono::milliseconds(std::lround(IntervalEdit->value() * 1000.0));
    setStatus(pollingText());
    m_poller.start(RuntimePoller::Settings{.interval = interval, .silentPollsToStop = kSilentPollsToStop});
}

void RuntimeMonitor::polled(const RuntimePoller::Poll& poll) {
    // Unanswered polls are kept as well, so the CSV shows the gaps.
    m_polls.append(poll);
    SaveCsvButton->setEnabled(true);
    // A poll with no sample got no answer: the trend breaks its lines there, and the status names
    // the time and the failure.
    if (!poll.sample) {
        Trend->addGap(poll.time);
        setStatus(QStringLiteral(" Status: monitor: no answer at %1 (%2); polling goes on")
                      .arg(poll.time.toString(QStringLiteral("HH:mm:ss")), poll.failure));
        return;
    }
    const RuntimeReadout::SampleTexts logged = RuntimeReadout::textsOf(*poll.sample, m_format, QStringLiteral("."));
    Trend->addPoint(poll.time, logged.flowRate.toDouble(), logged.total.toDouble());
    if (m_onValues)
        m_onValues(RuntimeReadout::textsOf(*poll.sample, m_format, QLocale().decimalPoint()));
    // Puts the polling text back after a no-answer message once answers resume.
    setStatus(pollingText());
}

void RuntimeMonitor::stopped(const QString& reason) {
    // Read and cleared in one step: whether this stop had to wait for a request in progress.
    const bool deferred = std::exchange(m_stopAsked, false);
    MonitorButton->setChecked(false);
    // Back on only if an instrument is still connected.
    MonitorButton->setEnabled(m_connected);
    IntervalEdit->setEnabled(true);
    setStatus(reason.isEmpty() ? QStringLiteral(" Status: monitor stopped.")
                               : QStringLiteral(" Status: monitor stopped: %1").arg(reason));
    // Taken out before it runs, so a follow-up that calls stopThen or start finds m_next empty.
    std::function<void()> next = std::exchange(m_next, {});
    if (!next)
        return;
    // The poll that was waiting for its reply has ended, but its caller is still on the stack.
    if (deferred)
        QMetaObject::invokeMethod(this, std::move(next), Qt::QueuedConnection);
    else
        next();
}

void RuntimeMonitor::SaveCsvButtonClick() {
    const FileDialogAnswer answer =
        m_context.dialogs.chooseFile(FileDialogRequest{.kind = FileDialogKind::Save,
                                                       .title = QStringLiteral("Save CSV..."),
                                                       .filter = QStringLiteral("CSV file|*.csv"),
                                                       .defaultExtension = QStringLiteral("csv"),
                                                       .initialName = QStringLiteral("runtime.csv"),
                                                       .confirmOverwrite = true});
    if (!answer.accepted)
        return;
    // One header line, then one line per poll, answered or not, each ended by a newline.
    QString text = RuntimeLog::csvHeader(m_format) + u'\n';
    for (const RuntimePoller::Poll& poll : m_polls)
        text += RuntimeLog::csvLine(poll, m_format) + u'\n';
    QString reason;
    // On success nothing is shown; a failure reports the path and the reason that
    // saveFileAtomically gave.
    if (saveFileAtomically(answer.path, text.toUtf8(), &reason, {}, LockedFolder::WriteInPlace))
        return;
    m_context.dialogs.showMessage(MessageRequest{.text = QStringLiteral("Cannot write %1: %2").arg(answer.path, reason),
                                                 .caption = QCoreApplication::applicationName(),
                                                 .icon = DialogIcon::Error,
                                                 .buttons = DialogButton::Ok});
}

QString RuntimeMonitor::pollingText() const {
    // One decimal in the user's locale, matching the edit's precision: 0.5 shows as "0.5" or
    // "0,5".
    return QStringLiteral(" Status: monitoring every %1 s").arg(QLocale().toString(IntervalEdit->value(), 'f', 1));
}

void RuntimeMonitor::setStatus(const QString& text) {
    // Most polls leave the status as it was: nothing to draw again then.
    if (text == m_status)
        return;
    m_status = text;
    // The label shows the text without its leading space, while the signal passes it unchanged for
    // the status bar.
    StatusLabel->setText(text.trimmed());
    emit statusChanged(text);
}
