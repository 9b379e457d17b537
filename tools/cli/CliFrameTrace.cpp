/*
 * Turns one link frame into one trace line: "S= " or "R= " with the formatted bytes, the outcome
 * only for a result other than Ok, a retry marker on a repeated request, and the decoded meaning,
 * with register labels from the catalogue.
 */
#include "CliFrameTrace.h"

#include "CliOutput.h"
#include "LinkFrameText.h"
#include "ModbusCodec.h"
#include "ParameterCatalogue.h"

void CliFrameTrace::frameSeen(const LinkFrame& frame) {
    const QString bytes =
        FormatTraceBytes(frame.protocol, reinterpret_cast<const std::uint8_t*>(frame.bytes.constData()),
                         static_cast<int>(frame.bytes.size()))
            .trimmed();
    // A good reply says nothing of itself: the trace names only what went wrong.
    const QString outcome = frame.result == LinkFrameResult::Ok ? QString() : linkFrameResultText(frame);
    QString line = (frame.request ? QStringLiteral("S= ") : QStringLiteral("R= ")) + bytes;
    // With no bytes the outcome follows the prefix directly, as "R= (…)".
    if (!outcome.isEmpty())
        line += (bytes.isEmpty() ? QStringLiteral("(") : QStringLiteral(" (")) + outcome + u')';
    // A first attempt is unmarked; attempt 2 adds " (try 2)".
    if (frame.request && frame.attempt > 1)
        line += QStringLiteral(" (try %1)").arg(frame.attempt);
    const QString decoded = linkFrameDecodedText(frame, ParameterCatalogue::labelAtRegister);
    if (!decoded.isEmpty())
        line += QStringLiteral("  [%1]").arg(decoded);
    m_output.message(line);
}
