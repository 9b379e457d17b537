// The profile (INI) reader on any bytes: reading, listing keys, writing a key and reading it back.
#include "ProfileFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ProfileFile profile =
        ProfileFile::fromBytes(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    for (const QString& section : {QStringLiteral("Modbus"), QStringLiteral("Ports"), QStringLiteral("TOTAL")}) {
        for (const QString& key : profile.keys(section)) {
            const QString value = profile.readString(section, key, QString());
            if (value.size() > ProfileFile::MaxValueLength)
                std::abort();
            parseProfileInteger(value);
            profile.readInteger(section, key, 0);
        }
    }
    // Whatever the file held, a key written is read back as written, and survives the file's round trip.
    const QString section = QStringLiteral("Modbus");
    const QString key = QStringLiteral("Port");
    profile.writeString(section, key, QStringLiteral("COM7"));
    if (profile.readString(section, key, QString()) != QStringLiteral("COM7"))
        std::abort();
    const ProfileFile reread = ProfileFile::fromBytes(profile.toBytes());
    if (reread.readString(section, key, QString()) != QStringLiteral("COM7"))
        std::abort();
    profile.removeKey(section, key);
    if (profile.contains(section, key))
        std::abort();
    return 0;
}
