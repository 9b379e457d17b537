/*
 * Checks the Modbus codec against exact bytes: the RTU and ASCII request builders, the CRC-16 and
 * LRC checksums, response validation, the checks of read and write replies, the storing of read
 * data, and trace text. Each parameterised suite runs one test body over a table of named cases,
 * and each case's name becomes its test name. The builders write into a buffer of
 * ModbusFrameBufferSize bytes and return the frame length, or 0 when they refuse. ValidateResponse
 * takes the length by reference, so every call needs its own variable.
 */
#include "ModbusCodec.h"

#include <array>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies the characters one for one, so an ASCII frame can be compared byte by byte with what a
// builder wrote.
Bytes asciiBytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// For a read, only the size of value counts, as the byte count to ask for; Bytes(2) is just two
// zero bytes. The tn700 flag is passed only to the write builder.
struct RequestCase {
    const char* name;
    std::uint8_t protocol;
    bool tn700;
    bool write;
    std::uint16_t reg;
    Bytes value;
    Bytes expected;
};

class RequestFrames : public testing::TestWithParam<RequestCase> {};

TEST_P(RequestFrames, BuildsTheExactFrame) {
    const RequestCase& c = GetParam();
    std::array<std::uint8_t, ModbusFrameBufferSize> frame{};
    // Both builders take a byte count, not a register count, and the frame comes out with the
    // register count already worked out.
    const int length = c.write ? BuildWriteRequest(c.protocol, c.tn700, 1, c.reg, static_cast<int>(c.value.size()),
                                                   c.value.data(), frame.data())
                               : BuildReadRequest(c.protocol, 1, c.reg, static_cast<int>(c.value.size()), frame.data());
    // Only the first length bytes are compared, so a refusal (length 0) gives an empty vector and
    // fails against any expected frame.
    EXPECT_EQ(Bytes(frame.begin(), frame.begin() + length), c.expected);
}

// Slave 1 throughout. In ReadRtu, 2 bytes ask for 1 register at 2, and the CRC 0xCA25 goes out low
// byte first as 25 CA. An odd 3 bytes asks for 2 whole registers. A one-byte write is padded to
// the register 00 05, or 05 00 in TN700 mode. Two bytes 0F A5 go out reversed as A5 0F.
const RequestCase requestCases[] = {
    {"ReadRtu", ModbusProtocolRtu, false, false, 2, Bytes(2), {0x01, 0x03, 0x00, 0x02, 0x00, 0x01, 0x25, 0xCA}},
    {"ReadAscii", ModbusProtocolAscii, false, false, 2, Bytes(2), asciiBytes(":010300020001F9\r\n")},
    {"ReadOddCountAsksWholeRegisters",
     ModbusProtocolRtu,
     false,
     false,
     2,
     Bytes(3),
     {0x01, 0x03, 0x00, 0x02, 0x00, 0x02, 0x65, 0xCB}},
    {"WriteOneByteRtu",
     ModbusProtocolRtu,
     false,
     true,
     144,
     {0x05},
     {0x01, 0x10, 0x00, 0x90, 0x00, 0x01, 0x02, 0x00, 0x05, 0x7B, 0x03}},
    {"WriteOneByteRtuTn700",
     ModbusProtocolRtu,
     true,
     true,
     144,
     {0x05},
     {0x01, 0x10, 0x00, 0x90, 0x00, 0x01, 0x02, 0x05, 0x00, 0xB8, 0x50}},
    {"WriteTwoBytesRtu",
     ModbusProtocolRtu,
     false,
     true,
     25,
     {0x0F, 0xA5},
     {0x01, 0x10, 0x00, 0x19, 0x00, 0x01, 0x02, 0xA5, 0x0F, 0x9F, 0x0D}},
    {"WriteTwoBytesAscii", ModbusProtocolAscii, false, true, 25, {0x0F, 0xA5}, asciiBytes(":01100019000102A50F1F\r\n")},
};

