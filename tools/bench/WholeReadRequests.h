#pragma once

#include <cstdint>
#include <vector>

class TModThread;

namespace bench {

/// One transaction of a read: a function 3 read of `bytes` bytes at `reg`, or a function 16 write of `value`.
struct Transfer {
    bool write{false};
    std::uint16_t reg{0};
    std::uint8_t bytes{0};
    std::uint64_t value{0};
};

/// The transactions of "Read device" on an R412-A-LP with the pages as a fresh identification leaves them (unit
/// type not "Hand", so the flowmeter unit is read; Mode "RTU", so Databits is disabled and not read): the serial
/// number check, every page in the read's order with the linearisation table by selector writes and entry reads,
/// and the runtime values.
std::vector<Transfer> wholeReadR412ALp();

/// Carries the transfers out through the link, one at a time; false at the first that fails.
bool runTransfers(TModThread& link, std::uint8_t slave, const std::vector<Transfer>& transfers);

} // namespace bench
