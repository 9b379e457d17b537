#pragma once

#include "SerialPortDiscovery.h"
#include "SerialPortResolver.h"

#include <QList>
#include <QMap>
#include <QString>

class ProfileFile;
struct NetworkAddress;

// A COM port as the port setup dialog offers it.
struct ComPort {
    // 1..255: the item "COM" + number.
    int number = 0;
    // What the link opens: a device node, a /dev/serial/by-id link, or any path the operator mapped (a pty link).
    QString devicePath{};
    // The adapter's manufacturer and product, when the system knows them.
    QString description{};

    bool operator==(const ComPort&) const = default;
};

// Gives serial ports the COM numbers operators know them by, and keeps those numbers stable:
// - Every line "COMn=path" of the settings file's [Ports] section puts that path under COMn. The operator writes such
//   lines for ports the system does not report (a pty link of the simulator, a symlink of his own); the map writes
//   them for the adapters it numbered itself. An entry whose path is absent now keeps its number reserved, so a
//   replugged adapter gets its old number back.
// - A built-in UART ttySk that no entry names is COM(k+1), as on the PCs its operators come from.
// - Any other port (and a ttySk whose number is taken) is new: it gets the lowest free number, and the map remembers
//   it by its stable path (its /dev/serial/by-id name where it has one) until the assignments are stored.
// - A path may be a network address ("COM9=tcp://10.0.0.5:502", see NetworkAddress): that port is always present.
class ComPortMap {
public:
    static constexpr int MaxComNumber = 255;
    static inline const QString SectionName = QStringLiteral("Ports");

    // Replaces the assignments with the "COMn=path" lines of the [Ports] section; other keys there are ignored.
    void loadAssignments(const ProfileFile& profile);
    // Writes the assignments into the [Ports] section, removing "COMn" keys that are no longer assigned and leaving
    // every other line of the profile as it was.
    void storeAssignments(ProfileFile& profile) const;

    // The ports present now, by COM number. Adapters seen for the first time are numbered and remembered.
    QList<ComPort> resolve(const QList<SystemSerialPort>& systemPorts);

    // The table the link opens ports by: each port's COM number to its path.
    static SerialPortResolver resolverOf(const QList<ComPort>& ports);

    // COM number to path, as the [Ports] section holds it.
    const QMap<int, QString>& assignments() const { return m_assignments; }

    // The COM number of a network address the operator entered: the number it is mapped to already, else the lowest
    // number neither mapped nor in taken (the ports present), from now on mapped to it. 0 when all are taken.
    int assignNetworkAddress(const QString& address, const QList<int>& taken);
    // How a network port is described in the port list: its transport.
    static QString networkDescription(const NetworkAddress& address);

    // n for a text "COMn" (any case) with n in 1..MaxComNumber, else 0.
    static int comNumber(const QString& name);

private:
    int lowestFreeNumber(const QList<int>& used) const;

    QMap<int, QString> m_assignments{};
};
