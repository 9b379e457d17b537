#pragma once

#include "ComPortMap.h"
#include "PortSettings.h"
#include "SerialPortResolver.h"

#include <QString>
#include <QStringList>

class LinkSettings;
class TModThread;
struct LinkOptions;

// The port a run opens and how: the settings file read, the options over it, the COM number and its device.
struct LinkPlan {
    // Empty when the plan can be followed; otherwise why not (bad settings file, no port named).
    QString error{};
    // The settings file the run reads: the window's, or the one given with --settings.
    QString settingsPath{};
    // Values of the settings file that are not taken as they stand, each with the value used instead.
    QStringList warnings{};
    // The line settings the run starts with, as the settings hold them, for what the run reports.
    PortSettings line{};
    int comNumber = 0;
    SerialPortResolver resolver{};
    // The ports as the window numbers them now, for the reason a port would not open.
    QList<ComPort> ports{};
    // How the port is named to the technician: "COM3 (/dev/ttyUSB0)", or the path alone.
    QString shownName{};
};

// Reads the settings file (the window's unless options name one) into settings, with the options over it, and chooses
// the port: a device path or a network address becomes COM1 of a table of its own; a COM name is numbered as the
// window numbers it, [Ports] mappings included. settings then name the port's COM number and the bus address of the
// options.
LinkPlan planLink(const LinkOptions& options, LinkSettings& settings);

// Configures the link from settings and opens the plan's port; false with the system's reason in error.
bool openLink(TModThread& link, const LinkSettings& settings, const LinkPlan& plan, QString& error);
