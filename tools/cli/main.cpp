#include "ConsoleDialogs.h"
#include "ModThread.h"
#include "ProbeOptions.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstring>
#include <vector>

// duzozar-cli: a bus probe on the program's own Modbus link, for checking wiring and for end-to-end tests.
namespace {

constexpr int ExitSuccess = 0;
constexpr int ExitLinkFailure = 2;
constexpr int ExitUsage = 64;

QString valueText(const std::vector<std::uint8_t>& bytes) {
    QString hex;
    for (auto it = bytes.rbegin(); it != bytes.rend(); ++it)
        hex += QStringLiteral("%1").arg(*it, 2, 16, QLatin1Char('0')).toUpper();
    if (bytes.size() > 8)
        return QStringLiteral("Value: 0x%1").arg(hex);
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        value |= std::uint64_t{bytes[i]} << (8 * i);
    return QStringLiteral("Value: %1 (0x%2)").arg(value).arg(hex);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (app.arguments().mid(1) == QStringList{QStringLiteral("--version")}) {
        std::printf("duzozar-cli %d.%d.%d.%d\n", DUZOZAR_VERSION_MAJOR, DUZOZAR_VERSION_MINOR, DUZOZAR_VERSION_PATCH,
                    DUZOZAR_VERSION_TWEAK);
        return ExitSuccess;
    }
    QString error;
    const std::optional<ProbeOptions> options = parseProbeOptions(app.arguments().mid(1), error);
    if (!options) {
        std::fprintf(stderr, "duzozar-cli: %s\n%s", qPrintable(error), qPrintable(probeUsage()));
        return ExitUsage;
    }

    ConsoleDialogs dialogs;
    SerialPortResolver resolver = SerialPortResolver::standard();
    int comNumber = 1;
    if (options->port.startsWith(QLatin1Char('/')))
        resolver = SerialPortResolver({{comNumber, options->port}});
    else
        comNumber = options->port.mid(3).toInt();

    TModThread link(dialogs, resolver);
    link.Protocol = options->protocol;
    link.Tries = options->tries;
    link.FastReplies = options->fast;
    link.SetResponseTimeOut(options->timeoutMs);
    link.SetRtuTimeOut(options->rtuTimeoutMs);
    if (!link.OpenPort(comNumber, options->baudIndex, options->dataBitsCode, options->parityCode,
                       options->stopBitsCode)) {
        // The technician needs the reason (no such device, permission, held by another program) and, for a COM
        // number, the device it stands for.
        const QString device = resolver.devicePath(comNumber);
        const QString shown = device.isEmpty() || device == options->port
                                  ? options->port
                                  : QStringLiteral("%1 (%2)").arg(options->port, device);
        std::fprintf(stderr, "duzozar-cli: cannot open %s: %s\n", qPrintable(shown), std::strerror(link.openError()));
        return ExitLinkFailure;
    }

    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(options->byteCount));
    for (std::size_t i = 0; i < bytes.size() && i < 8; ++i)
        bytes[i] = static_cast<std::uint8_t>(options->value >> (8 * i));
    const auto count = static_cast<std::uint8_t>(options->byteCount);
    const int result = options->write ? link.WriteRegisters(bytes.data(), options->address, options->reg, count)
                                      : link.ReadRegisters(bytes.data(), options->address, options->reg, count);
    if (options->trace) {
        QString trace = link.trace();
        trace.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        // A lone carriage return (before "Variable Number Error") would overwrite the reply line on a terminal.
        trace.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        // Written whole: a reply may hold NUL bytes, which would end a C string.
        const QByteArray text = trace.toLocal8Bit() + '\n';
        std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stdout);
    }
    if (result == LinkSuccess)
        std::printf("%s\n", qPrintable(valueText(bytes)));
    std::printf("%s\n", qPrintable(link.resultText()));
    return result == LinkSuccess ? ExitSuccess : ExitLinkFailure;
}
