// ports: the serial ports with the COM numbers the window gives them, and whether each can be opened now.
#include "CliCommands.h"
#include "CliExitCodes.h"
#include "CliOptions.h"
#include "CliOutput.h"
#include "ComPortMap.h"
#include "PortOpenError.h"
#include "ProgramFileLocation.h"
#include "SerialPortDiscovery.h"
#include "SettingsFile.h"

#include <QJsonArray>
#include <QJsonObject>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// 0 when the device opens for reading and writing, else the system's reason. Opened without waiting for a carrier
// and closed at once; a port another program holds exclusively (as the window and duzozar-cli hold theirs) is busy.
int openError(const QString& devicePath) {
    const int fd = ::open(devicePath.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno;
    ::close(fd);
    return 0;
}

} // namespace

int runPorts(const CliOptions& options, CliOutput& output) {
    const QString settingsPath = options.link.settingsFile.isEmpty()
                                     ? portSettingsFilePath(ProgramFileLocation::standard(), QStringLiteral("duzozar"))
                                     : options.link.settingsFile;
    const SettingsFile settings = SettingsFile::read(settingsPath);
    if (settings.state == SettingsFile::State::Unreadable) {
        output.error(QStringLiteral("cannot read the settings file %1: %2").arg(settingsPath, settings.error));
        return CliExit::Usage;
    }
    ComPortMap map;
    map.loadAssignments(settings.profile);
    const QList<ComPort> ports = map.resolve(scanSystemSerialPorts());
    QJsonArray list;
    for (const ComPort& port : ports) {
        const int error = openError(port.devicePath);
        const QString name = QStringLiteral("COM%1").arg(port.number);
        QJsonObject entry{{QStringLiteral("port"), name},
                          {QStringLiteral("number"), port.number},
                          {QStringLiteral("device"), port.devicePath},
                          {QStringLiteral("adapter"), port.description},
                          {QStringLiteral("canOpen"), error == 0}};
        if (error != 0)
            entry.insert(QStringLiteral("reason"), portOpenErrorText(error, port.devicePath, ports));
        list.append(entry);
        if (!options.json) {
            output.print(QStringLiteral("%1\t%2\t%3\t%4")
                             .arg(name, port.devicePath,
                                  port.description.isEmpty() ? QStringLiteral("-") : port.description,
                                  error == 0 ? QStringLiteral("can be opened")
                                             : QStringLiteral("cannot be opened: ") +
                                                   portOpenErrorText(error, port.devicePath, ports)));
        }
    }
    if (options.json)
        output.printJson({{QStringLiteral("ports"), list}});
    else if (ports.isEmpty())
        output.message(QStringLiteral("no serial ports (the settings file %1 maps none)").arg(settingsPath));
    return CliExit::Success;
}
