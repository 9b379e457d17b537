#pragma once

#include "SerialLine.h"

#include <QString>
#include <condition_variable>
#include <memory>
#include <mutex>

// What a FakeSerialLine was last told; the test keeps it while the link owns the line.
struct FakeLineState {
    std::mutex mutex{};
    QString openPath{};
    SerialLineSettings settings{};
};

// A serial line that opens any existing path and takes every setting, so the dialog can be tested on a fake device
// tree. Nothing ever answers: a read waits for the read total time-out (or a cancel) and returns no bytes.
class FakeSerialLine : public SerialLine {
public:
    explicit FakeSerialLine(std::shared_ptr<FakeLineState> state) : m_state(std::move(state)) {}

    int open(const std::string& devicePath) override;
    bool isOpen() const override;
    void close() override;
    int configure(const SerialLineSettings& settings) override;
    int enableDriverRts() override;
    int setRts(bool raised) override;
    int setTimeouts(const SerialTimeouts& timeouts) override;
    SerialTimeouts timeouts() const override;
    int read(std::uint8_t* buffer, int capacity, int& received) override;
    void cancelRead() override;
    int write(const std::uint8_t* data, int length, int& written) override;
    void purgeReceive() override {}

private:
    std::shared_ptr<FakeLineState> m_state;
    mutable std::mutex m_mutex;
    std::condition_variable m_cancelled;
    bool m_open = false;
    bool m_cancel = false;
    SerialTimeouts m_timeouts{};
};
