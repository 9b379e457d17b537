/*
 * Holds the parts of every bus that do not depend on a line: the status wording of each LastResult
 * code, and an empty diagnosis for buses with nothing to report.
 */
#include "RegisterBus.h"

// Takes a plain int, so any value outside the listed codes reads "Last Result: Unknown".
QString RegisterBus::resultTextOf(int lastResult, std::uint32_t exceptionCode) {
    switch (lastResult) {
    case lrNone:
        return QStringLiteral("Last Result: None");
    case lrSuccess:
        return QStringLiteral("Last Result: Success");
    case lrProtocolUnknown:
        return QStringLiteral("Last Result: Protocol Unknown");
    case lrNotAbleToSend:
        return QStringLiteral("Last Result: Not Able To Send");
    case lrTimedOut:
        return QStringLiteral("Last Result: Response Timed Out");
    case lrAborted:
        return QStringLiteral("Last Result: Aborted");
    case lrCorruptedStructure:
        return QStringLiteral("Last Result: Corrupted Structure");
    case lrWrongAddress:
        return QStringLiteral("Last Result: Wrong Address Response");
    // Only the two exception results show exceptionCode; every other case ignores it. For example,
    // lrReadException with code 2 gives "Last Result: Reading not possible (ErrorCode: 2)".
    case lrWriteException:
        return QStringLiteral("Last Result: Writing not possible (ErrorCode: %1)").arg(exceptionCode);
    case lrReadException:
        return QStringLiteral("Last Result: Reading not possible (ErrorCode: %1)").arg(exceptionCode);
    case lrWrongFunction:
        return QStringLiteral("Last Result: Wrong Function Response");
    case lrWrongVariable:
        return QStringLiteral("Last Result: Wrong Variable Response");
    case lrWrongNumberOfBytes:
        return QStringLiteral("Last Result: Wrong Number Of Bytes Response");
    case lrWrongLength:
        return QStringLiteral("Last Result: Wrong Response Length");
    default:
        return QStringLiteral("Last Result: Unknown");
    }
}

// The slave goes unnamed because the default reports the same empty list for every slave.
QStringList RegisterBus::noAnswerDiagnosis(std::uint8_t) const {
    return {};
}
