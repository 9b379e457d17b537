/*
 * Turns a model identity into its bus name and back. A parsed code drops leading zeros, so
 * "r0410-a" parses to 410 and 'A' and prints as "R410-A".
 */
#include "SimModel.h"

#include <QRegularExpression>

namespace sim {

QString SimModel::name() const {
    return QStringLiteral("R%1-%2%3")
        .arg(code)
        .arg(QChar::fromLatin1(letter))
        .arg(logging ? QStringLiteral("-LP") : QString());
}

std::optional<SimModel> SimModel::parse(const QString& text) {
    // Five digits allow up to 99999, so the code is checked against 0xFFFF after the match.
    static const QRegularExpression pattern(QStringLiteral("^R(\\d{1,5})-([A-Z0-9])(-LP)?$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const int code = match.captured(1).toInt();
    if (code > 0xFFFF)
        return std::nullopt;
    return SimModel{
        .code = code, .letter = match.captured(2).toUpper().at(0).toLatin1(), .logging = match.hasCaptured(3)};
}

} // namespace sim
