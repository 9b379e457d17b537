/*
 * Keeps the COM number assignments, loads them from and stores them to one profile section, and
 * merges them with the serial ports the system reports. resolve reserves every assigned number
 * even when its device is absent, lists mapped devices that exist and network addresses, then
 * numbers the remaining system ports, recording an assignment for each that cannot keep its
 * built-in number. loadAssignments comes first; storeAssignments afterwards saves the numbers that
 * resolve and assignNetworkAddress added.
 */
#include "ComPortMap.h"

#include "NetworkAddress.h"
#include "ProfileFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

namespace {

// The number a built-in UART ttySk has on PCs: COM(k+1); 0 for every other port.
int builtInNumber(const QString& kernelName) {
    static const QRegularExpression uart(QStringLiteral("^ttyS(\\d{1,3})$"));
    const QRegularExpressionMatch match = uart.match(kernelName);
    if (!match.hasMatch())
        return 0;
    // ttyS0 gives 1 and ttyS4 gives 5; a number above MaxComNumber gives 0, as if the port were no
    // built-in UART.
    const int number = match.captured(1).toInt() + 1;
    return number <= ComPortMap::MaxComNumber ? number : 0;
}

} // namespace

int ComPortMap::comNumber(const QString& name) {
    if (name.size() < 4 || !name.startsWith(QStringLiteral("COM"), Qt::CaseInsensitive))
        return 0;
    const QString digits = name.mid(3);
    // Digits only, so "COM+7" and "COM 7" are refused, while "COM07" gives 7 like "COM7".
    if (!std::all_of(digits.cbegin(), digits.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return 0;
    bool ok = false;
    const int number = digits.toInt(&ok);
    return ok && number >= 1 && number <= MaxComNumber ? number : 0;
}

void ComPortMap::loadAssignments(const ProfileFile& profile) {
    m_assignments.clear();
    for (const auto& [key, value] : profile.entries(SectionName)) {
        // Keys that are no COM name and empty paths are skipped; two spellings of one number, like
        // "COM7" and "COM07", leave the path of the later line.
        const int number = comNumber(key);
        // The file is 8-bit text and a path is the file system's bytes: "/dev/serial/by-id/…Łódź…" is UTF-8 there.
        const QString path = QFile::decodeName(value.toLatin1());
        if (number != 0 && !path.isEmpty())
            m_assignments.insert(number, path);
    }
}

void ComPortMap::storeAssignments(ProfileFile& profile) const {
    const QStringList keys = profile.keys(SectionName);
    for (const QString& key : keys) {
        const int number = comNumber(key);
        // Only keys naming a number no longer assigned are removed; keys that are no COM name stay
        // in the section.
        if (number != 0 && !m_assignments.contains(number))
            profile.removeKey(SectionName, key);
    }
    for (auto it = m_assignments.cbegin(); it != m_assignments.cend(); ++it)
        profile.writeString(SectionName, QStringLiteral("COM%1").arg(it.key()),
                            QString::fromLatin1(QFile::encodeName(it.value())));
}

SerialPortResolver ComPortMap::resolverOf(const QList<ComPort>& ports) {
    SerialPortResolver resolver;
    for (const ComPort& port : ports)
        resolver.setDevicePath(port.number, port.devicePath);
    return resolver;
}

QString ComPortMap::networkDescription(const NetworkAddress& address) {
    return address.transport == NetworkAddress::Transport::ModbusTcp ? QStringLiteral("Modbus TCP")
                                                                     : QStringLiteral("serial frames over TCP");
}

int ComPortMap::assignNetworkAddress(const QString& address, const QList<int>& taken) {
    // An address already mapped, compared without regard to case, keeps its number and nothing is
    // added.
    for (auto it = m_assignments.cbegin(); it != m_assignments.cend(); ++it) {
        if (it.value().compare(address, Qt::CaseInsensitive) == 0)
            return it.key();
    }
    QList<int> used = m_assignments.keys();
    used += taken;
    // Numbers that are assigned or taken are both avoided: with assignments 1, 2, 5 and taken 3
    // the address gets 4; 0 means none was free and nothing is stored.
    const int number = lowestFreeNumber(used);
    if (number != 0)
        m_assignments.insert(number, address);
    return number;
}

int ComPortMap::lowestFreeNumber(const QList<int>& used) const {
    for (int number = 1; number <= MaxComNumber; ++number) {
        if (!used.contains(number))
            return number;
    }
    return 0;
}

QList<ComPort> ComPortMap::resolve(const QList<SystemSerialPort>& systemPorts) {
    QList<ComPort> present;
    QStringList claimed;
    // used starts with every assigned number, present or not, so the number of an unplugged device
    // is not handed to another port.
    QList<int> used = m_assignments.keys();

    const auto descriptionOf = [&systemPorts](const QString& canonicalPath) {
        for (const SystemSerialPort& port : systemPorts) {
            if (QFileInfo(port.devicePath).canonicalFilePath() == canonicalPath)
                return port.description;
        }
        return QString();
    };

    for (auto it = m_assignments.cbegin(); it != m_assignments.cend(); ++it) {
        // A network address is no file: it is there as long as it is mapped, and the connection says the rest.
        if (const std::optional<NetworkAddress> address = NetworkAddress::parse(it.value())) {
            present << ComPort{
                .number = it.key(), .devicePath = it.value(), .description = networkDescription(*address)};
            continue;
        }
        // canonicalFilePath is empty when the path does not exist, so a mapping to an absent
        // device is left out of the list but keeps its number.
        const QString canonical = QFileInfo(it.value()).canonicalFilePath();
        if (canonical.isEmpty())
            continue;
        present << ComPort{.number = it.key(), .devicePath = it.value(), .description = descriptionOf(canonical)};
        // claimed holds resolved paths, so a system port that a mapping reaches through a link,
        // such as a by-id path, is not listed a second time.
        claimed << canonical;
    }

    // Built-in UARTs whose number is free first, so that no new port takes the number they have on a PC: neither an
    // adapter whose kernel name sorts before theirs (ttyACM0) nor a UART whose own number a mapping took.
    QList<SystemSerialPort> ordered = systemPorts;
    std::stable_partition(ordered.begin(), ordered.end(), [&used](const SystemSerialPort& port) {
        const int number = builtInNumber(port.name);
        return number != 0 && !used.contains(number);
    });
    for (const SystemSerialPort& port : ordered) {
        const QString canonical = QFileInfo(port.devicePath).canonicalFilePath();
        if (claimed.contains(canonical))
            continue;
        int number = builtInNumber(port.name);
        QString path = port.devicePath;
        // With 1 used and ports ttyACM0, ttyS0, ttyS1, the order is ttyS1, ttyACM0, ttyS0: ttyS1
        // keeps COM2 under its devicePath and is not stored, ttyACM0 gets 3 and ttyS0 gets 4, both
        // stored under stablePath.
        if (number == 0 || used.contains(number)) {
            number = lowestFreeNumber(used);
            if (number == 0)
                continue;
            path = port.stablePath;
            m_assignments.insert(number, path);
        }
        used << number;
        claimed << canonical;
        present << ComPort{.number = number, .devicePath = path, .description = port.description};
    }

    // The second pass appends out of number order, so the list is sorted once at the end.
    std::sort(present.begin(), present.end(), [](const ComPort& a, const ComPort& b) { return a.number < b.number; });
    return present;
}
