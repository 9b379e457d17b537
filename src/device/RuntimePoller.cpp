/*
 * Polling runs on a single-shot timer. start resets the counters and fires at once. Each timeout
 * runs poll(), which reads one sample, reports it, then either ends polling or re-arms the timer
 * for the next due time. m_polling marks the read, so a stop during it only records the reason for
 * poll() to apply after reporting. end() is the one place that stops the timer and calls stopped.
 */
#include "RuntimePoller.h"

#include "RegisterAccess.h"

#include <algorithm>

RuntimePoller::RuntimePoller(DeviceContext& context, std::function<QDateTime()> now, Callbacks callbacks)
    : m_context(context), m_now(std::move(now)), m_callbacks(std::move(callbacks)) {
    m_due.setSingleShot(true);
    m_due.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_due, &QTimer::timeout, [this] { poll(); });
}

void RuntimePoller::start(const Settings& settings) {
    m_settings = settings;
    m_polls = 0;
    m_silentPolls = 0;
    m_stopReason.reset();
    m_running = true;
    m_clock.start();
    m_nextPollAt = 0;
    m_due.start(0);
}

void RuntimePoller::stop(const QString& reason) {
    if (!m_running)
        return;
    // The link keeps the event loop running while a poll waits for its reply: the poll ends first, then polling.
    if (m_polling) {
        m_stopReason = reason;
        return;
    }
    end(reason);
}

void RuntimePoller::end(const QString& reason) {
    m_due.stop();
    m_running = false;
    if (m_callbacks.stopped)
        m_callbacks.stopped(reason);
}

void RuntimePoller::poll() {
    // Due times step by the interval from the last due time, so lateness does not accumulate. With
    // interval 1000, a poll due at 2000 that ends at 3500 sets the next due time to 3000. The
    // delay is max(0, 3000 - 3500) = 0, so the next poll starts at once, and that one sets 4000.
    m_nextPollAt = std::max(m_nextPollAt + static_cast<qint64>(m_settings.interval.count()), m_clock.elapsed());
    Poll result{.time = m_now()};
    m_polling = true;
    result.sample = RuntimeReadout::readSample(m_context);
    m_polling = false;
    if (!result.sample)
        result.failure = RegisterAccess::failureText(m_context).trimmed();
    ++m_polls;
    m_silentPolls = result.sample ? 0 : m_silentPolls + 1;
    if (m_callbacks.polled)
        m_callbacks.polled(result);
    // The polled callback may call stop. Since m_polling is false by then, that ends polling at
    // once and nothing more is done here.
    if (!m_running)
        return;
    if (m_stopReason) {
        end(*m_stopReason);
    } else if (m_settings.silentPollsToStop > 0 && m_silentPolls >= m_settings.silentPollsToStop) {
        end(QStringLiteral("the instrument stopped answering (%1)").arg(result.failure));
    } else if (m_settings.count > 0 && m_polls >= m_settings.count) {
        end(QString());
    } else {
        m_due.start(static_cast<int>(std::max<qint64>(0, m_nextPollAt - m_clock.elapsed())));
    }
}
