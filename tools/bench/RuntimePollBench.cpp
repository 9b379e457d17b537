// Runtime polling as the command-line tool and the window poll: the three value reads of one poll, one poll right
// after the other, against the simulator paced at wire time both ways, at 9600 and 115200 baud RTU in the default and
// the fast link mode: polls per second next to what the same traffic allows (the default mode's timing tables, and
// the bare wire with the instrument's turnaround and the frame silence), and the program's CPU share. Prints the
// figures; not a test.
// usage: runtime_poll_bench [rounds] [polls]
#include "DeviceTestBench.h"
#include "OperationFigures.h"
#include "RuntimeReadout.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace {

using bench::OperationFigures;

constexpr bench::BenchLine Lines[] = {{"RTU 9600", false, 3, 9600}, {"RTU 115200", false, 8, 115200}};
constexpr int DefaultPolls = 50;

OperationFigures poll(const bench::BenchLine& line, bool fast, int polls) {
    DeviceTestBench bench({.model = QStringLiteral("R412-A-LP"),
                           .wire = true,
                           .ascii = line.ascii,
                           .linkSpeedIndex = line.baudIndex,
                           .server = bench::pacedAtTheLinksSpeed()});
    bench.link->FastReplies = fast;
    int answered = 0;
    OperationFigures figures = bench::measureOperation(bench, line, [&] {
        for (int i = 0; i < polls; ++i)
            answered += RuntimeReadout::readSample(*bench.context) ? 1 : 0;
    });
    if (figures.problem.isEmpty() && answered != polls)
        figures.problem = QStringLiteral("%1 of %2 polls answered").arg(answered).arg(polls);
    return figures;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const int polls = argc > 2 ? std::max(1, std::atoi(argv[2])) : DefaultPolls;
    std::printf("Runtime polling: %d polls of flow rate, total and accumulated total, one right after the other,\n"
                "simulator paced at wire time both ways.\n"
                "floor: the default mode's timing tables; bare: wire time, turnaround and the frame silence only.\n",
                polls);
    std::printf("%-11s %-7s %5s %8s %8s %8s %10s %9s %10s %9s %8s %6s\n", "line", "mode", "round", "requests", "wall s",
                "polls/s", "floor p/s", "of floor", "bare p/s", "of bare", "CPU ms", "CPU %");
    int failures = 0;
    for (const bench::BenchLine& line : Lines) {
        for (const bool fast : {false, true}) {
            const char* mode = fast ? "fast" : "default";
            for (int index = 1; index <= rounds; ++index) {
                try {
                    const OperationFigures figures = poll(line, fast, polls);
                    if (!figures.ok()) {
                        std::printf(
                            "%-11s %-7s %5d failed: %s\n", line.name, mode, index,
                            qPrintable(figures.problem.isEmpty() ? QStringLiteral("no floor") : figures.problem));
                        ++failures;
                        continue;
                    }
                    const double rate = 1000.0 * polls / figures.wallMs;
                    const double floorRate = 1000.0 * polls / *figures.floorMs;
                    const double bareRate = 1000.0 * polls / *figures.bareMs;
                    std::printf("%-11s %-7s %5d %8d %8.2f %8.2f %10.2f %8.1f%% %10.2f %8.1f%% %8.1f %6.2f\n", line.name,
                                mode, index, figures.requests, figures.wallMs / 1000.0, rate, floorRate,
                                100.0 * rate / floorRate, bareRate, 100.0 * rate / bareRate, figures.cpuMs,
                                100.0 * figures.cpuMs / figures.wallMs);
                } catch (const std::exception& error) {
                    std::printf("%-11s %-7s %5d failed: %s\n", line.name, mode, index, error.what());
                    ++failures;
                }
                std::fflush(stdout);
            }
        }
    }
    return failures == 0 ? 0 : 1;
}
