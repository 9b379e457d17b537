#pragma once

#include <cstdint>
#include <vector>

namespace sim {

/// Modbus exception codes the instrument replies with.
inline constexpr int ExceptionIllegalFunction = 1;
inline constexpr int ExceptionIllegalAddress = 2;
inline constexpr int ExceptionIllegalValue = 3;

/// A decoded request PDU (function code and what follows it, without address and checksum).
struct Request {
    std::uint8_t function{};
    std::uint16_t reg{};
    std::uint16_t count{};
    std::vector<std::uint16_t> data; // registers written by function 16
};

/// The instrument's answer: an exception code, or for function 3 the registers read.
struct Reply {
    int exception{0};
    std::vector<std::uint16_t> words;
};

/// Decodes a request PDU into `request`. Returns 0, or the exception to answer: 1 for a function other than 3
/// and 16, 3 for a malformed request or a register count beyond what one frame carries.
int decodeRequest(const std::uint8_t* pdu, int length, Request& request);

/// The reply PDU for `request`: function 3 data, function 16 echo, or function | 0x80 with the exception code.
std::vector<std::uint8_t> encodeReply(const Request& request, const Reply& reply);

} // namespace sim
