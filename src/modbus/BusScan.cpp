#include "BusScan.h"

#include "ModThread.h"

#include <algorithm>

namespace {

// The probe: the serial number, the first register every instrument of the family answers when identified.
constexpr std::uint16_t ProbeRegister = 165;
constexpr std::uint8_t ProbeBytes = 3;
// Characters of the probe's request and of its reply (two registers) in each framing.
constexpr int RtuRequestCharacters = 8;
constexpr int RtuReplyCharacters = 9;
constexpr int AsciiRequestCharacters = 17;
constexpr int AsciiReplyCharacters = 19;
// The link's turnaround after a request: the drain delay and its fixed 10 ms, about.
constexpr int TurnaroundMs = 12;

int wireMs(int characters, int bitsPerCharacter, int baudIndex) {
    const int baud = TModThread::baudRate(baudIndex);
    return (characters * bitsPerCharacter * 1000 + baud - 1) / baud;
}

} // namespace

int BusScan::bitsPerCharacter(int dataBitsCode, int parityCode, int stopBitsCode) {
    return 9 + (dataBitsCode == 0 ? 1 : 0) + (parityCode != 0 ? 1 : 0) + (stopBitsCode == 1 ? 1 : 0);
}

int BusScan::quickTimeOutMs(int baudIndex, bool rtu, int bitsPerCharacter) {
    // Counted from the end of the write: an adapter's write may end before its last byte is on the wire, and an RTU
    // instrument takes the request as complete only after 3.5 characters of silence.
    const int request = rtu ? RtuRequestCharacters : AsciiRequestCharacters;
    const int frameEnd = rtu ? wireMs(7, bitsPerCharacter, baudIndex) / 2 : 0;
    return InstrumentDelayMs + wireMs(request, bitsPerCharacter, baudIndex) + frameEnd +
           wireMs(rtu ? RtuReplyCharacters : AsciiReplyCharacters, bitsPerCharacter, baudIndex) + MarginMs;
}

BusScan::BusScan(TModThread& link, BusScanPlan plan)
    : m_link(link), m_plan(std::move(plan)),
      m_bits(bitsPerCharacter(link.dataBitsCode(), link.parityCode(), link.stopBitsCode())), m_savedTries(link.Tries),
      m_savedTimeOut(link.responseTimeOut()), m_savedBaudIndex(link.baudIndex()), m_savedProtocol(link.Protocol) {}

BusScan::~BusScan() {
    restoreTimeOuts();
    if (m_keepLine)
        return;
    m_link.Protocol = m_savedProtocol;
    if (m_link.baudIndex() != m_savedBaudIndex)
        m_link.SetBaudIndex(m_savedBaudIndex);
    m_link.ApplyTimeouts();
}

int BusScan::stepCount() const {
    const int addresses = std::max(0, m_plan.lastAddress - m_plan.firstAddress + 1);
    return static_cast<int>(m_plan.rtu.size() * m_plan.baudIndexes.size()) * addresses;
}

BusScanStep BusScan::step(int index) const {
    // Framing, then speed, then address: each line setting is set once for a whole range of addresses.
    const int addresses = m_plan.lastAddress - m_plan.firstAddress + 1;
    const int perFraming = addresses * static_cast<int>(m_plan.baudIndexes.size());
    return {.baudIndex = m_plan.baudIndexes.value((index % perFraming) / addresses),
            .rtu = m_plan.rtu.value(index / perFraming),
            .address = m_plan.firstAddress + index % addresses};
}

int BusScan::timeOutMs(const BusScanStep& step) const {
    return m_plan.timeOutMs > 0 ? m_plan.timeOutMs : quickTimeOutMs(step.baudIndex, step.rtu, m_bits);
}

std::chrono::milliseconds BusScan::estimate(int fromIndex) const {
    // A silent attempt: the request on the wire, the turnaround, the time-out, and as long again for a late reply
    // before the next request may go.
    std::chrono::milliseconds total{0};
    for (int index = fromIndex; index < stepCount(); ++index) {
        const BusScanStep s = step(index);
        const int request = wireMs(s.rtu ? RtuRequestCharacters : AsciiRequestCharacters, m_bits, s.baudIndex);
        total += std::chrono::milliseconds(m_plan.tries * (request + TurnaroundMs + 2 * timeOutMs(s)));
    }
    return total;
}

bool BusScan::probe(int index) {
    const BusScanStep s = step(index);
    if (m_link.baudIndex() != s.baudIndex)
        m_link.SetBaudIndex(s.baudIndex);
    m_link.Protocol = s.rtu ? ModbusProtocolRtu : ModbusProtocolAscii;
    m_link.Tries = m_plan.tries;
    m_link.SetResponseTimeOut(static_cast<std::uint32_t>(timeOutMs(s)));
    std::uint8_t serial[ProbeBytes] = {};
    const int result = m_link.ReadRegisters(serial, static_cast<std::uint8_t>(s.address), ProbeRegister, ProbeBytes);
    return result == LinkSuccess || m_link.LastResult == lrReadException;
}

void BusScan::restoreTimeOuts() {
    m_link.Tries = m_savedTries;
    m_link.SetResponseTimeOut(m_savedTimeOut);
}
