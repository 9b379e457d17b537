#include "CliInterrupt.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <iterator>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Set by the handler, read between the write's items: a lock-free atomic is safe in a signal handler.
std::atomic<int> g_signal{0};
static_assert(std::atomic<int>::is_always_lock_free);
// The pipe that wakes a waiting event loop: write() is safe in a signal handler.
int g_wake[2] = {-1, -1};

void onSignal(int number) {
    if (g_signal.load() == 0) {
        g_signal.store(number);
        if (g_wake[1] >= 0) {
            const int saved = errno;
            const char byte = 1;
            [[maybe_unused]] const ssize_t written = ::write(g_wake[1], &byte, 1);
            errno = saved;
        }
        return;
    }
    // The second signal: its default action, which ends the process once this handler returns.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(number, &fallback, nullptr);
    raise(number);
}

} // namespace

InterruptGuard::InterruptGuard() {
    g_signal.store(0);
    if (::pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0)
        g_wake[0] = g_wake[1] = -1;
    struct sigaction action {};
    action.sa_handler = onSignal;
    // The link's calls carry on as if nothing came; the handlers do not run inside each other.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int number : kSignals)
        sigaddset(&action.sa_mask, number);
    for (int i = 0; i < static_cast<int>(std::size(kSignals)); ++i)
        sigaction(kSignals[i], &action, &m_previous[i]);
}

InterruptGuard::~InterruptGuard() {
    for (int i = 0; i < static_cast<int>(std::size(kSignals)); ++i)
        sigaction(kSignals[i], &m_previous[i], nullptr);
    for (int& end : g_wake) {
        if (end >= 0)
            ::close(end);
        end = -1;
    }
}

int InterruptGuard::signalNumber() const {
    return g_signal.load();
}

int InterruptGuard::wakeDescriptor() const {
    return g_wake[0];
}

void InterruptGuard::drainWake() const {
    char bytes[16];
    while (g_wake[0] >= 0 && ::read(g_wake[0], bytes, sizeof bytes) > 0) {
    }
}
