#include "ModThread.h"

#include "OperatorDialogs.h"
#include "PortLine.h"
#include "ReplyLength.h"
#include "TraceMemo.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstring>

TModThread::TModThread(OperatorDialogs& dialogs, SerialPortResolver resolver, std::unique_ptr<SerialLine> line,
                       bool autoOpen)
    : m_dialogs(dialogs), m_resolver(std::move(resolver)),
      m_line(line ? std::move(line) : std::make_unique<PortLine>()) {
    ComputeTimings(m_baudIndex, m_dataBits, m_parity, m_stopBits);
    ApplyTimeouts();
    UpdateStatusTexts();
    m_worker = std::thread([this] { Execute(); });
    if (autoOpen)
        AutoOpenPort();
}

TModThread::~TModThread() {
    // The owner may be half destroyed: from here on no event is dispatched and nothing runs on the UI thread.
    abandonUiTasks();
    ClosePort();
    {
        const std::lock_guard lock(m_mutex);
        m_terminate = true;
        cancelReadLocked();
    }
    m_wake.notify_all();
    m_worker.join();
}

void TModThread::SetState(LinkStateCode state) {
    {
        const std::lock_guard lock(m_mutex);
        m_linkState = state;
        // A state that ends a transaction early also ends a read still waiting for its reply.
        if (state == lsIdle && onUiThread())
            cancelReadLocked();
    }
    m_wake.notify_all();
    UpdateStatusTexts();
    if (!onUiThread())
        wakeUi();
}

bool TModThread::setStateIf(LinkStateCode expected, LinkStateCode state) {
    {
        const std::lock_guard lock(m_mutex);
        if (m_linkState != expected)
            return false;
        m_linkState = state;
    }
    m_wake.notify_all();
    UpdateStatusTexts();
    if (!onUiThread())
        wakeUi();
    return true;
}

void TModThread::UpdateStatusTexts() {
    std::function<void()> callback;
    {
        const std::lock_guard lock(m_textMutex);
        m_attemptText = QString::number(m_attemptCounter.load());
        switch (m_linkState.load()) {
        case lsNotOpened:
            m_stateText = QStringLiteral("ModMaster: Port not opened");
            break;
        case lsSending:
            m_stateText = QStringLiteral("ModMaster: Sending");
            break;
        case lsReceiving:
            m_stateText = QStringLiteral("ModMaster: Receiving");
            break;
        default:
            m_stateText = QStringLiteral("ModMaster: Idle");
            break;
        }
        m_resultText = resultTextOf(LastResult.load(), ExceptionCode.load());
        callback = m_onStatusChange;
    }
    if (callback)
        runOnUi(callback);
}

QString TModThread::attemptText() const {
    const std::lock_guard lock(m_textMutex);
    return m_attemptText;
}

QString TModThread::stateText() const {
    const std::lock_guard lock(m_textMutex);
    return m_stateText;
}

QString TModThread::resultText() const {
    const std::lock_guard lock(m_textMutex);
    return m_resultText;
}

void TModThread::SetOnStatusChange(std::function<void()> callback) {
    const std::lock_guard lock(m_textMutex);
    m_onStatusChange = std::move(callback);
}

void TModThread::Attach(QObject* owner) {
    m_owner = owner;
    SetOnStatusChange({});
    m_memo = nullptr;
}

void TModThread::SetMemo(TraceMemo* memo) {
    m_memo = memo;
    if (m_memo)
        ShowTrace();
}

void TModThread::SetTrace(const QString& text) {
    m_trace = text;
    if (m_memo)
        runOnUi([this] { ShowTrace(); });
}

void TModThread::ShowTrace() {
    if (!m_memo)
        return;
    if (m_trace.isEmpty())
        m_traceBase = MemoRemember ? m_memo->text() + QStringLiteral("\r\n") : QString();
    m_memo->setText(m_traceBase + m_trace);
}

