/*
 * Builds and checks Modbus RTU and ASCII frames for reading holding registers (function 3) and
 * writing multiple registers (function 16), and turns frames into trace text. A request is first
 * laid out as binary bytes in the caller's frame buffer; finishFrame then appends a CRC (RTU), or
 * appends an LRC and re-encodes the whole frame in place as ASCII characters. A received reply
 * goes through ValidateResponse first, which for ASCII decodes it in place, so CheckReadReply,
 * CheckWriteReply and StoreReadData read the binary frame from the address byte on. Nothing is
 * kept between calls: the protocol byte and TN700 flag come in with each call.
 */
#include "ModbusCodec.h"

#include <algorithm>

namespace {

constexpr char HexDigits[] = "0123456789ABCDEF";

// Returns -1 for any character that is not a hex digit, which DecodeAsciiFrame reports as code 1.
int hexValue(std::uint8_t c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// With at most 254 bytes the padded count still fits the one-byte byte-count field of a write;
// 253, for example, pads to 254, which is 127 registers.
bool validCount(int byteCount) {
    return byteCount >= 1 && byteCount <= 254;
}

// Appends the checksum of the first count bytes and frames them; returns the frame length.
int finishFrame(std::uint8_t protocol, std::uint8_t* frame, int count) {
    // The CRC goes low byte first, so the frame grows by two bytes.
    if (protocol == ModbusProtocolRtu) {
        const std::uint16_t crc = ModbusCrc16(frame, count);
        frame[count] = static_cast<std::uint8_t>(crc & 0xFF);
        frame[count + 1] = static_cast<std::uint8_t>(crc >> 8);
        return count + 2;
    }
    // The LRC is appended as a binary byte and then encoded with the rest, so the buffer must hold
    // 2 * (count + 1) + 3 characters; a 6-byte read request becomes 7 bytes and then 17
    // characters.
    frame[count] = ModbusLrc(frame, count);
    return EncodeAsciiFrame(frame, count + 1);
}

bool knownProtocol(std::uint8_t protocol) {
    return protocol == ModbusProtocolAscii || protocol == ModbusProtocolRtu;
}

} // namespace

std::uint16_t ModbusCrc16(const std::uint8_t* data, int length) {
    std::uint16_t crc = 0xFFFF;
    for (int i = 0; i < length; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) {
            // The low bit is tested before the shift because 0xA001 is the bit-reversed form of
            // the polynomial, processed least significant bit first.
            const bool carry = crc & 1;
            crc >>= 1;
            if (carry)
                crc ^= 0xA001;
        }
    }
    return crc;
}

std::uint8_t ModbusLrc(const std::uint8_t* data, int length) {
    std::uint8_t sum = 0;
    for (int i = 0; i < length; ++i)
        sum = static_cast<std::uint8_t>(sum + data[i]);
    // Negating the sum makes the sum of the bytes plus the LRC 0 mod 256: bytes 0x01, 0x03 sum to
    // 0x04, and the LRC is 0xFC. ValidateResponse relies on this, because the LRC of a correct
    // frame including its own LRC is 0.
    return static_cast<std::uint8_t>(-sum);
}

int EncodeAsciiFrame(std::uint8_t* buffer, int count) {
    // Backwards, so that no byte is overwritten before it has been encoded.
    for (int i = count - 1; i >= 0; --i) {
        const std::uint8_t byte = buffer[i];
        // Byte i goes to positions 2i+1 and 2i+2, both at or behind i, which is why the loop runs
        // backwards.
        buffer[1 + 2 * i] = static_cast<std::uint8_t>(HexDigits[byte >> 4]);
        buffer[2 + 2 * i] = static_cast<std::uint8_t>(HexDigits[byte & 0x0F]);
    }
    // The ':' is written last because position 0 held byte 0 until the loop had encoded it. With
    // count 7 the hex digits fill 1..14, CR and LF go to 15 and 16, and 17 is returned.
    buffer[0] = ':';
    buffer[2 * count + 1] = '\r';
    buffer[2 * count + 2] = '\n';
    return 2 * count + 3;
}

int DecodeAsciiFrame(std::uint8_t* buffer, int& length) {
    // Code 1 is used for bad framing, including a buffer too short to hold ':' and CR LF.
    if (length < 3 || buffer[0] != ':' || buffer[length - 2] != '\r' || buffer[length - 1] != '\n')
        return 1;
    // ':', two characters per byte and CR LF always give an odd length 2n + 3; 11 characters is
    // the least, for 4 bytes: address, function, one data byte and LRC.
    if (length % 2 == 0 || length < 11)
        return 4;
    // For example, 17 characters give (17 - 3) / 2 = 7 bytes.
    const int count = (length - 3) / 2;
    for (int i = 0; i < count; ++i) {
        const int high = hexValue(buffer[1 + 2 * i]);
        const int low = hexValue(buffer[2 + 2 * i]);
        if (high < 0 || low < 0)
            return 1;
        // Byte i is written at index i, which is before 1 + 2i, so no character that is still to
        // be read is overwritten.
        buffer[i] = static_cast<std::uint8_t>(high << 4 | low);
    }
    length = count;
    return 0;
}

