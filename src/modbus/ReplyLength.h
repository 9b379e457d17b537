#pragma once

#include <cstdint>

// Whether the bytes received so far are a whole reply by the length its own header announces, with a correct
// checksum: function 3 its byte count plus address, function, count and check field; function 16 the fixed echo;
// an exception reply address, function, code and check field. RTU counts bytes (two CRC bytes); ASCII counts the
// decoded bytes (one LRC byte) of a frame that ends in CR LF. Anything else (too short, too long, a wrong
// checksum, a function the link never asks for) is not complete: such a reply ends by line silence, as always.
bool ReplyCompleteByLength(std::uint8_t protocol, const std::uint8_t* data, int length);
