/*
 * Starts a simulator on construction and keeps every journal entry it reports under a mutex, so
 * tests can read or clear the journal between steps.
 */
#include "StartedSimulator.h"

#include <stdexcept>

StartedSimulator::StartedSimulator(const sim::SimulatorConfig& config, sim::JournalCallback onEntry)
    : sim::Simulator(config), m_onEntry(std::move(onEntry)) {
    // The callback is set before start, so no entry is missed. The test's own callback runs after
    // the lock is released, so it may call journal() itself.
    setJournalCallback([this](const sim::JournalEntry& entry) {
        {
            const std::lock_guard lock(m_mutex);
            m_journal.push_back(entry);
        }
        if (m_onEntry)
            m_onEntry(entry);
    });
    QString error;
    if (!start(error))
        throw std::runtime_error("the simulator did not start: " + error.toStdString());
}

StartedSimulator::~StartedSimulator() {
    stop();
}

std::vector<sim::JournalEntry> StartedSimulator::journal() const {
    const std::lock_guard lock(m_mutex);
    return m_journal;
}

void StartedSimulator::clearJournal() {
    const std::lock_guard lock(m_mutex);
    m_journal.clear();
}

sim::SimulatorConfig simulatorConfig(const QString& model) {
    sim::SimulatorConfig config;
    config.instrument.model = *sim::SimModel::parse(model);
    return config;
}
