#include "CliLink.h"

#include "CliOptions.h"
#include "ComPortMap.h"
#include "ModThread.h"
#include "PortOpenError.h"
#include "ProgramFileLocation.h"
#include "SerialPortDiscovery.h"
#include "SettingsFile.h"

#include <cerrno>
#include <cstring>

namespace {

// The window program, whose settings file the tool reads: it numbers the COM ports the operator knows.
const QString WindowProgramName = QStringLiteral("duzozar");

} // namespace

LinkPlan planLink(const LinkOptions& options) {
    LinkPlan plan;
    plan.settingsPath = options.settingsFile.isEmpty()
                            ? portSettingsFilePath(ProgramFileLocation::standard(), WindowProgramName)
                            : options.settingsFile;
    const SettingsFile settings = SettingsFile::read(plan.settingsPath);
    if (settings.state == SettingsFile::State::Unreadable ||
        (!options.settingsFile.isEmpty() && settings.state == SettingsFile::State::Missing)) {
        plan.error = QStringLiteral("cannot read the settings file %1: %2")
                         .arg(plan.settingsPath, settings.state == SettingsFile::State::Missing
                                                     ? QString::fromLocal8Bit(std::strerror(ENOENT))
                                                     : settings.error);
        return plan;
    }
    if (options.port.isEmpty() && !settings.profile.contains(PortSettings::SectionName, QStringLiteral("Port"))) {
        plan.error = QStringLiteral("--port is required: the settings file %1 names no port").arg(plan.settingsPath);
        return plan;
    }
    QList<PortSettings::Warning> warnings;
    plan.line = PortSettings::read(settings.profile, PortSettings{}, &warnings);
    options.applyTo(plan.line);
    // A value the command line replaces does not matter to this run.
    for (const PortSettings::Warning& warning : warnings) {
        if (!options.overrides(warning.key))
            plan.warnings << QStringLiteral("the settings file %1: %2").arg(plan.settingsPath, warning.text);
    }
    if (options.port.isEmpty() && (plan.line.port < 1 || plan.line.port > ComPortMap::MaxComNumber)) {
        plan.error = QStringLiteral("--port is required: the settings file %1 names no port COM1..COM255")
                         .arg(plan.settingsPath);
        return plan;
    }
    if (options.port.startsWith(QLatin1Char('/'))) {
        plan.comNumber = 1;
        plan.resolver = SerialPortResolver({{1, options.port}});
        plan.shownName = options.port;
        return plan;
    }
    plan.comNumber = options.port.isEmpty() ? plan.line.port : ComPortMap::comNumber(options.port);
    ComPortMap map;
    map.loadAssignments(settings.profile);
    plan.resolver = ComPortMap::resolverOf(map.resolve(scanSystemSerialPorts()));
    // A mapping whose device is absent is tried all the same: opening it gives the system's own reason ("No such file
    // or directory", a broken link), and the technician sees which path he mapped.
    if (!plan.resolver.table().contains(plan.comNumber) && map.assignments().contains(plan.comNumber))
        plan.resolver.setDevicePath(plan.comNumber, map.assignments().value(plan.comNumber));
    const QString device = plan.resolver.devicePath(plan.comNumber);
    const QString name = QStringLiteral("COM%1").arg(plan.comNumber);
    plan.shownName = device.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(name, device);
    return plan;
}

bool openLink(TModThread& link, const LinkPlan& plan, QString& error) {
    const PortSettings& line = plan.line;
    link.Protocol = line.rtu ? ModbusProtocolRtu : ModbusProtocolAscii;
    link.Tries = line.tries;
    link.FastReplies = line.fastReplies;
    link.SetResponseTimeOut(static_cast<std::uint32_t>(line.responseTimeOut));
    link.SetRtuTimeOut(static_cast<std::uint32_t>(line.rtuTimeOut));
    if (link.OpenPort(plan.comNumber, line.baudIndex, line.dataBits, line.parity, line.stopBits))
        return true;
    // The technician needs the reason (no such device, permission, held by another program).
    error = QStringLiteral("cannot open %1: %2").arg(plan.shownName, portOpenErrorText(link.openError()));
    return false;
}
