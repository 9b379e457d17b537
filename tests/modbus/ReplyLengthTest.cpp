// A reply is complete by its own header's length and checksum, or not at all (then silence ends it).

#include "ReplyLength.h"

#include "ModbusCodec.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The CRC is appended low byte first, which is the byte order these tests count as a good
// checksum.
Bytes rtu(Bytes body) {
    const std::uint16_t crc = ModbusCrc16(body.data(), static_cast<int>(body.size()));
    body.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    body.push_back(static_cast<std::uint8_t>(crc >> 8));
    return body;
}

// The LRC is appended to the binary body, and then the buffer is grown so EncodeAsciiFrame can
// rewrite it in place as ':', two hex digits per byte and CR LF; for example, 5 bytes plus the LRC
// make 6, and 2*6+3 gives 15 characters.
Bytes ascii(Bytes body) {
    body.push_back(ModbusLrc(body.data(), static_cast<int>(body.size())));
    const int count = static_cast<int>(body.size());
    body.resize(static_cast<std::size_t>(2 * count + 3));
    EncodeAsciiFrame(body.data(), count);
    return body;
}

Bytes withoutLast(Bytes bytes) {
    bytes.pop_back();
    return bytes;
}

Bytes plus(Bytes bytes, std::uint8_t extra) {
    bytes.push_back(extra);
    return bytes;
}

// Only 'A' to 'F' are changed, so digits, ':', CR and LF pass through and the frame stays valid
// hex.
Bytes lowerCase(Bytes bytes) {
    for (std::uint8_t& c : bytes)
        c = static_cast<std::uint8_t>(c >= 'A' && c <= 'F' ? c - 'A' + 'a' : c);
    return bytes;
}

TEST(ReplyLengthTest, CompleteOnlyAtTheAnnouncedLengthWithAGoodChecksum) {
    const Bytes read = rtu({1, 3, 2, 0x12, 0x34});
    Bytes badCrc = read;
    // This flips the lowest bit of the CRC's high byte, so the frame length stays right but the
    // checksum fails.
    badCrc.back() ^= 1;
    const Bytes readAscii = ascii({1, 3, 2, 0x12, 0x34});
    Bytes badLrc = readAscii;
    // size-3 is the last character before CR LF, the low hex digit of the LRC; toggling it between
    // '0' and '1' changes it whatever it was.
    badLrc[badLrc.size() - 3] = badLrc[badLrc.size() - 3] == '0' ? '1' : '0';
    struct Case {
        const char* what;
        std::uint8_t protocol;
        Bytes bytes;
        bool complete;
    };
    // The count-byte cases carry a good checksum over their bytes, so only the disagreement
    // between the announced length and the bytes present makes them incomplete; a function number
    // the reader does not handle can only be ended by silence.
    const Case cases[] = {
        {"RTU read reply", ModbusProtocolRtu, read, true},
        {"RTU read reply less its last byte", ModbusProtocolRtu, withoutLast(read), false},
        {"RTU read reply and one more byte", ModbusProtocolRtu, plus(read, 0), false},
        {"RTU read reply with a bad CRC", ModbusProtocolRtu, badCrc, false},
        {"RTU read reply whose count says 4 for 2 bytes", ModbusProtocolRtu, rtu({1, 3, 4, 0x12, 0x34}), false},
        {"RTU write echo", ModbusProtocolRtu, rtu({1, 16, 0, 25, 0, 1}), true},
        {"RTU exception", ModbusProtocolRtu, rtu({1, 0x83, 2}), true},
        {"RTU function the link never asks for", ModbusProtocolRtu, rtu({1, 4, 2, 0x12, 0x34}), false},
        {"RTU header alone", ModbusProtocolRtu, {1, 3}, false},
        {"ASCII read reply", ModbusProtocolAscii, readAscii, true},
        {"ASCII read reply in lower case", ModbusProtocolAscii, lowerCase(readAscii), true},
        {"ASCII read reply before its LF", ModbusProtocolAscii, withoutLast(readAscii), false},
        {"ASCII read reply with a bad LRC", ModbusProtocolAscii, badLrc, false},
        {"ASCII write echo", ModbusProtocolAscii, ascii({1, 16, 0, 25, 0, 1}), true},
        {"ASCII exception", ModbusProtocolAscii, ascii({1, 0x90, 3}), true},
        {"ASCII read reply whose count lies", ModbusProtocolAscii, ascii({1, 3, 4, 0x12, 0x34}), false},
        {"unknown protocol", 2, read, false},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE names the failing case in the assertion output.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ReplyCompleteByLength(c.protocol, c.bytes.data(), static_cast<int>(c.bytes.size())), c.complete);
    }
}

} // namespace
