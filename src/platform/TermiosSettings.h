#pragma once

#include "SerialLine.h"

#include <termios.h>

// Puts settings into a tty's attributes: raw bytes, receiver on, modem status lines ignored, no flow control,
// character size, parity and stop bits, reads that return at once (poll() does the waiting). The baud rate is set
// apart, since some rates need the kernel's arbitrary-rate call. A pseudo-terminal refuses parity and 7-bit characters,
// so for one these stay off (8 data bits, no parity); the simulator on its other side checks neither.
void applyLineSettings(termios& tio, const SerialLineSettings& settings, bool pseudoTerminal);
