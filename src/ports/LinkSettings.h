#pragma once

#include "ComPortMap.h"
#include "PortSettings.h"
#include "SettingsFile.h"

#include <QFlags>
#include <QObject>
#include <QStringList>

// The link's settings, one object for the window and duzozar-cli: the port and its line settings (PortSettings), the
// bus address the operations send to, and "Lock settings". The port setup dialog shows and edits it, the link is
// configured from it (LinkBinding), and following the instrument during a write changes it (LinkFollow).
//
// "Lock settings" keeps the port and line settings as the operator set them: what the program proposes (the settings
// file, the window's presets, the instrument's new bus settings) leaves them alone. The operator's own changes and the
// bus address are taken all the same.
class LinkSettings : public QObject {
    Q_OBJECT

public:
    enum class Field : unsigned {
        Port = 1U << 0,
        Framing = 1U << 1,
        Speed = 1U << 2,
        DataBits = 1U << 3,
        Parity = 1U << 4,
        StopBits = 1U << 5,
        Tries = 1U << 6,
        ResponseTimeOut = 1U << 7,
        RtuTimeOut = 1U << 8,
        FastReplies = 1U << 9,
        BusAddress = 1U << 10,
        Lock = 1U << 11,
    };
    Q_DECLARE_FLAGS(Fields, Field)

    static constexpr int MinBusAddress = 1;
    static constexpr int MaxBusAddress = 255;

    explicit LinkSettings(QObject* parent = nullptr);

    const PortSettings& line() const { return m_line; }
    int busAddress() const { return m_busAddress; }
    bool locked() const { return m_locked; }

    // The operator's changes. A value out of range (a speed, framing code or COM number that does not exist, tries or
    // a time-out beyond the port setup's limits) leaves its setting as it is.
    void setLine(const PortSettings& line);
    void setPort(int number);
    void setRtu(bool rtu);
    void setBaudIndex(int index);
    void setDataBits(int code);
    void setParity(int code);
    void setStopBits(int code);
    void setTries(int tries);
    void setResponseTimeOut(int ms);
    void setRtuTimeOut(int ms);
    void setFastReplies(bool on);
    // 0, the broadcast address no instrument answers from, and addresses above 255 are ignored.
    void setBusAddress(int address);
    void setLocked(bool locked);

    // What the program proposes: taken as setLine takes it, unless the settings are locked.
    void propose(const PortSettings& line);

    // Reads the settings file: its [Ports] mappings into portMap(), and section "Modbus" over the current values,
    // which the caller takes or proposes in its own order. A missing file, section or key keeps the current value.
    // The file's state, its problem and the values not taken as they stand are kept for the operator.
    PortSettings readFile(const QString& path);
    // Writes section "Modbus" and the [Ports] mappings, keeping every other line of the file. False when the file
    // could not be written; errorText, when given, then says why. A file that readFile (or this call) could not read
    // is never written over.
    bool saveFile(const QString& path, QString* errorText = nullptr) const;
    SettingsFile::State fileState() const { return m_fileState; }
    // Why the file given to readFile could not be read; empty when it was read or was not there.
    const QString& fileProblem() const { return m_fileProblem; }
    // The values of the file last read that were not taken as they stand, each with the value used instead, and the
    // key as the file spells it.
    const QList<PortSettings::Warning>& fileWarnings() const { return m_fileWarnings; }
    // Whether the file last read names the operator's port.
    bool fileNamesPort() const { return m_fileNamesPort; }

    // The COM numbering with the file's mappings; the port setup's list and duzozar-cli number ports by it.
    ComPortMap& portMap() { return m_portMap; }
    const ComPortMap& portMap() const { return m_portMap; }

signals:
    // One notification for each change, with every setting it changed.
    void changed(LinkSettings::Fields fields);

private:
    // line with every value out of range replaced by the current one.
    PortSettings valid(const PortSettings& line) const;

    PortSettings m_line{};
    int m_busAddress = 1;
    bool m_locked = false;
    ComPortMap m_portMap{};
    SettingsFile::State m_fileState = SettingsFile::State::Missing;
    QString m_fileProblem{};
    QList<PortSettings::Warning> m_fileWarnings{};
    bool m_fileNamesPort = false;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(LinkSettings::Fields)
