/*
 * Builds a fixed list of register transactions and plays such a list through a link in order.
 * wholeReadR412ALp is pure data: reads in the read's page order, with the linearisation table
 * fetched by writing a selector before each entry read. runTransfers packs each item's value into
 * a zeroed byte buffer, least significant byte first, then calls the link's read or write for it
 * and stops at the first result other than LinkSuccess.
 */
#include "WholeReadRequests.h"

#include "ModThread.h"

#include <initializer_list>

namespace bench {

namespace {

// The selector register is written before each table read, and the entry register then holds the
// selected entry; with 15 entries the selector takes 0 to 14.
constexpr std::uint16_t LinearisationSelector = 13;
constexpr std::uint16_t LinearisationEntry = 1024;
constexpr int LinearisationEntries = 15;

struct Item {
    std::uint16_t reg;
    std::uint8_t bytes;
};

// Reads carry value 0, since only a write's value is sent.
void appendReads(std::vector<Transfer>& transfers, std::initializer_list<Item> items) {
    for (const Item& item : items)
        transfers.push_back(Transfer{.write = false, .reg = item.reg, .bytes = item.bytes, .value = 0});
}

} // namespace

std::vector<Transfer> wholeReadR412ALp() {
    std::vector<Transfer> transfers;
    // Serial number check, communication delay, unit type.
    appendReads(transfers, {{2, 3}, {14, 2}, {1051, 1}});
    // Total, flow rate, display.
    appendReads(transfers, {{32, 1}, {33, 1}, {37, 1}, {34, 3}, {47, 1}});
    appendReads(transfers, {{48, 1}, {49, 1}, {50, 1}, {54, 1}, {51, 3}, {55, 1}, {56, 2}});
    appendReads(transfers, {{64, 1}, {80, 1}, {67, 1}, {58, 1}, {59, 4}});
    // Flowmeter: signal, the unit type again, unit, K-factor decimals, K-factor.
    appendReads(transfers, {{96, 1}, {1051, 1}, {1050, 1}, {1049, 1}, {1046, 3}});
    // Linearisation: enable, decimals, then each entry by its selector.
    appendReads(transfers, {{1038, 1}, {1039, 1}});
    // Write, then read, for each entry, so the read sees the entry just selected; 15 entries give
    // 30 transfers.
    for (int entry = 0; entry < LinearisationEntries; ++entry) {
        transfers.push_back(Transfer{
            .write = true, .reg = LinearisationSelector, .bytes = 1, .value = static_cast<std::uint64_t>(entry)});
        appendReads(transfers, {{LinearisationEntry, 6}});
    }
    // Analog output, pulse output, Modbus.
    appendReads(transfers, {{112, 1}, {113, 3}, {116, 3}, {119, 2}, {120, 2}, {122, 2}, {127, 1}});
    appendReads(transfers, {{128, 1}, {133, 1}, {130, 3}});
    appendReads(transfers, {{146, 1}, {144, 1}, {145, 1}, {1272, 1}});
    // Datalogging, others, runtime values.
    appendReads(transfers, {{576, 2}, {577, 2}, {578, 2}, {580, 2}, {176, 4}, {179, 4}});
    appendReads(transfers, {{160, 2}, {173, 1}, {162, 2}, {165, 3}, {168, 2}, {139, 1}, {170, 3}});
    appendReads(transfers, {{572, 4}, {566, 6}, {560, 6}});
    return transfers;
}

bool runTransfers(TModThread& link, std::uint8_t slave, const std::vector<Transfer>& transfers) {
    for (const Transfer& transfer : transfers) {
        std::uint8_t buffer[8] = {};
        // Splits the value least significant byte first: value 0x0102 with bytes 2 gives buffer
        // {0x02, 0x01}; a read's value 0 leaves the buffer zeroed.
        for (int i = 0; i < transfer.bytes; ++i)
            buffer[i] = static_cast<std::uint8_t>(transfer.value >> (8 * i));
        const int result = transfer.write ? link.WriteRegisters(buffer, slave, transfer.reg, transfer.bytes)
                                          : link.ReadRegisters(buffer, slave, transfer.reg, transfer.bytes);
        // Transfers already done stay done, so a selector written before a failed read remains in
        // the instrument.
        if (result != LinkSuccess)
            return false;
    }
    return true;
}

} // namespace bench
