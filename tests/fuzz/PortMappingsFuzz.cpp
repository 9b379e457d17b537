// The [Ports] section of the settings file on any bytes: every mapping read names a COM number in range and a path,
// and the mappings written back are read back the same.
#include "ComPortMap.h"
#include "ProfileFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ProfileFile profile =
        ProfileFile::fromBytes(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    ComPortMap map;
    map.loadAssignments(profile);
    for (auto it = map.assignments().cbegin(); it != map.assignments().cend(); ++it) {
        if (it.key() < 1 || it.key() > ComPortMap::MaxComNumber || it.value().isEmpty())
            std::abort();
    }
    map.storeAssignments(profile);
    ComPortMap reread;
    reread.loadAssignments(ProfileFile::fromBytes(profile.toBytes()));
    if (reread.assignments() != map.assignments())
        std::abort();
    return 0;
}
