// "Read device" and "Write to device" on an R412-A-LP, run by the program's own device operations without a window,
// against the simulator paced at wire time both ways, at 9600 and 115200 baud RTU and 9600 baud ASCII, in the default
// and the fast link mode: the time each took next to the floor the default mode's timing tables allow for the traffic
// the instrument really saw, next to the bare wire time, turnaround and frame silence, and the program's CPU time over
// the wall time. Prints the figures; not a test.
// usage: transfer_bench [rounds] [setup]   (setup: part of a setup's name, such as "115200" or "ASCII")
#include "DeviceTestBench.h"
#include "OperationFigures.h"
#include "WriteTestSteps.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace {

using bench::BenchLine;
using bench::OperationFigures;

const QString Model = QStringLiteral("R412-A-LP");

constexpr BenchLine Setups[] = {
    {"RTU 9600", false, 3, 9600},
    {"RTU 115200", false, 8, 115200},
    {"ASCII 9600", true, 3, 9600},
};

struct Round {
    OperationFigures read;
    OperationFigures write;
};

// Identifies the instrument without reading it, then measures the whole read and the write of what was read.
Round runRound(const BenchLine& setup, bool fast) {
    DeviceTestBench bench({.model = Model,
                           .wire = true,
                           .ascii = setup.ascii,
                           .linkSpeedIndex = setup.baudIndex,
                           .server = bench::pacedAtTheLinksSpeed()});
    bench.link->FastReplies = fast;
    // "Lock settings": writing the instrument's own speed (9600) back must not take the link off the setup's.
    bench.linkSettings.setLocked(true);
    bench.dialogs.expectMessage(foundDeviceQuestion(QStringLiteral("0001234"), Model, QStringLiteral("03:01:05")),
                                DialogButton::No);
    bench.operations->ConnectButtonClick();
    if (!bench.problems().isEmpty())
        throw std::runtime_error("identification: " + bench.problems().toStdString());

    Round round;
    round.read = bench::measureOperation(bench, setup, [&bench] {
        bench.dialogs.expectMessage(kReadCorrectly, DialogButton::Ok);
        bench.operations->DownloadButtonClick();
    });
    round.write = bench::measureOperation(bench, setup, [&bench] {
        bench.dialogs.expectMessage(kConfirm, DialogButton::Yes);
        bench.dialogs.expectMessage(kWrittenCorrectly, DialogButton::Ok);
        bench.operations->UploadButtonClick();
    });
    return round;
}

// One line of figures; false when the operation failed.
bool print(const BenchLine& setup, const char* transfer, bool fast, int index, const OperationFigures& figures) {
    const char* mode = fast ? "fast" : "default";
    if (!figures.ok()) {
        std::printf("%-11s %-5s %-7s %5d failed: %s\n", setup.name, transfer, mode, index,
                    qPrintable(figures.problem.isEmpty() ? QStringLiteral("no floor") : figures.problem));
        return false;
    }
    std::printf("%-11s %-5s %-7s %5d %8d %9.1f %9.1f %10.3f %9.1f %9.3f %8.1f %6.2f\n", setup.name, transfer, mode,
                index, figures.requests, figures.wallMs, *figures.floorMs, figures.wallMs / *figures.floorMs,
                *figures.bareMs, figures.wallMs / *figures.bareMs, figures.cpuMs,
                100.0 * figures.cpuMs / figures.wallMs);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    std::printf("\"Read device\" and \"Write to device\" of an R412-A-LP, simulator paced at wire time both ways.\n"
                "floor: the default mode's timing tables; bare: wire time, turnaround and the frame silence only.\n"
                "Targets: default wall/floor <= 1.05; fast at 115200 wall/floor <= 0.6, at 9600 wall/bare <= 1.05; "
                "CPU < 2 %%.\n");
    std::printf("%-11s %-5s %-7s %5s %8s %9s %9s %10s %9s %9s %8s %6s\n", "setup", "op", "mode", "round", "requests",
                "wall ms", "floor ms", "wall/floor", "bare ms", "wall/bare", "CPU ms", "CPU %");
    int failures = 0;
    for (const BenchLine& setup : Setups) {
        if (!QString::fromLatin1(setup.name).contains(only, Qt::CaseInsensitive))
            continue;
        for (const bool fast : {false, true}) {
            for (int index = 1; index <= rounds; ++index) {
                try {
                    const Round round = runRound(setup, fast);
                    failures += print(setup, "read", fast, index, round.read) ? 0 : 1;
                    failures += print(setup, "write", fast, index, round.write) ? 0 : 1;
                } catch (const std::exception& error) {
                    std::printf("%-11s %-5s %-7s %5d failed: %s\n", setup.name, "-", fast ? "fast" : "default", index,
                                error.what());
                    ++failures;
                }
                std::fflush(stdout);
            }
        }
    }
    return failures == 0 ? 0 : 1;
}
