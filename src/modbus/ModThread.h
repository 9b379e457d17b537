#pragma once

#include "LinkFrameObserver.h"
#include "ModbusTypes.h"
#include "RegisterBus.h"
#include "SerialLine.h"
#include "SerialPortResolver.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class OperatorDialogs;
class TraceMemo;

// The Modbus master: one serial port, its line settings and time-outs, and a worker thread that receives the
// replies. The two transactions ReadRegisters and WriteRegisters run on the UI thread (the thread that created the
// object, which must run a Qt event loop or a QCoreApplication): they build and write the request, then dispatch
// Qt events while the worker collects the reply, check it, retry up to Tries attempts and return a LinkResult.
//
// Threads: the worker sleeps on a condition variable whenever the link state leaves it nothing to do (port closed,
// idle, reply waiting to be checked) and is woken by every state change; it never polls. The UI thread waits in
// the Qt event loop and is woken by the worker's state changes. OnStatusChange, ShowTrace and the operator's error
// boxes always run on the UI thread; when the worker causes them it posts them there as a queued task and waits
// until the task has run, so no widget code ever runs on the worker. The UI thread must therefore never wait for
// the worker without dispatching events; every wait in this class does dispatch.
//
// A line that hangs up or fails with an I/O error (a USB adapter pulled, the device gone) is closed at once; the next
// transaction opens the same port again by itself before it sends, and says so when the port will not open. Opening
// or closing a port from outside ends that.
//
// RTS direction control: at each open the driver is asked to switch RTS around transmissions itself (RS-485
// mode). When it does, ManualRts is cleared; otherwise (RS-232 adapters, pseudo-terminals) ManualRts is set and
// the link raises RTS before each write and drops it after the drain delay.
class TModThread : public RegisterBus {
public:
    // line: the port implementation (a PortLine, serial or network by the path, when none is given). dialogs receives
    // the error boxes of the port calls. resolver maps COM numbers to devices (the ports library numbers them); a COM
    // number it does not map opens nothing. With autoOpen the first COM port that opens is used.
    explicit TModThread(OperatorDialogs& dialogs, SerialPortResolver resolver = {},
                        std::unique_ptr<SerialLine> line = {}, bool autoOpen = false);
    // Closes the port and ends the worker.
    ~TModThread() override;
    TModThread(const TModThread&) = delete;
    TModThread& operator=(const TModThread&) = delete;

    // Transactions. buffer holds byteCount (1..254) bytes, least significant first; a read may pass nullptr to
    // discard the data. Result 0: done (a read filled the buffer); 1: busy, nothing sent (no port, or a
    // transaction already running); 2: failed, LastResult says why (ExceptionCode after an exception reply; "Not
    // Able To Send" when the port of a lost line would not open again).
    int ReadRegisters(std::uint8_t* buffer, std::uint8_t slave, std::uint16_t reg, std::uint8_t byteCount) override;
    int WriteRegisters(const std::uint8_t* buffer, std::uint8_t slave, std::uint16_t reg,
                       std::uint8_t byteCount) override;
    LastResultCode lastResult() const override { return static_cast<LastResultCode>(LastResult.load()); }
    std::uint32_t exceptionCode() const override { return ExceptionCode.load(); }
    // A COM number is set (portNumber() is not 0), open or not.
    bool hasPort() const override { return m_portNumber != 0; }

    // Port control. OpenPort with port 0 only closes; a port that cannot be opened returns false silently and
    // keeps its number. AutoOpenPort keeps an open port, else opens the first COM number 1..255 that opens. A port
    // closed because its line was lost keeps its number too.
    bool OpenPort(int port, int baudIndex, int dataBits, int parity, int stopBits);
    void ClosePort();
    bool AutoOpenPort();

