/*
 * Puts the simulated slave behind the RegisterBus calls, with no line between them. Reads and
 * writes both go through transaction, which frames the request with the link's codec in the
 * framing the slave is now set to, then runs up to tries attempts. Each attempt hands the frame to
 * the slave, applies the reply's effects, and checks the reply bytes with the codec's validation
 * and reply checks. On success it copies read data into the caller's buffer. The slave is built
 * from the instrument, fault plan and journal members, which are declared before it and so are
 * constructed first.
 */
#include "SimInProcessBus.h"

#include "ModbusCodec.h"

#include <array>

namespace sim {

namespace {

constexpr int ModeAscii = 2;

} // namespace

// Faults from the config are added in list order, which is the order FaultPlan::take tries them,
// and addFault appends after them.
InProcessBus::InProcessBus(const SimulatorConfig& config)
    : m_instrument(config.instrument), m_slave(m_instrument, m_faults, m_journal, config.restartMs) {
    for (const FaultRule& fault : config.faults)
        m_faults.add(fault);
}

void InProcessBus::setJournalCallback(JournalCallback callback) {
    m_journal.setCallback(std::move(callback));
}

void InProcessBus::addFault(const FaultRule& fault) {
    m_faults.add(fault);
}

void InProcessBus::setFlowRate(std::int32_t flowRate) {
    m_instrument.setFlowRate(flowRate);
}

std::uint64_t InProcessBus::value(std::uint16_t reg) {
    return m_instrument.value(reg);
}

LineSettings InProcessBus::line() const {
    return m_slave.line();
}

int InProcessBus::ReadRegisters(std::uint8_t* buffer, std::uint8_t slave, std::uint16_t reg, std::uint8_t byteCount) {
    return transaction(false, nullptr, buffer, slave, reg, byteCount);
}

int InProcessBus::WriteRegisters(const std::uint8_t* buffer, std::uint8_t slave, std::uint16_t reg,
                                 std::uint8_t byteCount) {
    return transaction(true, buffer, nullptr, slave, reg, byteCount);
}

int InProcessBus::transaction(bool write, const std::uint8_t* data, std::uint8_t* buffer, std::uint8_t slave,
                              std::uint16_t reg, int byteCount) {
    // The bus always speaks the instrument's framing: a link that follows the instrument does the same.
    const std::uint8_t protocol = m_slave.line().mode == ModeAscii ? ModbusProtocolAscii : ModbusProtocolRtu;
    std::vector<std::uint8_t> request(ModbusFrameBufferSize);
    const int length = write ? BuildWriteRequest(protocol, false, slave, reg, byteCount, data, request.data())
                             : BuildReadRequest(protocol, slave, reg, byteCount, request.data());
    // A length of zero means the builder refused the request, so nothing is attempted.
    if (length == 0) {
        m_lastResult = lrNotAbleToSend;
        return LinkFailed;
    }
    request.resize(static_cast<std::size_t>(length));
    // With tries set to zero or less, no attempt runs and m_lastResult keeps its previous value.
    for (int attempts = 0; attempts < tries; ++attempts) {
        m_lastResult = attempt(write, request, buffer, slave, reg, byteCount, protocol);
        // An exception reply is an answer: the link does not ask again.
        if (m_lastResult == lrSuccess)
            return LinkSuccess;
        // Time-outs and malformed replies are asked again, while success and exception replies end
        // the loop.
        if (m_lastResult == lrReadException || m_lastResult == lrWriteException)
            return LinkFailed;
    }
    return LinkFailed;
}

LastResultCode InProcessBus::attempt(bool write, const std::vector<std::uint8_t>& request, std::uint8_t* buffer,
                                     std::uint8_t slave, std::uint16_t reg, int byteCount, std::uint8_t protocol) {
    const std::optional<Outgoing> reply = m_slave.onFrame(request.data(), static_cast<int>(request.size()));
    // A hang-up needs a line to hang up; here it is one more unanswered request.
    m_slave.takeHangUp();
    // A reply later than responseTimeOutMs still has its effects applied, as when an instrument
    // acts but its reply comes too late. A write delayed 600 ms against the default 500 ms changes
    // the register yet reports lrTimedOut.
    if (!reply || reply->delayMs > responseTimeOutMs) {
        if (reply)
            m_slave.afterReply(reply->effects);
        return lrTimedOut;
    }
    m_slave.afterReply(reply->effects);
    std::array<std::uint8_t, ModbusReceiveBufferSize> received{};
    // A reply longer than the receive buffer is refused before the copy.
    if (reply->bytes.size() > received.size())
        return lrWrongLength;
    std::copy(reply->bytes.begin(), reply->bytes.end(), received.begin());
    int length = static_cast<int>(reply->bytes.size());
    if (ValidateResponse(protocol, received.data(), length) != 0)
        return lrCorruptedStructure;
    // Starts from the last exception code, so a check that writes none leaves it unchanged.
    std::uint32_t exceptionCode = m_exceptionCode;
    const LastResultCode check =
        write ? CheckWriteReply(protocol, slave, reg, byteCount, received.data(), length, exceptionCode)
              : CheckReadReply(protocol, false, slave, byteCount, received.data(), length, exceptionCode);
    m_exceptionCode = exceptionCode;
    // Only a successful read with a buffer stores data, and a null buffer still gets the checks.
    if (check == lrSuccess && !write && buffer)
        StoreReadData(false, byteCount, received.data(), buffer);
    return check;
}

} // namespace sim
