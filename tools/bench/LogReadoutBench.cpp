// The data-log readout of a 5,000-record list by the program's own readout code, against the simulator paced at wire
// time both ways at 115200 baud RTU, in the default and the fast link mode: records per second next to the rates the
// traffic the instrument really saw allows (with the default mode's timing tables, and on the bare wire with the
// instrument's turnaround and the frame silence), and the program's CPU time over the wall time. Prints the figures;
// not a test.
// usage: log_readout_bench [rounds] [records]
#include "DeviceTestBench.h"
#include "LogReadout.h"
#include "OperationFigures.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace {

using bench::OperationFigures;

constexpr bench::BenchLine Line{"RTU 115200", false, 8, 115200};
constexpr int DefaultRecords = 5000;

// The readout's text is only counted: the figures are about the line.
class CountingReadoutView : public LogReadoutView {
public:
    void clearReadout() override { lines = 0; }
    void appendLine(const QString&) override { ++lines; }
    void showHeader(const QString&) override {}

    int lines = 0;
};

struct Readout {
    OperationFigures figures;
    LogReadoutOutcome outcome;
};

Readout readOut(int records, bool fast) {
    DeviceTestBench bench({.model = QStringLiteral("R412-A-LP"),
                           .wire = true,
                           .logLists = std::vector<sim::LogList>{{.name = "Long",
                                                                  .description = "generated",
                                                                  .header = "Date;Time;Total;Unit;Flow rate;Unit",
                                                                  .records = sim::generateLogRecords(records)}},
                           .ascii = Line.ascii,
                           .linkSpeedIndex = Line.baudIndex,
                           .server = bench::pacedAtTheLinksSpeed()});
    bench.link->FastReplies = fast;
    CountingReadoutView view;
    LogReadout readout(*bench.context, view, LogReadout::Environment{});
    Readout result;
    result.figures =
        bench::measureOperation(bench, Line, [&] { result.outcome = readout.run(0, QStringLiteral("Long")); });
    // The closing "NO RECORD FOUND" line is numbered like a record.
    if (result.figures.problem.isEmpty() && (result.outcome.records != records + 1 || result.outcome.errors != 0))
        result.figures.problem = QStringLiteral("%1 record lines and %2 errors for %3 records")
                                     .arg(result.outcome.records)
                                     .arg(result.outcome.errors)
                                     .arg(records);
    return result;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const int records = argc > 2 ? std::max(1, std::atoi(argv[2])) : DefaultRecords;
    std::printf("Data-log readout of %d records, RTU 115200, simulator paced at wire time both ways.\n"
                "floor: the default mode's timing tables; bare: wire time, turnaround and the frame silence only.\n"
                "Target: records/s >= 90 %% of what the traffic allows.\n",
                records);
    std::printf("%-7s %5s %8s %9s %9s %10s %9s %11s %10s %8s %6s\n", "mode", "round", "requests", "wall s", "records/s",
                "floor r/s", "of floor", "bare r/s", "of bare", "CPU ms", "CPU %");
    int failures = 0;
    for (const bool fast : {false, true}) {
        const char* mode = fast ? "fast" : "default";
        for (int index = 1; index <= rounds; ++index) {
            try {
                const Readout readout = readOut(records, fast);
                const OperationFigures& figures = readout.figures;
                if (!figures.ok()) {
                    std::printf("%-7s %5d failed: %s\n", mode, index,
                                qPrintable(figures.problem.isEmpty() ? QStringLiteral("no floor") : figures.problem));
                    ++failures;
                    continue;
                }
                // Per second: the records read out, and what the same requests allow at their floors.
                const double rate = 1000.0 * records / figures.wallMs;
                const double floorRate = 1000.0 * records / *figures.floorMs;
                const double bareRate = 1000.0 * records / *figures.bareMs;
                std::printf("%-7s %5d %8d %9.2f %9.1f %10.1f %8.1f%% %11.1f %9.1f%% %8.1f %6.2f\n", mode, index,
                            figures.requests, figures.wallMs / 1000.0, rate, floorRate, 100.0 * rate / floorRate,
                            bareRate, 100.0 * rate / bareRate, figures.cpuMs, 100.0 * figures.cpuMs / figures.wallMs);
            } catch (const std::exception& error) {
                std::printf("%-7s %5d failed: %s\n", mode, index, error.what());
                ++failures;
            }
            std::fflush(stdout);
        }
    }
    return failures == 0 ? 0 : 1;
}
