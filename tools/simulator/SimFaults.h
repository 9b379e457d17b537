#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace sim {

/// What goes wrong with the reply to a matching request.
enum class FaultKind : std::uint8_t {
    Exception,     // exception reply with `code`; the request is not carried out
    Silence,       // no reply at all
    BadChecksum,   // reply with a wrong CRC (RTU) or LRC (ASCII)
    WrongAddress,  // reply from another slave address
    WrongFunction, // reply with another function code (3 becomes 4, 16 becomes 15)
    WrongCount,    // read: byte count field two too high; write: register count one too high
    WrongLength,   // one extra data byte behind a correct reply
    Delay,         // correct reply, `delayMs` late
    Exchange,      // from this request on the instrument reports serial number `serial`
    HangUp,        // no reply, and the line hangs up: a new pseudo-terminal takes the old one's place
};

/// One injected fault: which requests it hits and how. All but Exception let the request take effect, as when
/// an instrument carries out a command and its reply is lost on the line.
struct FaultRule {
    FaultKind kind{FaultKind::Silence};
    std::optional<std::uint16_t> reg;
    std::optional<std::uint8_t> function;
    int skip{0};
    int count{1}; // 0: every matching request from then on
    int code{4};
    int delayMs{0};
    std::uint32_t serial{0};
};

QString faultKindName(FaultKind kind);

/// Parses "kind[,key=value...]" with keys reg, fn, skip, count (a number or "all"), code, ms, serial. Kinds:
/// exception, silence, bad-checksum, wrong-address, wrong-function, wrong-count, wrong-length, delay, exchange,
/// hang-up.
/// Returns nullopt and sets `error` on a malformed rule.
std::optional<FaultRule> parseFaultRule(const QString& text, QString& error);

/// The faults of one run, consumed in order: the first fault that matches a request and has hits left applies.
class FaultPlan {
public:
    void add(const FaultRule& fault);
    /// The fault for a request to `reg` with `function`, counting the hit; nullopt when none applies.
    std::optional<FaultRule> take(std::uint8_t function, std::uint16_t reg);

private:
    struct Entry {
        FaultRule rule;
        int skipped{0};
        int hits{0};
    };
    std::vector<Entry> m_entries;
};

} // namespace sim
