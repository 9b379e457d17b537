// scan: every bus address of a range, at each speed and framing asked for; what answers is identified as "Connect
// device" does.
#include "BusScan.h"
#include "CliCommands.h"
#include "CliExitCodes.h"
#include "CliOptions.h"
#include "CliOutput.h"
#include "CliSession.h"
#include "DarizState.h"
#include "LinkSettings.h"
#include "ModThread.h"
#include "NetworkAddress.h"
#include "PortSettings.h"

#include <QJsonArray>
#include <algorithm>

namespace {

QString framingText(bool rtu) {
    return rtu ? QStringLiteral("RTU") : QStringLiteral("ASCII");
}

} // namespace

QString CliSteps::durationText(std::chrono::milliseconds duration) {
    const auto seconds = static_cast<long long>((duration.count() + 999) / 1000);
    if (seconds < 60)
        return QStringLiteral("%1 s").arg(seconds);
    return QStringLiteral("%1 min %2 s").arg(seconds / 60).arg(seconds % 60);
}

int runScan(CliSession& session, const CliOptions& options) {
    BusScanPlan plan{.baudIndexes = options.scanBaudIndexes.isEmpty() ? QList<int>{session.link.baudIndex()}
                                                                      : options.scanBaudIndexes,
                     .rtu = options.scanRtu.isEmpty() ? QList<bool>{session.link.Protocol == ModbusProtocolRtu}
                                                      : options.scanRtu,
                     .firstAddress = options.firstAddress,
                     .lastAddress = options.lastAddress,
                     // A configured link's tries and time-out are for an instrument known to be there: the scan's own
                     // are short, unless the command line asks for others.
                     .tries = options.link.tries.value_or(1),
                     .timeOutMs = options.link.timeoutMs.value_or(0)};
    // Over the network the line speed is the device server's or the gateway's, not this tool's: one pass does, and
    // Modbus TCP has no framing to try.
    const std::optional<NetworkAddress> network = NetworkAddress::parse(session.link.devicePath());
    if (network) {
        plan.baudIndexes = {plan.baudIndexes.first()};
        if (network->transport == NetworkAddress::Transport::ModbusTcp)
            plan.rtu = {true};
    }
    QStringList speeds;
    for (const int speed : plan.baudIndexes)
        speeds << PortSettings::speedTexts().value(speed);
    QStringList framings;
    for (const bool rtu : plan.rtu)
        framings << framingText(rtu);
    const QString where = network ? QStringLiteral("over %1").arg(network->text())
                                  : QStringLiteral("at %1 baud").arg(speeds.join(QStringLiteral(", ")));
    BusScan scan(session.link, plan);
    int shortest = scan.timeOutMs(scan.step(0));
    int longest = shortest;
    for (int index = 0; index < scan.stepCount(); ++index) {
        shortest = std::min(shortest, scan.timeOutMs(scan.step(index)));
        longest = std::max(longest, scan.timeOutMs(scan.step(index)));
    }
    session.output.message(
        QStringLiteral("scanning addresses %1-%2 %3, %4: %5 probes, %6 %7 ms each, about %8")
            .arg(plan.firstAddress)
            .arg(plan.lastAddress)
            .arg(where, framings.join(QStringLiteral(", ")))
            .arg(scan.stepCount())
            .arg(plan.tries == 1 ? QStringLiteral("one try of") : QStringLiteral("%1 tries of").arg(plan.tries))
            .arg(shortest == longest ? QString::number(shortest) : QStringLiteral("%1..%2").arg(shortest).arg(longest))
            .arg(CliSteps::durationText(scan.estimate())));
    // Silent addresses are the common case: their "no device" messages would bury the instruments found.
    session.dialogs.setQuiet(true);
    QJsonArray found;
    for (int index = 0; index < scan.stepCount(); ++index) {
        const BusScanStep step = scan.step(index);
        const QString framing = framingText(step.rtu);
        const QString baud = PortSettings::speedTexts().value(step.baudIndex);
        session.output.progress(QStringLiteral("scanning %1 %2 address %3 (%4 of %5, %6 found, about %7 left)")
                                    .arg(framing, baud)
                                    .arg(step.address)
                                    .arg(index + 1)
                                    .arg(scan.stepCount())
                                    .arg(found.size())
                                    .arg(CliSteps::durationText(scan.estimate(index))));
        if (!scan.probe(index))
            continue;
        // Something answered: identified with the link's own care, as "Connect device" would.
        scan.restoreTimeOuts();
        session.linkSettings.setBusAddress(step.address);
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
                                     .arg(step.address)
                                     .arg(session.serialText(), session.modelText(), session.versionText()));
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
