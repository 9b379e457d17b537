/*
 * Builds the instrument either as a simulator on a pseudo-terminal reached through the program's
 * link, or as an in-process register bus, and composes the headless session on whichever is used.
 * The shared LinkSettings supply the bus address and tries. The journal comes from the simulator,
 * or from a callback that fills m_entries. Raw reads and writes pack values low byte first into
 * the first bytes of the buffer.
 */
#include "DeviceTestBench.h"

#include <QDir>
#include <ostream>

namespace {

// The instrument's mode register: 1 RTU, 2 ASCII.
constexpr int kInstrumentRtu = 1;
constexpr int kInstrumentAscii = 2;

// Moves the faults and log lists out of the options, so it may run only once per bench; the
// constructor calls it in exactly one of its two branches.
sim::SimulatorConfig simulatorConfig(DeviceTestBench::Options& options) {
    sim::SimulatorConfig config;
    config.instrument.model = *sim::SimModel::parse(options.model);
    config.instrument.serial = options.serial;
    config.instrument.version = options.version;
    config.instrument.line.address = options.address;
    config.instrument.line.speedIndex = options.speedIndex;
    // Maps the ascii flag onto the instrument's mode register value.
    config.instrument.line.mode = options.ascii ? kInstrumentAscii : kInstrumentRtu;
    config.server = options.server;
    if (options.logLists)
        config.instrument.logLists = std::move(*options.logLists);
    config.faults = std::move(options.faults);
    config.restartMs = options.restartMs;
    return config;
}

// Reports and default files in the bench's folder, the clock at 2015-08-12 14:25:30.
HeadlessSession<>::Environment sessionEnvironment(const QTemporaryDir& dir, const QString& reportFolder) {
    // Files and reports share a single fixed clock and version text, so their output does not
    // depend on when the test runs.
    const auto now = [] {
        return QDateTime(QDate(2015, 8, 12), QTime(14, 25, 30));
    };
    const auto versionText = [] {
        return QStringLiteral("Version: 1.0 (build: 0.1)");
    };
    return {.files = {.defaults = DefaultFileLocation(dir.filePath(QStringLiteral("program")),
                                                      dir.filePath(QStringLiteral("user"))),
                      .versionText = versionText,
                      .now = now},
            .reports = {.folder = reportFolder,
                        .fallbackFolder = dir.filePath(QStringLiteral("fallback")),
                        .versionText = versionText,
                        .now = now}};
}

} // namespace

std::ostream& operator<<(std::ostream& out, const Request& request) {
    return out << "fn " << request.function << " reg " << request.reg << " count " << request.count << " addr "
               << request.address;
}

// The initializers rely on the header's declaration order. simulator is built before link and
// instrument, and exactly one of those two is created. session comes last, so bus(), dialogs, dir
// and linkSettings already exist when it is built.
DeviceTestBench::DeviceTestBench(Options options)
    : simulator(options.wire ? std::make_unique<StartedSimulator>(simulatorConfig(options)) : nullptr),
      link(simulator ? std::make_unique<TModThread>(dialogs, SerialPortResolver({{1, simulator->portPath()}}))
                     : nullptr),
      instrument(simulator ? nullptr : std::make_unique<sim::InProcessBus>(simulatorConfig(options))),
      session(bus(), linkSettings, dialogs, sessionEnvironment(dir, reportFolder())) {
    linkSettings.setBusAddress(options.address);
    if (link) {
        link->Protocol = options.ascii ? ModbusProtocolAscii : ModbusProtocolRtu;
        // One try per request, so a failed request is not repeated.
        link->Tries = 1;
        // The resolver maps port 1 to the simulator's path. The link opens at its own speed if one
        // is given, else at the instrument's. If the port does not open or the time-out is not
        // set, construction throws.
        if (!link->OpenPort(1, options.linkSpeedIndex.value_or(options.speedIndex), 0, 0, 0) ||
            !link->SetResponseTimeOut(options.responseTimeOutMs))
            throw std::runtime_error("the link did not open the simulator's port");
        linkSettings.setLine(LinkBinding::lineOf(*link));
        // The binding is made only after the settings have taken the open link's line.
        binding = std::make_unique<LinkBinding>(linkSettings, link.get());
    } else {
        instrument->setJournalCallback([this](const sim::JournalEntry& entry) { m_entries.push_back(entry); });
        instrument->responseTimeOutMs = options.responseTimeOutMs;
        linkSettings.setTries(1);
        instrument->tries = linkSettings.line().tries;
        // Later changes to tries in the settings are copied to the in-process instrument, so it
        // stays in step with them.
        QObject::connect(&linkSettings, &LinkSettings::changed, [this](LinkSettings::Fields fields) {
            if (fields.testFlag(LinkSettings::Field::Tries))
                instrument->tries = linkSettings.line().tries;
        });
    }
    QDir().mkpath(dir.filePath(QStringLiteral("program")));
    QDir().mkpath(reportFolder());
}

