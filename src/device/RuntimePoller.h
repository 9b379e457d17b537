#pragma once

#include "DeviceContext.h"
#include "RuntimeReadout.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>

// Polls the runtime values at an interval on the calling thread's event loop, for the command-line tool's runtime
// --interval and the window's monitor alike. A poll never starts before the one before it has ended (the next is
// scheduled only once a poll is over; one that overran its interval is followed at once by the next), so no second
// request is ever queued behind the first. A poll the instrument leaves unanswered is reported as a gap and polling
// goes on, unless the instrument has stopped answering for the polls given.
class RuntimePoller {
public:
    struct Settings {
        std::chrono::milliseconds interval{1000};
        // Polls before polling ends on its own; 0: until stopped.
        int count = 0;
        // Unanswered polls in a row after which polling ends, with the reason; 0: polling goes on regardless.
        int silentPollsToStop = 0;
    };
    // One poll: when it started, and the values, or why there are none.
    struct Poll {
        QDateTime time{};
        std::optional<RuntimeReadout::Sample> sample{};
        QString failure{};
    };
    struct Callbacks {
        std::function<void(const Poll&)> polled{};
        // Polling has ended: the count reached (empty reason), stop's reason, or the instrument's silence.
        std::function<void(const QString& reason)> stopped{};
    };

    RuntimePoller(DeviceContext& context, std::function<QDateTime()> now, Callbacks callbacks);
    RuntimePoller(const RuntimePoller&) = delete;
    RuntimePoller& operator=(const RuntimePoller&) = delete;

    // Polls at once, then at the interval.
    void start(const Settings& settings);
    // Ends polling; a poll in progress ends first (its result is still reported). Nothing when not polling.
    void stop(const QString& reason);
    bool running() const { return m_running; }
    // A poll is waiting for the instrument: its requests are on the link.
    bool polling() const { return m_polling; }

private:
    void poll();
    void end(const QString& reason);

    DeviceContext& m_context;
    std::function<QDateTime()> m_now;
    Callbacks m_callbacks;
    Settings m_settings{};
    QTimer m_due;
    QElapsedTimer m_clock;
    qint64 m_nextPollAt = 0;
    int m_polls = 0;
    int m_silentPolls = 0;
    bool m_running = false;
    bool m_polling = false;
    std::optional<QString> m_stopReason{};
};
