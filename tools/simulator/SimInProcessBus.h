#pragma once

#include "RegisterBus.h"
#include "Simulator.h"

namespace sim {

/// The simulated instrument as a register bus, without a line: each transaction is framed as the link frames it, in
/// the framing the instrument now listens in, handed to the slave (faults, journal, restart silence, address
/// changes) and its reply checked by the link's own checks, so that the results and the failure codes are the
/// link's. A request the instrument does not answer ends its attempt as a time-out at once. Device tests run on it
/// at memory speed; what only a line shows (wire time, line settings, a line that hangs up) needs the Simulator.
/// Not thread-safe: transactions and the journal callback run on the calling thread.
class InProcessBus : public RegisterBus {
public:
    /// The instrument, its faults and its restart time as the Simulator takes them; the line options do not apply.
    explicit InProcessBus(const SimulatorConfig& config);

    int ReadRegisters(std::uint8_t* buffer, std::uint8_t slave, std::uint16_t reg, std::uint8_t byteCount) override;
    int WriteRegisters(const std::uint8_t* buffer, std::uint8_t slave, std::uint16_t reg,
                       std::uint8_t byteCount) override;
    LastResultCode lastResult() const override { return m_lastResult; }
    std::uint32_t exceptionCode() const override { return m_exceptionCode; }
    bool hasPort() const override { return true; }

    /// Receives every journal entry, on the transaction's thread.
    void setJournalCallback(JournalCallback callback);
    void addFault(const FaultRule& fault);
    void setFlowRate(std::int32_t flowRate);
    std::uint64_t value(std::uint16_t reg);
    LineSettings line() const;

    /// Attempts per transaction, as the link's Tries.
    int tries{3};
    /// A reply held back longer than this (a delay fault) comes too late for its attempt, as on the link.
    int responseTimeOutMs{500};

private:
    int transaction(bool write, const std::uint8_t* data, std::uint8_t* buffer, std::uint8_t slave, std::uint16_t reg,
                    int byteCount);
    LastResultCode attempt(bool write, const std::vector<std::uint8_t>& request, std::uint8_t* buffer,
                           std::uint8_t slave, std::uint16_t reg, int byteCount, std::uint8_t protocol);

    Instrument m_instrument;
    FaultPlan m_faults;
    Journal m_journal;
    Slave m_slave;
    LastResultCode m_lastResult{lrNone};
    std::uint32_t m_exceptionCode{0};
};

} // namespace sim
