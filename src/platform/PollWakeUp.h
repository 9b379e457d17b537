#pragma once

// Wakes a poll() that waits in another thread: a pipe whose read end joins the poll's descriptors. A wake-up given
// while nothing waits stays until a wait takes it or drain() discards it, so a cancel is never lost in the gap
// before a wait begins.
class PollWakeUp {
public:
    PollWakeUp();
    ~PollWakeUp();
    PollWakeUp(const PollWakeUp&) = delete;
    PollWakeUp& operator=(const PollWakeUp&) = delete;

    // The descriptor to poll for POLLIN; -1 when the system gave no pipe, which poll() ignores (nothing wakes it).
    int descriptor() const { return m_pipe[0]; }
    void wake();
    // Takes every wake-up given so far.
    void drain();

private:
    int m_pipe[2] = {-1, -1};
};
