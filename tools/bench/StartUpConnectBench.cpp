// Starts of the main window, as the program starts it, on the simulated instrument, with "Connect device" clicked the
// moment the window is up: how many starts identified the instrument, in RTU and in ASCII, and how long from the
// window's show to the identification's answer. Prints the figures and the first problems; not a test (its short
// version is tests/app/WindowStartUpTest.cpp).
// usage: start_up_connect_bench [starts per framing]
#include "Simulator.h"
#include "StartUpConnect.h"

#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int DefaultStarts = 100;
constexpr int InstrumentRtu = 1;
constexpr int InstrumentAscii = 2;
constexpr int ProblemsShown = 5;

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const int starts = argc > 1 ? std::max(1, std::atoi(argv[1])) : DefaultStarts;
    std::printf("%-8s %7s %11s %7s %10s %10s %10s\n", "framing", "starts", "identified", "failed", "min ms",
                "median ms", "max ms");
    int failedStarts = 0;
    for (const bool ascii : {false, true}) {
        sim::SimulatorConfig config;
        config.instrument.line.mode = ascii ? InstrumentAscii : InstrumentRtu;
        sim::Simulator simulator(config);
        QString error;
        if (!simulator.start(error)) {
            std::fprintf(stderr, "start_up_connect_bench: %s\n", qPrintable(error));
            return EXIT_FAILURE;
        }
        const QTemporaryDir folder;
        std::vector<qint64> times;
        QStringList problems;
        int identified = 0;
        for (int start = 1; start <= starts; ++start) {
            const StartUpConnect result = startAndConnect(folder, simulator, ascii);
            times.push_back(result.milliseconds);
            if (result.identified)
                ++identified;
            else
                problems << QStringLiteral("start %1: %2").arg(start).arg(result.problems.section(u'\n', 0, 0));
        }
        std::sort(times.begin(), times.end());
        const char* framing = ascii ? "ASCII" : "RTU";
        std::printf("%-8s %7d %11d %7d %10lld %10lld %10lld\n", framing, starts, identified, starts - identified,
                    static_cast<long long>(times.front()), static_cast<long long>(times[times.size() / 2]),
                    static_cast<long long>(times.back()));
        for (const QString& problem : problems.mid(0, ProblemsShown))
            std::printf("  %s %s\n", framing, qPrintable(problem));
        failedStarts += starts - identified;
    }
    return failedStarts == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
