#pragma once

#include "ComPortMap.h"

#include <QList>
#include <QString>

// Why a port would not open, as the technician reads it: the system's text (strerror), and what to do about it.

// What the system says of the refused port and of the user, gathered apart from the wording so that every case can
// be tried with made-up facts.
struct PortOpenFacts {
    // The errno of the open.
    int error = 0;
    // The group that owns the device node; empty when it cannot be told (no node, no such group).
    QString nodeGroup{};
    // The program runs with that group (its own, or one of its supplementary groups).
    bool userInNodeGroup = false;
    // The COM numbers whose device is there now, in order.
    QList<int> presentComNumbers{};
};

enum class PortOpenProblem {
    // No rights to the device node.
    Permission,
    // Another program holds the port (the device is busy, or its lock is taken).
    Busy,
    // No device behind the COM number.
    Missing,
    // Anything else: the system's text alone.
    Other,
};

struct PortOpenError {
    PortOpenProblem problem = PortOpenProblem::Other;
    // "Permission denied: the port belongs to the group dialout, which this user is not in: run \"sudo usermod -aG
    // dialout $USER\", then log in again"
    QString text{};
};

PortOpenError classifyPortOpenError(const PortOpenFacts& facts);

// The facts of this machine for an open of devicePath that failed with error: the node's group from stat(), the
// process's groups, and which of ports have their device now.
PortOpenFacts portOpenFacts(int error, const QString& devicePath, const QList<ComPort>& ports);

// The reason as the technician reads it, from this machine's facts.
QString portOpenErrorText(int error, const QString& devicePath, const QList<ComPort>& ports);
