#pragma once

#include "SimFaults.h"
#include "SimInstrument.h"
#include "SimJournal.h"
#include "SimLineServer.h"
#include "SimSlave.h"

#include <QString>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace sim {

/// Everything a simulated instrument starts with.
struct SimulatorConfig {
    InstrumentConfig instrument;
    std::vector<FaultRule> faults;
    ServerOptions server;
    int restartMs{1500}; // how long a restart keeps the instrument silent
    QString journalPath; // empty: no journal file
};

/// A simulated instrument on its own pseudo-terminal (or serial device, or TCP port). Tests start() it on a background
/// thread and talk to portPath(); the standalone program open()s it and run()s it on the main thread.
class Simulator {
public:
    explicit Simulator(const SimulatorConfig& config);
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    /// Receives every journal entry on the serving thread, which holds the instrument's lock meanwhile: the
    /// callback must not call back into this Simulator. Set it before open() or start().
    void setJournalCallback(JournalCallback callback);
    /// Opens the line, the symlink and the journal file; false with `error` when one of them fails.
    bool open(QString& error);
    /// Serves on the calling thread until requestStop().
    bool run(QString& error);
    /// Makes run() return. Async-signal-safe.
    void requestStop();
    /// open(), then serve on a background thread until stop() or destruction.
    bool start(QString& error);
    /// Stops the background thread and closes the line.
    void stop();

    QString portPath() const;
    /// The thread start() serves on, so that a measurement of the master's CPU time can leave the instrument's out.
    std::thread::native_handle_type servingThread() { return m_thread.native_handle(); }

    /// Thread-safe access while serving.
    void addFault(const FaultRule& fault);
    void setFlowRate(std::int32_t flowRate);
    std::uint64_t value(std::uint16_t reg);
    LineSettings line();

private:
    std::mutex m_mutex;
    Instrument m_instrument;
    FaultPlan m_faults;
    Journal m_journal;
    Slave m_slave;
    std::unique_ptr<Server> m_server;
    QString m_journalPath;
    std::thread m_thread;
};

} // namespace sim
