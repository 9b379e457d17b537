// write-config --dry-run: the write runs against a simulated copy of the identified instrument, and the requests that
// copy received are listed; nothing is sent on the bus but the identification.
#include "CliCommands.h"
#include "CliExitCodes.h"
#include "CliOptions.h"
#include "CliOutput.h"
#include "CliSession.h"
#include "LinkSettings.h"
#include "ModThread.h"
#include "ParameterCatalogue.h"
#include "Simulator.h"
#include "ValueTexts.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <mutex>

namespace {

// The instrument's own speed list agrees with the link's up to 38400 but has "9600 HP" at 4; the copy answers at any
// speed the link runs, so only its register value needs a choice it knows.
constexpr int kLinkSpeed14400 = 4;
constexpr int kInstrumentSpeed38400 = 6;
constexpr int kInstrumentSpeed9600 = 3;

int instrumentSpeedOf(int linkSpeed) {
    if (linkSpeed == kLinkSpeed14400 || linkSpeed > kInstrumentSpeed38400)
        return kInstrumentSpeed9600;
    return linkSpeed;
}

// The data of a request as hexadecimal words; a write that carries the password shows it masked, as the transfer
// reports do.
QString registersText(const sim::JournalEntry& entry) {
    static const int passwordRegister = ParameterCatalogue::find(QStringLiteral("OthersPasswordEdit"))->registerAddress;
    if (entry.function == 16 && entry.reg <= passwordRegister && passwordRegister < entry.reg + entry.count)
        return ValueTexts::maskedPassword();
    const std::vector<std::uint16_t>& registers = entry.data;
    QStringList words;
    for (const std::uint16_t word : registers)
        words << QStringLiteral("%1").arg(word, 4, 16, QLatin1Char('0')).toUpper();
    return words.join(u',');
}

} // namespace

int dryRunWrite(CliSession& real, const CliOptions& options) {
    sim::SimulatorConfig config;
    config.instrument.model = *sim::SimModel::parse(real.modelText());
    config.instrument.serial = static_cast<std::uint32_t>(real.state.DeviceMode);
    config.instrument.version = static_cast<std::uint32_t>(real.view.firmwareVersion());
    config.instrument.line.address = static_cast<std::uint8_t>(real.linkSettings.busAddress());
    config.instrument.line.mode = real.link.Protocol == ModbusProtocolRtu ? 1 : 2;
    config.instrument.line.speedIndex = instrumentSpeedOf(real.link.baudIndex());
    config.server.anySpeed = true;
    std::mutex mutex;
    std::vector<sim::JournalEntry> received;
    bool recording = false;
    sim::Simulator copy(config);
    copy.setJournalCallback([&](const sim::JournalEntry& entry) {
        const std::lock_guard lock(mutex);
        if (recording)
            received.push_back(entry);
    });
    QString error;
    const QTemporaryDir reports;
    if (!copy.start(error) || !reports.isValid()) {
        real.output.error(
            QStringLiteral("cannot set up the dry run: %1").arg(error.isEmpty() ? reports.errorString() : error));
        return CliExit::FileProblem;
    }

    TModThread link(real.dialogs, SerialPortResolver({{1, copy.portPath()}}));
    link.Protocol = real.link.Protocol;
    link.Tries = 1;
    link.FastReplies = true;
    if (!link.OpenPort(1, real.link.baudIndex(), 0, 0, 0)) {
        real.output.error(QStringLiteral("cannot set up the dry run: the simulated instrument does not open"));
        return CliExit::FileProblem;
    }
    CliEnvironment environment = real.environment;
    environment.reports.folder = reports.path();
    environment.reports.fallbackFolder = reports.path();
    // The copy's own messages are not the instrument's: only its requests are shown.
    real.dialogs.setQuiet(true);
    // The copy follows the instrument on settings of its own, which leave the real link alone.
    LinkSettings drySettings;
    drySettings.setLine(LinkBinding::lineOf(link));
    drySettings.setBusAddress(real.linkSettings.busAddress());
    CliSession dry(link, drySettings, real.dialogs, real.output, environment);
    dry.operations.IdentifyDevice();
    dry.files.ReadParameterFile(options.file, dry.state.DefaultConfigName, false);
    dry.store.UpdateValues();
    {
        const std::lock_guard lock(mutex);
        recording = true;
    }
    CliAnswers::write(dry.dialogs);
    dry.operations.UploadButtonClick();
    real.dialogs.setQuiet(false);
    copy.stop();

    QJsonArray requests;
    for (const sim::JournalEntry& entry : received) {
        const bool write = entry.function == 16;
        requests.append(QJsonObject{{QStringLiteral("function"), entry.function},
                                    {QStringLiteral("register"), entry.reg},
                                    {QStringLiteral("count"), entry.count},
                                    {QStringLiteral("address"), entry.address},
                                    {QStringLiteral("data"), registersText(entry)}});
        if (!options.json)
            real.output.print(QStringLiteral("%1 address %2 register %3 count %4%5")
                                  .arg(write ? QStringLiteral("write") : QStringLiteral("read"))
                                  .arg(entry.address)
                                  .arg(entry.reg)
                                  .arg(entry.count)
                                  .arg(write ? QStringLiteral(": ") + registersText(entry) : QString()));
    }
    if (options.json)
        real.output.printJson({{QStringLiteral("requests"), requests}});
    if (dry.operations.lastOutcome() != DeviceOperations::Outcome::Done) {
        real.output.error(QStringLiteral("the simulated instrument refused part of the write; the list ends there"));
        return CliExit::BusFailure;
    }
    return CliExit::Success;
}
