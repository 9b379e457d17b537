/*
 * Owns the instrument, fault plan, journal, slave and one server, picking a network or serial-line
 * server from the configuration. The server can run on the caller's thread through open() and
 * run(), or on its own thread through start() and stop(). Setters and queries take the same mutex
 * the server holds while handling a frame, so they can run during serving.
 */
#include "Simulator.h"

#include "SimNetServer.h"

#include <cstdio>

namespace sim {

Simulator::Simulator(const SimulatorConfig& config)
    : m_instrument(config.instrument), m_slave(m_instrument, m_faults, m_journal, config.restartMs),
      m_server(config.server.network
                   ? std::unique_ptr<Server>(std::make_unique<NetServer>(m_slave, m_mutex, *config.server.network))
                   : std::make_unique<LineServer>(m_slave, m_instrument, m_mutex, config.server)),
      m_journalPath(config.journalPath) {
    // Added without the lock, since no server thread exists yet.
    for (const FaultRule& fault : config.faults)
        m_faults.add(fault);
}

Simulator::~Simulator() {
    stop();
}

void Simulator::setJournalCallback(JournalCallback callback) {
    m_journal.setCallback(std::move(callback));
}

bool Simulator::open(QString& error) {
    // An empty journal path means no journal file; a file that fails to open stops the server from
    // opening.
    if (!m_journalPath.isEmpty() && !m_journal.openFile(m_journalPath, error))
        return false;
    return m_server->open(error);
}

bool Simulator::run(QString& error) {
    return m_server->run(error);
}

void Simulator::requestStop() {
    m_server->requestStop();
}

bool Simulator::start(QString& error) {
    if (!open(error))
        return false;
    // A failure on the server thread cannot be returned to the caller, so it is printed to
    // standard error.
    m_thread = std::thread([this] {
        QString failure;
        if (!m_server->run(failure))
            std::fprintf(stderr, "simulator: %s\n", qPrintable(failure));
    });
    return true;
}

void Simulator::stop() {
    // The server is stopped and joined before closing, so close() never runs while the thread is
    // still serving; close() runs even when start() was never called.
    if (m_thread.joinable()) {
        m_server->requestStop();
        m_thread.join();
    }
    m_server->close();
}

QString Simulator::portPath() const {
    return m_server->portPath();
}

void Simulator::addFault(const FaultRule& fault) {
    std::lock_guard lock(m_mutex);
    m_faults.add(fault);
}

void Simulator::setFlowRate(std::int32_t flowRate) {
    std::lock_guard lock(m_mutex);
    m_instrument.setFlowRate(flowRate);
}

std::uint64_t Simulator::value(std::uint16_t reg) {
    std::lock_guard lock(m_mutex);
    return m_instrument.value(reg);
}

LineSettings Simulator::line() {
    std::lock_guard lock(m_mutex);
    return m_slave.line();
}

} // namespace sim
