/*
 * Builds Modbus request bytes for the simulator tests and reads replies back. readAdu and writeAdu
 * lay out the bare address, function and data, withCrc or asAscii then frame it for RTU or ASCII,
 * and replyWords with wordsValue turn a read reply's data into numbers.
 */
#pragma once

#include "ModbusCodec.h"

#include <cstdint>
#include <vector>

// Raw request frames built the way any Modbus master builds them, for tests that talk to the simulator directly.
namespace simtest {

// Modbus words go high byte first: 0x1234 appends 0x12, then 0x34.
inline void appendWord(std::vector<std::uint8_t>& bytes, std::uint16_t word) {
    bytes.push_back(static_cast<std::uint8_t>(word >> 8));
    bytes.push_back(static_cast<std::uint8_t>(word & 0xFF));
}

inline std::vector<std::uint8_t> withCrc(std::vector<std::uint8_t> adu) {
    const std::uint16_t crc = ModbusCrc16(adu.data(), static_cast<int>(adu.size()));
    // The CRC goes low byte first, unlike the data words.
    adu.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    adu.push_back(static_cast<std::uint8_t>(crc >> 8));
    return adu;
}

inline std::vector<std::uint8_t> asAscii(std::vector<std::uint8_t> adu) {
    const int count = static_cast<int>(adu.size());
    adu.push_back(ModbusLrc(adu.data(), count));
    // Makes room for each byte, LRC included, as two characters plus three more, the size of a
    // Modbus ASCII frame; with six bytes that is 17, and only the length the encoder returns is
    // kept.
    adu.resize(static_cast<std::size_t>(2 * (count + 1) + 3));
    adu.resize(static_cast<std::size_t>(EncodeAsciiFrame(adu.data(), count + 1)));
    return adu;
}

inline std::vector<std::uint8_t> readAdu(std::uint8_t slave, std::uint16_t reg, std::uint16_t count) {
    std::vector<std::uint8_t> adu{slave, 3};
    appendWord(adu, reg);
    appendWord(adu, count);
    return adu;
}

inline std::vector<std::uint8_t> writeAdu(std::uint8_t slave, std::uint16_t reg,
                                          const std::vector<std::uint16_t>& words) {
    std::vector<std::uint8_t> adu{slave, 16};
    appendWord(adu, reg);
    appendWord(adu, static_cast<std::uint16_t>(words.size()));
    adu.push_back(static_cast<std::uint8_t>(2 * words.size()));
    for (std::uint16_t word : words)
        appendWord(adu, word);
    return adu;
}

/// Registers of a function 3 reply (address, function, count, data), without its checksum.
inline std::vector<std::uint16_t> replyWords(const std::vector<std::uint8_t>& adu) {
    std::vector<std::uint16_t> words;
    // Starts after the address, function and byte count, and leaves out a lone last byte. For 01
    // 03 04 00 0A 01 02 the words are 0x000A and 0x0102.
    for (std::size_t i = 3; i + 1 < adu.size(); i += 2)
        words.push_back(static_cast<std::uint16_t>((adu[i] << 8) | adu[i + 1]));
    return words;
}

/// The registers as one big-endian number.
inline std::uint64_t wordsValue(const std::vector<std::uint16_t>& words) {
    std::uint64_t value = 0;
    for (std::uint16_t word : words)
        value = (value << 16) | word;
    return value;
}

} // namespace simtest
