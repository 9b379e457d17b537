/*
 * Performs one register read of the data-log interface and returns its bytes both as
 * zero-terminated text and as a big-endian number.
 */
#include "LogListReader.h"

#include "RegisterBus.h"

#include <algorithm>
#include <array>

LogRead LogListReader(DeviceContext& context, int reg, int count) {
    std::array<std::uint8_t, 2 * LogInterface::TextRegisters> buffer{};
    // Clamping keeps the length inside the 64-byte buffer and the 8-bit length argument. For
    // example, count 40 gives 64 bytes and count 0 gives 2.
    const int byteCount = 2 * std::clamp(count, 1, LogInterface::TextRegisters);
    context.lastLinkResult = context.bus.ReadRegisters(
        buffer.data(), context.busAddress(), static_cast<std::uint16_t>(reg), static_cast<std::uint8_t>(byteCount));
    LogRead read;
    if (context.lastLinkResult != LinkSuccess)
        return read;
    read.ok = true;
    // The link leaves the data least significant byte first, so the wire order is the buffer read backwards.
    QByteArray wire(byteCount, '\0');
    for (int i = 0; i < byteCount; ++i)
        wire[i] = static_cast<char>(buffer[static_cast<std::size_t>(byteCount - 1 - i)]);
    // Any bytes after the first zero are dropped from the text. A reply with no zero keeps all of
    // its bytes.
    const qsizetype end = wire.indexOf('\0');
    read.text = end < 0 ? wire : wire.left(end);
    // The number takes at most the first eight bytes. For example, the two-register serial read
    // gives four bytes, so the result is a 32-bit value.
    for (int i = 0; i < std::min(byteCount, 8); ++i)
        read.number = (read.number << 8) | static_cast<std::uint8_t>(wire[i]);
    return read;
}
