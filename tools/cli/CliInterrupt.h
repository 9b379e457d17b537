#pragma once

#include <csignal>

// While a guard lives, the first SIGINT, SIGTERM or SIGHUP only ends the write at the end of the item in progress
// (a linearisation entry selected is always written), or runtime polling after the poll in progress; the second one
// ends the process at once, as the signal does without the guard. The handlers before it come back when it goes. One
// guard at a time.
class InterruptGuard {
public:
    InterruptGuard();
    ~InterruptGuard();
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;

    // The first signal that came while the guard lived; 0 when none did.
    int signalNumber() const;
    // Becomes readable when a signal comes, so that an event loop waiting for a timer wakes at once; readers drain it
    // with drainWake. -1 when the pipe could not be made (the wait then ends with its timer).
    int wakeDescriptor() const;
    void drainWake() const;

private:
    struct sigaction m_previous[3]{};
};
