/*
 * Converts line speed into character and RTU frame-end times, and maps baud rates to POSIX termios
 * speed constants and back through one table.
 */
#include "SimWireTime.h"

#include <algorithm>
#include <iterator>
#include <termios.h>

namespace sim {

namespace {

// 2 ms.
constexpr std::int64_t RtuFrameEndFloorNs = 2000000;

struct SpeedEntry {
    int baud;
    speed_t speed;
};

constexpr SpeedEntry Speeds[] = {{1200, B1200},   {2400, B2400},   {4800, B4800},     {9600, B9600},    {19200, B19200},
                                 {38400, B38400}, {57600, B57600}, {115200, B115200}, {230400, B230400}};

} // namespace

std::int64_t characterTimeNs(int baud, int characterBits) {
    // Multiplying in 64 bits before dividing keeps precision; a baud of 0 or less is treated as 1.
    // Example: 9600 baud, 11 bits gives 1145833 ns.
    return 1000000000LL * characterBits / std::max(baud, 1);
}

std::int64_t rtuFrameEndNs(int baud, int characterBits) {
    // 3.5 character times as 7/2. Example at 11 bits: 9600 baud gives 4010415 ns, 38400 baud gives
    // 1002603 ns, raised to the 2 ms floor.
    return std::max(RtuFrameEndFloorNs, 7 * characterTimeNs(baud, characterBits) / 2);
}

int baudOfSpeedConstant(unsigned speed) {
    const auto* entry = std::find_if(std::begin(Speeds), std::end(Speeds),
                                     [speed](const SpeedEntry& candidate) { return candidate.speed == speed; });
    return entry == std::end(Speeds) ? 0 : entry->baud;
}

unsigned speedConstantOfBaud(int baud) {
    const auto* entry = std::find_if(std::begin(Speeds), std::end(Speeds),
                                     [baud](const SpeedEntry& candidate) { return candidate.baud == baud; });
    return entry == std::end(Speeds) ? B9600 : entry->speed;
}

} // namespace sim
