/*
 * Turns a failed open's errno into a message for the technician in two steps. portOpenFacts
 * gathers this machine's facts: the device node's owning group, whether the process has that
 * group, and which mapped ports have a device now. classifyPortOpenError then words those facts by
 * errno, so every case can be tested without a real device, and portOpenErrorText chains the two.
 */
#include "PortOpenError.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <cstring>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Serial devices belong to this group on Debian and its kin; its members may open them.
const QString SerialGroup = QStringLiteral("dialout");

QString groupName(gid_t group) {
    // For a gid with no group entry the name is empty, and an empty name never equals SerialGroup.
    const struct group* entry = getgrgid(group);
    return entry ? QString::fromLocal8Bit(entry->gr_name) : QString();
}

bool processHasGroup(gid_t group) {
    // The effective group is checked on its own, apart from the supplementary list getgroups
    // returns.
    if (getegid() == group)
        return true;
    // A call with size 0 only counts the supplementary groups; the second call fills them in. If
    // that second call fails it returns -1, and the loop then does not run.
    const int count = getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    const int filled = getgroups(count, groups.data());
    for (int i = 0; i < filled; ++i) {
        if (groups[static_cast<std::size_t>(i)] == group)
            return true;
    }
    return false;
}

} // namespace

PortOpenError classifyPortOpenError(const PortOpenFacts& facts) {
    const QString system = QString::fromLocal8Bit(std::strerror(facts.error));
    switch (facts.error) {
    case EACCES:
    case EPERM:
        // The usermod fix helps only where the node's group is the serial group and the user lacks it; elsewhere it
        // would send the technician the wrong way.
        if (facts.nodeGroup == SerialGroup && !facts.userInNodeGroup)
            return {PortOpenProblem::Permission,
                    QStringLiteral("%1: the port belongs to the group %2, which this user is not in: run "
                                   "\"sudo usermod -aG %2 $USER\", then log in again")
                        .arg(system, SerialGroup)};
        // Any other owning group, or a user already in dialout, gets the bare system text, because
        // the usermod advice would not help.
        return {PortOpenProblem::Permission, system};
    case EBUSY:
        return {PortOpenProblem::Busy, system + QStringLiteral(": another program uses the port")};
    case ENOENT:
    case ENODEV:
    case ENXIO: {
        QStringList present;
        // Listed in the order of ports, e.g. "No such file or directory: the ports that exist now
        // are COM1, COM4".
        for (const int number : facts.presentComNumbers)
            present << QStringLiteral("COM%1").arg(number);
        return {
            PortOpenProblem::Missing,
            system +
                (present.isEmpty()
                     ? QStringLiteral(": no serial port exists now")
                     : QStringLiteral(": the ports that exist now are %1").arg(present.join(QStringLiteral(", "))))};
    }
    default:
        return {PortOpenProblem::Other, system};
    }
}

PortOpenFacts portOpenFacts(int error, const QString& devicePath, const QList<ComPort>& ports) {
    PortOpenFacts facts{.error = error};
    struct stat node {};
    // When the path is empty or stat fails, nodeGroup stays empty and userInNodeGroup false, so a
    // permission error then gets the bare system text.
    if (!devicePath.isEmpty() && ::stat(QFile::encodeName(devicePath).constData(), &node) == 0) {
        facts.nodeGroup = groupName(node.st_gid);
        facts.userInNodeGroup = processHasGroup(node.st_gid);
    }
    for (const ComPort& port : ports) {
        if (QFileInfo::exists(port.devicePath))
            facts.presentComNumbers << port.number;
    }
    return facts;
}

QString portOpenErrorText(int error, const QString& devicePath, const QList<ComPort>& ports) {
    return classifyPortOpenError(portOpenFacts(error, devicePath, ports)).text;
}
