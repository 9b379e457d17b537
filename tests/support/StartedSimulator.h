#pragma once

#include "Simulator.h"

#include <QString>
#include <mutex>
#include <vector>

// The simulated instrument of a test, started on its own pseudo-terminal (or where config.server says) and serving on
// a background thread, every request it hears kept in order. Construction throws std::runtime_error with the
// simulator's reason when it does not start.
class StartedSimulator : public sim::Simulator {
public:
    // onEntry also receives every journal entry, on the serving thread, after it has been kept.
    explicit StartedSimulator(const sim::SimulatorConfig& config, sim::JournalCallback onEntry = {});
    // Stops serving before the journal goes.
    ~StartedSimulator();
    StartedSimulator(const StartedSimulator&) = delete;
    StartedSimulator& operator=(const StartedSimulator&) = delete;

    // The journal so far, and a fresh start for the next step.
    std::vector<sim::JournalEntry> journal() const;
    void clearJournal();

private:
    mutable std::mutex m_mutex;
    std::vector<sim::JournalEntry> m_journal;
    sim::JournalCallback m_onEntry;
};

// The instrument the tests start from unless they say otherwise: the model given, serial number 1234, firmware
// 03:01:05, RTU at 9600 baud on bus address 1.
sim::SimulatorConfig simulatorConfig(const QString& model = QStringLiteral("R412-A-LP"));
