/*
 * Reads termios2, replaces the CBAUD constant with BOTHER and puts the rate in both speed fields,
 * then writes it back; a failing ioctl returns its errno.
 */
#include "SerialBaudRate.h"

#include <asm/termbits.h>
#include <cerrno>
#include <sys/ioctl.h>

int setArbitraryBaudRate(int fd, int baudRate) {
    struct termios2 tio {};
    if (ioctl(fd, TCGETS2, &tio) != 0)
        return errno;
    tio.c_cflag &= ~CBAUD;
    tio.c_cflag |= BOTHER;
    tio.c_ispeed = static_cast<speed_t>(baudRate);
    tio.c_ospeed = static_cast<speed_t>(baudRate);
    if (ioctl(fd, TCSETS2, &tio) != 0)
        return errno;
    return 0;
}