// The worker: drain delay, RTS drop and the blocking read of each reply. It sleeps while the state leaves it
// nothing to do; every state change and port hand-over notifies m_wake.
bool TModThread::workerHasWork() const {
    const auto state = m_linkState.load();
    if (!m_portOpen)
        return state != lsNotOpened;
    if (m_portRunState != prsRunning)
        return m_portRunState == prsCloseRequested || state != lsNotOpened;
    return state == lsNotOpened || state == lsSending || state == lsReceiving || m_quietLineWanted ||
           m_frameSilenceWanted;
}

void TModThread::Execute() {
    std::unique_lock lock(m_mutex);
    while (!m_terminate) {
        m_wake.wait(lock, [this] { return m_terminate || workerHasWork(); });
        if (m_terminate)
            break;
        if (!m_portOpen || m_portRunState != prsRunning) {
            if (m_portOpen)
                m_portRunState = prsClosed;
            m_quietLineWanted = false;
            m_frameSilenceWanted = false;
            lock.unlock();
            SetState(lsNotOpened);
            lock.lock();
            continue;
        }
        switch (m_linkState.load()) {
        case lsNotOpened:
            lock.unlock();
            setStateIf(lsNotOpened, lsIdle);
            lock.lock();
            break;
        case lsSending:
            drainAndStartReceiving(lock);
            break;
        case lsReceiving:
            receive(lock);
            break;
        default:
            if (m_quietLineWanted)
                listenUntilQuiet(lock);
            else if (m_frameSilenceWanted)
                waitOutFrameSilence(lock);
            break;
        }
    }
    lock.unlock();
    wakeUi();
}

void TModThread::drainAndStartReceiving(std::unique_lock<std::mutex>& lock) {
    const auto stillSending = [this] {
        return m_terminate || m_linkState != lsSending || m_portRunState != prsRunning;
    };
    m_wake.wait(lock, [&] { return !m_writing || stillSending(); });
    if (stillSending())
        return;
    // The write returned after the last bit left the transmitter; the delay lets the line turn around. The fast
    // mode needs none where the link drops no RTS itself, and a network stream has no line to turn around.
    const bool fixedDrain = !m_line->endsFramesByLength() && (!FastReplies || (ManualRts && m_line->hasModemLines()));
    const auto until = std::chrono::steady_clock::now() +
                       (fixedDrain ? std::chrono::milliseconds(TxDrainDelay + 10) + std::chrono::microseconds(500)
                                   : std::chrono::microseconds(0));
    if (m_wake.wait_until(lock, until, stillSending))
        return;
    if (ManualRts)
        m_line->setRts(false);
    std::fill(std::begin(m_receiveBuffer), std::end(m_receiveBuffer), std::uint8_t{0});
    m_receivedLength = 0;
    lock.unlock();
    setStateIf(lsSending, lsReceiving);
    lock.lock();
}

void TModThread::receive(std::unique_lock<std::mutex>& lock) {
    const int capacity = m_receiveCapacity;
    m_readActive = true;
    lock.unlock();
    int received = 0;
    const std::uint8_t protocol = m_replyProtocol;
    const int error = FastReplies || m_line->endsFramesByLength()
                          ? m_line->readUntil(m_receiveBuffer, capacity, received,
                                              [protocol](const std::uint8_t* data, int length) {
                                                  return ReplyCompleteByLength(protocol, data, length);
                                              })
                          : m_line->read(m_receiveBuffer, capacity, received);
    lock.lock();
    m_readActive = false;
    // Cancels are only issued under the lock while a read is active: one that came after the read had ended on its
    // own would otherwise end the next read at once.
    m_line->discardCancel();
    m_receivedLength = received;
    lock.unlock();
    if (lineGone(error))
        m_lineLost = true;
    if (error != 0)
        showSystemError("ReadFile - GetLastError", error);
    setStateIf(lsReceiving, received > 0 ? lsReceived : lsTimedOut);
    lock.lock();
}