    // Line settings as codes: baud index 0..8 (1200..115200), data bits 0 = 8 / 1 = 7, parity 0 none / 1 even /
    // 2 odd, stop bits 0 = one / 1 = two. Each is stored and applied to an open port; a running transaction is
    // aborted first.
    void SetBaudIndex(int code);
    void SetDataBits(int code);
    void SetParity(int code);
    void SetStopBits(int code);
    // Store the time-out (ms) and apply the time-outs; false when no port is open or the port refused them.
    bool SetResponseTimeOut(std::uint32_t ms);
    bool SetRtuTimeOut(std::uint32_t ms);
    // "9600,N,8,1" for the stored codes.
    QString GetSettingsText() const;
    // The baud rate of a baud index (0..8), 9600 for any other.
    static int baudRate(int baudIndex);

    // Inner steps, public for the port setup dialog and for tests. Abort ends a running transaction with
    // LastResult 4 (lrAborted) and result 2.
    bool ApplySettings();
    bool ApplyTimeouts();
    void ComputeTimings(int baudIndex, int dataBits, int parity, int stopBits);
    void Abort();

    // Replaces the COM-number-to-device table (the port setup dialog keeps it in step with the ports it offers).
    void SetResolver(SerialPortResolver resolver) { m_resolver = std::move(resolver); }

    // Status shown by the owning component.
    void SetOnStatusChange(std::function<void()> callback);
    void Attach(QObject* owner);
    QObject* owner() const { return m_owner; }
    void SetMemo(TraceMemo* memo);
    // Who watches the frames (a bus monitor; not owned), or none.
    void SetFrameObserver(LinkFrameObserver* observer) { m_frameObserver = observer; }
    LinkFrameObserver* frameObserver() const { return m_frameObserver; }
    void ShowTrace();
    QString attemptText() const;
    QString stateText() const;
    QString resultText() const;
    QString trace() const { return m_trace; }

    LinkStateCode linkState() const { return static_cast<LinkStateCode>(m_linkState.load()); }
    PortRunStateCode portRunState() const { return static_cast<PortRunStateCode>(m_portRunState.load()); }
    int portNumber() const { return m_portNumber; }
    // The device of the port's COM number, empty when the number maps to none.
    QString devicePath() const { return m_resolver.devicePath(m_portNumber); }
    // Why the last OpenPort could not open its device, as an errno value (ENODEV: the COM number maps to no device);
    // 0 after a successful open. OpenPort itself stays silent; the command-line probe tells the technician.
    int openError() const { return m_openError; }
    // The operator's text for openError(): the system's reason, with the address of a network port.
    QString openErrorText() const { return QString::fromLocal8Bit(m_line->errorText(m_openError)); }
    bool isPortOpen() const { return m_portOpen.load(); }
    int baudIndex() const { return m_baudIndex; }
    int dataBitsCode() const { return m_dataBits; }
    int parityCode() const { return m_parity; }
    int stopBitsCode() const { return m_stopBits; }
    std::uint32_t responseTimeOut() const { return m_responseTimeOut; }
    std::uint32_t rtuTimeOut() const { return m_rtuTimeOut; }
    int attemptCounter() const { return m_attemptCounter.load(); }
    // The time-out record last computed by ApplyTimeouts.
    SerialTimeouts timeouts() const { return m_timeouts; }
    // The silence the line keeps before every request, from ComputeTimings: 3.5 character times, 1.75 ms above
    // 19200 baud.
    std::chrono::nanoseconds frameSilence() const { return m_frameSilence; }

    // Fields the port setup dialog and the component set directly (UI thread).
    std::uint8_t Protocol = ModbusProtocolAscii;
    int Tries = 3;
    bool TN700Mode = false;
    bool MemoRemember = false;
    // Fast link mode, off by default: a reply is complete as soon as the length its header announces has arrived
    // with a correct checksum (anything else still ends by silence), and where no RTS has to be dropped (the driver
    // switches the transceiver, or the line has no modem lines) the write's own wait for the transmitter replaces
    // the fixed drain wait. Results, retries and traces are those of the default mode.
    std::atomic<bool> FastReplies{false};
    // Also read by the worker (RTS drop, drain delay).
    std::atomic<bool> ManualRts{true};
    std::atomic<std::uint32_t> TxDrainDelay{0};
    std::uint32_t RtuDefaultTimeOut = 0;

