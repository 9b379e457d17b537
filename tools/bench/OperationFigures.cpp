/*
 * Times one operation of the program on a device test bench and sets that time beside two floors
 * computed from the simulator's journal. measureOperation clears the journal, then reads the wall
 * clock and the program's CPU time before and after the operation. It takes the line timing, the
 * link's waits and the instrument's turnaround from the bench's link and simulator, and passes
 * them with the journal to floorMs twice: once with the default mode's waits, once with only the
 * frame silence. pacedAtTheLinksSpeed supplies server options with pacing on at any speed.
 */
#include "OperationFigures.h"

#include "DeviceTestBench.h"
#include "SimWireTime.h"
#include "TransferFloor.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <pthread.h>

namespace bench {

namespace {

// One start bit, eight data bits and one stop bit make ten bits a character.
constexpr int CharacterBits8N1 = 10;
constexpr int LinkDrainMargin = 10; // ms the link waits beyond TxDrainDelay

// For example, 2 s and 500000000 ns give 2500 ms.
double cpuMs(clockid_t clock) {
    timespec time{};
    clock_gettime(clock, &time);
    return static_cast<double>(time.tv_sec) * 1e3 + static_cast<double>(time.tv_nsec) / 1e6;
}

} // namespace

sim::ServerOptions pacedAtTheLinksSpeed() {
    sim::ServerOptions server;
    server.pace = true;
    server.anySpeed = true;
    return server;
}

OperationFigures measureOperation(DeviceTestBench& bench, const BenchLine& line,
                                  const std::function<void()>& operation) {
    OperationFigures figures;
    clockid_t simulatorClock{};
    // Without this clock the simulator's share can't be taken out, so only the problem is set and
    // both floors stay empty, which makes ok() false.
    if (pthread_getcpuclockid(bench.simulator->servingThread(), &simulatorClock) != 0) {
        figures.problem = QStringLiteral("no CPU clock for the simulator's thread");
        return figures;
    }
    const auto programCpuMs = [&] {
        return cpuMs(CLOCK_PROCESS_CPUTIME_ID) - cpuMs(simulatorClock);
    };
    // The journal must hold this operation's requests alone, since the request count and both
    // floors are computed from it.
    bench.clearJournal();
    const double cpuBefore = programCpuMs();
    const auto started = std::chrono::steady_clock::now();
    operation();
    figures.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    figures.cpuMs = programCpuMs() - cpuBefore;
    figures.problem = bench.problems();

    const LineTiming timing{.baud = line.baud, .characterBits = CharacterBits8N1, .ascii = line.ascii};
    const double frameSilenceMs = std::chrono::duration<double, std::milli>(bench.link->frameSilence()).count();
    const LinkWaits waits{.drainMs = static_cast<double>(bench.link->TxDrainDelay + LinkDrainMargin),
                          .silenceMs = static_cast<double>(bench.link->timeouts().readInterval),
                          .frameSilenceMs = frameSilenceMs,
                          .writeTakesWireTime = false};
    const InstrumentTurnaround instrument{
        .rtuFrameEndMs = static_cast<double>(sim::rtuFrameEndNs(line.baud, CharacterBits8N1)) / 1e6,
        .replyDelayMs = static_cast<double>(bench.simulator->value(sim::RegCommDelay))};
    const std::vector<sim::JournalEntry> journal = bench.entries();
    figures.requests = static_cast<int>(journal.size());
    figures.floorMs = floorMs(journal, timing, waits, instrument);
    // Only the frame silence is set here, so the link's drain and read-interval waits keep their
    // defaults.
    figures.bareMs = floorMs(journal, timing, LinkWaits{.frameSilenceMs = frameSilenceMs}, instrument);
    const auto unanswered = std::find_if(journal.begin(), journal.end(), [](const sim::JournalEntry& entry) {
        return entry.event != sim::JournalEvent::Answered;
    });
    // A problem from the bench takes precedence; the first entry that was not answered is reported
    // only when there is none.
    if (unanswered != journal.end() && figures.problem.isEmpty())
        figures.problem = QStringLiteral("journal: %1").arg(sim::formatJournalEntry(*unanswered));
    return figures;
}

} // namespace bench