void TModThread::listenUntilQuiet(std::unique_lock<std::mutex>& lock) {
    std::uint8_t discarded[64];
    m_readActive = true;
    m_readCancelled = false;
    lock.unlock();
    int received = 0;
    const int error = m_line->read(discarded, sizeof discarded, received);
    lock.lock();
    m_readActive = false;
    m_line->discardCancel();
    // Bytes, or a read cut short (a state change, a setting applied): listen on. A line that is gone is opened again
    // by the next transaction; another failure is left to the next reception, which reports it.
    if (error == 0 && (received > 0 || m_readCancelled))
        return;
    if (lineGone(error))
        m_lineLost = true;
    m_quietLineWanted = false;
    lock.unlock();
    wakeUi();
    lock.lock();
}

void TModThread::waitOutFrameSilence(std::unique_lock<std::mutex>& lock) {
    m_wake.wait_until(lock, m_frameSilenceEnd,
                      [this] { return m_terminate || !m_frameSilenceWanted || m_portRunState != prsRunning; });
    if (!m_frameSilenceWanted)
        return;
    m_frameSilenceWanted = false;
    lock.unlock();
    wakeUi();
    lock.lock();
}

void TModThread::cancelReadLocked() {
    if (!m_readActive)
        return;
    m_line->cancelRead();
    m_readCancelled = true;
}

bool TModThread::onUiThread() const {
    return QThread::currentThread() == m_uiContext.thread();
}

struct TModThread::UiTaskCompletion {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    bool abandoned = false;
};

void TModThread::runOnUi(const std::function<void()>& task) {
    if (onUiThread()) {
        task();
        return;
    }
    // Posted to the UI thread; the worker waits on its own condition rather than Qt's blocking connection, so the
    // hand-over is visible to the standard library's (and the sanitizers') idea of synchronisation.
    const auto completion = std::make_shared<UiTaskCompletion>();
    {
        const std::lock_guard lock(m_uiTaskMutex);
        if (m_uiTasksAbandoned)
            return;
        m_pendingUiTask = completion;
    }
    QMetaObject::invokeMethod(
        &m_uiContext,
        [task, completion] {
            task();
            {
                const std::lock_guard lock(completion->mutex);
                completion->done = true;
            }
            completion->finished.notify_all();
        },
        Qt::QueuedConnection);
    {
        std::unique_lock lock(completion->mutex);
        completion->finished.wait(lock, [&] { return completion->done || completion->abandoned; });
    }
    const std::lock_guard lock(m_uiTaskMutex);
    if (m_pendingUiTask == completion)
        m_pendingUiTask.reset();
}

void TModThread::abandonUiTasks() {
    std::shared_ptr<UiTaskCompletion> pending;
    {
        const std::lock_guard lock(m_uiTaskMutex);
        m_uiTasksAbandoned = true;
        pending = std::move(m_pendingUiTask);
    }
    if (!pending)
        return;
    {
        const std::lock_guard lock(pending->mutex);
        pending->abandoned = true;
    }
    pending->finished.notify_all();
}

void TModThread::wakeUi() {
    { const std::lock_guard lock(m_uiTaskMutex); }
    m_uiWake.notify_all();
    QMetaObject::invokeMethod(
        &m_uiContext, [] {}, Qt::QueuedConnection);
}

bool TModThread::dispatchUntil(const std::function<bool()>& done, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever)
                                                : QDeadlineTimer(timeoutMs, Qt::PreciseTimer));
    // The timer only wakes the event loop when the time is up; the worker's state changes wake it otherwise.
    QTimer guard;
    guard.setSingleShot(true);
    guard.setTimerType(Qt::PreciseTimer);
    if (timeoutMs >= 0)
        guard.start(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        std::unique_lock lock(m_uiTaskMutex);
        if (m_uiTasksAbandoned) {
            // Being destroyed: wait for the worker without dispatching events.
            if (deadline.isForever())
                m_uiWake.wait(lock, done);
            else
                m_uiWake.wait_until(lock, deadline.deadline<std::chrono::steady_clock>(), done);
            continue;
        }
        lock.unlock();
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void TModThread::showSystemError(const char* caption, int error) {
    runOnUi([this, caption, error] {
        m_dialogs.showMessage({.text = QString::fromLocal8Bit(m_line->errorText(error)),
                               .caption = QString::fromLatin1(caption),
                               .icon = DialogIcon::Information,
                               .buttons = DialogButton::Ok});
    });
}
