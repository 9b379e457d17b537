#pragma once

#include <cstdint>
#include <span>

namespace sim {

/// What a field of the register map is to the instrument. Settings are plain stored values; the others are
/// computed on read or act on write.
enum class FieldRole : std::uint8_t {
    Setting,
    SerialNumber,
    ModelCode,
    FirmwareVersion,
    VariantLetter,
    ClockTime,
    ClockDate,
    FlowRate,
    Total,
    AccumulatedTotal,
    LinearisationEntry,
    RestartCommand,
};

/// The check a written value must pass; a value that fails it is refused with exception 3.
enum class FieldCheck : std::uint8_t {
    Range,
    TimeHhmm,
    TimeHhmmss,
    DateYymmdd,
    ZeroOnly,
    RestartKey,
};

/// Which models have the field; reads or writes on a model without it get exception 2.
enum class Availability : std::uint8_t {
    All,
    Linearisation,
    Logging,
};

/// One value of the instrument: `bytes` bytes, most significant first, right-aligned in ceil(bytes/2) holding
/// registers from `reg` on.
struct RegisterField {
    std::uint16_t reg{};
    int bytes{};
    const char* name{};
    FieldRole role{FieldRole::Setting};
    bool writable{};
    std::uint64_t initial{};
    std::uint64_t minimum{};
    std::uint64_t maximum{};
    FieldCheck check{FieldCheck::Range};
    Availability availability{Availability::All};

    constexpr int registers() const { return (bytes + 1) / 2; }
};

/// The register numbers the instrument reacts to beyond storing the value.
inline constexpr std::uint16_t RegSerialCheckCopy = 2;
inline constexpr std::uint16_t RegLinearisationSelector = 13;
inline constexpr std::uint16_t RegCommDelay = 14;
inline constexpr std::uint16_t RegRestart = 25;
inline constexpr std::uint16_t RegLineSpeed = 144;
inline constexpr std::uint16_t RegBusAddress = 145;
inline constexpr std::uint16_t RegLineMode = 146;
inline constexpr std::uint16_t RegModelCode = 160;
inline constexpr std::uint16_t RegFirmwareVersion = 162;
inline constexpr std::uint16_t RegSerialNumber = 165;
inline constexpr std::uint16_t RegVariantLetter = 173;
inline constexpr std::uint16_t RegClockTime = 176;
inline constexpr std::uint16_t RegClockDate = 179;
inline constexpr std::uint16_t RegAccumulatedTotal = 560;
inline constexpr std::uint16_t RegTotal = 566;
inline constexpr std::uint16_t RegFlowRate = 572;
inline constexpr std::uint16_t RegLinearisationEntry = 1024;
inline constexpr std::uint16_t RegLineDatabits = 1271;
inline constexpr std::uint16_t RegLineParity = 1272;
inline constexpr std::uint16_t RestartKey = 0xA50F;
inline constexpr int LinearisationEntries = 15;

/// Every field of the instrument except the data-log interface, in register order.
std::span<const RegisterField> registerMap();

/// The field covering register `reg`, or nullptr when no field covers it.
const RegisterField* fieldAt(std::uint16_t reg);

/// Baud rate of a speed choice (register 144): 1200, 2400, 4800, 9600, 9600 "HP", 19200, 38400.
int baudOfSpeedIndex(int index);
/// The speed choice of a baud rate, or -1 when the instrument cannot run at it.
int speedIndexOfBaud(int baud);

} // namespace sim
