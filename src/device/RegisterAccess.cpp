/*
 * Moves one parameter's value between a 64-bit integer and the byte buffer the register bus fills
 * or sends. Every transaction stores the bus outcome in context.lastLinkResult, which failureText
 * reads afterwards to explain a failure.
 */
#include "RegisterAccess.h"

#include "RegisterBus.h"
#include "TransferReport.h"

#include <array>

namespace RegisterAccess {

bool read(DeviceContext& context, int reg, int byteCount, std::uint64_t& value) {
    // Eight bytes hold the widest value a std::uint64_t carries, so byteCount must stay within 8.
    std::array<std::uint8_t, 8> buffer{};
    value = 0;
    context.lastLinkResult = context.bus.ReadRegisters(
        buffer.data(), context.busAddress(), static_cast<std::uint16_t>(reg), static_cast<std::uint8_t>(byteCount));
    // On success, the loop takes the highest buffer index first. For example, buffer {0x34, 0x12}
    // with byteCount 2 gives 0x12, then (0x12 << 8) | 0x34 = 0x1234.
    if (context.lastLinkResult != LinkSuccess)
        return false;
    // The link leaves the value least significant byte first.
    for (int i = byteCount - 1; i >= 0; --i)
        value = (value << 8) | buffer[static_cast<std::size_t>(i)];
    return true;
}

bool write(DeviceContext& context, int reg, int byteCount, std::uint64_t value) {
    std::array<std::uint8_t, 8> buffer{};
    // Lays value out low byte first, the layout read() decodes. For example, 0x1234 with 2 bytes
    // gives {0x34, 0x12}. Bits above byteCount bytes are dropped.
    for (int i = 0; i < byteCount; ++i)
        buffer[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    context.lastLinkResult = context.bus.WriteRegisters(
        buffer.data(), context.busAddress(), static_cast<std::uint16_t>(reg), static_cast<std::uint8_t>(byteCount));
    return context.lastLinkResult == LinkSuccess;
}

QString failureText(const DeviceContext& context) {
    // A busy link sent nothing, so the bus's last result would describe an earlier transaction and
    // is not consulted.
    if (context.lastLinkResult == LinkBusy)
        return QStringLiteral("Link busy, nothing sent");
    const LastResultCode lastResult = context.bus.lastResult();
    if (lastResult == lrReadException || lastResult == lrWriteException)
        return TransferReport::exceptionText(context.bus.exceptionCode());
    QString text = RegisterBus::resultTextOf(lastResult, context.bus.exceptionCode());
    // The bus's result text carries this prefix; it is removed so only the cause is shown.
    text.remove(QStringLiteral("Last Result: "));
    return text;
}

} // namespace RegisterAccess
