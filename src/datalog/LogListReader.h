#pragma once

#include "DeviceContext.h"

#include <QByteArray>
#include <cstdint>

// The instrument's data-log interface: holding registers that count and select the log lists, and reads that return
// a list's name, header and records as 8-bit text.
namespace LogInterface {

constexpr int ListCountRegister = 8192;
constexpr int SelectRegister = 8193;
constexpr int RecordCountRegister = 8194;
constexpr int DescriptorRegister = 8198;
constexpr int HeaderRegister = 8208;  // Header_1
constexpr int CurrentRegister = 8214; // Current_1: the record at the instrument's position
constexpr int FirstRegister = 8220;   // moves to the first record and returns it
constexpr int UpRegister = 8221;      // moves to the next record and returns it
constexpr int SerialNumberRegister = 2;
// Every text read asks for this many registers.
constexpr int TextRegisters = 32;
// What the instrument returns where there is no (further) record.
inline const QByteArray NoRecordText = QByteArrayLiteral("NO RECORD FOUND");

} // namespace LogInterface

// One read of the log interface. When it failed, text is empty and number 0.
struct LogRead {
    bool ok = false;
    // The data bytes in wire order up to the first zero byte.
    QByteArray text{};
    // The first data bytes (at most eight) as one big-endian integer.
    std::uint64_t number = 0;
};

// Reads count registers (1 to TextRegisters) at reg in one transaction, from the instrument at the bus address.
LogRead LogListReader(DeviceContext& context, int reg, int count);
