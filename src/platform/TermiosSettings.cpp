/*
 * Starts from cfmakeraw, then clears the size, parity, stop-bit and hardware flow flags before
 * setting them, so nothing from an earlier configuration lingers.
 */
#include "TermiosSettings.h"

void applyLineSettings(termios& tio, const SerialLineSettings& settings, bool pseudoTerminal) {
    cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cflag &= ~(CRTSCTS | CSIZE | PARENB | PARODD | CSTOPB);
    tio.c_cflag |= settings.dataBits == 7 && !pseudoTerminal ? CS7 : CS8;
    if (settings.stopBits == 2)
        tio.c_cflag |= CSTOPB;
    // Any parity other than 'E' or 'O' leaves PARENB off.
    if (!pseudoTerminal && settings.parity == 'E')
        tio.c_cflag |= PARENB;
    else if (!pseudoTerminal && settings.parity == 'O')
        tio.c_cflag |= PARENB | PARODD;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
}
