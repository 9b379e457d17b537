#pragma once

#include "DeviceContext.h"

#include <QString>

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

} // namespace RuntimeReadout
