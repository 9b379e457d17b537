// A whole read of an R412-A-LP from the simulator, paced at wire time both ways, at 9600 and 115200 baud RTU and
// 9600 baud ASCII, in the default and the fast link mode: the time it took next to the floor the default mode's
// timing tables allow for the same traffic, next to the bare wire time and turnaround, and the program's CPU time
// over the wall time. Prints the figures; not a test.
// usage: transfer_bench [rounds] [setup]   (setup: part of a setup's name, such as "115200" or "ASCII")
#include "ModThread.h"
#include "ScriptedOperatorDialogs.h"
#include "SimWireTime.h"
#include "Simulator.h"
#include "TransferFloor.h"
#include "WholeReadRequests.h"

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <mutex>
#include <optional>
#include <pthread.h>

namespace {

constexpr std::uint8_t Slave = 1;
constexpr int CharacterBits8N1 = 10;
constexpr int LinkDrainMargin = 10; // ms the link waits beyond TxDrainDelay
constexpr int SimulatorModeRtu = 1;
constexpr int SimulatorModeAscii = 2;

struct Setup {
    const char* name;
    std::uint8_t protocol;
    int baudIndex;
    int baud;
};

constexpr Setup Setups[] = {
    {"RTU 9600", ModbusProtocolRtu, 3, 9600},
    {"RTU 115200", ModbusProtocolRtu, 8, 115200},
    {"ASCII 9600", ModbusProtocolAscii, 3, 9600},
};

// The read under measurement, through a link that is open at the setup's line settings.
using WholeRead = std::function<bool(TModThread& link)>;

bool readByRequestList(TModThread& link) {
    return bench::runTransfers(link, Slave, bench::wholeReadR412ALp());
}

double cpuMs(clockid_t clock) {
    timespec time{};
    clock_gettime(clock, &time);
    return static_cast<double>(time.tv_sec) * 1e3 + static_cast<double>(time.tv_nsec) / 1e6;
}

struct Round {
    bool ok{false};
    int requests{0};
    double wallMs{0};
    double cpuMs{0};
    std::optional<double> floorMs;             // of the default mode's waits
    std::optional<double> wireAndTurnaroundMs; // no waits at all
    QString problem;
};

Round measure(const Setup& setup, bool fast, const WholeRead& wholeRead) {
    Round round;
    sim::SimulatorConfig config;
    config.instrument.model = *sim::SimModel::parse(QStringLiteral("R412-A-LP"));
    config.instrument.line.mode = setup.protocol == ModbusProtocolAscii ? SimulatorModeAscii : SimulatorModeRtu;
    config.server.pace = true;
    // The instrument has no 115200 baud setting; on the pty it runs at whatever speed the link has set.
    config.server.anySpeed = true;
    sim::Simulator simulator(config);
    std::mutex mutex;
    std::vector<sim::JournalEntry> journal;
    std::optional<pthread_t> servingThread;
    simulator.setJournalCallback([&](const sim::JournalEntry& entry) {
        const std::lock_guard lock(mutex);
        journal.push_back(entry);
        servingThread = pthread_self();
    });
    QString error;
    if (!simulator.start(error)) {
        round.problem = error;
        return round;
    }
    ScriptedOperatorDialogs dialogs;
    TModThread link(dialogs, SerialPortResolver({{1, simulator.portPath()}}));
    link.Protocol = setup.protocol;
    link.FastReplies = fast;
    if (!link.OpenPort(1, setup.baudIndex, 0, 0, 0)) {
        round.problem = QStringLiteral("cannot open %1").arg(simulator.portPath());
        return round;
    }
    // One exchange first: it shows which thread serves the simulator, whose CPU time is not the program's.
    if (link.ReadRegisters(nullptr, Slave, 2, 3) != LinkSuccess) {
        round.problem = QStringLiteral("the simulator does not answer: %1").arg(link.resultText());
        return round;
    }
    clockid_t simulatorClock{};
    {
        const std::lock_guard lock(mutex);
        journal.clear();
        if (!servingThread || pthread_getcpuclockid(*servingThread, &simulatorClock) != 0) {
            round.problem = QStringLiteral("no CPU clock for the simulator's thread");
            return round;
        }
    }
    const double programCpuBefore = cpuMs(CLOCK_PROCESS_CPUTIME_ID) - cpuMs(simulatorClock);
    const auto started = std::chrono::steady_clock::now();
    round.ok = wholeRead(link);
    round.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    round.cpuMs = cpuMs(CLOCK_PROCESS_CPUTIME_ID) - cpuMs(simulatorClock) - programCpuBefore;
    if (!round.ok)
        round.problem = link.resultText();
    if (!dialogs.problems().isEmpty())
        round.problem = dialogs.problems().join(QLatin1Char(' '));

    const bench::LineTiming line{
        .baud = setup.baud, .characterBits = CharacterBits8N1, .ascii = setup.protocol == ModbusProtocolAscii};
    const bench::LinkWaits waits{.drainMs = static_cast<double>(link.TxDrainDelay + LinkDrainMargin),
                                 .silenceMs = static_cast<double>(link.timeouts().readInterval),
                                 .writeTakesWireTime = false};
    const bench::InstrumentTurnaround instrument{
        .rtuFrameEndMs = static_cast<double>(sim::rtuFrameEndNs(setup.baud, CharacterBits8N1)) / 1e6,
        .replyDelayMs = static_cast<double>(simulator.value(sim::RegCommDelay))};
    const std::lock_guard lock(mutex);
    round.requests = static_cast<int>(journal.size());
    round.floorMs = bench::floorMs(journal, line, waits, instrument);
    round.wireAndTurnaroundMs = bench::floorMs(journal, line, bench::LinkWaits{}, instrument);
    const auto unanswered = std::find_if(journal.begin(), journal.end(), [](const sim::JournalEntry& entry) {
        return entry.event != sim::JournalEvent::Answered;
    });
    if (unanswered != journal.end())
        round.problem = QStringLiteral("journal: %1").arg(sim::formatJournalEntry(*unanswered));
    return round;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    const WholeRead wholeRead = readByRequestList;
    std::printf("Whole read of an R412-A-LP, simulator paced at wire time both ways.\n"
                "floor: the default mode's timing tables; bare: wire time and turnaround only.\n"
                "Targets: default wall/floor <= 1.05; fast at 115200 wall/floor <= 0.6, at 9600 wall/bare <= 1.05; "
                "CPU < 2 %%.\n");
    std::printf("%-11s %-7s %5s %8s %9s %9s %10s %9s %9s %8s %6s\n", "setup", "mode", "round", "requests", "wall ms",
                "floor ms", "wall/floor", "bare ms", "wall/bare", "CPU ms", "CPU %");
    int failures = 0;
    for (const Setup& setup : Setups) {
        if (!QString::fromLatin1(setup.name).contains(only, Qt::CaseInsensitive))
            continue;
        for (const bool fast : {false, true}) {
            const char* mode = fast ? "fast" : "default";
            for (int index = 1; index <= rounds; ++index) {
                const Round round = measure(setup, fast, wholeRead);
                if (!round.ok || !round.floorMs || !round.wireAndTurnaroundMs || !round.problem.isEmpty()) {
                    std::printf("%-11s %-7s %5d failed: %s\n", setup.name, mode, index, qPrintable(round.problem));
                    ++failures;
                    continue;
                }
                std::printf("%-11s %-7s %5d %8d %9.1f %9.1f %10.3f %9.1f %9.3f %8.1f %6.2f\n", setup.name, mode, index,
                            round.requests, round.wallMs, *round.floorMs, round.wallMs / *round.floorMs,
                            *round.wireAndTurnaroundMs, round.wallMs / *round.wireAndTurnaroundMs, round.cpuMs,
                            100.0 * round.cpuMs / round.wallMs);
            }
        }
    }
    return failures == 0 ? 0 : 1;
}