int ValidateResponse(std::uint8_t protocol, std::uint8_t* buffer, int& length) {
    if (protocol == ModbusProtocolAscii) {
        const int code = DecodeAsciiFrame(buffer, length);
        if (code != 0)
            return code;
        // The LRC of the decoded bytes, the received LRC included, is 0 for a correct frame; any
        // other value is code 2.
        return ModbusLrc(buffer, length) == 0 ? 0 : 2;
    }
    if (protocol == ModbusProtocolRtu) {
        // Five bytes is the least an RTU reply can have: address, function, one byte, and the two
        // CRC bytes.
        if (length < 5)
            return 4;
        // The CRC over the whole frame, CRC bytes included, is 0 when correct; the length keeps
        // counting the CRC bytes.
        return ModbusCrc16(buffer, length) == 0 ? 0 : 2;
    }
    return 3;
}

// Writes and counts outside 1..254 get the fixed capacity ModbusMaxReadBytes.
int ReplyReadCapacity(std::uint8_t protocol, bool write, int byteCount) {
    if (write || !validCount(byteCount))
        return ModbusMaxReadBytes;
    // Address, function, byte count, data, then CRC (2 bytes) or LRC (1 byte, every byte as two characters).
    const int bytes = 3 + ModbusPaddedCount(byteCount);
    // An ASCII read of 254 bytes gives bytes = 257 and longest = 1 + 2 * 258 + 2 = 519 characters;
    // an RTU read of 254 gives 259 bytes.
    const int longest = protocol == ModbusProtocolAscii ? 1 + 2 * (bytes + 1) + 2 : bytes + 2;
    // The 254-byte ASCII read gets 520, which is below the 522 of ModbusReceiveBufferSize; the
    // 254-byte RTU read needs only 260 and gets 400.
    return std::min(std::max(ModbusMaxReadBytes, longest + 1), ModbusReceiveBufferSize);
}

// The register address is sent high byte first. The quantity high byte is always 0 because at most
// 127 registers are read; 5 bytes, for example, pad to 6, which is 3 registers.
int BuildReadRequest(std::uint8_t protocol, std::uint8_t slave, std::uint16_t reg, int byteCount, std::uint8_t* frame) {
    if (!knownProtocol(protocol) || !validCount(byteCount))
        return 0;
    frame[0] = slave;
    frame[1] = ModbusReadHoldingRegisters;
    frame[2] = static_cast<std::uint8_t>(reg >> 8);
    frame[3] = static_cast<std::uint8_t>(reg & 0xFF);
    frame[4] = 0;
    frame[5] = static_cast<std::uint8_t>(ModbusPaddedCount(byteCount) / 2);
    // The result is 8 bytes for RTU and 17 characters for ASCII.
    return finishFrame(protocol, frame, 6);
}

int BuildWriteRequest(std::uint8_t protocol, bool tn700Mode, std::uint8_t slave, std::uint16_t reg, int byteCount,
                      const std::uint8_t* value, std::uint8_t* frame) {
    if (!knownProtocol(protocol) || !validCount(byteCount))
        return 0;
    const int padded = ModbusPaddedCount(byteCount);
    // Seven header bytes (address, function, register, quantity, byte count) come before the
    // padded data.
    const int payload = 7 + padded;
    // RTU stays far below the buffer size, at most 7 + 254 + 2 = 263 bytes. For ASCII, 241 bytes
    // pad to 242, so payload is 249 and the frame 2 * 250 + 3 = 503 characters, over 500, and the
    // call returns 0.
    const int framed = protocol == ModbusProtocolRtu ? payload + 2 : 2 * (payload + 1) + 3;
    if (framed > ModbusFrameBufferSize)
        return 0;
    frame[0] = slave;
    frame[1] = ModbusWriteMultipleRegisters;
    frame[2] = static_cast<std::uint8_t>(reg >> 8);
    frame[3] = static_cast<std::uint8_t>(reg & 0xFF);
    frame[4] = 0;
    frame[5] = static_cast<std::uint8_t>(padded / 2);
    frame[6] = static_cast<std::uint8_t>(padded);
    int at = 7;
    // Only an odd count has a pad byte. Writing 3 bytes {0x11, 0x22, 0x33} puts 00 33 22 11 on the
    // wire in normal mode and 33 22 11 00 in TN700 mode.
    const bool padFirst = padded != byteCount && !tn700Mode;
    if (padFirst)
        frame[at++] = 0;
    // The value is reversed, so its most significant byte goes first on the wire.
    for (int i = byteCount - 1; i >= 0; --i)
        frame[at++] = value[i];
    // This is reached only for an odd count in TN700 mode, where the pad byte still has to be
    // added behind the data.
    if (at < payload)
        frame[at++] = 0;
    return finishFrame(protocol, frame, payload);
}

