#pragma once

#include <cstdint>

namespace sim {

/// Nanoseconds one character of `characterBits` bits takes on a line at `baud`.
std::int64_t characterTimeNs(int baud, int characterBits);

/// The silence after which the instrument takes an RTU frame as ended: 3.5 character times, at least 2 ms (a
/// shorter gap cannot be told from the scheduling of the sending program).
std::int64_t rtuFrameEndNs(int baud, int characterBits);

/// The baud rate a POSIX speed constant stands for (B9600 is 9600), 0 for one this table does not know.
int baudOfSpeedConstant(unsigned speed);
/// The POSIX speed constant of a baud rate; B9600 for a rate without one.
unsigned speedConstantOfBaud(int baud);

} // namespace sim