// Gives each case its table name, so a failure names the frame that differs.
INSTANTIATE_TEST_SUITE_P(Codec, RequestFrames, testing::ValuesIn(requestCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Three bytes need 2 registers and 4 data bytes. The length is 7 header bytes, 4 data bytes and 2
// CRC bytes. The value is reversed in both modes, and only the place of the 0x00 pad changes.
TEST(RequestFrames, OddWritePadsInFrontNormallyAndBehindInTn700) {
    const Bytes value{0x11, 0x22, 0x33};
    for (const bool tn700 : {false, true}) {
        std::array<std::uint8_t, ModbusFrameBufferSize> frame{};
        const int length = BuildWriteRequest(ModbusProtocolRtu, tn700, 1, 7, 3, value.data(), frame.data());
        ASSERT_EQ(length, 4 + 9);
        EXPECT_EQ(frame[5], 2) << "register count";
        EXPECT_EQ(frame[6], 4) << "byte count";
        const Bytes data(frame.begin() + 7, frame.begin() + 11);
        EXPECT_EQ(data, tn700 ? Bytes({0x33, 0x22, 0x11, 0x00}) : Bytes({0x00, 0x33, 0x22, 0x11}));
        // A frame with its own CRC appended checks to zero, which proves the CRC bytes without
        // writing them out.
        EXPECT_EQ(ModbusCrc16(frame.data(), length), 0);
    }
}

// Refusals: a byte count of 0, a count of 255, and protocol 2, which is neither RTU nor ASCII.
TEST(RequestFrames, RefusesWhatCannotBeFramed) {
    std::array<std::uint8_t, ModbusFrameBufferSize> frame{};
    const Bytes value(255, 0x5A);
    EXPECT_EQ(BuildReadRequest(ModbusProtocolRtu, 1, 0, 0, frame.data()), 0);
    EXPECT_EQ(BuildReadRequest(ModbusProtocolRtu, 1, 0, 255, frame.data()), 0);
    EXPECT_EQ(BuildReadRequest(2, 1, 0, 2, frame.data()), 0);
    EXPECT_EQ(BuildWriteRequest(ModbusProtocolRtu, false, 1, 0, 0, value.data(), frame.data()), 0);
    EXPECT_EQ(BuildWriteRequest(ModbusProtocolRtu, false, 1, 0, 255, value.data(), frame.data()), 0);
    // 254 bytes make 127 registers, for a frame of 7 header bytes, 254 data bytes and 2 CRC bytes.
    // In ASCII, 240 bytes give 7 + 240 + 1 LRC = 248 binary bytes; two hex characters each, plus
    // colon, CR and LF, is 499.
    EXPECT_EQ(BuildWriteRequest(ModbusProtocolRtu, false, 1, 0, 254, value.data(), frame.data()), 254 + 9);
    // An ASCII frame of more than 240 data bytes would not fit the 500-byte buffer.
    EXPECT_EQ(BuildWriteRequest(ModbusProtocolAscii, false, 1, 0, 240, value.data(), frame.data()), 2 * 248 + 3);
    EXPECT_EQ(BuildWriteRequest(ModbusProtocolAscii, false, 1, 0, 241, value.data(), frame.data()), 0);
}

// The values tie to the frames above: 0xCA25 is the CRC sent as 25 CA, and 0xF9 is the LRC in the
// ASCII read. Empty input returns the CRC's start value 0xFFFF and an LRC of 0.
TEST(Checksums, KnownValuesAndEmptyInput) {
    const Bytes request{0x01, 0x03, 0x00, 0x02, 0x00, 0x01};
    EXPECT_EQ(ModbusCrc16(request.data(), 6), 0xCA25);
    EXPECT_EQ(ModbusCrc16(request.data(), 0), 0xFFFF);
    EXPECT_EQ(ModbusLrc(request.data(), 6), 0xF9);
    EXPECT_EQ(ModbusLrc(request.data(), 0), 0x00);
}

// The CRC is appended low byte first, so the CRC over all seven bytes is zero. Each of the 56
// single-bit flips must then give ValidateResponse code 2. The length is reset inside the loop
// because the call may change it.
TEST(Checksums, CorrectRtuReplyChecksToZeroAndAnyFlippedBitIsCode2) {
    Bytes reply{0x01, 0x03, 0x02, 0x12, 0x34};
    const std::uint16_t crc = ModbusCrc16(reply.data(), 5);
    reply.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    reply.push_back(static_cast<std::uint8_t>(crc >> 8));
    EXPECT_EQ(ModbusCrc16(reply.data(), 7), 0);
    for (std::size_t byte = 0; byte < reply.size(); ++byte) {
        for (int bit = 0; bit < 8; ++bit) {
            Bytes damaged = reply;
            damaged[byte] ^= static_cast<std::uint8_t>(1 << bit);
            int length = 7;
            EXPECT_EQ(ValidateResponse(ModbusProtocolRtu, damaged.data(), length), 2) << byte << ":" << bit;
        }
    }
}

// Only when code is 0 does decoded hold the expected bytes. For ASCII they are the hex-decoded
// frame, LRC included.
struct ValidationCase {
    const char* name;
    std::uint8_t protocol;
    Bytes frame;
    int code;
    Bytes decoded; // expected buffer start when code is 0
};

class Validation : public testing::TestWithParam<ValidationCase> {};

// On success the length must shrink to the decoded size, and the buffer must start with the
// decoded bytes. An RTU frame comes back unchanged; an ASCII frame is replaced by its binary form.
TEST_P(Validation, ReturnsItsCode) {
    const ValidationCase& c = GetParam();
    std::array<std::uint8_t, ModbusFrameBufferSize> buffer{};
    std::copy(c.frame.begin(), c.frame.end(), buffer.begin());
    int length = static_cast<int>(c.frame.size());
    EXPECT_EQ(ValidateResponse(c.protocol, buffer.data(), length), c.code);
    if (c.code == 0) {
        EXPECT_EQ(length, static_cast<int>(c.decoded.size()));
        EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + length), c.decoded);
    }
}

