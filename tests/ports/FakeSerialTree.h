#pragma once

#include "ComPortMap.h"
#include "SerialPortDiscovery.h"

#include <QString>
#include <QTemporaryDir>
#include <ostream>

// A throw-away sysfs and /dev tree in a temporary folder, shaped like the kernel's: /sys/class/tty/<name>/device
// links into a devices tree where USB descriptors sit above the tty, device nodes are plain files, and by-id names
// are links to them.
class FakeSerialTree {
public:
    FakeSerialTree();

    bool isValid() const { return m_dir.isValid(); }
    SerialPortRoots roots() const;
    QString devicePath(const QString& name) const;

    // A tty without hardware (a virtual console).
    void addVirtualTty(const QString& name);
    // A UART of the 8250 family; type 0 is the kernel's mark for "no UART found".
    void addUart(const QString& name, int type);
    // A USB adapter: descriptors one level (ACM) or two levels (vendor driver) above the tty's device; an empty
    // byIdName gives it no stable name.
    void addUsbAdapter(const QString& name, int descriptorLevels, const QString& manufacturer, const QString& product,
                       const QString& byIdName);
    // Unplugs an adapter: its tty entry, device node and by-id link disappear.
    void remove(const QString& name, const QString& byIdName = {});
    // Makes a tty's device node a link to target (a pseudo-terminal), so that the port really opens.
    void attachDevice(const QString& name, const QString& target);

    QString path(const QString& relative) const { return m_dir.filePath(relative); }

private:
    void makeFile(const QString& relative, const QByteArray& content = {});
    void makeLink(const QString& target, const QString& relativeLink);

    QTemporaryDir m_dir;
    int m_usbCount = 0;
};

// A pseudo-terminal pair: the test holds the master side, the program opens slavePath() as its serial port.
class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool isValid() const { return m_master >= 0; }
    QString slavePath() const { return m_slavePath; }
    // Writes bytes to the program's side, as a device answering on the line; false when not all of them went.
    bool send(const QByteArray& bytes) const;

private:
    int m_master = -1;
    QString m_slavePath{};
};

// Readable forms for test failure messages.
void PrintTo(const SystemSerialPort& port, std::ostream* out);
void PrintTo(const ComPort& port, std::ostream* out);
