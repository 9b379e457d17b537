#pragma once

#include <QMap>
#include <QString>

// Maps the COM numbers the operator chooses (1..255) to device paths, so the link opens ports by number without
// knowing how they were numbered (the ports library's ComPortMap fills the table).
class SerialPortResolver {
public:
    SerialPortResolver() = default;
    explicit SerialPortResolver(QMap<int, QString> table) : m_table(std::move(table)) {}

    // The device path of a COM number, or an empty text when the number is not mapped.
    QString devicePath(int comNumber) const { return m_table.value(comNumber); }
    void setDevicePath(int comNumber, const QString& path) { m_table.insert(comNumber, path); }
    const QMap<int, QString>& table() const { return m_table; }

private:
    QMap<int, QString> m_table;
};