RegisterBus& DeviceTestBench::bus() {
    // When there is a link, it is the bus; otherwise the in-process instrument is.
    return link ? static_cast<RegisterBus&>(*link) : *instrument;
}

void DeviceTestBench::addFault(const sim::FaultRule& fault) {
    if (simulator)
        simulator->addFault(fault);
    else
        instrument->addFault(fault);
}

void DeviceTestBench::setFlowRate(std::int32_t flowRate) {
    if (simulator)
        simulator->setFlowRate(flowRate);
    else
        instrument->setFlowRate(flowRate);
}

sim::LineSettings DeviceTestBench::instrumentLine() {
    return simulator ? simulator->line() : instrument->line();
}

QString DeviceTestBench::reportFolder() const {
    return dir.filePath(QStringLiteral("reports"));
}

std::vector<Request> requestsOf(const std::vector<sim::JournalEntry>& entries) {
    std::vector<Request> result;
    for (const sim::JournalEntry& entry : entries)
        result.push_back(
            Request{.function = entry.function, .reg = entry.reg, .count = entry.count, .address = entry.address});
    return result;
}

std::vector<Request> DeviceTestBench::requests() {
    return requestsOf(entries());
}

std::vector<sim::JournalEntry> DeviceTestBench::entries() {
    // Returns a copy, so later traffic does not change a list already taken.
    return simulator ? simulator->journal() : m_entries;
}

void DeviceTestBench::clearJournal() {
    if (simulator)
        simulator->clearJournal();
    else
        m_entries.clear();
}

// Packs the value low byte first: with 2 bytes, 0x1234 becomes {0x34, 0x12}. Returns true only
// when the bus reports LinkSuccess.
bool DeviceTestBench::write(int reg, int bytes, std::uint64_t value) {
    std::uint8_t buffer[8] = {};
    for (int i = 0; i < bytes; ++i)
        buffer[i] = static_cast<std::uint8_t>(value >> (8 * i));
    return bus().WriteRegisters(buffer, static_cast<std::uint8_t>(linkSettings.busAddress()),
                                static_cast<std::uint16_t>(reg), static_cast<std::uint8_t>(bytes)) == LinkSuccess;
}

std::uint64_t DeviceTestBench::read(int reg, int bytes) {
    std::uint8_t buffer[8] = {};
    bus().ReadRegisters(buffer, static_cast<std::uint8_t>(linkSettings.busAddress()), static_cast<std::uint16_t>(reg),
                        static_cast<std::uint8_t>(bytes));
    std::uint64_t value = 0;
    // Rebuilds the value from the highest byte down: {0x34, 0x12} gives 0x1234. The buffer starts
    // at zero, so bytes that are not filled read as 0.
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | buffer[i];
    return value;
}

QString DeviceTestBench::problems() const {
    // Joins all recorded dialog problems, one per line; the result is empty when there are none.
    return dialogs.problems().join(QLatin1Char('\n'));
}
