#pragma once

#include "ModbusTypes.h"

#include <QString>
#include <cstdint>

// Byte-level Modbus RTU/ASCII framing for functions 3 and 16. Stateless: the link thread passes in its protocol,
// TN700 flag and buffers. The slave simulator uses the checksum and ASCII helpers for its side of the line.
//
// Value convention: a caller's value is n bytes, least significant first; on the wire register data are most
// significant first, and odd byte counts are padded to whole registers with one zero byte.

// Modbus RTU CRC-16 (initial 0xFFFF, polynomial 0xA001, no final inversion). A frame carries it low byte first;
// over a whole correct frame, CRC bytes included, it is 0.
std::uint16_t ModbusCrc16(const std::uint8_t* data, int length);

// Modbus ASCII LRC: two's complement of the 8-bit sum of the bytes.
std::uint8_t ModbusLrc(const std::uint8_t* data, int length);

// In place, turns the first count bytes into ':' + two upper-case hex digits per byte + CR LF.
// The buffer must hold 2 * count + 3 characters. Returns the new length.
int EncodeAsciiFrame(std::uint8_t* buffer, int count);

// In place, turns an ASCII frame (':' hex pairs CR LF, hex digits of either case) into its bytes, address through
// LRC, from buffer[0] on, and replaces length by their number. Returns 0, or the ValidateResponse code 1 (framing
// or a non-hex character) or 4 (even length or fewer than 11 characters). Does not check the LRC.
int DecodeAsciiFrame(std::uint8_t* buffer, int& length);

// Checks a received frame in place: 0 accepted, 1 ASCII framing or character error, 2 checksum wrong, 3 protocol
// neither ASCII nor RTU, 4 impossible length. For ASCII the buffer then holds the decoded bytes and length counts
// them; for RTU the length stays as received (CRC bytes included).
int ValidateResponse(std::uint8_t protocol, std::uint8_t* buffer, int& length);

// Padded byte count n' (n made even) of a transfer of n bytes.
constexpr int ModbusPaddedCount(int byteCount) {
    return byteCount + (byteCount & 1);
}

// How many bytes the reception of a reply to this request may store: ModbusMaxReadBytes, or the longest correct
// reply and one byte more when that is longer (large ASCII reads), so that a reply that runs on is still seen as
// too long. At most ModbusReceiveBufferSize.
int ReplyReadCapacity(std::uint8_t protocol, bool write, int byteCount);

// Builds a function 3 request for byteCount bytes (1..254) at register, framed for the protocol, into frame
// (ModbusFrameBufferSize bytes). Returns the frame length, or 0 when the protocol is unknown or the count is
// out of range.
int BuildReadRequest(std::uint8_t protocol, std::uint8_t slave, std::uint16_t reg, int byteCount, std::uint8_t* frame);

// Builds a function 16 request writing value[0..byteCount-1] (least significant first) at register. The pad byte
// of an odd count goes in front of the data, or behind it in TN700 mode. Returns the frame length, or 0 when the
// protocol is unknown, the count is outside 1..254 or the frame would not fit the buffer (ASCII, over 240 bytes).
int BuildWriteRequest(std::uint8_t protocol, bool tn700Mode, std::uint8_t slave, std::uint16_t reg, int byteCount,
                      const std::uint8_t* value, std::uint8_t* frame);

// Acceptance checks of a validated reply r[0..length-1] to a read of byteCount bytes, in order. Returns lrSuccess
// or the LastResult code of the first failing check; an exception reply stores its code in exceptionCode.
// A TN700 reply is refused with lrWrongLength when it does not carry the data bytes its count announces.
LastResultCode CheckReadReply(std::uint8_t protocol, bool tn700Mode, std::uint8_t slave, int byteCount,
                              const std::uint8_t* r, int length, std::uint32_t& exceptionCode);

// Acceptance checks of a validated reply to a write of byteCount bytes at register. A reply too short for the echoed
// register and count is refused with lrWrongLength before they are looked at.
LastResultCode CheckWriteReply(std::uint8_t protocol, std::uint8_t slave, std::uint16_t reg, int byteCount,
                               const std::uint8_t* r, int length, std::uint32_t& exceptionCode);

// Stores the data of an accepted read reply into value[0..byteCount-1], least significant first. Normal mode keeps
// the byteCount least significant data bytes (dropping the pad of an odd count); TN700 mode clears the buffer and
// stores the reply's bytes reversed, cut to byteCount when the reply carries more.
void StoreReadData(bool tn700Mode, int byteCount, const std::uint8_t* r, std::uint8_t* value);

// Text form of a frame for the trace: RTU bytes as "01 03 ", ASCII characters paired as ": 01 03 ... \r \n".
QString FormatTraceBytes(std::uint8_t protocol, const std::uint8_t* data, int length);
