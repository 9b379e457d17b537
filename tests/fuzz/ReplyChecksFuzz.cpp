// The link's checks of a received reply, as the transaction engine runs them: frame validation (RTU and ASCII), the
// acceptance checks of a read or write reply and the storing of read data. The reply is held in a buffer of exactly
// its own length, so that a check reading past the reply is caught.
#include "ModbusCodec.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// The request the reply answers, taken from the first bytes of the input.
struct Request {
    std::uint8_t protocol;
    bool tn700;
    bool write;
    std::uint8_t slave;
    std::uint16_t reg;
    int byteCount;
};

constexpr std::size_t RequestBytes = 5;

Request requestOf(const std::uint8_t* data) {
    return {.protocol = static_cast<std::uint8_t>(data[0] & 1),
            .tn700 = (data[0] & 2) != 0,
            .write = (data[0] & 4) != 0,
            .slave = data[1],
            .reg = static_cast<std::uint16_t>(data[2] << 8 | data[3]),
            .byteCount = data[4] % 254 + 1};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < RequestBytes)
        return 0;
    const Request request = requestOf(data);
    const int capacity = ReplyReadCapacity(request.protocol, request.write, request.byteCount);
    const std::size_t received = std::min(size - RequestBytes, static_cast<std::size_t>(capacity));
    if (received == 0)
        return 0;
    std::vector<std::uint8_t> reply(data + RequestBytes, data + RequestBytes + received);
    int length = static_cast<int>(reply.size());
    FormatTraceBytes(request.protocol, reply.data(), length);
    if (ValidateResponse(request.protocol, reply.data(), length) != 0)
        return 0;
    if (length < 1 || length > static_cast<int>(received))
        std::abort();
    // What ASCII decoding left behind the decoded bytes is no longer part of the reply: a buffer of their own.
    reply = std::vector<std::uint8_t>(reply.begin(), reply.begin() + length);
    std::uint32_t exceptionCode = 0;
    const LastResultCode check = request.write ? CheckWriteReply(request.protocol, request.slave, request.reg,
                                                                 request.byteCount, reply.data(), length, exceptionCode)
                                               : CheckReadReply(request.protocol, request.tn700, request.slave,
                                                                request.byteCount, reply.data(), length, exceptionCode);
    if (check == lrSuccess && !request.write) {
        std::vector<std::uint8_t> value(static_cast<std::size_t>(request.byteCount));
        StoreReadData(request.tn700, request.byteCount, reply.data(), value.data());
    }
    return 0;
}
