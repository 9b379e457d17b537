/*
 * Receives whole frames, strips and checks their framing, decodes the request and consults the
 * fault plan before the instrument executes it, journaling every outcome. The reply is built as
 * address and PDU, possibly corrupted by a fault, then framed again with its checksum. Effects of
 * the request such as a line change or restart are applied by afterReply(): by onFrame itself when
 * no reply goes out, otherwise by the line layer after sending. takeHangUp() reports a hang-up
 * fault once.
 */
#include "SimSlave.h"

#include "ModbusCodec.h"
#include "ModbusTypes.h"

#include <utility>

namespace sim {

namespace {

constexpr int ModeOff = 0;
constexpr int ModeAscii = 2;

// Spoils an unframed reply (address, function, data) before its checksum is added, so the checksum
// still matches the spoilt bytes.
void corruptReply(FaultKind kind, std::vector<std::uint8_t>& adu) {
    const bool read = (adu[1] & 0x7F) == ModbusReadHoldingRegisters;
    switch (kind) {
    case FaultKind::WrongAddress:
        // Moves the address to another valid one: 1 to 246 go up by one, 247 wraps to 1.
        adu[0] = static_cast<std::uint8_t>(adu[0] % 247 + 1);
        break;
    case FaultKind::WrongFunction:
        // The masked test makes an exception reply to a read become function 4 too, losing its
        // exception bit.
        adu[1] = read ? 4 : 15;
        break;
    case FaultKind::WrongCount:
        // Exact function tests skip exception replies; for a write echo, byte 5 is the low byte of
        // the echoed register count.
        if (adu[1] == ModbusReadHoldingRegisters)
            adu[2] = static_cast<std::uint8_t>(adu[2] + 2);
        else if (adu[1] == ModbusWriteMultipleRegisters)
            adu[5] = static_cast<std::uint8_t>(adu[5] + 1);
        break;
    case FaultKind::WrongLength:
        adu.push_back(0);
        break;
    default:
        break;
    }
}

} // namespace

Slave::Slave(Instrument& instrument, FaultPlan& faults, Journal& journal, int restartMs, MonotonicClock clock)
    : m_instrument(instrument), m_faults(faults), m_journal(journal), m_restartMs(restartMs), m_clock(std::move(clock)),
      m_line(instrument.configuredLine()) {}

bool Slave::restarting() const {
    return m_clock() < m_silentUntil;
}

void Slave::noteIgnored(const QString& why) {
    m_journal.record(JournalEntry{.time = QDateTime::currentDateTime(), .event = JournalEvent::Ignored, .note = why});
}

// Returns address and PDU, or nullopt when the frame's form or checksum is wrong.
std::optional<std::vector<std::uint8_t>> Slave::unframe(const std::uint8_t* frame, int length) const {
    std::vector<std::uint8_t> bytes(frame, frame + length);
    if (m_line.mode == ModeAscii) {
        int decoded = length;
        // After decoding, at least address, function and LRC must remain; an LRC taken over the
        // bytes including the LRC itself must come out 0.
        if (DecodeAsciiFrame(bytes.data(), decoded) != 0 || decoded < 3 || ModbusLrc(bytes.data(), decoded) != 0)
            return std::nullopt;
        bytes.resize(static_cast<std::size_t>(decoded - 1));
        return bytes;
    }
    // At least address, function and the two CRC bytes are needed; the CRC over the frame with its
    // CRC is taken as a match when it gives 0.
    if (length < 4 || ModbusCrc16(bytes.data(), length) != 0)
        return std::nullopt;
    bytes.resize(static_cast<std::size_t>(length - 2));
    return bytes;
}

std::vector<std::uint8_t> Slave::frameReply(std::vector<std::uint8_t> adu, bool corruptChecksum) const {
    const int count = static_cast<int>(adu.size());
    if (m_line.mode == ModeAscii) {
        adu.push_back(static_cast<std::uint8_t>(ModbusLrc(adu.data(), count) + (corruptChecksum ? 1 : 0)));
        // Room for two hex characters per byte plus the leading ':' and trailing CR LF before
        // encoding in place; the encoder's returned length trims it.
        adu.resize(static_cast<std::size_t>(2 * (count + 1) + 3));
        adu.resize(static_cast<std::size_t>(EncodeAsciiFrame(adu.data(), count + 1)));
        return adu;
    }
    std::uint16_t crc = ModbusCrc16(adu.data(), count);
    // Flipping bits in both CRC bytes guarantees the sent CRC differs from the correct one.
    if (corruptChecksum)
        crc ^= 0x8001;
    // The RTU CRC goes out low byte first.
    adu.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    adu.push_back(static_cast<std::uint8_t>(crc >> 8));
    return adu;
}

// Frames are ignored while restarting or with Modbus switched off; a frame failing its checksum is
// journaled and gets no reply.
std::optional<Outgoing> Slave::onFrame(const std::uint8_t* frame, int length, std::optional<std::int64_t> silenceNs) {
    JournalEntry entry{.time = QDateTime::currentDateTime(), .event = JournalEvent::Answered, .silenceNs = silenceNs};
    if (restarting() || m_line.mode == ModeOff) {
        noteIgnored(restarting() ? QStringLiteral("restarting") : QStringLiteral("Modbus switched off"));
        return std::nullopt;
    }
    const std::optional<std::vector<std::uint8_t>> adu = unframe(frame, length);
    if (!adu || adu->size() < 2) {
        entry.event = JournalEvent::BadFrame;
        entry.note = m_line.mode == ModeAscii ? QStringLiteral("ASCII form or LRC wrong") : QStringLiteral("CRC wrong");
        m_journal.record(entry);
        return std::nullopt;
    }
    entry.address = (*adu)[0];
    Request request;
    // Decoding runs even when it fails, so the journal records the function and registers of a
    // refused request.
    const int decodeException = decodeRequest(adu->data() + 1, static_cast<int>(adu->size()) - 1, request);
    entry.function = request.function;
    entry.reg = request.reg;
    entry.count = request.count;
    entry.data = request.data;
    const bool broadcast = entry.address == 0;
    if (!broadcast && entry.address != m_line.address) {
        entry.event = JournalEvent::OtherAddress;
        m_journal.record(entry);
        return std::nullopt;
    }

    std::optional<FaultRule> fault;
    // Faults are consumed only by addressed, well-formed requests, so broadcasts and malformed
    // requests leave the fault plan unchanged.
    if (!broadcast && decodeException == 0)
        fault = m_faults.take(request.function, request.reg);
    if (fault)
        entry.fault = faultKindName(fault->kind);
    if (fault && fault->kind == FaultKind::Exchange)
        m_instrument.setSerial(fault->serial);

    Effects effects;
    Reply reply;
    // Precedence: a decode exception, then a fault's exception, then the instrument; a broadcast
    // read is never executed.
    if (decodeException != 0)
        reply.exception = decodeException;
    else if (fault && fault->kind == FaultKind::Exception)
        reply.exception = fault->code;
    else if (!(broadcast && request.function == ModbusReadHoldingRegisters)) // a broadcast read has no one to go to
        reply = m_instrument.execute(request, effects);
    entry.reply = reply.words;
    entry.exception = reply.exception;

    const bool hangUp = fault && fault->kind == FaultKind::HangUp;
    m_hangUp = m_hangUp || hangUp;
    // No reply goes out here, so the effects are applied now instead of by the line layer after
    // sending.
    if (broadcast || hangUp || (fault && fault->kind == FaultKind::Silence)) {
        entry.event = JournalEvent::Unanswered;
        m_journal.record(entry);
        afterReply(effects);
        return std::nullopt;
    }
    m_journal.record(entry);

    // The reply carries the address in effect before this request; an address change takes hold
    // only in afterReply().
    std::vector<std::uint8_t> replyAdu{m_line.address};
    const std::vector<std::uint8_t> pdu = encodeReply(request, reply);
    replyAdu.insert(replyAdu.end(), pdu.begin(), pdu.end());
    if (fault)
        corruptReply(fault->kind, replyAdu);
    const bool badChecksum = fault && fault->kind == FaultKind::BadChecksum;
    return Outgoing{.bytes = frameReply(std::move(replyAdu), badChecksum),
                    .delayMs = fault && fault->kind == FaultKind::Delay ? fault->delayMs : 0,
                    .effects = effects};
}

// Reports a hang-up once and clears it, so one fault closes one connection.
bool Slave::takeHangUp() {
    return std::exchange(m_hangUp, false);
}

void Slave::afterReply(const Effects& effects) {
    if (effects.lineChanged)
        m_line = m_instrument.configuredLine();
    // Frames arriving within restartMs of now are ignored by onFrame().
    if (effects.restart)
        m_silentUntil = m_clock() + m_restartMs;
}

} // namespace sim
