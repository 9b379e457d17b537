#include "ModThread.h"
#include "ModbusCodec.h"

#include <algorithm>
#include <chrono>
#include <climits>

namespace {

// The longest an attempt may stay in sending or receiving before it is given up (not retried).
constexpr int AttemptGuardMs = 5000;

} // namespace

int TModThread::ReadRegisters(std::uint8_t* buffer, std::uint8_t slave, std::uint16_t reg, std::uint8_t byteCount) {
    return transaction(false, nullptr, buffer, slave, reg, byteCount);
}

int TModThread::WriteRegisters(const std::uint8_t* buffer, std::uint8_t slave, std::uint16_t reg,
                               std::uint8_t byteCount) {
    return transaction(true, buffer, nullptr, slave, reg, byteCount);
}

bool TModThread::Send(const std::uint8_t* frame, int length) {
    const auto state = linkState();
    if (!m_portOpen || state == lsSending || state == lsReceiving || state == lsReceived) {
        SetState(lsFailed);
        return false;
    }
    {
        const std::lock_guard lock(m_mutex);
        m_writing = true;
    }
    SetState(lsSending);
    m_line->purgeReceive();
    if (ManualRts)
        m_line->setRts(true);
    int written = 0;
    const int error = m_line->write(frame, length, written);
    // The failure state is set before the worker is released, so that it never starts receiving for a frame that
    // did not go out.
    if (error != 0 || written < length)
        SetState(lsFailed);
    {
        const std::lock_guard lock(m_mutex);
        m_writing = false;
    }
    m_wake.notify_all();
    if (lineGone(error))
        m_lineLost = true;
    if (error != 0)
        showSystemError("WriteFile - GetLastError", error);
    return error == 0 && written == length;
}

int TModThread::transaction(bool write, const std::uint8_t* writeData, std::uint8_t* readBuffer, std::uint8_t slave,
                            std::uint16_t reg, int byteCount) {
    SetTrace(QString());
    if (!m_inTransaction && !reopenLostLine())
        return LinkFailed;
    if (linkState() != lsIdle || m_inTransaction) {
        SetTrace(QStringLiteral("Modbus Busy"));
        return LinkBusy;
    }
    m_attemptCounter = 0;
    // Protocol and variant are fixed for the whole transaction, even if the dialog changes them meanwhile.
    // A Modbus TCP line carries what an RTU frame holds; it has no framing to choose.
    const std::uint8_t protocol = m_line->takesRtuFramesOnly() ? ModbusProtocolRtu : Protocol;
    const bool tn700 = TN700Mode;
    std::uint8_t frame[ModbusFrameBufferSize] = {};
    const int frameLength = write && !writeData ? 0
                            : write ? BuildWriteRequest(protocol, tn700, slave, reg, byteCount, writeData, frame)
                                    : BuildReadRequest(protocol, slave, reg, byteCount, frame);
    if (protocol != ModbusProtocolAscii && protocol != ModbusProtocolRtu) {
        LastResult = lrProtocolUnknown;
        UpdateStatusTexts();
        SetTrace(QStringLiteral("Unknown Protocol"));
        return LinkFailed;
    }
    if (frameLength == 0) {
        // A byte count outside 1..254, or a frame too long for the buffer: nothing is sent.
        LastResult = lrNotAbleToSend;
        UpdateStatusTexts();
        SetTrace(QStringLiteral("Sending Error"));
        return LinkFailed;
    }
    {
        const std::lock_guard lock(m_mutex);
        m_receiveCapacity = ReplyReadCapacity(protocol, write, byteCount);
    }
    m_inTransaction = true;
    m_abortRequested = false;
    m_replyProtocol = protocol;
    m_frameFirstRegister = reg;
    // Registers are two bytes each; an odd count is padded to a whole register.
    m_frameRegisterCount = (byteCount + 1) / 2;
    const int result = attemptLoop(write, readBuffer, slave, reg, byteCount, protocol, tn700, frame, frameLength);
    m_inTransaction = false;
    m_abortRequested = false;
    return result;
}

