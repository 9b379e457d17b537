#include "PortOpenError.h"

#include <cerrno>
#include <cstring>

QString portOpenErrorText(int error) {
    QString text = QString::fromLocal8Bit(std::strerror(error));
    // Serial devices belong to the dialout group; the group's rights come with the next login.
    if (error == EACCES || error == EPERM)
        text += QStringLiteral(" (add the user to the dialout group, then log in again)");
    return text;
}
