#pragma once

#include "DeviceContext.h"

#include <QString>
#include <cstdint>
#include <optional>

// The identity check before an operation and the three runtime values.
namespace RuntimeReadout {

enum class Instrument { Same, Different, NoAnswer };

// Reads the serial number check copy (register 2) and compares it with DeviceMode. found receives the number read.
Instrument CheckSameInstrument(DeviceContext& context, quint32* found = nullptr);
// The message of a failed check, shown in an error box titled title.
void showCheckFailure(DeviceContext& context, Instrument outcome, quint32 found, const QString& title);

// Reads flow rate, total and accumulated total and shows them with their implied decimals; false (and no display
// changed) when a read failed.
bool ReadRuntimeValues(DeviceContext& context);

// What the runtime values need of the instrument's configuration, as the instrument holds it: the implied decimals
// and the units.
struct Format {
    int flowRateDecimals = 0;
    int totalDecimals = 0;
    // "L / Min"; "/ Min" without a unit.
    QString flowRateUnit{};
    // "L"; empty without a unit.
    QString totalUnit{};
    bool operator==(const Format&) const = default;
};

// The registers of the format: total unit and decimals (32, 33) in one request, flow rate unit, interval and decimals
// (48 to 50) in another. Nothing else of the configuration is read and nothing is written; none after a failure.
std::optional<Format> readFormat(DeviceContext& context);

// One reading of the three runtime values, as the instrument counts them.
struct Sample {
    std::int32_t flowRate = 0;
    std::uint64_t total = 0;
    std::uint64_t accumulatedTotal = 0;
};

// Reads flow rate (572), total (566) and accumulated total (560), one request each, in that order; none when one
// failed (the reads after it are not sent).
std::optional<Sample> readSample(DeviceContext& context);

// The three values as decimal texts with the format's implied decimals and the given separator.
struct SampleTexts {
    QString flowRate{};
    QString total{};
    QString accumulatedTotal{};
};
SampleTexts textsOf(const Sample& sample, const Format& format, const QString& separator);

} // namespace RuntimeReadout
