#include "ModThread.h"

#include <QStringList>
#include <cerrno>
#include <chrono>

namespace {

constexpr int BaudRates[] = {1200, 2400, 4800, 9600, 14400, 19200, 38400, 57600, 115200};
constexpr int BaudIndexCount = 9;

// Milliseconds by character length (9..12 bit times, rows) and baud index (columns).
constexpr std::uint32_t TxDrainDelayTable[4][BaudIndexCount] = {
    {9, 5, 3, 2, 2, 2, 2, 2, 2},
    {10, 5, 3, 2, 2, 2, 2, 2, 2},
    {11, 6, 3, 2, 2, 2, 2, 2, 2},
    {11, 6, 4, 2, 2, 2, 2, 2, 2},
};
constexpr std::uint32_t RtuDefaultTimeOutTable[4][BaudIndexCount] = {
    {29, 15, 8, 4, 3, 3, 2, 2, 2},
    {32, 16, 9, 5, 4, 3, 2, 2, 2},
    {35, 18, 9, 5, 4, 3, 2, 2, 2},
    {37, 19, 10, 6, 4, 3, 2, 2, 2},
};

// Above 19200 baud the silence between frames is a fixed time instead of 3.5 characters.
constexpr int FrameSilenceFixedAbove = 19200;
constexpr std::chrono::nanoseconds FixedFrameSilence = std::chrono::microseconds(1750);

// The ASCII inter-character limit when none is configured.
constexpr std::uint32_t AsciiDefaultInterval = 50;
// With RTS driven by the link, the reply may start while the drain delay still runs: never wait less than this.
constexpr std::uint32_t ManualRtsMinimumInterval = 16;

int baudIndexOfRate(int rate) {
    int index = 0;
    while (index + 1 < BaudIndexCount && rate >= BaudRates[index + 1])
        ++index;
    return index;
}

} // namespace

bool TModThread::OpenPort(int port, int baudIndex, int dataBits, int parity, int stopBits) {
    // Events run while a connection is being made: an open asked meanwhile finds the line busy.
    if (m_opening)
        return false;
    m_reopenWanted = false;
    if (m_portOpen)
        ClosePort();
    else
        m_portNumber = 0;
    if (port == 0)
        return true;
    m_attemptCounter = 0;
    m_portNumber = port;
    m_baudIndex = baudIndex;
    m_dataBits = dataBits;
    m_parity = parity;
    m_stopBits = stopBits;
    const QString path = m_resolver.devicePath(port);
    m_openError = path.isEmpty() ? ENODEV : openLine(path.toStdString());
    // The port was closed while the connection was being made: it stays closed.
    if (m_portNumber != port) {
        if (m_openError == 0)
            m_line->close();
        return false;
    }
    if (m_openError != 0) {
        // A connection refused or not made may well be made next time: the next transaction tries again.
        m_reopenWanted = !path.isEmpty() && m_line->opensSlowly(path.toStdString());
        return false;
    }
    m_savedTimeouts = m_line->timeouts();
    ManualRts = m_line->enableDriverRts() != 0;
    {
        const std::lock_guard lock(m_mutex);
        m_portOpen = true;
    }
    ApplyTimeouts();
    ApplySettings();
    {
        const std::lock_guard lock(m_mutex);
        m_portRunState = prsRunning;
    }
    m_wake.notify_all();
    dispatchUntil([this] { return linkState() == lsIdle; });
    return true;
}

void TModThread::ClosePort() {
    m_reopenWanted = false;
    m_portNumber = 0;
    if (!m_portOpen)
        return;
    {
        const std::lock_guard lock(m_mutex);
        m_portRunState = prsCloseRequested;
        m_quietLineWanted = false;
        cancelReadLocked();
    }
    m_wake.notify_all();
    dispatchUntil([this] { return portRunState() == prsClosed; });
    m_line->setTimeouts(m_savedTimeouts);
    m_line->close();
    m_lineLost = false;
    {
        const std::lock_guard lock(m_mutex);
        m_portOpen = false;
    }
    m_wake.notify_all();
}

int TModThread::openLine(const std::string& devicePath) {
    if (!m_line->opensSlowly(devicePath))
        return m_line->open(devicePath);
    // A connection may take seconds to be made or refused; the window goes on meanwhile.
    std::atomic<bool> opened{false};
    int error = 0;
    m_opening = true;
    std::thread opener([&] {
        error = m_line->open(devicePath);
        opened = true;
        wakeUi();
    });
    dispatchUntil([&opened] { return opened.load(); });
    opener.join();
    m_opening = false;
    return error;
}

bool TModThread::lineGone(int error) {
    // A serial line unplugged, or a connection the peer ended or that lost step with its replies.
    return error == EIO || error == ENXIO || error == ENODEV || error == ECONNRESET || error == EPIPE ||
           error == ENOTCONN || error == ECONNABORTED || error == EPROTO;
}

void TModThread::closeLostLine() {
    const int port = m_portNumber;
    ClosePort();
    m_portNumber = port;
    m_reopenWanted = true;
}

bool TModThread::reopenLostLine() {
    // A hang-up heard while the link listened between transactions, or a connection the peer closed meanwhile.
    if (m_portOpen && !m_lineLost && m_line->closedByPeer())
        m_lineLost = true;
    if (m_lineLost && m_portOpen)
        closeLostLine();
    if (!m_reopenWanted || m_portOpen)
        return true;
    if (OpenPort(m_portNumber, m_baudIndex, m_dataBits, m_parity, m_stopBits))
        return true;
    m_reopenWanted = true;
    LastResult = lrNotAbleToSend;
    UpdateStatusTexts();
    SetTrace(QStringLiteral("Sending Error"));
    showSystemError("CreateFile - GetLastError", m_openError);
    return false;
}

