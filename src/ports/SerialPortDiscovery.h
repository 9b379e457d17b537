#pragma once

#include <QList>
#include <QString>

// Where the serial ports are looked for. Tests point these at a fake tree in a temporary folder.
struct SerialPortRoots {
    // One entry per tty; the ones with a "device" link belong to hardware.
    QString ttyClassDir = QStringLiteral("/sys/class/tty");
    // Device nodes, named like the tty entries.
    QString deviceDir = QStringLiteral("/dev");
    // udev's stable names of adapters, links to the device nodes.
    QString byIdDir = QStringLiteral("/dev/serial/by-id");
};

// A serial port the system reports.
struct SystemSerialPort {
    // Kernel name, for example ttyUSB0.
    QString name{};
    // Device node, for example /dev/ttyUSB0.
    QString devicePath{};
    // The name that survives replugging and reboots: the adapter's /dev/serial/by-id link where it has one, else the
    // device node.
    QString stablePath{};
    // Manufacturer and product of the adapter as its USB descriptors give them; empty when there are none.
    QString description{};

    bool operator==(const SystemSerialPort&) const = default;
};

// The system's serial ports, ordered by kernel name. A tty counts when it has a device behind it and a device node;
// ports whose UART type reads 0 are the placeholders the 8250 driver registers whether or not a UART is fitted, and
// are left out. ok, when given, tells whether the tty class folder could be read at all.
QList<SystemSerialPort> scanSystemSerialPorts(const SerialPortRoots& roots = {}, bool* ok = nullptr);