    // Outcome of the last transaction and code of the most recent exception reply.
    std::atomic<std::int8_t> LastResult{lrNone};
    std::atomic<std::uint32_t> ExceptionCode{0};

    // What became of the attempts since the tally was last cleared, for the diagnosis of an instrument that does
    // not answer. Kept whether or not a frame observer watches.
    LinkAttemptTally attemptTally() const { return m_tally; }
    void clearAttemptTally() override { m_tally = {}; }
    // diagnoseNoAnswer's lines, the port named by the link's COM number and device; none while no request went out.
    QStringList noAnswerDiagnosis(std::uint8_t slave) const override;

private:
    void SetState(LinkStateCode state);
    bool setStateIf(LinkStateCode expected, LinkStateCode state);
    void UpdateStatusTexts();
    void SetTrace(const QString& text);
    void appendTrace(const QString& text) { SetTrace(m_trace + text); }
    bool Send(const std::uint8_t* frame, int length);
    int transaction(bool write, const std::uint8_t* writeData, std::uint8_t* readBuffer, std::uint8_t slave,
                    std::uint16_t reg, int byteCount);
    int attemptLoop(bool write, std::uint8_t* buffer, std::uint8_t slave, std::uint16_t reg, int byteCount,
                    std::uint8_t protocol, bool tn700, const std::uint8_t* frame, int frameLength);

    static QString checkFailureText(int lastResult);
    // The frames of an attempt, for the frame observer; they do nothing without one.
    void reportRequest(std::uint8_t protocol, int slave, int function, const std::uint8_t* frame, int length,
                       bool sent);
    void reportAttemptEnd(std::uint8_t protocol, int slave, int function, LinkFrameResult result);
    // reply: the raw reply; validation: what ValidateResponse said of it, after which the buffer holds its decoded
    // bytes (decodedLength of them).
    void tallyReply(LinkFrameResult result, LastResultCode check, int slave);
    void reportReply(std::uint8_t protocol, const QByteArray& reply, int validation, int decodedLength,
                     LastResultCode check, std::uint32_t exceptionCode);
    void setLineCode(int& field, int code);

    // A reply carries no register number, so after a failed attempt nothing may be sent until a late reply to it
    // can no longer come: the worker listens, discarding what arrives, until the line has been silent for a whole
    // response time-out, and the next request waits for that.
    void requestQuietLine();
    int waitForQuietLine();
    // A serial Modbus instrument takes a silence of 3.5 characters as the end of a frame, and on RS-485 it needs that
    // time to let go of the line after its reply: no request goes out before the line has been silent that long
    // since its last byte, received or sent. The worker keeps the time, which it can to the microsecond.
    int keepFrameSilence();
    // Ends the transaction with LastResult 4 (an abort, a refused write, an attempt past its guard).
    int endAborted(const QString& traceText);
    // The errors of a line that is gone: hang-up or I/O error, device removed.
    static bool lineGone(int error);
    // Opens the line of a device path; one that opens slowly (a network connection) opens on a thread of its own
    // while the UI thread dispatches events.
    int openLine(const std::string& devicePath);
    // Closes the port of a lost line, keeping its number for the next transaction.
    void closeLostLine();
    // Before a transaction: closes a line lost since the last one and opens the port of a lost line again; false,
    // with the operator told why, when it would not open.
    bool reopenLostLine();

    void Execute();
    bool workerHasWork() const;
    void drainAndStartReceiving(std::unique_lock<std::mutex>& lock);
    void receive(std::unique_lock<std::mutex>& lock);
    void listenUntilQuiet(std::unique_lock<std::mutex>& lock);
    void waitOutFrameSilence(std::unique_lock<std::mutex>& lock);
    void cancelReadLocked();

