/*
 * Describes the instrument's holding registers as a compile-time table of fields in register
 * order, built by small helper functions that fill in roles, checks, bounds and availability.
 * fieldAt() finds the field covering a register by binary search, which works only because a
 * static_assert proves the table sorted and free of overlap. A second table maps the bus speed
 * choice to a baud rate and back.
 */
#include "SimRegisterMap.h"

#include <algorithm>
#include <array>

namespace sim {

namespace {

// The largest value `bytes` bytes hold; 8 or more bytes takes the all-ones word because shifting a
// 64-bit value by 64 is undefined. Example: 3 bytes gives (1 << 24) - 1 = 16777215.
constexpr std::uint64_t maxOfBytes(int bytes) {
    return bytes >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * bytes)) - 1;
}

// A stored number of the configuration, any value its width holds unless bounds are given.
constexpr RegisterField number(std::uint16_t reg, int bytes, const char* name, std::uint64_t initial,
                               std::uint64_t minimum = 0, std::uint64_t maximum = 0,
                               Availability availability = Availability::All) {
    // A maximum of 0 stands for "no bound given" and becomes the full width, so a setting cannot
    // be limited to exactly 0 through this helper.
    return RegisterField{.reg = reg,
                         .bytes = bytes,
                         .name = name,
                         .role = FieldRole::Setting,
                         .writable = true,
                         .initial = initial,
                         .minimum = minimum,
                         .maximum = maximum ? maximum : maxOfBytes(bytes),
                         .check = FieldCheck::Range,
                         .availability = availability};
}

// An option choice: the 0-based index of one of `choices` items.
constexpr RegisterField choice(std::uint16_t reg, int bytes, const char* name, std::uint64_t initial, int choices,
                               Availability availability = Availability::All) {
    // Allowed values run 0 to choices - 1; for example the 11 total units accept 0 to 10.
    return number(reg, bytes, name, initial, 0, static_cast<std::uint64_t>(choices - 1), availability);
}

// Computed or acting fields start at 0 and take any value of their width; the role decides what
// reads and writes do, and `check` what a write must pass.
constexpr RegisterField special(std::uint16_t reg, int bytes, const char* name, FieldRole role, bool writable,
                                FieldCheck check = FieldCheck::Range, Availability availability = Availability::All) {
    return RegisterField{.reg = reg,
                         .bytes = bytes,
                         .name = name,
                         .role = role,
                         .writable = writable,
                         .initial = 0,
                         .minimum = 0,
                         .maximum = maxOfBytes(bytes),
                         .check = check,
                         .availability = availability};
}

// A 2-byte logging setting whose written value must pass the HHMM time check instead of a plain
// range.
constexpr RegisterField timeOfDay(std::uint16_t reg, const char* name) {
    RegisterField field = number(reg, 2, name, 0, 0, 0, Availability::Logging);
    field.check = FieldCheck::TimeHhmm;
    return field;
}

