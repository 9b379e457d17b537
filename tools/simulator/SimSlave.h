#pragma once

#include "SimFaults.h"
#include "SimInstrument.h"
#include "SimJournal.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace sim {

/// A reply ready for the line, and what must happen once it has been sent.
struct Outgoing {
    std::vector<std::uint8_t> bytes;
    int delayMs{0};
    Effects effects;
};

/// The Modbus slave side of the instrument, independent of the transport: takes whole frames in the current
/// framing (RTU with CRC, or ASCII ':' ... CR LF), applies faults, keeps the journal and builds the replies.
/// Address and line changes and the restart take hold in afterReply(), after the reply has been sent.
class Slave {
public:
    Slave(Instrument& instrument, FaultPlan& faults, Journal& journal, int restartMs,
          MonotonicClock clock = steadyClock());

    /// Handles one received frame; nullopt when nothing is to be sent back. silenceNs: the line's silence before the
    /// frame since the instrument's previous reply, for the journal.
    std::optional<Outgoing> onFrame(const std::uint8_t* frame, int length,
                                    std::optional<std::int64_t> silenceNs = std::nullopt);
    /// Records a frame the line layer dropped without handing it over (for example at a wrong line speed).
    void noteIgnored(const QString& why);
    /// Applies the effects of the request whose reply has just gone out (or was suppressed).
    void afterReply(const Effects& effects);

    /// True once after a request that hangs the line up (a hang-up fault): the line layer replaces the line.
    bool takeHangUp();

    /// The line the instrument now listens and answers on.
    const LineSettings& line() const { return m_line; }
    bool restarting() const;

    /// The address and PDU of a frame in the current framing, or nullopt when its form or checksum is wrong.
    std::optional<std::vector<std::uint8_t>> unframe(const std::uint8_t* frame, int length) const;
    /// An address and PDU framed in the current framing, with a wrong checksum on request. A transport that carries
    /// no checksum (Modbus TCP) frames what it receives with this and unframes what the instrument sends.
    std::vector<std::uint8_t> frameReply(std::vector<std::uint8_t> adu, bool corruptChecksum = false) const;

private:
    Instrument& m_instrument;
    FaultPlan& m_faults;
    Journal& m_journal;
    int m_restartMs;
    MonotonicClock m_clock;
    LineSettings m_line;
    qint64 m_silentUntil{0};
    bool m_hangUp{false};
};

} // namespace sim
