// The simulator's handling of received frames: framing (RTU and ASCII), request decoding and the instrument's
// register map, data logs and commands. The input is a series of frames, each a mode byte, a length byte and the
// bytes; the mode says the framing and whether the frame gets its correct checksum, so that the decoding behind the
// checksum is reached too.
#include "ModbusCodec.h"
#include "SimSlave.h"

#include <algorithm>
#include <cstdint>
#include <vector>

using namespace sim;

namespace {

std::vector<std::uint8_t> framed(bool ascii, bool withChecksum, const std::uint8_t* bytes, std::size_t count) {
    std::vector<std::uint8_t> frame(bytes, bytes + count);
    if (!withChecksum)
        return frame;
    if (!ascii) {
        const std::uint16_t crc = ModbusCrc16(frame.data(), static_cast<int>(frame.size()));
        frame.push_back(static_cast<std::uint8_t>(crc & 0xFF));
        frame.push_back(static_cast<std::uint8_t>(crc >> 8));
        return frame;
    }
    frame.push_back(ModbusLrc(frame.data(), static_cast<int>(frame.size())));
    const int length = static_cast<int>(frame.size());
    frame.resize(static_cast<std::size_t>(2 * length + 3));
    EncodeAsciiFrame(frame.data(), length);
    return frame;
}

// Built once: a default configuration generates thousands of log records.
const InstrumentConfig& baseConfig() {
    static const InstrumentConfig config = [] {
        InstrumentConfig base;
        base.model = *SimModel::parse(QStringLiteral("R412-A-LP"));
        base.logLists = {
            LogList{.name = "Daily", .description = "", .header = "Date", .records = generateLogRecords(3)},
            LogList{.name = "Empty", .description = "", .header = "", .records = {}}};
        return base;
    }();
    return config;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    InstrumentConfig config = baseConfig();
    const bool ascii = size > 0 && (data[0] & 1);
    config.line.mode = ascii ? 2 : 1;
    qint64 now = 0;
    const MonotonicClock clock = [&now] {
        return now;
    };
    Instrument instrument(config, clock, QDateTime(QDate(2015, 8, 12), QTime(14, 30, 5)));
    FaultPlan faults;
    Journal journal;
    Slave slave(instrument, faults, journal, 1500, clock);
    std::size_t at = 0;
    while (at + 2 <= size) {
        const std::uint8_t mode = data[at];
        const std::size_t count = std::min<std::size_t>(data[at + 1], size - at - 2);
        const bool frameAscii = slave.line().mode == 2;
        const std::vector<std::uint8_t> frame = framed(frameAscii, (mode & 2) != 0, data + at + 2, count);
        if (const auto outgoing = slave.onFrame(frame.data(), static_cast<int>(frame.size())))
            slave.afterReply(outgoing->effects);
        now += mode >> 2; // lets a restart run out now and then
        at += 2 + count;
    }
    return 0;
}
