// "Read device" of an R412-A-LP, run by the program's own device operations without a window, over loopback TCP
// (Modbus TCP and RTU frames over TCP, the simulator serving in-process) next to the serial fast mode (RTU on a
// pseudo-terminal, the simulator paced at the wire time of 115200 and 9600 baud): requests per second and the
// program's CPU time over the wall time. Prints the figures; not a test.
// usage: network_bench [rounds]
#include "DeviceTestBench.h"
#include "NetworkAddress.h"
#include "OperationFigures.h"
#include "WriteTestSteps.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>

namespace {

using bench::BenchLine;
using bench::OperationFigures;

const QString Model = QStringLiteral("R412-A-LP");

struct Setup {
    const char* name;
    std::optional<NetworkAddress::Transport> network;
    // The serial line (and the speed the paced simulator takes): no floor is printed, only the figures.
    BenchLine line;
};

const Setup Setups[] = {
    {"Modbus TCP", NetworkAddress::Transport::ModbusTcp, {"loopback", false, 3, 9600}},
    {"RTU over TCP", NetworkAddress::Transport::SerialOverTcp, {"loopback", false, 3, 9600}},
    {"serial fast 115200", std::nullopt, {"RTU 115200", false, 8, 115200}},
    {"serial fast 9600", std::nullopt, {"RTU 9600", false, 3, 9600}},
};

OperationFigures readOnce(const Setup& setup) {
    sim::ServerOptions server = bench::pacedAtTheLinksSpeed();
    if (setup.network) {
        server = sim::ServerOptions{};
        server.network = NetworkAddress{.transport = *setup.network, .host = QStringLiteral("127.0.0.1"), .port = 0};
    }
    DeviceTestBench bench({.model = Model, .wire = true, .linkSpeedIndex = setup.line.baudIndex, .server = server});
    bench.link->FastReplies = true;
    bench.dialogs.expectMessage(foundDeviceQuestion(QStringLiteral("0001234"), Model, QStringLiteral("03:01:05")),
                                DialogButton::No);
    bench.operations->ConnectButtonClick();
    if (!bench.problems().isEmpty())
        throw std::runtime_error("identification: " + bench.problems().toStdString());
    return bench::measureOperation(bench, setup.line, [&bench] {
        bench.dialogs.expectMessage(kReadCorrectly, DialogButton::Ok);
        bench.operations->DownloadButtonClick();
    });
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    std::printf("\"Read device\" of an R412-A-LP over loopback TCP and over a pseudo-terminal paced at wire time, "
                "link in the fast mode.\n");
    std::printf("%-19s %5s %8s %9s %10s %8s %6s\n", "setup", "round", "requests", "wall ms", "requests/s", "CPU ms",
                "CPU %");
    int failures = 0;
    for (const Setup& setup : Setups) {
        for (int index = 1; index <= rounds; ++index) {
            try {
                const OperationFigures figures = readOnce(setup);
                if (!figures.problem.isEmpty()) {
                    std::printf("%-19s %5d failed: %s\n", setup.name, index, qPrintable(figures.problem));
                    ++failures;
                    continue;
                }
                std::printf("%-19s %5d %8d %9.1f %10.0f %8.1f %6.2f\n", setup.name, index, figures.requests,
                            figures.wallMs, 1000.0 * figures.requests / figures.wallMs, figures.cpuMs,
                            100.0 * figures.cpuMs / figures.wallMs);
            } catch (const std::exception& error) {
                std::printf("%-19s %5d failed: %s\n", setup.name, index, error.what());
                ++failures;
            }
            std::fflush(stdout);
        }
    }
    return failures == 0 ? 0 : 1;
}
