#pragma once

// Sets a baud rate that termios has no constant for (14400 among the link's rates) through the kernel's
// arbitrary-rate interface. Kept apart because its kernel header clashes with <termios.h>. Returns 0 or errno.
int setArbitraryBaudRate(int fd, int baudRate);
