#include "CliFrameTrace.h"

#include "CliOutput.h"
#include "ModbusCodec.h"

namespace {

QString outcomeText(const LinkFrame& frame) {
    switch (frame.result) {
    case LinkFrameResult::Sent:
    case LinkFrameResult::Ok:
        return QString();
    case LinkFrameResult::Exception:
        return QStringLiteral("exception %1").arg(frame.exceptionCode);
    case LinkFrameResult::TimeOut:
        return QStringLiteral("time-out");
    case LinkFrameResult::ChecksumError:
        return QStringLiteral("checksum error");
    case LinkFrameResult::FramingError:
        return QStringLiteral("framing error");
    case LinkFrameResult::WrongReply:
        return QStringLiteral("wrong reply");
    case LinkFrameResult::Aborted:
        return QStringLiteral("aborted");
    case LinkFrameResult::NotSent:
        return QStringLiteral("not sent");
    }
    return QString();
}

} // namespace

void CliFrameTrace::frameSeen(const LinkFrame& frame) {
    const QString bytes =
        FormatTraceBytes(frame.protocol, reinterpret_cast<const std::uint8_t*>(frame.bytes.constData()),
                         static_cast<int>(frame.bytes.size()))
            .trimmed();
    const QString outcome = outcomeText(frame);
    QString line = (frame.request ? QStringLiteral("S= ") : QStringLiteral("R= ")) + bytes;
    if (!outcome.isEmpty())
        line += (bytes.isEmpty() ? QStringLiteral("(") : QStringLiteral(" (")) + outcome + u')';
    if (frame.request && frame.attempt > 1)
        line += QStringLiteral(" (try %1)").arg(frame.attempt);
    m_output.message(line);
}
