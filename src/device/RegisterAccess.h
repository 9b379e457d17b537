#pragma once

#include "DeviceContext.h"

#include <QString>
#include <cstdint>

// One parameter's value in the instrument's registers: n bytes (1 to 6) carried most significant byte first across
// ceil(n/2) registers, right-aligned, so an odd count leaves the first register's high byte unused.
namespace RegisterAccess {

// Reads n bytes at reg from the instrument at the current bus address. The value is 0 after a failure. True on
// success.
bool read(DeviceContext& context, int reg, int byteCount, std::uint64_t& value);
// Writes the low n bytes of value at reg.
bool write(DeviceContext& context, int reg, int byteCount, std::uint64_t value);

// What went wrong with the last transaction, as the transfer prompts and reports show it: the exception's text after
// an exception reply, otherwise the link's own result text (time-out, corrupted reply, busy link).
QString failureText(const DeviceContext& context);

} // namespace RegisterAccess
