/*
 * Decides whether a reply received so far is finished. Each call tests the whole buffer. A reply
 * counts as complete only when its length exactly matches what its header announces and its
 * checksum comes out to zero.
 */
#include "ReplyLength.h"

#include "ModbusCodec.h"

#include <algorithm>

namespace {

constexpr std::uint8_t ExceptionFlag = 0x80;

// Bytes from the address through the last data byte that the header r[0..2] announces; 0 when it announces none.
int announcedBody(const std::uint8_t* r) {
    // The exception flag is tested before any function code, so a function-3 exception counts as 3
    // body bytes, with no byte count added.
    if (r[1] & ExceptionFlag)
        return 3;
    if (r[1] == ModbusReadHoldingRegisters)
        return 3 + r[2];
    if (r[1] == ModbusWriteMultipleRegisters)
        return 6;
    return 0;
}

bool rtuComplete(const std::uint8_t* data, int length) {
    constexpr int CrcBytes = 2;
    if (length < 3)
        return false;
    const int body = announcedBody(data);
    // A CRC taken over a frame including its own two CRC bytes is 0 when the frame is intact.
    // Function 3 with count 4 completes at 3+4+2 = 9 bytes.
    return body > 0 && length == body + CrcBytes && ModbusCrc16(data, length) == 0;
}

bool asciiComplete(const std::uint8_t* data, int length) {
    constexpr int LrcBytes = 1;
    // The upper bound keeps the copy below inside the fixed decode buffer.
    if (length < 11 || length > ModbusReceiveBufferSize || data[length - 2] != '\r' || data[length - 1] != '\n')
        return false;
    std::uint8_t decoded[ModbusReceiveBufferSize];
    std::copy(data, data + length, decoded);
    int count = length;
    if (DecodeAsciiFrame(decoded, count) != 0 || ModbusLrc(decoded, count) != 0)
        return false;
    const int body = announcedBody(decoded);
    return body > 0 && count == body + LrcBytes;
}

} // namespace

bool ReplyCompleteByLength(std::uint8_t protocol, const std::uint8_t* data, int length) {
    if (protocol == ModbusProtocolRtu)
        return rtuComplete(data, length);
    if (protocol == ModbusProtocolAscii)
        return asciiComplete(data, length);
    return false;
}
