#pragma once

#include <QString>
#include <QStringList>

class ProfileFile;

// The port and Modbus settings that survive between runs, section "Modbus" of the settings file. The window's port
// setup dialog and duzozar-cli read and write them through this one value, so both understand the file alike.
//
// The line settings are codes: the index of the choice in the lists below, as the link takes them.
struct PortSettings {
    static inline const QString SectionName = QStringLiteral("Modbus");

    // The choices in item order, as the dialog lists them and the file stores them.
    static const QStringList& speedTexts();
    static const QStringList& dataBitsTexts();
    static const QStringList& parityTexts();
    static const QStringList& stopBitsTexts();

    static constexpr int DefaultBaudIndex = 3;
    static constexpr int MinTries = 1;
    static constexpr int MaxTries = 10;
    static constexpr int MinResponseTimeOut = 1;
    static constexpr int MaxResponseTimeOut = 9999;
    static constexpr int MinRtuTimeOut = 0;
    static constexpr int MaxRtuTimeOut = 9999;

    // The COM number; 0 for no port. Not checked against the ports present: that is the reader's business.
    int port = 0;
    bool rtu = true;
    int baudIndex = DefaultBaudIndex;
    int dataBits = 0;
    int parity = 0;
    int stopBits = 0;
    int tries = 3;
    int responseTimeOut = 500;
    // 0: the character gap that suits the baud rate.
    int rtuTimeOut = 0;
    // The link's fast mode: a reply ends once its announced length has arrived with a correct checksum. Off in files
    // written before the mode existed, which lack its key.
    bool fastReplies = false;

    // The section read with current as the defaults, so a missing file, section or key changes nothing:
    // - Port: the text after its first three characters as a decimal number, 0 when it is none; a missing key reads as
    //   current's port, and as COM1 when current has none.
    // - Protocol: RTU when the text is "RTU" in any case, ASCII for any other text.
    // - Speed, Databits, Parity, Stopbits: the choice whose text matches ignoring case; a text that matches none gives
    //   9600 and the first choice of the others.
    // - Retries, TimeOut, RTUTimeOut: a number (decimal, or hexadecimal after 0x); a text that is no number, or a
    //   number out of range, keeps current's value.
    // - FastReplies: 1 on, 0 off; any other text keeps current's value.
    // Each value of the file not taken as it stands, and each key that is no setting of the section, adds a warning
    // to warnings when given: "TimeOut=-7 is not a number from 1 to 9999; 500 is used".
    struct Warning {
        // The key as the file spells it.
        QString key;
        QString text;
    };
    static PortSettings read(const ProfileFile& file, const PortSettings& current, QList<Warning>* warnings = nullptr);
    // The keys of the section, in the order write puts them.
    static const QStringList& keyNames();
    // Writes the ten keys in the order Port, Protocol, Speed, Databits, Parity, Stopbits, Retries, TimeOut,
    // RTUTimeOut, FastReplies; no port is written as COM1. Every other line of the file stays as it was.
    void write(ProfileFile& file) const;

    // A copy with one setting changed.
    template <typename T>
    PortSettings with(T PortSettings::*setting, T value) const {
        PortSettings copy = *this;
        copy.*setting = value;
        return copy;
    }

    bool operator==(const PortSettings&) const = default;
};
