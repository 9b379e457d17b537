#include "CliInterrupt.h"

#include <atomic>
#include <iterator>

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Set by the handler, read between the write's items: a lock-free atomic is safe in a signal handler.
std::atomic<int> g_signal{0};
static_assert(std::atomic<int>::is_always_lock_free);

void onSignal(int number) {
    if (g_signal.load() == 0) {
        g_signal.store(number);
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
}

int InterruptGuard::signalNumber() const {
    return g_signal.load();
}
