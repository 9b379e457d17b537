#pragma once

#include <QMap>
#include <QString>

// Maps the COM numbers the operator chooses (1..255) to device paths. One place, so that port discovery and
// user-defined mappings can later fill the table without touching the link.
class SerialPortResolver {
public:
    // The conventional Linux names: COM1..COM4 the on-board ports /dev/ttyS0..3, COM5..COM12 USB adapters
    // /dev/ttyUSB0..7, COM13..COM20 USB modems /dev/ttyACM0..7.
    static SerialPortResolver standard();

    SerialPortResolver() = default;
    explicit SerialPortResolver(QMap<int, QString> table) : m_table(std::move(table)) {}

    // The device path of a COM number, or an empty text when the number is not mapped.
    QString devicePath(int comNumber) const { return m_table.value(comNumber); }
    void setDevicePath(int comNumber, const QString& path) { m_table.insert(comNumber, path); }
    const QMap<int, QString>& table() const { return m_table; }

private:
    QMap<int, QString> m_table;
};
