#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

struct PortSettings;

// What one run of the bus probe does, parsed from its command line. The port and line settings that are not given
// come from the window's settings file (see applyTo).
struct ProbeOptions {
    bool write = false;
    // --settings: the settings file to read instead of the window's own.
    QString settingsFile{};
    // A COM name ("COM3", numbered as the window numbers ports) or a device path; empty: the settings file's port.
    QString port{};
    std::uint16_t reg = 0;
    int byteCount = 0;
    std::uint64_t value = 0;
    std::uint8_t address = 1;
    bool trace = false;
    // The link's fast mode: a reply ends as soon as its announced length has arrived with a correct checksum.
    bool fast = false;

    std::optional<bool> rtu{};
    std::optional<int> baudIndex{};
    std::optional<int> parityCode{};
    std::optional<int> dataBitsCode{};
    std::optional<int> stopBitsCode{};
    std::optional<int> tries{};
    std::optional<int> timeoutMs{};
    std::optional<int> rtuTimeoutMs{};

    // The settings the probe runs with: those given here over those of the settings file.
    void applyTo(PortSettings& settings) const;
};

// The outcome of reading the command line: run with options, print text (help, version) and succeed, or refuse with
// text (the mistake and the usage).
struct ProbeCommandLine {
    enum class Action { Run, Help, Version, Refuse };
    Action action = Action::Refuse;
    ProbeOptions options{};
    QString text{};
};

// arguments include the program name, as QCoreApplication::arguments() gives them.
ProbeCommandLine parseProbeCommandLine(const QStringList& arguments);
