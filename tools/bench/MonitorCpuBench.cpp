// The main window's CPU while its runtime monitor polls once a second: the real window, shown on the platform the
// caller chose (offscreen or a display), on the instrument at the link path given (the paced simulator process of
// monitor-cpu-bench.sh), connected, on the runtime values page, "Monitor" on. The program's CPU (all its threads, the
// link's included) is taken over the seconds given after the first poll; the chart, the page's values and the status
// are drawn as an operator would see them. Prints the figures; not a test.
// usage: monitor_cpu_bench LINK-PATH [seconds] [interval seconds] [page shown meanwhile, default RuntimeSheet]
#include "DarizForm.h"
#include "RuntimeMonitor.h"
#include "ScriptedOperatorDialogs.h"
#include "WindowOnSimulator.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

namespace {

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Runs the event loop until done() holds or the seconds have passed; false on the time-out.
template <typename Done>
bool runUntil(Done done, int seconds) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > seconds * 1000)
            return false;
        QEventLoop loop;
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

int fail(const char* what) {
    std::fprintf(stderr, "monitor_cpu_bench: %s\n", what);
    return EXIT_FAILURE;
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc < 2)
        return fail("usage: monitor_cpu_bench LINK-PATH [seconds] [interval seconds] [page]");
    const QString link = QString::fromLocal8Bit(argv[1]);
    const int seconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 30;
    const double interval = argc > 3 ? std::max(0.2, std::atof(argv[3])) : 1.0;
    // Another page than the runtime values' leaves the chart and the values undrawn: the polling's own share.
    const QString page = argc > 4 ? QString::fromLocal8Bit(argv[4]) : QStringLiteral("RuntimeSheet");

    QTemporaryDir folder;
    ScriptedOperatorDialogs dialogs;
    dialogs.expectMessage(MessageId::ReadAfterConnect, DialogButton::No);
    std::unique_ptr<TDarizForm> form = createWindowOnPort(dialogs, folder, link, "Port=COM1\r\nSpeed=9600\r\n");
    form->show();
    form->ConnectButton->click();
    if (!runUntil([&] { return form->DeviceMode > 0; }, 20))
        return fail("the instrument was not identified");
    form->setActivePage(QStringLiteral("RuntimeSheet"));
    RuntimeMonitor* monitor = form->runtimeMonitor();
    monitor->IntervalEdit->setValue(interval);
    monitor->MonitorButton->click();
    if (!runUntil([&] { return !monitor->polls().isEmpty(); }, 20))
        return fail("the monitor did not poll");
    form->setActivePage(page);

    const qsizetype pollsBefore = monitor->polls().size();
    const double cpuBefore = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    // One wake-up at the end, so that the figure is the window's alone.
    QEventLoop measured;
    QTimer::singleShot(seconds * 1000, &measured, &QEventLoop::quit);
    measured.exec();
    const double cpu = cpuSeconds() - cpuBefore;
    const double wallSeconds = static_cast<double>(wall.elapsed()) / 1000.0;
    const qsizetype polls = monitor->polls().size() - pollsBefore;
    const auto unanswered = std::count_if(monitor->polls().cbegin() + pollsBefore, monitor->polls().cend(),
                                          [](const RuntimePoller::Poll& poll) { return !poll.sample; });
    monitor->MonitorButton->click();
    std::printf("window monitor, every %.1f s (9600 RTU, %s, %s shown): %lld polls (%lld unanswered) in %.1f s wall, "
                "CPU %.3f s: "
                "%.3f %% of one core\n",
                interval, qPrintable(QGuiApplication::platformName()), qPrintable(page), static_cast<long long>(polls),
                static_cast<long long>(unanswered), wallSeconds, cpu, 100.0 * cpu / wallSeconds);
    if (!dialogs.problems().isEmpty())
        std::printf("operator questions not as expected: %s\n", qPrintable(dialogs.problems().join(u'\n')));
    return unanswered == 0 && dialogs.problems().isEmpty() ? EXIT_SUCCESS : EXIT_FAILURE;
}