// Initial values are those of a new instrument from the factory. The serial number fields are 32 bits wide (two
// registers) although the program reads three bytes of them.
constexpr std::array Fields{
    special(RegSerialCheckCopy, 4, "serial number check copy", FieldRole::SerialNumber, false),
    number(RegLinearisationSelector, 1, "linearisation entry selector", 0, 0, LinearisationEntries - 1,
           Availability::Linearisation),
    number(RegCommDelay, 2, "communication delay", 15),
    special(RegRestart, 2, "restart command", FieldRole::RestartCommand, true, FieldCheck::RestartKey),
    choice(32, 1, "total unit", 1, 11),
    choice(33, 1, "total decimals", 0, 4),
    number(34, 3, "total K-factor", 1),
    choice(37, 1, "total K-factor decimals", 0, 7),
    choice(47, 1, "total multiply factor", 0, 4),
    choice(48, 1, "flow rate unit", 2, 19),
    choice(49, 1, "flow rate interval", 1, 4),
    choice(50, 1, "flow rate decimals", 0, 4),
    number(51, 3, "flow rate K-factor", 1),
    choice(54, 1, "flow rate K-factor decimals", 0, 7),
    number(55, 1, "flow rate pulses", 10),
    number(56, 2, "flow rate cut-off", 300),
    choice(58, 1, "bargraph", 1, 2),
    number(59, 4, "bargraph rate span", 1),
    choice(64, 1, "display function", 0, 2),
    choice(67, 1, "backlight brightness", 5, 6),
    choice(80, 1, "LCD update time", 1, 6),
    choice(96, 1, "flowmeter signal", 8, 11),
    choice(112, 1, "analog output enable", 0, 2),
    number(113, 3, "analog output flow rate min", 0),
    number(116, 3, "analog output flow rate max", 99999),
    number(119, 2, "analog output cut-off", 0),
    number(120, 2, "analog output tune min", 0),
    number(122, 2, "analog output tune max", 9999),
    number(127, 1, "analog output filter", 1, 1, 255),
    number(128, 1, "pulse width", 0),
    number(130, 3, "pulse amount", 1000),
    choice(133, 1, "pulse decimals", 0, 4),
    choice(139, 1, "keylock", 1, 2),
    choice(RegLineSpeed, 1, "bus speed", 3, 7),
    number(RegBusAddress, 1, "bus address", 1, 1, 247),
    choice(RegLineMode, 1, "bus mode", 1, 3),
    special(RegModelCode, 2, "model code", FieldRole::ModelCode, false),
    special(RegFirmwareVersion, 4, "firmware version", FieldRole::FirmwareVersion, false),
    special(RegSerialNumber, 4, "serial number", FieldRole::SerialNumber, false),
    number(168, 2, "password", 7315, 0, 9999),
    number(170, 3, "tag number", 0),
    special(RegVariantLetter, 1, "variant letter", FieldRole::VariantLetter, false),
    special(RegClockTime, 4, "clock time", FieldRole::ClockTime, true, FieldCheck::TimeHhmmss, Availability::Logging),
    special(RegClockDate, 4, "clock date", FieldRole::ClockDate, true, FieldCheck::DateYymmdd, Availability::Logging),
    special(RegAccumulatedTotal, 6, "accumulated total", FieldRole::AccumulatedTotal, false),
    special(RegTotal, 6, "total", FieldRole::Total, true, FieldCheck::ZeroOnly),
    special(RegFlowRate, 4, "flow rate", FieldRole::FlowRate, false),
    choice(576, 2, "log interval", 0, 12, Availability::Logging),
    choice(577, 2, "daily log", 0, 3, Availability::Logging),
    timeOfDay(578, "daily hour 1"),
    timeOfDay(580, "daily hour 2"),
    special(RegLinearisationEntry, 6, "linearisation entry", FieldRole::LinearisationEntry, true, FieldCheck::Range,
            Availability::Linearisation),
    choice(1038, 1, "linearisation enable", 0, 2, Availability::Linearisation),
    choice(1039, 1, "linearisation decimals", 1, 4, Availability::Linearisation),
    number(1046, 3, "flowmeter K-factor", 1),
    choice(1049, 1, "flowmeter K-factor decimals", 0, 7),
    choice(1050, 1, "flowmeter unit", 1, 11),
    choice(1051, 1, "unit type", 1, 3),
    choice(RegLineDatabits, 1, "bus data bits", 0, 2),
    choice(RegLineParity, 1, "bus parity", 0, 3),
};

// Each field must end before the next one begins. Example: the 3-byte field at 34 spans registers
// 34 and 35, so the next field may start at 36 or later; it starts at 37.
constexpr bool sortedWithoutOverlap() {
    for (std::size_t i = 1; i < Fields.size(); ++i) {
        if (Fields[i - 1].reg + Fields[i - 1].registers() > Fields[i].reg)
            return false;
    }
    return true;
}
// Checked at compile time, so a table edit that breaks the order fails the build instead of making
// fieldAt() miss fields.
static_assert(sortedWithoutOverlap(), "register map fields must be sorted and must not overlap");

// Speed choices 3 and 4 both run at 9600, so a reverse lookup of 9600 finds only the first.
constexpr std::array SpeedBauds{1200, 2400, 4800, 9600, 9600, 19200, 38400};

} // namespace

std::span<const RegisterField> registerMap() {
    return Fields;
}

// upper_bound returns the first field starting after `reg`, so the one before it is the last field
// starting at or below `reg`; it covers `reg` only if `reg` falls within its register span.
const RegisterField* fieldAt(std::uint16_t reg) {
    const auto after = std::upper_bound(Fields.begin(), Fields.end(), reg,
                                        [](std::uint16_t r, const RegisterField& field) { return r < field.reg; });
    // `reg` lies below the first field, for example register 0 or 1.
    if (after == Fields.begin())
        return nullptr;
    const RegisterField& field = *(after - 1);
    // Example: register 35 lands on the field at 34, which spans 34 and 35, and is found; register
    // 36 lands on the same field but lies past its end, giving nullptr.
    return reg < field.reg + field.registers() ? &field : nullptr;
}

// Any index outside 0 to 6 gives 0 rather than reading past the table.
int baudOfSpeedIndex(int index) {
    return index >= 0 && index < static_cast<int>(SpeedBauds.size()) ? SpeedBauds[static_cast<std::size_t>(index)] : 0;
}

int speedIndexOfBaud(int baud) {
    const auto it = std::find(SpeedBauds.begin(), SpeedBauds.end(), baud);
    // Because std::find stops at the first match, 9600 gives index 3, never 4.
    return it == SpeedBauds.end() ? -1 : static_cast<int>(it - SpeedBauds.begin());
}

} // namespace sim