    bool onUiThread() const;
    void runOnUi(const std::function<void()>& task);
    // Releases a worker that waits for a task on the UI thread; from then on it posts no more, and the UI thread's
    // waits no longer dispatch events.
    void abandonUiTasks();
    void wakeUi();
    // Dispatches Qt events until done() holds; false when timeoutMs (if not negative) ran out first.
    bool dispatchUntil(const std::function<bool()>& done, int timeoutMs = -1);
    void showSystemError(const char* caption, int error);

    OperatorDialogs& m_dialogs;
    SerialPortResolver m_resolver;
    std::unique_ptr<SerialLine> m_line;
    QObject m_uiContext;

    // Guards the hand-over between the threads: link state, port run state, the writing flag and the worker's
    // sleep. The receive buffer is written by the worker only between lsSending and lsReceived/lsTimedOut.
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::atomic<std::uint8_t> m_linkState{lsNotOpened};
    std::atomic<std::uint8_t> m_portRunState{prsClosed};
    std::atomic<bool> m_portOpen{false};
    bool m_writing = false;
    // Protocol of the running transaction, for the worker's test of a complete reply.
    std::atomic<std::uint8_t> m_replyProtocol{ModbusProtocolAscii};
    bool m_readActive = false;
    bool m_readCancelled = false;
    std::atomic<bool> m_quietLineWanted{false};
    std::atomic<bool> m_frameSilenceWanted{false};
    std::chrono::steady_clock::time_point m_frameSilenceEnd{};
    bool m_terminate = false;
    bool m_inTransaction = false;
    bool m_abortRequested = false;
    // Set by whichever thread saw the line fail; the UI thread closes the port then.
    std::atomic<bool> m_lineLost{false};
    // The port was closed because its line was lost: the next transaction opens it again.
    bool m_reopenWanted = false;
    // A slow line is being opened on its own thread (UI thread only).
    bool m_opening = false;

    std::uint8_t m_receiveBuffer[ModbusReceiveBufferSize] = {};
    int m_receivedLength = 0;
    // How much one reception may store, set for each transaction from its request.
    int m_receiveCapacity = ModbusMaxReadBytes;

    mutable std::mutex m_textMutex;
    QString m_attemptText;
    QString m_stateText;
    QString m_resultText;
    std::function<void()> m_onStatusChange;

    QString m_trace;
    QString m_traceBase;
    QObject* m_owner = nullptr;
    TraceMemo* m_memo = nullptr;
    LinkFrameObserver* m_frameObserver = nullptr;
    // The registers of the running transaction, for the frames reported.
    int m_frameFirstRegister = -1;
    int m_frameRegisterCount = 0;
    LinkAttemptTally m_tally{};

    SerialTimeouts m_timeouts{};
    SerialTimeouts m_savedTimeouts{};
    SerialLineSettings m_appliedSettings{};
    int m_portNumber = 0;
    int m_openError = 0;
    int m_baudIndex = 3;
    int m_dataBits = 0;
    int m_parity = 0;
    int m_stopBits = 0;
    std::uint32_t m_responseTimeOut = 500;
    std::uint32_t m_rtuTimeOut = 0;
    std::chrono::nanoseconds m_frameSilence{0};
    std::atomic<int> m_attemptCounter{0};

    // The worker's task waiting to run on the UI thread (at most one: the worker waits for it). When the link is
    // destroyed the wait is abandoned; the posted task dies with m_uiContext and never runs.
    struct UiTaskCompletion;
    std::mutex m_uiTaskMutex;
    // Wakes the UI thread's waits once they no longer dispatch events.
    std::condition_variable m_uiWake;
    std::shared_ptr<UiTaskCompletion> m_pendingUiTask;
    bool m_uiTasksAbandoned = false;

    std::thread m_worker;
};
