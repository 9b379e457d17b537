#pragma once

#include <cstdint>
#include <functional>

class FollowInstrument;
class OperatorDialogs;
class ParameterStore;
class RegisterBus;
class TransferView;
struct TDarizState;

// Everything a device operation works on, so that it runs alike in the window, in the command-line tool and in
// tests: the register bus (the link, or an in-process instrument in tests; transactions on the calling thread), where
// the slave address comes from, the configuration store and the window's state, the operator's answers and the view
// of the running operation.
struct DeviceContext {
    RegisterBus& bus;
    // The bus address of the instrument, asked before every request (a write may change it mid-run).
    std::function<std::uint8_t()> busAddress;
    TDarizState& state;
    ParameterStore& store;
    OperatorDialogs& dialogs;
    TransferView& view;
    FollowInstrument& follow;
    // The result of the latest transaction (0 success, 1 busy and nothing sent, 2 failed), for its failure text.
    int lastLinkResult = 0;
    // Asked between the items of a write: true ends the write as the operator's stop does, after the item in progress
    // (the command-line tool on a signal). Not set: nothing but the operator stops a write.
    std::function<bool()> stopRequested{};
};
