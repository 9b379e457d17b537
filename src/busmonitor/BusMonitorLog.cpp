#include "BusMonitorLog.h"

#include "ModbusCodec.h"

#include <QDateTime>
#include <algorithm>

namespace {

// Column widths of a line: time, direction, slave, function, result; the bytes take the rest.
constexpr int TimeWidth = 12;
constexpr int DirectionWidth = 3;
constexpr int SlaveWidth = 5;
constexpr int FunctionWidth = 3;
constexpr int ResultWidth = 17;
constexpr int DecodedWidth = 40;

QString number(int value) {
    return value < 0 ? QStringLiteral("-") : QString::number(value);
}

QString joinColumns(const QString& time, const QString& direction, const QString& slave, const QString& function,
                    const QString& result, const QString& decoded, const QString& bytes) {
    const QString gap = QStringLiteral("  ");
    const QString line = time.leftJustified(TimeWidth) + gap + direction.leftJustified(DirectionWidth) + gap +
                         slave.rightJustified(SlaveWidth) + gap + function.rightJustified(FunctionWidth) + gap +
                         result.leftJustified(ResultWidth) + gap + decoded.leftJustified(DecodedWidth) + gap + bytes;
    return line.trimmed();
}

} // namespace

BusMonitorLog::BusMonitorLog(int capacity) : m_capacity(std::clamp(capacity, MinimumCapacity, MaximumCapacity)) {}

void BusMonitorLog::add(const LinkFrame& frame) {
    if (frame.request && frame.result == LinkFrameResult::Sent) {
        if (frame.attempt <= 1)
            ++m_counters.requests;
        else
            ++m_counters.retries;
    } else if (frame.result == LinkFrameResult::TimeOut) {
        ++m_counters.timeOuts;
    } else if (frame.result != LinkFrameResult::Ok) {
        ++m_counters.errors;
    }
    m_frames.push_back(kept(frame));
    if (static_cast<int>(m_frames.size()) > m_capacity)
        m_frames.pop_front();
}

LinkFrame BusMonitorLog::kept(const LinkFrame& frame) const {
    if (m_hiddenRevealed || frame.bytes.isEmpty())
        return frame;
    const bool hiddenRegister = std::any_of(m_hiddenRegisters.cbegin(), m_hiddenRegisters.cend(), [&](int reg) {
        return reg >= frame.firstRegister && reg < frame.firstRegister + frame.registerCount;
    });
    // Register values travel in a write request (after address, function, register, count and byte count) and in a
    // read reply (after address, function and byte count); a reply that could not be read may be either. Exception
    // replies, read requests and write replies carry none.
    const bool exception = frame.function >= 0 && (frame.function & 0x80) != 0;
    const bool data = frame.request ? frame.function == ModbusWriteMultipleRegisters
                                    : frame.function != ModbusWriteMultipleRegisters && !exception;
    if (!hiddenRegister || !data)
        return frame;
    const int headerBytes = frame.request ? 7 : 3;
    // ASCII frames are a colon and two characters a byte.
    const int headerLength = frame.protocol == ModbusProtocolAscii ? 1 + 2 * headerBytes : headerBytes;
    LinkFrame hidden = frame;
    hidden.bytes = frame.bytes.left(headerLength);
    hidden.dataHidden = true;
    return hidden;
}

void BusMonitorLog::clear() {
    m_frames.clear();
    m_counters = {};
}

QString BusMonitorLog::countersText() const {
    return QStringLiteral("Requests: %1   Retries: %2   Time-outs: %3   Errors: %4")
        .arg(m_counters.requests)
        .arg(m_counters.retries)
        .arg(m_counters.timeOuts)
        .arg(m_counters.errors);
}

QStringList BusMonitorLog::text() const {
    QStringList lines{headerText()};
    for (const LinkFrame& frame : m_frames)
        lines << line(frame);
    lines << QString() << countersText();
    return lines;
}

QString BusMonitorLog::headerText() {
    return joinColumns(QStringLiteral("Time"), QStringLiteral("Dir"), QStringLiteral("Slave"), QStringLiteral("Fn"),
                       QStringLiteral("Result"), QStringLiteral("Frame"), QStringLiteral("Bytes"));
}

QString BusMonitorLog::lineText(const LinkFrame& frame, const RegisterLabels& labels) {
    // An exception reply sets the function's top bit; the result column names the exception.
    const int function = frame.result == LinkFrameResult::Exception ? frame.function & 0x7f : frame.function;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(frame.bytes.constData());
    QString shownBytes = FormatTraceBytes(frame.protocol, bytes, static_cast<int>(frame.bytes.size())).trimmed();
    if (frame.dataHidden)
        shownBytes += QStringLiteral(" <hidden>");
    return joinColumns(QDateTime::fromMSecsSinceEpoch(frame.time).toString(QStringLiteral("HH:mm:ss.zzz")),
                       frame.request ? QStringLiteral("TX") : QStringLiteral("RX"), number(frame.slave),
                       number(function), resultText(frame), linkFrameDecodedText(frame, labels), shownBytes);
}