// Codes as the cases show: 0 accepted, 1 bad ASCII framing (no colon, no CR LF, a non-hex digit),
// 2 bad checksum, 3 unknown protocol, 4 too short or an even ASCII length. The shortest ASCII
// frame accepted is 11 characters, which decode to 4 bytes. Lower-case hex is accepted.
const ValidationCase validationCases[] = {
    {"RtuGood",
     ModbusProtocolRtu,
     {0x01, 0x03, 0x00, 0x02, 0x00, 0x01, 0x25, 0xCA},
     0,
     {0x01, 0x03, 0x00, 0x02, 0x00, 0x01, 0x25, 0xCA}},
    {"RtuTooShort", ModbusProtocolRtu, {0x01, 0x83, 0x02, 0xC0}, 4, {}},
    {"AsciiUpperCase", ModbusProtocolAscii, asciiBytes(":010300020001F9\r\n"), 0, {1, 3, 0, 2, 0, 1, 0xF9}},
    {"AsciiLowerCase", ModbusProtocolAscii, asciiBytes(":0103021234b4\r\n"), 0, {1, 3, 2, 0x12, 0x34, 0xB4}},
    {"AsciiBadLrc", ModbusProtocolAscii, asciiBytes(":0103021234B5\r\n"), 2, {}},
    {"AsciiNoColon", ModbusProtocolAscii, asciiBytes("0103021234B4\r\n"), 1, {}},
    {"AsciiNoCrLf", ModbusProtocolAscii, asciiBytes(":0103021234B4\n\n"), 1, {}},
    {"AsciiNonHex", ModbusProtocolAscii, asciiBytes(":01030212G4B4\r\n"), 1, {}},
    {"AsciiEvenLength", ModbusProtocolAscii, asciiBytes(":0103021234B\r\n"), 4, {}},
    {"AsciiShorterThan11", ModbusProtocolAscii, asciiBytes(":0101FE\r\n"), 4, {}},
    {"AsciiShortestAccepted", ModbusProtocolAscii, asciiBytes(":010102FC\r\n"), 0, {1, 1, 2, 0xFC}},
    {"UnknownProtocol", 2, {0x01, 0x03, 0x00, 0x02, 0x00, 0x01, 0x25, 0xCA}, 3, {}},
};

