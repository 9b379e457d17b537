/*
 * Implements the pipe wake-up with both ends non-blocking. A wake written into a full pipe is
 * dropped without blocking, since a wake is already pending. drain() reads until the pipe is
 * empty.
 */
#include "PollWakeUp.h"

#include <fcntl.h>
#include <unistd.h>

PollWakeUp::PollWakeUp() {
    if (pipe2(m_pipe, O_NONBLOCK | O_CLOEXEC) != 0) {
        m_pipe[0] = -1;
        m_pipe[1] = -1;
    }
}

PollWakeUp::~PollWakeUp() {
    for (const int fd : m_pipe) {
        if (fd >= 0)
            ::close(fd);
    }
}

void PollWakeUp::wake() {
    if (m_pipe[1] >= 0) {
        const char wake = 1;
        [[maybe_unused]] const ssize_t ignored = ::write(m_pipe[1], &wake, 1);
    }
}

void PollWakeUp::drain() {
    char sink[16];
    while (m_pipe[0] >= 0 && ::read(m_pipe[0], sink, sizeof sink) > 0) {
    }
}
