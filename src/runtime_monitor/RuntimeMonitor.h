#pragma once

#include "DeviceContext.h"
#include "RuntimePoller.h"
#include "RuntimeReadout.h"

#include <QList>
#include <QWidget>
#include <functional>

class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;
class RuntimeTrend;

// The runtime values page's live monitor. "Monitor" reads the instrument's decimals and units, then polls the flow
// rate, total and accumulated total at the operator's interval: each poll's values go to whoever shows them, its
// points to the trend, and the poll itself into the list "Save CSV…" writes. An unanswered poll leaves a gap and
// polling goes on; it ends on its own when the instrument has stopped answering, and whenever its owner stops it
// (another device operation, the port, the window), always with the reason in the status.
class RuntimeMonitor : public QWidget {
    Q_OBJECT

public:
    // Unanswered polls in a row after which the monitor takes the instrument for gone and stops.
    static constexpr int kSilentPollsToStop = 5;

    explicit RuntimeMonitor(DeviceContext& context, QWidget* parent = nullptr);

    // Monitoring ends with the reason given; then next runs, at once when the link is free, or from the event loop
    // once the poll in progress has ended, so that next's first request never meets a busy link.
    void stopThen(const QString& reason, std::function<void()> next);
    // Monitoring is on (reading the units or polling).
    bool monitoring() const { return m_starting || m_poller.running(); }
    // A request of the monitor is on the link now.
    bool linkBusy() const { return m_starting || m_poller.polling(); }
    // "Monitor" can be switched on only while an instrument is connected.
    void setConnected(bool connected);
    // Receives each answered poll's values, with the window's decimal point.
    void setOnValues(std::function<void(const RuntimeReadout::SampleTexts&)> onValues) {
        m_onValues = std::move(onValues);
    }

    // The polls of the latest monitoring, in order, for its CSV.
    const QList<RuntimePoller::Poll>& polls() const { return m_polls; }
    const QString& statusText() const { return m_status; }

    QPushButton* MonitorButton = nullptr;
    QDoubleSpinBox* IntervalEdit = nullptr;
    QSpinBox* KeptMinutesEdit = nullptr;
    QSpinBox* ShownMinutesEdit = nullptr;
    QPushButton* PauseButton = nullptr;
    QPushButton* SaveCsvButton = nullptr;
    QLabel* StatusLabel = nullptr;
    RuntimeTrend* Trend = nullptr;

signals:
    // The status line changed: " Status: ..." as the window's status bar shows it.
    void statusChanged(const QString& text);

private:
    void MonitorButtonClick(bool on);
    void SaveCsvButtonClick();
    void start();
    void polled(const RuntimePoller::Poll& poll);
    void stopped(const QString& reason);
    void setStatus(const QString& text);
    QString pollingText() const;

    DeviceContext& m_context;
    RuntimePoller m_poller;
    RuntimeReadout::Format m_format{};
    QList<RuntimePoller::Poll> m_polls;
    std::function<void(const RuntimeReadout::SampleTexts&)> m_onValues;
    // What runs once monitoring has ended, and why it ends, while the request in progress finishes.
    std::function<void()> m_next;
    QString m_stopReason;
    bool m_stopAsked = false;
    bool m_starting = false;
    bool m_connected = false;
    QString m_status;
};
