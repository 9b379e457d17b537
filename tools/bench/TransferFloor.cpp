/*
 * Converts each journaled exchange into wire time and sums the exchanges into a floor. Request and
 * reply sizes follow from the function and register count, in RTU bytes or ASCII characters. Each
 * exchange may take no less time than the link's drain wait, and is followed by the longer of the
 * read interval and the frame silence. Any unanswered entry leaves no floor.
 */
#include "TransferFloor.h"

#include "ModbusTypes.h"

#include <algorithm>

namespace bench {

namespace {

// RTU frame sizes: address, function, the function's fields, two CRC bytes.
constexpr int RtuReadRequestBytes = 8;
constexpr int RtuReadReplyOverhead = 5;
constexpr int RtuWriteRequestOverhead = 9;
constexpr int RtuWriteReplyBytes = 8;
constexpr int RtuExceptionReplyBytes = 5;

// The same frame in ASCII: ':' and two hexadecimal characters a byte, with the LRC byte in place of the two CRC
// bytes, and CR LF.
int asciiCharacters(int rtuBytes) {
    // For example, an 8-byte RTU request gives 1 + 14 + 2 = 17 characters.
    return 1 + 2 * (rtuBytes - 1) + 2;
}

} // namespace

FrameSizes frameSizes(const sim::JournalEntry& entry, bool ascii) {
    // Any other function is sized as a multiple-register write: 10 registers give a 29-byte
    // request and an 8-byte reply, while reading 10 gives 8 and 25.
    const bool read = entry.function == ModbusReadHoldingRegisters;
    FrameSizes rtu{.request = read ? RtuReadRequestBytes : RtuWriteRequestOverhead + 2 * entry.count,
                   .reply = entry.exception != 0 ? RtuExceptionReplyBytes
                            : read               ? RtuReadReplyOverhead + 2 * entry.count
                                                 : RtuWriteReplyBytes};
    if (!ascii)
        return rtu;
    return FrameSizes{.request = asciiCharacters(rtu.request), .reply = asciiCharacters(rtu.reply)};
}

std::optional<double> floorMs(const std::vector<sim::JournalEntry>& journal, const LineTiming& line,
                              const LinkWaits& link, const InstrumentTurnaround& instrument) {
    // For example, 10 bits at 9600 baud take about 1.042 ms a character.
    const double characterMs = 1000.0 * line.characterBits / line.baud;
    // The RTU frame-end silence applies only to RTU framing; in ASCII, only the instrument's reply
    // delay remains.
    const double turnaroundMs = (line.ascii ? 0.0 : instrument.rtuFrameEndMs) + instrument.replyDelayMs;
    double total = 0;
    for (const sim::JournalEntry& entry : journal) {
        if (entry.event != sim::JournalEvent::Answered)
            return std::nullopt;
        const FrameSizes sizes = frameSizes(entry, line.ascii);
        const double requestMs = sizes.request * characterMs;
        const double replyMs = sizes.reply * characterMs;
        // When the write itself takes wire time, the drain wait overlaps only the turnaround and
        // reply; otherwise it overlaps the whole exchange.
        const double exchangeMs = link.writeTakesWireTime ? requestMs + std::max(link.drainMs, turnaroundMs + replyMs)
                                                          : std::max(link.drainMs, requestMs + turnaroundMs + replyMs);
        total += exchangeMs + std::max(link.silenceMs, link.frameSilenceMs);
    }
    return total;
}

} // namespace bench
