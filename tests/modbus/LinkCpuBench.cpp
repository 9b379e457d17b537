// CPU cost of waiting: one read transaction to a device that never answers (response time-out 500 ms, one try),
// measured per thread from /proc/self/task/*/schedstat. Prints the figures; not a test.
#include "ModThread.h"
#include "ScriptedOperatorDialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <pty.h>
#include <unistd.h>

namespace {

// Nanoseconds each thread of this process has run on a CPU.
std::map<int, long long> threadCpuNs() {
    // Each directory under /proc/self/task is named by a thread id. The first field of its
    // schedstat is the time that thread has run on a CPU, in nanoseconds. A thread whose file
    // cannot be read is left out.
    std::map<int, long long> result;
    const QStringList tasks = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& task : tasks) {
        std::ifstream stat(QStringLiteral("/proc/self/task/%1/schedstat").arg(task).toStdString());
        long long ns = 0;
        if (stat >> ns)
            result[task.toInt()] = ns;
    }
    return result;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int master = -1;
    int slave = -1;
    char name[256] = {};
    // The link opens the slave side by name and nothing writes to the master, so every read waits
    // out the whole response time-out.
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        std::perror("openpty");
        return 1;
    }
    ScriptedOperatorDialogs dialogs;
    TModThread link(dialogs, SerialPortResolver({{1, QString::fromLatin1(name)}}));
    link.Protocol = ModbusProtocolRtu;
    link.Tries = 1;
    link.SetResponseTimeOut(500);
    if (!link.OpenPort(1, 3, 0, 0, 0)) {
        std::fprintf(stderr, "cannot open %s\n", name);
        return 1;
    }
    // gettid gives the kernel's id of the calling thread, the same number as its task directory,
    // so its CPU time can be told from the worker's.
    const int uiThread = static_cast<int>(gettid());
    constexpr int Rounds = 5;
    for (int round = 0; round < Rounds; ++round) {
        const auto before = threadCpuNs();
        const auto start = std::chrono::steady_clock::now();
        const int result = link.ReadRegisters(nullptr, 1, 2, 2);
        const auto wallMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        const auto after = threadCpuNs();
        long long uiNs = 0;
        long long otherNs = 0;
        for (const auto& [tid, ns] : after) {
            // A thread started during the round has no earlier figure and counts in full. One that
            // ended before the second reading is not counted at all.
            const long long used = ns - (before.count(tid) ? before.at(tid) : 0);
            (tid == uiThread ? uiNs : otherNs) += used;
        }
        std::printf("round %d: result %d, LastResult %d, wall %lld ms, UI thread CPU %.3f ms, worker and other threads "
                    "CPU %.3f ms\n",
                    round + 1, result, link.LastResult.load(), static_cast<long long>(wallMs), uiNs / 1e6,
                    otherNs / 1e6);
    }
    ::close(master);
    ::close(slave);
    return 0;
}