INSTANTIATE_TEST_SUITE_P(Codec, Validation, testing::ValuesIn(validationCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The reply counts 2 trailing CRC bytes for RTU and 1 LRC byte for ASCII. Their values are not
// checked here, so zeros stand in.
struct ReadCheckCase {
    const char* name;
    std::uint8_t protocol;
    bool tn700;
    int byteCount;
    Bytes reply; // decoded: address .. data, then the checksum bytes the length counts
    int code;
};

class ReadReplyChecks : public testing::TestWithParam<ReadCheckCase> {};

TEST_P(ReadReplyChecks, FirstFailingCheckDecides) {
    const ReadCheckCase& c = GetParam();
    // 99 marks that nothing was written. Only lrReadException may set exceptionCode, and then to
    // byte 2 of the reply.
    std::uint32_t exceptionCode = 99;
    EXPECT_EQ(CheckReadReply(c.protocol, c.tn700, 1, c.byteCount, c.reply.data(), static_cast<int>(c.reply.size()),
                             exceptionCode),
              c.code);
    EXPECT_EQ(exceptionCode, c.code == lrReadException ? c.reply[2] : 99u);
}

// Order of checks: address first, even before an exception reply, then function, then byte count,
// then length. An odd request of 3 bytes expects a count of 4. In TN700 mode any count is
// accepted, here with one byte past the CRC, but the announced data must be present.
const ReadCheckCase readCheckCases[] = {
    {"Accepted", ModbusProtocolRtu, false, 2, {1, 3, 2, 0x12, 0x34, 0, 0}, lrSuccess},
    {"AcceptedAscii", ModbusProtocolAscii, false, 2, {1, 3, 2, 0x12, 0x34, 0}, lrSuccess},
    {"OddCountPadded", ModbusProtocolRtu, false, 3, {1, 3, 4, 0, 0xAA, 0xBB, 0xCC, 0, 0}, lrSuccess},
    {"WrongAddressBeforeException", ModbusProtocolRtu, false, 2, {2, 0x83, 2, 0, 0}, lrWrongAddress},
    {"Exception", ModbusProtocolRtu, false, 2, {1, 0x83, 2, 0, 0}, lrReadException},
    {"WrongFunction", ModbusProtocolRtu, false, 2, {1, 0x10, 2, 0x12, 0x34, 0, 0}, lrWrongFunction},
    {"WrongCount", ModbusProtocolRtu, false, 2, {1, 3, 4, 1, 2, 3, 4, 0, 0}, lrWrongNumberOfBytes},
    {"WrongLengthRtu", ModbusProtocolRtu, false, 2, {1, 3, 2, 0x12, 0x34, 0}, lrWrongLength},
    {"WrongLengthAscii", ModbusProtocolAscii, false, 2, {1, 3, 2, 0x12, 0x34, 0, 0}, lrWrongLength},
    {"Tn700AnyCount", ModbusProtocolRtu, true, 2, {1, 3, 4, 1, 2, 3, 4, 0, 0, 0xEE}, lrSuccess},
    {"Tn700AnnouncedDataMissing", ModbusProtocolRtu, true, 2, {1, 3, 6, 1, 2, 0, 0}, lrWrongLength},
};

INSTANTIATE_TEST_SUITE_P(Codec, ReadReplyChecks, testing::ValuesIn(readCheckCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every case checks a write of 3 bytes (2 registers) at 0x90 on slave 1. An echo must be 8 bytes
// in RTU and 7 in ASCII. 5 RTU bytes are enough for an exception reply but not for an echo. Either
// register byte that is wrong gives lrWrongVariable, and either count byte that is wrong gives
// lrWrongNumberOfBytes.
TEST(WriteReplyChecks, FirstFailingCheckDecides) {
    const struct {
        Bytes reply;
        std::uint8_t protocol;
        int code;
    } cases[] = {
        {{1, 0x10, 0, 0x90, 0, 2, 0, 0}, ModbusProtocolRtu, lrSuccess},
        {{1, 0x10, 0, 0x90, 0, 2, 0}, ModbusProtocolAscii, lrSuccess},
        {{1, 0x10, 0, 0x90}, ModbusProtocolAscii, lrWrongLength},
        {{1, 0x10, 0, 0x90, 0}, ModbusProtocolRtu, lrWrongLength},
        {{1, 0x10, 0, 0x90, 0, 2, 0}, ModbusProtocolRtu, lrWrongLength},
        {{7, 0x90, 4, 0, 0}, ModbusProtocolRtu, lrWrongAddress},
        {{1, 0x90, 4, 0, 0}, ModbusProtocolRtu, lrWriteException},
        {{1, 0x03, 0, 0x90, 0, 2, 0, 0}, ModbusProtocolRtu, lrWrongFunction},
        {{1, 0x10, 0, 0x91, 0, 2, 0, 0}, ModbusProtocolRtu, lrWrongVariable},
        {{1, 0x10, 1, 0x90, 0, 2, 0, 0}, ModbusProtocolRtu, lrWrongVariable},
        {{1, 0x10, 0, 0x90, 0, 1, 0, 0}, ModbusProtocolRtu, lrWrongNumberOfBytes},
        {{1, 0x10, 0, 0x90, 1, 2, 0, 0}, ModbusProtocolRtu, lrWrongNumberOfBytes},
        {{1, 0x10, 0, 0x90, 0, 2, 0, 0, 0}, ModbusProtocolRtu, lrWrongLength},
        {{1, 0x10, 0, 0x90, 0, 2, 0, 0}, ModbusProtocolAscii, lrWrongLength},
    };
    for (const auto& c : cases) {
        std::uint32_t exceptionCode = 99;
        EXPECT_EQ(
            CheckWriteReply(c.protocol, 1, 0x90, 3, c.reply.data(), static_cast<int>(c.reply.size()), exceptionCode),
            c.code)
            << testing::PrintToString(c.reply);
        // The exception code 4 comes from byte 2 of the 0x90 reply. Every other outcome must leave
        // the 99 in place.
        EXPECT_EQ(exceptionCode, c.code == lrWriteException ? 4u : 99u);
    }
}

// The last byteCount bytes of the announced data are stored in reverse, so a leading pad is
// dropped whether or not the reply has one. In TN700 mode, short data is zero-filled and longer
// data keeps only its last bytes.
TEST(StoredReadData, ReversesAndDropsThePad) {
    const struct {
        const char* name;
        bool tn700;
        int byteCount;
        Bytes reply;
        Bytes expected;
    } cases[] = {
        {"Even", false, 2, {1, 3, 2, 0x12, 0x34}, {0x34, 0x12}},
        {"OddDropsPad", false, 3, {1, 3, 4, 0x00, 0xAA, 0xBB, 0xCC}, {0xCC, 0xBB, 0xAA}},
        {"OddUnpaddedReply", false, 3, {1, 3, 3, 0xAA, 0xBB, 0xCC, 0x11, 0x22}, {0xCC, 0xBB, 0xAA}},
        {"Tn700Shorter", true, 4, {1, 3, 2, 0x12, 0x34}, {0x34, 0x12, 0x00, 0x00}},
        {"Tn700LongerIsCut", true, 2, {1, 3, 4, 0x11, 0x22, 0x33, 0x44}, {0x44, 0x33}},
    };
    for (const auto& c : cases) {
        // One spare byte past byteCount holds 0xEE, so any write beyond the value buffer shows up.
        Bytes value(static_cast<std::size_t>(c.byteCount) + 1, 0xEE);
        StoreReadData(c.tn700, c.byteCount, c.reply.data(), value.data());
        EXPECT_EQ(Bytes(value.begin(), value.end() - 1), c.expected) << c.name;
        EXPECT_EQ(value.back(), 0xEE) << c.name << ": wrote past the buffer";
    }
}

// RTU bytes are traced as hex, each followed by a space. In ASCII the colon and the hex pairs are
// spaced apart, and CR and LF are shown escaped.
TEST(Trace, RtuAndAsciiForms) {
    const Bytes rtu{0x01, 0x03, 0x00, 0x02, 0x00, 0x01, 0x25, 0xCA};
    EXPECT_EQ(FormatTraceBytes(ModbusProtocolRtu, rtu.data(), 8), QStringLiteral("01 03 00 02 00 01 25 CA "));
    const Bytes ascii = asciiBytes(":010300020001F9\r\n");
    EXPECT_EQ(FormatTraceBytes(ModbusProtocolAscii, ascii.data(), static_cast<int>(ascii.size())),
              QStringLiteral(": 01 03 00 02 00 01 F9  \\r \\n"));
}

} // namespace
