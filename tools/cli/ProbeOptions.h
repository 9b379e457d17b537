#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

// What one run of the bus probe does, parsed from its command line.
struct ProbeOptions {
    bool write = false;
    QString port{};
    std::uint16_t reg = 0;
    int byteCount = 0;
    std::uint64_t value = 0;
    std::uint8_t protocol = 1;
    int baudIndex = 3;
    int parityCode = 0;
    int dataBitsCode = 0;
    int stopBitsCode = 0;
    std::uint8_t address = 1;
    int tries = 3;
    std::uint32_t timeoutMs = 500;
    std::uint32_t rtuTimeoutMs = 0;
    bool trace = false;
    // The link's fast mode: a reply ends as soon as its announced length has arrived with a correct checksum.
    bool fast = false;
};

// Parses the arguments after the program name; on a mistake returns nothing and sets error.
std::optional<ProbeOptions> parseProbeOptions(const QStringList& arguments, QString& error);

QString probeUsage();