int TModThread::attemptLoop(bool write, std::uint8_t* buffer, std::uint8_t slave, std::uint16_t reg, int byteCount,
                            std::uint8_t protocol, bool tn700, const std::uint8_t* frame, int frameLength) {
    while (true) {
        if (m_attemptCounter + 1 > Tries) {
            m_attemptCounter = Tries;
            SetState(lsIdle);
            return LinkFailed;
        }
        if (const int quiet = waitForQuietLine(); quiet != LinkSuccess)
            return quiet;
        if (const int silent = keepFrameSilence(); silent != LinkSuccess)
            return silent;
        ++m_attemptCounter;
        appendTrace(QStringLiteral("S= ") + FormatTraceBytes(protocol, frame, frameLength));
        const bool sent = Send(frame, frameLength);
        const int function = write ? ModbusWriteMultipleRegisters : ModbusReadHoldingRegisters;
        reportRequest(protocol, slave, function, frame, frameLength, sent);
        if (!sent) {
            LastResult = lrNotAbleToSend;
            SetState(lsIdle);
            appendTrace(QStringLiteral("\r\nSending Error"));
            if (m_lineLost)
                closeLostLine();
            return LinkFailed;
        }
        const bool settled = dispatchUntil(
            [this] {
                const auto state = linkState();
                return (state != lsSending && state != lsReceiving) || m_abortRequested;
            },
            AttemptGuardMs);
        LastResult = lrSuccess;
        if (m_abortRequested || !settled) {
            reportAttemptEnd(protocol, slave, function, LinkFrameResult::Aborted);
            return endAborted(m_abortRequested ? QStringLiteral("\r\nError")
                                               : QStringLiteral("\r\nError on communications bus"));
        }
        // No reply can come over a line that is gone: the attempt ends as timed out, without retries.
        if (m_lineLost) {
            reportAttemptEnd(protocol, slave, function, LinkFrameResult::TimeOut);
            LastResult = lrTimedOut;
            appendTrace(QStringLiteral("\r\nTimed Out"));
            closeLostLine();
            return LinkFailed;
        }
        const auto state = linkState();
        if (state == lsTimedOut) {
            reportAttemptEnd(protocol, slave, function, LinkFrameResult::TimeOut);
            LastResult = lrTimedOut;
            requestQuietLine();
            appendTrace(QStringLiteral("\r\nTimed Out"));
        } else if (state == lsFailed) {
            reportAttemptEnd(protocol, slave, function, LinkFrameResult::Aborted);
            return endAborted(QStringLiteral("\r\nError"));
        } else if (state == lsReceived) {
            int length = m_receivedLength;
            appendTrace(QStringLiteral("\r\nR= ") + FormatTraceBytes(protocol, m_receiveBuffer, length));
            std::uint32_t exceptionCode = ExceptionCode;
            LastResultCode check = lrCorruptedStructure;
            // The reply as it came, before ASCII decoding replaces it in the buffer.
            const QByteArray reply =
                m_frameObserver ? QByteArray(reinterpret_cast<const char*>(m_receiveBuffer), length) : QByteArray();
            const int validation = ValidateResponse(protocol, m_receiveBuffer, length);
            if (validation == 0) {
                check = write
                            ? CheckWriteReply(protocol, slave, reg, byteCount, m_receiveBuffer, length, exceptionCode)
                            : CheckReadReply(protocol, tn700, slave, byteCount, m_receiveBuffer, length, exceptionCode);
            }
            LastResult = check;
            reportReply(protocol, reply, validation, length, check, exceptionCode);
            if (check == lrReadException || check == lrWriteException) {
                ExceptionCode = exceptionCode;
                SetState(lsIdle);
                appendTrace(QStringLiteral("\r\nError"));
                return LinkFailed;
            }
            if (check == lrProtocolUnknown) {
                SetState(lsIdle);
                appendTrace(QStringLiteral("\r\nUnknown Protocol"));
                return LinkFailed;
            }
            SetState(lsIdle);
            if (check == lrSuccess) {
                appendTrace(QStringLiteral("\r\nSuccess"));
                if (!write && buffer)
                    StoreReadData(tn700, byteCount, m_receiveBuffer, buffer);
                SetState(lsIdle);
                return LinkSuccess;
            }
            // Not this request's reply, or a damaged one: its rest, or the real reply, may still be on its way.
            requestQuietLine();
            appendTrace(checkFailureText(check));
        }
        appendTrace(QStringLiteral("\r\n\r\n"));
    }
}

void TModThread::requestQuietLine() {
    // Without a response time-out a reply is awaited for as long as the attempt lasts; none can come late.
    if (m_responseTimeOut == 0)
        return;
    {
        const std::lock_guard lock(m_mutex);
        m_quietLineWanted = true;
    }
    m_wake.notify_all();
}

int TModThread::waitForQuietLine() {
    const auto guardMs = std::min<std::uint64_t>(std::uint64_t{m_responseTimeOut} + AttemptGuardMs, INT_MAX);
    const bool quiet =
        dispatchUntil([this] { return !m_quietLineWanted || m_abortRequested; }, static_cast<int>(guardMs));
    if (m_abortRequested)
        return endAborted(QStringLiteral("\r\nError"));
    // Otherwise something keeps talking on the bus; a request now could only collide with it.
    return quiet ? LinkSuccess : endAborted(QStringLiteral("\r\nError on communications bus"));
}

int TModThread::keepFrameSilence() {
    const auto end = m_line->lastTraffic() + m_frameSilence;
    if (std::chrono::steady_clock::now() >= end)
        return LinkSuccess;
    {
        const std::lock_guard lock(m_mutex);
        m_frameSilenceEnd = end;
        m_frameSilenceWanted = true;
    }
    m_wake.notify_all();
    dispatchUntil([this] { return !m_frameSilenceWanted || m_abortRequested; });
    if (!m_abortRequested)
        return LinkSuccess;
    {
        const std::lock_guard lock(m_mutex);
        m_frameSilenceWanted = false;
    }
    m_wake.notify_all();
    return endAborted(QStringLiteral("\r\nError"));
}

int TModThread::endAborted(const QString& traceText) {
    LastResult = lrAborted;
    SetState(lsIdle);
    requestQuietLine();
    appendTrace(traceText);
    return LinkFailed;
}

QString TModThread::checkFailureText(int lastResult) {
    switch (lastResult) {
    case lrCorruptedStructure:
        return QStringLiteral("\r\nStructure Corrupt");
    case lrWrongAddress:
        return QStringLiteral("\r\nAddress Error");
    case lrWrongFunction:
        return QStringLiteral("\r\nFunction Error");
    case lrWrongVariable:
        // Carriage return only: this is how the trace has always shown it.
        return QStringLiteral("\rVariable Number Error");
    case lrWrongNumberOfBytes:
        return QStringLiteral("\r\nNumber of Bytes Error");
    case lrWrongLength:
        return QStringLiteral("\r\nWrong Length");
    default:
        return QString();
    }
}
