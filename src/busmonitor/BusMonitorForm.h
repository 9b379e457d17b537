#pragma once

#include "BusMonitorLog.h"
#include "LinkFrameObserver.h"

#include <QDateTime>
#include <QWidget>
#include <functional>

class OperatorDialogs;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TModThread;

// The "Bus monitor" window: every frame the link sends or receives as one line (time with milliseconds, direction,
// slave, function, result, what it asks or answers, bytes), the counters of requests, retries, time-outs and errors,
// and the buttons to pause the view, clear it and save it to a text file. It watches the link only while it exists:
// created when it is opened, it detaches itself when it is destroyed, and a closed monitor costs the link nothing.
class TBusMonitorForm : public QWidget, public LinkFrameObserver {
    Q_OBJECT

public:
    // thread: the link to watch (may be null); capacity: how many frames are kept (BusMonitorLog's range).
    TBusMonitorForm(TModThread* thread, OperatorDialogs& dialogs, int capacity, QWidget* owner = nullptr);
    ~TBusMonitorForm() override;

    // Watches another link (or none) from now on; what was seen stays.
    void setThread(TModThread* thread);
    TModThread* thread() const { return m_thread; }

    void frameSeen(const LinkFrame& frame) override;

    // The registers whose data the monitor hides unless revealed, and whether they are revealed now (see
    // BusMonitorLog); the program's window sets them from its password reveal.
    void setHiddenRegisters(const QList<int>& registers) { m_log.setHiddenRegisters(registers); }
    void setHiddenRevealed(bool revealed) { m_log.setHiddenRevealed(revealed); }

    // The labels of the parameters at the registers, for the decoded frames.
    void setRegisterLabels(RegisterLabels labels) { m_log.setRegisterLabels(std::move(labels)); }

    // The clock that names saved files (the local time unless set).
    void setClock(std::function<QDateTime()> now) { m_now = std::move(now); }

    const BusMonitorLog& log() const { return m_log; }
    bool isPaused() const { return m_paused; }
    // The lines the view shows.
    QStringList shownLines() const;

    // While paused the view stands still so it can be read; frames are still kept and counted, and resuming shows
    // them.
    void PauseButtonClick();
    void ClearButtonClick();
    // Asks for a file name and writes the kept frames with the counters; a failure is shown with the system's
    // reason.
    void SaveButtonClick();

    QLabel* HeaderLabel = nullptr;
    QPlainTextEdit* FramesMemo = nullptr;
    QLabel* CountersLabel = nullptr;
    QPushButton* PauseButton = nullptr;
    QPushButton* ClearButton = nullptr;
    QPushButton* SaveButton = nullptr;
    QPushButton* CloseButton = nullptr;

private:
    void showAllFrames();
    void showCounters();

    TModThread* m_thread = nullptr;
    OperatorDialogs& m_dialogs;
    BusMonitorLog m_log;
    bool m_paused = false;
    std::function<QDateTime()> m_now = [] {
        return QDateTime::currentDateTime();
    };
};

// The ring size for the bus monitor from the settings file: key "Frames" of section "BusMonitor", or the default
// when the file or the key is missing or not a number; always within BusMonitorLog's range.
int busMonitorCapacity(const QString& settingsFilePath);
