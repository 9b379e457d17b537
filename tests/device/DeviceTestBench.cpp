#include "DeviceTestBench.h"

#include <QDir>
#include <ostream>

namespace {

// The instrument's mode register: 1 RTU, 2 ASCII.
constexpr int kInstrumentRtu = 1;
constexpr int kInstrumentAscii = 2;

} // namespace

std::ostream& operator<<(std::ostream& out, const Request& request) {
    return out << "fn " << request.function << " reg " << request.reg << " count " << request.count << " addr "
               << request.address;
}

DeviceTestBench::DeviceTestBench(Options options) {
    sim::SimulatorConfig config;
    config.instrument.model = *sim::SimModel::parse(options.model);
    config.instrument.serial = options.serial;
    config.instrument.version = options.version;
    config.instrument.line.address = options.address;
    config.instrument.line.speedIndex = options.speedIndex;
    config.instrument.line.mode = options.ascii ? kInstrumentAscii : kInstrumentRtu;
    config.server = options.server;
    if (options.logLists)
        config.instrument.logLists = std::move(*options.logLists);
    linkSettings.setBusAddress(options.address);
    config.faults = std::move(options.faults);
    config.restartMs = options.restartMs;
    simulator = std::make_unique<sim::Simulator>(config);
    simulator->setJournalCallback([this](const sim::JournalEntry& entry) {
        std::lock_guard lock(m_mutex);
        m_entries.push_back(entry);
    });
    QString error;
    if (!simulator->start(error))
        throw std::runtime_error(error.toStdString());
    link = std::make_unique<TModThread>(dialogs, SerialPortResolver({{1, simulator->portPath()}}));
    link->Protocol = options.ascii ? ModbusProtocolAscii : ModbusProtocolRtu;
    link->Tries = 1;
    if (!link->OpenPort(1, options.linkSpeedIndex.value_or(options.speedIndex), 0, 0, 0) ||
        !link->SetResponseTimeOut(options.responseTimeOutMs))
        throw std::runtime_error("the link did not open the simulator's port");
    linkSettings.setLine(LinkBinding::lineOf(*link));
    binding = std::make_unique<LinkBinding>(linkSettings, link.get());

    store = std::make_unique<ParameterValues>(state, dialogs);
    files = std::make_unique<ParameterFiles>(
        state, *store, dialogs,
        ParameterFiles::Environment{.defaults = DefaultFileLocation(dir.filePath(QStringLiteral("program")),
                                                                    dir.filePath(QStringLiteral("user"))),
                                    .versionText = [] { return QStringLiteral("Version: 1.0 (build: 0.1)"); },
                                    .now =
                                        [] {
                                            return QDateTime(QDate(2015, 8, 12), QTime(14, 25, 30));
                                        }});
    QDir().mkpath(dir.filePath(QStringLiteral("program")));
    view = std::make_unique<HeadlessTransferView>(state, *files);
    context = std::make_unique<DeviceContext>(
        DeviceContext{.link = *link,
                      .busAddress = [this] { return static_cast<std::uint8_t>(linkSettings.busAddress()); },
                      .state = state,
                      .store = *store,
                      .dialogs = dialogs,
                      .view = *view,
                      .follow = follow});
    operations = std::make_unique<DeviceOperations>(
        *context, ReportEnvironment{.folder = reportFolder(),
                                    .fallbackFolder = dir.filePath(QStringLiteral("fallback")),
                                    .versionText = [] { return QStringLiteral("Version: 1.0 (build: 0.1)"); },
                                    .now =
                                        [] {
                                            return QDateTime(QDate(2015, 8, 12), QTime(14, 25, 30));
                                        }});
    QDir().mkpath(reportFolder());
}

DeviceTestBench::~DeviceTestBench() {
    operations.reset();
    binding.reset();
    link.reset();
    simulator.reset();
}

QString DeviceTestBench::reportFolder() const {
    return dir.filePath(QStringLiteral("reports"));
}

std::vector<Request> DeviceTestBench::requests() {
    std::lock_guard lock(m_mutex);
    std::vector<Request> result;
    for (const sim::JournalEntry& entry : m_entries)
        result.push_back(
            Request{.function = entry.function, .reg = entry.reg, .count = entry.count, .address = entry.address});
    return result;
}

std::vector<sim::JournalEntry> DeviceTestBench::entries() {
    std::lock_guard lock(m_mutex);
    return m_entries;
}

void DeviceTestBench::clearJournal() {
    std::lock_guard lock(m_mutex);
    m_entries.clear();
}

bool DeviceTestBench::write(int reg, int bytes, std::uint64_t value) {
    std::uint8_t buffer[8] = {};
    for (int i = 0; i < bytes; ++i)
        buffer[i] = static_cast<std::uint8_t>(value >> (8 * i));
    return link->WriteRegisters(buffer, static_cast<std::uint8_t>(linkSettings.busAddress()),
                                static_cast<std::uint16_t>(reg), static_cast<std::uint8_t>(bytes)) == LinkSuccess;
}

std::uint64_t DeviceTestBench::read(int reg, int bytes) {
    std::uint8_t buffer[8] = {};
    link->ReadRegisters(buffer, static_cast<std::uint8_t>(linkSettings.busAddress()), static_cast<std::uint16_t>(reg),
                        static_cast<std::uint8_t>(bytes));
    std::uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | buffer[i];
    return value;
}

QString DeviceTestBench::problems() const {
    return dialogs.problems().join(QLatin1Char('\n'));
}
