#pragma once

#include "FollowInstrument.h"

#include <QStringList>
#include <cstdint>

class TModThread;

// The link follows the instrument without a port setup dialog: each change switches the link itself (speed,
// framing, data bits, parity) or the bus address the operations send to, and is recorded as one line ("address 7").
// locked stands for the dialog's "Lock settings": the line settings stay, the bus address still follows.
class LinkFollow : public FollowInstrument {
public:
    LinkFollow() = default;
    LinkFollow(TModThread& link, std::uint8_t busAddress) : link(&link), busAddress(busAddress) {}

    void SetSpeed(int index) override;
    void SetProtocol(bool rtu) override;
    void SetDataBits(int code) override;
    void SetParity(int code) override;
    void SetBusAddress(int address) override;
    void SetTries(int tries) override;
    int GetTries() const override;

    TModThread* link = nullptr;
    std::uint8_t busAddress = 1;
    bool locked = false;
    // Every change followed, in order: "speed 5", "rtu 0", "databits 1", "parity 2", "address 7".
    QStringList calls;
};
