// The simulator's data-log list files (JSON) on any bytes, and a cursor walk over what was accepted.
#include "SimLogLists.h"

#include <cstdint>
#include <cstdlib>

using namespace sim;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QString error;
    const auto lists = parseLogLists(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)),
                                     QStringLiteral("lists.json"), error);
    if (!lists) {
        if (error.isEmpty())
            std::abort();
        return 0;
    }
    LogCursor cursor(*lists);
    for (int list = 0; list < cursor.listCount(); ++list) {
        cursor.select(list);
        // Every text the instrument serves fits one read of 32 registers.
        if (cursor.descriptor().size() > 2 * LogTextRegisters || cursor.header().size() > 2 * LogTextRegisters)
            std::abort();
        for (QByteArray record = cursor.first(); record != NoRecordText; record = cursor.up()) {
            if (record.size() > 2 * LogTextRegisters)
                std::abort();
        }
    }
    return 0;
}