// The checks run in a fixed order, so a reply from the wrong slave is reported as such even when
// its function or length is also wrong.
LastResultCode CheckReadReply(std::uint8_t protocol, bool tn700Mode, std::uint8_t slave, int byteCount,
                              const std::uint8_t* r, int length, std::uint32_t& exceptionCode) {
    if (r[0] != slave)
        return lrWrongAddress;
    if (r[1] == ModbusReadException) {
        exceptionCode = r[2];
        return lrReadException;
    }
    if (r[1] != ModbusReadHoldingRegisters)
        return lrWrongFunction;
    const int announced = r[2];
    // Either the exact count or one more is accepted; TN700 mode skips the count check and relies
    // on the length check below.
    if (!tn700Mode && announced != byteCount && announced != byteCount + 1)
        return lrWrongNumberOfBytes;
    if (!knownProtocol(protocol))
        return lrProtocolUnknown;
    // The extra bytes are address, function and byte count, plus a 2-byte CRC for RTU or a 1-byte
    // LRC for decoded ASCII; an RTU reply announcing 4 bytes must be 9 long.
    const int expected = announced + (protocol == ModbusProtocolRtu ? 5 : 4);
    // TN700 replies are not held to an exact length, but their announced data must really be there.
    if (tn700Mode ? length < expected : length != expected)
        return lrWrongLength;
    return lrSuccess;
}

LastResultCode CheckWriteReply(std::uint8_t protocol, std::uint8_t slave, std::uint16_t reg, int byteCount,
                               const std::uint8_t* r, int length, std::uint32_t& exceptionCode) {
    if (r[0] != slave)
        return lrWrongAddress;
    if (r[1] == ModbusWriteException) {
        exceptionCode = r[2];
        return lrWriteException;
    }
    if (r[1] != ModbusWriteMultipleRegisters)
        return lrWrongFunction;
    // RTU: address, function, register (2), quantity (2) and CRC (2); decoded ASCII has a 1-byte
    // LRC in place of the CRC.
    const int expected = protocol == ModbusProtocolRtu ? 8 : 7;
    // A reply too short to hold the echoed register and count is too short, whatever its last bytes would say.
    if (knownProtocol(protocol) && length < expected)
        return lrWrongLength;
    // The reply must echo the register the request wrote, high byte first.
    if (r[2] != (reg >> 8) || r[3] != (reg & 0xFF))
        return lrWrongVariable;
    // The echoed quantity must match the request: high byte 0, low byte the number of registers.
    if (r[4] != 0 || r[5] != ModbusPaddedCount(byteCount) / 2)
        return lrWrongNumberOfBytes;
    if (!knownProtocol(protocol))
        return lrProtocolUnknown;
    // The exact length is checked last, after the echoed fields have been checked.
    if (length != expected)
        return lrWrongLength;
    return lrSuccess;
}

// r[2 + announced] is the last data byte on the wire. In normal mode, with 3 bytes asked and 00 33
// 22 11 received as r[3..6], value becomes {0x11, 0x22, 0x33} and the leading pad r[3] is not
// read.
void StoreReadData(bool tn700Mode, int byteCount, const std::uint8_t* r, std::uint8_t* value) {
    const int announced = r[2];
    if (tn700Mode) {
        // Clearing first leaves the upper bytes 0 when the reply announces fewer: with 2 announced
        // and byteCount 4, value becomes {r[4], r[3], 0, 0}.
        std::fill(value, value + byteCount, std::uint8_t{0});
        const int stored = std::min(announced, byteCount);
        for (int k = 0; k < stored; ++k)
            value[k] = r[2 + announced - k];
        return;
    }
    // The last data byte on the wire is the least significant; a leading pad (or surplus) byte is dropped.
    for (int i = 0; i < byteCount; ++i)
        value[i] = r[2 + announced - i];
}

QString FormatTraceBytes(std::uint8_t protocol, const std::uint8_t* data, int length) {
    QString text;
    // Anything other than ASCII is shown as upper-case hex, each byte followed by a space.
    if (protocol != ModbusProtocolAscii) {
        text.reserve(length * 3);
        for (int i = 0; i < length; ++i) {
            text += QLatin1Char(HexDigits[data[i] >> 4]);
            text += QLatin1Char(HexDigits[data[i] & 0x0F]);
            text += QLatin1Char(' ');
        }
        return text;
    }
    // paired is set after the first character of a pair, so a space follows every second character
    // and ':' gets its own space: ":0103" prints as ": 01 03 ".
    bool paired = false;
    for (int i = 0; i < length; ++i) {
        const char c = static_cast<char>(data[i]);
        if (c == '\r') {
            text += QLatin1String(" \\r");
            paired = false;
        } else if (c == '\n') {
            text += QLatin1String(" \\n");
            paired = false;
        } else {
            text += QLatin1Char(c);
        }
        if (c == ':' || paired) {
            text += QLatin1Char(' ');
            paired = false;
        } else {
            paired = true;
        }
    }
    return text;
}
