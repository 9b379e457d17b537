#pragma once

#include "SimJournal.h"

#include <optional>
#include <vector>

// The shortest time a run of Modbus exchanges can take on a serial line while the master keeps its timing tables:
// the wire time of every frame, the instrument's turnaround, the link's drain wait and reply-end silence, and the
// silence between frames.
namespace bench {

/// The serial line as both ends run it.
struct LineTiming {
    int baud{9600};
    int characterBits{10}; // start, data, parity and stop bits of one character
    bool ascii{false};
};

/// The waits the link keeps on every exchange.
struct LinkWaits {
    double drainMs{0};        // after the write call returned, before the link listens (TxDrainDelay + 10 ms)
    double silenceMs{0};      // line silence that ends a reply (the read interval)
    double frameSilenceMs{0}; // line silence before every request, from the reply's last character (3.5 characters)
    // A real port's write call returns once the request has left the transmitter, so the drain wait follows the
    // request's wire time; on a pseudo-terminal the write returns at once and the drain runs while it crosses.
    bool writeTakesWireTime{false};
};

/// What the instrument adds between the end of a request and its reply.
struct InstrumentTurnaround {
    double rtuFrameEndMs{0}; // silence after which it takes an RTU request as complete (an ASCII one ends at LF)
    double replyDelayMs{0};  // its communication delay
};

/// Characters of a request and of its reply on the line.
struct FrameSizes {
    int request{0};
    int reply{0};
};

/// The frame sizes of one answered journal entry (function 3 or 16, normal or exception reply).
FrameSizes frameSizes(const sim::JournalEntry& entry, bool ascii);

/// The floor of the whole journal, in milliseconds: per exchange the longer of the drain wait and the time until
/// the reply's last character has arrived, then the longer of the reply-end silence and the frame silence (both run
/// from the reply's last character). Nullopt when an entry is not an answered request: a run with time-outs or
/// spoilt frames has no floor worth comparing with.
std::optional<double> floorMs(const std::vector<sim::JournalEntry>& journal, const LineTiming& line,
                              const LinkWaits& link, const InstrumentTurnaround& instrument);

} // namespace bench
