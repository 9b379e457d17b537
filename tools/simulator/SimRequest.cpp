/*
 * Turns a request PDU into a Request, checking its form, and turns a Request with its Reply back
 * into a reply PDU; only functions 3 and 16 are handled.
 */
#include "SimRequest.h"

#include "ModbusTypes.h"

namespace sim {

namespace {

// Modbus words are sent high byte first.
std::uint16_t wordAt(const std::uint8_t* bytes) {
    return static_cast<std::uint16_t>((bytes[0] << 8) | bytes[1]);
}

void appendWord(std::vector<std::uint8_t>& bytes, std::uint16_t word) {
    bytes.push_back(static_cast<std::uint8_t>(word >> 8));
    bytes.push_back(static_cast<std::uint8_t>(word & 0xFF));
}

} // namespace

// The request is reset first, and the function is stored before it is checked, so a caller
// journaling a refused request still sees what was asked.
int decodeRequest(const std::uint8_t* pdu, int length, Request& request) {
    request = Request{};
    if (length < 1)
        return ExceptionIllegalValue;
    request.function = pdu[0];
    if (request.function != ModbusReadHoldingRegisters && request.function != ModbusWriteMultipleRegisters)
        return ExceptionIllegalFunction;
    if (length < 5)
        return ExceptionIllegalValue;
    request.reg = wordAt(pdu + 1);
    request.count = wordAt(pdu + 3);
    if (request.function == ModbusReadHoldingRegisters)
        return length == 5 && request.count >= 1 && request.count <= 125 ? 0 : ExceptionIllegalValue;
    // For a write, the byte count must be twice the register count and the PDU exactly that long.
    // Example: 2 registers need pdu[5] = 4 and a length of 10.
    if (length < 6 || request.count < 1 || request.count > 123 || pdu[5] != 2 * request.count || length != 6 + pdu[5])
        return ExceptionIllegalValue;
    for (int i = 0; i < request.count; ++i)
        request.data.push_back(wordAt(pdu + 6 + 2 * i));
    return 0;
}

std::vector<std::uint8_t> encodeReply(const Request& request, const Reply& reply) {
    std::vector<std::uint8_t> pdu;
    // An exception reply is only two bytes, the function with its high bit set and the code.
    if (reply.exception != 0) {
        pdu.push_back(static_cast<std::uint8_t>(request.function | 0x80));
        pdu.push_back(static_cast<std::uint8_t>(reply.exception));
        return pdu;
    }
    pdu.push_back(request.function);
    if (request.function == ModbusReadHoldingRegisters) {
        // At most 125 words are read, so the byte count of 250 fits one byte.
        pdu.push_back(static_cast<std::uint8_t>(2 * reply.words.size()));
        for (std::uint16_t word : reply.words)
            appendWord(pdu, word);
    } else {
        appendWord(pdu, request.reg);
        appendWord(pdu, request.count);
    }
    return pdu;
}

} // namespace sim
