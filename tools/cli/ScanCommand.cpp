// scan: every bus address of a range, at each speed and framing asked for, identified as "Connect device" does.
#include "CliCommands.h"
#include "CliExitCodes.h"
#include "CliOptions.h"
#include "CliOutput.h"
#include "CliSession.h"
#include "DarizState.h"
#include "LinkSettings.h"
#include "ModThread.h"
#include "PortSettings.h"

#include <QJsonArray>

int runScan(CliSession& session, const CliOptions& options) {
    const QList<int> speeds =
        options.scanBaudIndexes.isEmpty() ? QList<int>{session.link.baudIndex()} : options.scanBaudIndexes;
    const QList<bool> framings =
        options.scanRtu.isEmpty() ? QList<bool>{session.link.Protocol == ModbusProtocolRtu} : options.scanRtu;
    // Silent addresses are the common case: their "no device" messages would bury the instruments found.
    session.dialogs.setQuiet(true);
    QJsonArray found;
    for (const bool rtu : framings) {
        session.link.Protocol = rtu ? ModbusProtocolRtu : ModbusProtocolAscii;
        const QString framing = rtu ? QStringLiteral("RTU") : QStringLiteral("ASCII");
        for (const int speed : speeds) {
            session.link.SetBaudIndex(speed);
            const QString baud = PortSettings::speedTexts().value(speed);
            for (int address = options.firstAddress; address <= options.lastAddress; ++address) {
                session.output.progress(QStringLiteral("scanning %1 %2 address %3").arg(framing, baud).arg(address));
                session.linkSettings.setBusAddress(address);
                session.state.DeviceMode = -1;
                session.operations.IdentifyDevice();
                if (session.state.DeviceMode == -1)
                    continue;
                QJsonObject instrument = CliSteps::identity(session);
                instrument.insert(QStringLiteral("baud"), baud.toInt());
                instrument.insert(QStringLiteral("protocol"), framing);
                found.append(instrument);
                if (!options.json)
                    session.output.print(QStringLiteral("%1 %2 address %3: %4 %5 %6")
                                             .arg(framing, baud)
                                             .arg(address)
                                             .arg(session.serialText(), session.modelText(), session.versionText()));
            }
        }
    }
    session.dialogs.setQuiet(false);
    if (options.json)
        session.output.printJson({{QStringLiteral("instruments"), found}});
    if (found.isEmpty()) {
        session.output.error(QStringLiteral("no instrument answered"));
        return CliExit::BusFailure;
    }
    return CliExit::Success;
}
