#include "CliLink.h"

#include "CliOptions.h"
#include "ComPortMap.h"
#include "LinkBinding.h"
#include "LinkSettings.h"
#include "ModThread.h"
#include "NetworkAddress.h"
#include "PortOpenError.h"
#include "ProgramFileLocation.h"
#include "SerialPortDiscovery.h"

#include <cerrno>
#include <cstring>

namespace {

// The window program, whose settings file the tool reads: it numbers the COM ports the operator knows.
const QString WindowProgramName = QStringLiteral("duzozar");

} // namespace

LinkPlan planLink(const LinkOptions& options, LinkSettings& settings) {
    LinkPlan plan;
    plan.settingsPath = options.settingsFile.isEmpty()
                            ? portSettingsFilePath(ProgramFileLocation::standard(), WindowProgramName)
                            : options.settingsFile;
    PortSettings line = settings.readFile(plan.settingsPath);
    if (settings.fileState() == SettingsFile::State::Unreadable ||
        (!options.settingsFile.isEmpty() && settings.fileState() == SettingsFile::State::Missing)) {
        plan.error = QStringLiteral("cannot read the settings file %1: %2")
                         .arg(plan.settingsPath, settings.fileState() == SettingsFile::State::Missing
                                                     ? QString::fromLocal8Bit(std::strerror(ENOENT))
                                                     : settings.fileProblem());
        return plan;
    }
    if (options.port.isEmpty() && !settings.fileNamesPort()) {
        plan.error = QStringLiteral("--port is required: the settings file %1 names no port").arg(plan.settingsPath);
        return plan;
    }
    options.applyTo(line);
    // A value the command line replaces does not matter to this run.
    for (const PortSettings::Warning& warning : settings.fileWarnings()) {
        if (!options.overrides(warning.key))
            plan.warnings << QStringLiteral("the settings file %1: %2").arg(plan.settingsPath, warning.text);
    }
    settings.setBusAddress(options.address);
    if (options.port.isEmpty() && (line.port < 1 || line.port > ComPortMap::MaxComNumber)) {
        plan.error = QStringLiteral("--port is required: the settings file %1 names no port COM1..COM255")
                         .arg(plan.settingsPath);
        return plan;
    }
    ComPortMap& map = settings.portMap();
    plan.ports = map.resolve(scanSystemSerialPorts());
    if (options.port.startsWith(QLatin1Char('/')) || NetworkAddress::isNetworkName(options.port)) {
        plan.comNumber = 1;
        plan.resolver = SerialPortResolver({{1, options.port}});
        plan.shownName = options.port;
        settings.setLine(line.with(&PortSettings::port, plan.comNumber));
        plan.line = settings.line();
        return plan;
    }
    plan.comNumber = options.port.isEmpty() ? line.port : ComPortMap::comNumber(options.port);
    settings.setLine(line.with(&PortSettings::port, plan.comNumber));
    plan.line = settings.line();
    plan.resolver = ComPortMap::resolverOf(plan.ports);
    // A mapping whose device is absent is tried all the same: opening it gives the system's own reason ("No such file
    // or directory", a broken link), and the technician sees which path he mapped.
    if (!plan.resolver.table().contains(plan.comNumber) && map.assignments().contains(plan.comNumber))
        plan.resolver.setDevicePath(plan.comNumber, map.assignments().value(plan.comNumber));
    const QString device = plan.resolver.devicePath(plan.comNumber);
    const QString name = QStringLiteral("COM%1").arg(plan.comNumber);
    plan.shownName = device.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(name, device);
    return plan;
}

bool openLink(TModThread& link, const LinkSettings& settings, const LinkPlan& plan, QString& error) {
    const PortSettings& line = settings.line();
    LinkBinding::configure(link, line);
    if (link.OpenPort(line.port, line.baudIndex, line.dataBits, line.parity, line.stopBits))
        return true;
    // The technician needs the reason (no such device, permission, held by another program; for a network address
    // the system's reason for the connection, or the name that did not resolve, with the address).
    error = NetworkAddress::isNetworkName(link.devicePath())
                ? QStringLiteral("cannot connect to %1").arg(link.openErrorText())
                : QStringLiteral("cannot open %1: %2")
                      .arg(plan.shownName, portOpenErrorText(link.openError(), link.devicePath(), plan.ports));
    return false;
}
