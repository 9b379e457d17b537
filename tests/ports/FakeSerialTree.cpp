/*
 * Builds the fake sysfs and /dev tree and the pseudo-terminal pair declared in the header, and
 * prints ports readably for test failures. Each add method creates what it needs inside the
 * temporary folder: the sysfs class entry, a device directory linked from it where there is
 * hardware, and an empty file for the device node. remove deletes the class entry, node and by-id
 * link again. PtyPair holds a pseudo-terminal master descriptor from construction until
 * destruction.
 */
#include "FakeSerialTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

FakeSerialTree::FakeSerialTree() {
    // Both scan roots exist from the start, so a scan of a tree with no ports finds empty folders
    // rather than missing ones.
    QDir(m_dir.path()).mkpath(QStringLiteral("sys/class/tty"));
    QDir(m_dir.path()).mkpath(QStringLiteral("dev/serial/by-id"));
}

SerialPortRoots FakeSerialTree::roots() const {
    return SerialPortRoots{.ttyClassDir = path(QStringLiteral("sys/class/tty")),
                           .deviceDir = path(QStringLiteral("dev")),
                           .byIdDir = path(QStringLiteral("dev/serial/by-id"))};
}

QString FakeSerialTree::devicePath(const QString& name) const {
    return path(QStringLiteral("dev/") + name);
}

void FakeSerialTree::makeFile(const QString& relative, const QByteArray& content) {
    const QString full = path(relative);
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile file(full);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
}

void FakeSerialTree::makeLink(const QString& target, const QString& relativeLink) {
    const QString full = path(relativeLink);
    QDir().mkpath(QFileInfo(full).absolutePath());
    // QFile::link does not overwrite an existing file, so any old link is removed first and adding
    // the same name again replaces it.
    QFile::remove(full);
    QFile::link(target, full);
}

void FakeSerialTree::addVirtualTty(const QString& name) {
    // A class entry with no device link and no type file: a tty without hardware.
    QDir().mkpath(path(QStringLiteral("sys/class/tty/") + name));
    makeFile(QStringLiteral("dev/") + name);
}

void FakeSerialTree::addUart(const QString& name, int type) {
    const QString device = QStringLiteral("sys/devices/platform/serial8250/") + name;
    QDir().mkpath(path(device));
    makeLink(path(device), QStringLiteral("sys/class/tty/%1/device").arg(name));
    // The type is written as a number followed by a newline, as sysfs attributes read.
    makeFile(QStringLiteral("sys/class/tty/%1/type").arg(name), QByteArray::number(type) + '\n');
    makeFile(QStringLiteral("dev/") + name);
}

void FakeSerialTree::addUsbAdapter(const QString& name, int descriptorLevels, const QString& manufacturer,
                                   const QString& product, const QString& byIdName) {
    // The counter gives each adapter its own USB device folder: the second adapter gets usb1/1-2
    // with interface 1-2:1.0.
    const QString usbDevice = QStringLiteral("sys/devices/pci0000:00/usb1/1-%1").arg(++m_usbCount);
    QString device = usbDevice + QStringLiteral("/1-%1:1.0").arg(m_usbCount);
    // With two levels the tty's device sits in a child folder named after the tty, so the
    // descriptors are two levels up; otherwise the interface folder itself is the device.
    if (descriptorLevels == 2)
        device += u'/' + name;
    QDir().mkpath(path(device));
    // An empty manufacturer or product leaves that descriptor file out.
    if (!manufacturer.isEmpty())
        makeFile(usbDevice + QStringLiteral("/manufacturer"), manufacturer.toUtf8() + '\n');
    if (!product.isEmpty())
        makeFile(usbDevice + QStringLiteral("/product"), product.toUtf8() + '\n');
    makeLink(path(device), QStringLiteral("sys/class/tty/%1/device").arg(name));
    makeFile(QStringLiteral("dev/") + name);
    if (!byIdName.isEmpty())
        makeLink(devicePath(name), QStringLiteral("dev/serial/by-id/") + byIdName);
}

void FakeSerialTree::remove(const QString& name, const QString& byIdName) {
    // Only the class entry goes; the adapter's folder under sys/devices stays but is no longer
    // linked.
    QDir(path(QStringLiteral("sys/class/tty/") + name)).removeRecursively();
    QFile::remove(devicePath(name));
    if (!byIdName.isEmpty())
        QFile::remove(path(QStringLiteral("dev/serial/by-id/") + byIdName));
}

void FakeSerialTree::attachDevice(const QString& name, const QString& target) {
    // The plain node file is replaced by a link, so opening the port opens the target.
    QFile::remove(devicePath(name));
    QFile::link(target, devicePath(name));
}

// O_NOCTTY keeps the master from becoming the test process's controlling terminal.
PtyPair::PtyPair() : m_master(posix_openpt(O_RDWR | O_NOCTTY)) {
    if (m_master < 0)
        return;
    // The slave side can only be opened after grantpt and unlockpt succeed. On failure the master
    // is closed and set to -1, so isValid() reports false.
    if (grantpt(m_master) != 0 || unlockpt(m_master) != 0) {
        ::close(m_master);
        m_master = -1;
        return;
    }
    m_slavePath = QString::fromLocal8Bit(ptsname(m_master));
}

bool PtyPair::send(const QByteArray& bytes) const {
    // Reports success only if the single write took every byte; a short write gives false.
    return m_master >= 0 && ::write(m_master, bytes.constData(), static_cast<size_t>(bytes.size())) == bytes.size();
}

PtyPair::~PtyPair() {
    if (m_master >= 0)
        ::close(m_master);
}

// gtest uses these in failure messages instead of dumping the raw bytes of the struct.
void PrintTo(const SystemSerialPort& port, std::ostream* out) {
    *out << port.name.toStdString() << " " << port.devicePath.toStdString() << " " << port.stablePath.toStdString()
         << " \"" << port.description.toStdString() << "\"";
}

void PrintTo(const ComPort& port, std::ostream* out) {
    *out << "COM" << port.number << "=" << port.devicePath.toStdString() << " \"" << port.description.toStdString()
         << "\"";
}
