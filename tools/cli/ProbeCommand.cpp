// read and write: single registers on the program's own link, for checking wiring and for end-to-end tests.
#include "CliCommands.h"
#include "CliExitCodes.h"
#include "CliLink.h"
#include "CliOptions.h"
#include "CliOutput.h"
#include "ModThread.h"

#include <QJsonObject>
#include <limits>
#include <vector>

namespace {

// The bytes as one hexadecimal number, most significant first.
QString hexText(const std::vector<std::uint8_t>& bytes) {
    QString hex;
    for (auto it = bytes.rbegin(); it != bytes.rend(); ++it)
        hex += QStringLiteral("%1").arg(*it, 2, 16, QLatin1Char('0')).toUpper();
    return hex;
}

// At most eight bytes, least significant first.
std::uint64_t numberOf(const std::vector<std::uint8_t>& bytes) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < bytes.size() && i < 8; ++i)
        value |= std::uint64_t{bytes[i]} << (8 * i);
    return value;
}

QString valueText(const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() > 8)
        return QStringLiteral("Value: 0x%1").arg(hexText(bytes));
    return QStringLiteral("Value: %1 (0x%2)").arg(numberOf(bytes)).arg(hexText(bytes));
}

} // namespace

int runRegisterProbe(TModThread& link, const LinkPlan& plan, const CliOptions& options, CliOutput& output) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(options.byteCount));
    for (std::size_t i = 0; i < bytes.size() && i < 8; ++i)
        bytes[i] = static_cast<std::uint8_t>(options.value >> (8 * i));
    const auto count = static_cast<std::uint8_t>(options.byteCount);
    const std::uint8_t address = options.link.address;
    const int result = options.command == CliCommand::Write
                           ? link.WriteRegisters(bytes.data(), address, options.reg, count)
                           : link.ReadRegisters(bytes.data(), address, options.reg, count);
    if (options.link.trace) {
        QString trace = link.trace();
        trace.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        // A lone carriage return (before "Variable Number Error") would overwrite the reply line on a terminal.
        trace.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        output.print(QStringLiteral("Port: %1 %2 %3")
                         .arg(plan.shownName, link.GetSettingsText(),
                              plan.line.rtu ? QStringLiteral("RTU") : QStringLiteral("ASCII")));
        // Written whole: a reply may hold NUL bytes, which would end a C string.
        output.write(trace.toLocal8Bit() + '\n');
    }
    if (options.json) {
        QJsonObject object{{QStringLiteral("result"), link.resultText()}};
        if (result == LinkSuccess) {
            object.insert(QStringLiteral("hex"), hexText(bytes));
            // A number, written exactly; only an 8-byte value past the signed range, which JSON readers hold as
            // integers no longer, stays its decimal text.
            const std::uint64_t value = numberOf(bytes);
            if (bytes.size() <= 8)
                object.insert(QStringLiteral("value"), value <= std::uint64_t{std::numeric_limits<qint64>::max()}
                                                           ? QJsonValue(static_cast<qint64>(value))
                                                           : QJsonValue(QString::number(value)));
        }
        output.printJson(object);
    } else {
        if (result == LinkSuccess)
            output.print(valueText(bytes));
        output.print(link.resultText());
    }
    if (result != LinkSuccess)
        output.error(QStringLiteral("%1: %2").arg(plan.shownName, link.resultText()));
    return result == LinkSuccess ? CliExit::Success : CliExit::BusFailure;
}
