#include "ComPortMap.h"
#include "ConsoleDialogs.h"
#include "ModThread.h"
#include "PortOpenError.h"
#include "PortSettings.h"
#include "ProbeOptions.h"
#include "ProgramFileLocation.h"
#include "SettingsFile.h"

#include <QCoreApplication>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

// duzozar-cli: a bus probe on the program's own Modbus link, for checking wiring and for end-to-end tests.
namespace {

constexpr int ExitSuccess = 0;
constexpr int ExitLinkFailure = 2;
constexpr int ExitUsage = 64;

// The window program, whose settings file the probe reads: it numbers the COM ports the operator knows.
const QString WindowProgramName = QStringLiteral("duzozar");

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

void printError(const QString& text) {
    std::fprintf(stderr, "duzozar-cli: %s\n", qPrintable(text));
}

// The port to open as a COM number and the table that maps it: a device path given on the command line becomes
// COM1 of a table of its own; a COM name is numbered as the window numbers it.
struct ChosenPort {
    int comNumber = 0;
    SerialPortResolver resolver{};
    // How the port is named to the technician: "COM3 (/dev/ttyUSB0)", or the path alone.
    QString shownName{};
};

ChosenPort choosePort(const QString& given, int settingsPort, const ProfileFile& settings) {
    if (given.startsWith(QLatin1Char('/')))
        return {.comNumber = 1, .resolver = SerialPortResolver({{1, given}}), .shownName = given};
    const int number = given.isEmpty() ? settingsPort : ComPortMap::comNumber(given);
    ComPortMap map;
    map.loadAssignments(settings);
    const SerialPortResolver resolver = ComPortMap::resolverOf(map.resolve(scanSystemSerialPorts()));
    // A mapping whose device is absent is named too: the technician sees which path he mapped.
    const QString device =
        resolver.table().contains(number) ? resolver.devicePath(number) : map.assignments().value(number);
    const QString name = QStringLiteral("COM%1").arg(number);
    return {.comNumber = number,
            .resolver = resolver,
            .shownName = device.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(name, device)};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("duzozar-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral("%1.%2.%3.%4")
                                                .arg(DUZOZAR_VERSION_MAJOR)
                                                .arg(DUZOZAR_VERSION_MINOR)
                                                .arg(DUZOZAR_VERSION_PATCH)
                                                .arg(DUZOZAR_VERSION_TWEAK));
    const ProbeCommandLine commandLine = parseProbeCommandLine(QCoreApplication::arguments());
    switch (commandLine.action) {
    case ProbeCommandLine::Action::Help:
    case ProbeCommandLine::Action::Version:
        std::fputs(qPrintable(commandLine.text), stdout);
        return ExitSuccess;
    case ProbeCommandLine::Action::Refuse:
        std::fputs(qPrintable(commandLine.text), stderr);
        return ExitUsage;
    case ProbeCommandLine::Action::Run:
        break;
    }
    const ProbeOptions& options = commandLine.options;

    const QString settingsPath = options.settingsFile.isEmpty()
                                     ? portSettingsFilePath(ProgramFileLocation::standard(), WindowProgramName)
                                     : options.settingsFile;
    const SettingsFile settings = SettingsFile::read(settingsPath);
    if (settings.state == SettingsFile::State::Unreadable ||
        (!options.settingsFile.isEmpty() && settings.state == SettingsFile::State::Missing)) {
        printError(QStringLiteral("cannot read the settings file %1: %2")
                       .arg(settingsPath, settings.state == SettingsFile::State::Missing
                                              ? QString::fromLocal8Bit(std::strerror(ENOENT))
                                              : settings.error));
        return ExitUsage;
    }
    if (options.port.isEmpty() && !settings.profile.contains(PortSettings::SectionName, QStringLiteral("Port"))) {
        printError(QStringLiteral("--port is required: the settings file %1 names no port").arg(settingsPath));
        return ExitUsage;
    }
    PortSettings line = PortSettings::read(settings.profile, PortSettings{});
    options.applyTo(line);
    if (options.port.isEmpty() && (line.port < 1 || line.port > ComPortMap::MaxComNumber)) {
        printError(
            QStringLiteral("--port is required: the settings file %1 names no port COM1..COM255").arg(settingsPath));
        return ExitUsage;
    }
    const ChosenPort port = choosePort(options.port, line.port, settings.profile);

    ConsoleDialogs dialogs;
    TModThread link(dialogs, port.resolver);
    link.Protocol = line.rtu ? ModbusProtocolRtu : ModbusProtocolAscii;
    link.Tries = line.tries;
    link.FastReplies = options.fast;
    link.SetResponseTimeOut(static_cast<std::uint32_t>(line.responseTimeOut));
    link.SetRtuTimeOut(static_cast<std::uint32_t>(line.rtuTimeOut));
    if (!link.OpenPort(port.comNumber, line.baudIndex, line.dataBits, line.parity, line.stopBits)) {
        // The technician needs the reason (no such device, permission, held by another program).
        printError(QStringLiteral("cannot open %1: %2").arg(port.shownName, portOpenErrorText(link.openError())));
        return ExitLinkFailure;
    }

    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(options.byteCount));
    for (std::size_t i = 0; i < bytes.size() && i < 8; ++i)
        bytes[i] = static_cast<std::uint8_t>(options.value >> (8 * i));
    const auto count = static_cast<std::uint8_t>(options.byteCount);
    const int result = options.write ? link.WriteRegisters(bytes.data(), options.address, options.reg, count)
                                     : link.ReadRegisters(bytes.data(), options.address, options.reg, count);
    if (options.trace) {
        QString trace = link.trace();
        trace.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        // A lone carriage return (before "Variable Number Error") would overwrite the reply line on a terminal.
        trace.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        std::printf("Port: %s %s %s\n", qPrintable(port.shownName), qPrintable(link.GetSettingsText()),
                    line.rtu ? "RTU" : "ASCII");
        // Written whole: a reply may hold NUL bytes, which would end a C string.
        const QByteArray text = trace.toLocal8Bit() + '\n';
        std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stdout);
    }
    if (result == LinkSuccess)
        std::printf("%s\n", qPrintable(valueText(bytes)));
    std::printf("%s\n", qPrintable(link.resultText()));
    if (result != LinkSuccess)
        printError(QStringLiteral("%1: %2").arg(port.shownName, link.resultText()));
    return result == LinkSuccess ? ExitSuccess : ExitLinkFailure;
}