bool TModThread::AutoOpenPort() {
    if (m_portNumber != 0)
        return true;
    bool opened = false;
    for (int port = 1; port <= 255 && !opened; ++port)
        opened = OpenPort(port, m_baudIndex, m_dataBits, m_parity, m_stopBits);
    if (!opened) {
        m_portNumber = 0;
        return false;
    }
    SetState(lsIdle);
    return true;
}

QString TModThread::GetSettingsText() const {
    const int baud = m_baudIndex >= 0 && m_baudIndex < BaudIndexCount ? BaudRates[m_baudIndex] : 0;
    const QChar parity = m_parity == 1 ? QLatin1Char('E') : m_parity == 2 ? QLatin1Char('O') : QLatin1Char('N');
    return QStringLiteral("%1,%2,%3,%4")
        .arg(baud)
        .arg(parity)
        .arg(m_dataBits == 1 ? 7 : 8)
        .arg(m_stopBits == 1 ? 2 : 1);
}

bool TModThread::ApplySettings() {
    bool result = true;
    SerialLineSettings settings = m_appliedSettings;
    if (m_baudIndex < 0 || m_baudIndex >= BaudIndexCount || m_dataBits < 0 || m_dataBits > 1 || m_parity < 0 ||
        m_parity > 2 || m_stopBits < 0 || m_stopBits > 1) {
        // Codes that name no setting cannot be turned into a line setting: the port keeps its current one.
        showSystemError("BuildCommDCB - GetLastError", EINVAL);
        result = false;
    } else {
        const QStringList parts = GetSettingsText().split(QLatin1Char(','));
        settings = {.baudRate = parts[0].toInt(),
                    .dataBits = parts[2].toInt(),
                    .parity = parts[1].at(0).toLatin1(),
                    .stopBits = parts[3].toInt()};
    }
    if (result) {
        int error = m_line->configure(settings);
        if (error == 0)
            m_appliedSettings = settings;
        // Opening a tty raises RTS; when the link drives it, the line rests with RTS off so the converter listens.
        if (error == 0 && ManualRts)
            error = m_line->setRts(false);
        if (error != 0) {
            showSystemError("SetCommState - GetLastError", error);
            result = false;
        }
    }
    if (result)
        result = ApplyTimeouts();
    ComputeTimings(baudIndexOfRate(settings.baudRate), settings.dataBits == 7 ? 1 : 0,
                   settings.parity == 'O'   ? 2
                   : settings.parity == 'E' ? 1
                                            : 0,
                   settings.stopBits == 2 ? 1 : 0);
    return result;
}

void TModThread::ComputeTimings(int baudIndex, int dataBits, int parity, int stopBits) {
    if (baudIndex < 0 || baudIndex >= BaudIndexCount)
        return;
    const int bits = 9 + (dataBits == 0 ? 1 : 0) + (parity != 0 ? 1 : 0) + (stopBits == 1 ? 1 : 0);
    TxDrainDelay = TxDrainDelayTable[bits - 9][baudIndex];
    RtuDefaultTimeOut = RtuDefaultTimeOutTable[bits - 9][baudIndex];
    const int baud = BaudRates[baudIndex];
    m_frameSilence = baud > FrameSilenceFixedAbove
                         ? FixedFrameSilence
                         : std::chrono::nanoseconds((7LL * bits * 1000000000LL + 2LL * baud - 1) / (2LL * baud));
}

int TModThread::baudRate(int baudIndex) {
    return baudIndex >= 0 && baudIndex < BaudIndexCount ? BaudRates[baudIndex] : BaudRates[3];
}

bool TModThread::ApplyTimeouts() {
    m_timeouts.writeTotalMultiplier = 0;
    m_timeouts.writeTotalConstant = 0;
    m_timeouts.readTotalMultiplier = 0;
    m_timeouts.readTotalConstant = m_responseTimeOut;
    if (Protocol == ModbusProtocolRtu) {
        m_timeouts.readInterval = m_rtuTimeOut != 0 ? m_rtuTimeOut : RtuDefaultTimeOut;
        if (ManualRts && m_timeouts.readInterval < ManualRtsMinimumInterval)
            m_timeouts.readInterval = ManualRtsMinimumInterval;
    } else {
        m_timeouts.readInterval = m_rtuTimeOut != 0 ? m_rtuTimeOut : AsciiDefaultInterval;
    }
    if (!m_portOpen)
        return false;
    if (const int error = m_line->setTimeouts(m_timeouts); error != 0) {
        showSystemError("SetCommTimeouts - GetLastError", error);
        return false;
    }
    return true;
}

void TModThread::Abort() {
    SetState(linkState());
    if (!m_portOpen)
        return;
    if (m_inTransaction)
        m_abortRequested = true;
    SetState(lsIdle);
    LastResult = lrAborted;
    wakeUi();
}

void TModThread::setLineCode(int& field, int code) {
    SetState(linkState());
    field = code;
    if (!m_portOpen)
        return;
    if (linkState() != lsIdle)
        Abort();
    ApplySettings();
    ApplyTimeouts();
}

void TModThread::SetBaudIndex(int code) {
    setLineCode(m_baudIndex, code);
}

void TModThread::SetDataBits(int code) {
    setLineCode(m_dataBits, code);
}

void TModThread::SetParity(int code) {
    setLineCode(m_parity, code);
}

void TModThread::SetStopBits(int code) {
    setLineCode(m_stopBits, code);
}

bool TModThread::SetResponseTimeOut(std::uint32_t ms) {
    m_responseTimeOut = ms;
    return ApplyTimeouts();
}

bool TModThread::SetRtuTimeOut(std::uint32_t ms) {
    m_rtuTimeOut = ms;
    return ApplyTimeouts();
}
