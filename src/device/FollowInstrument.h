#pragma once

// While a write changes the instrument's own bus settings, the link has to follow it so the rest of the write still
// reaches it. LinkFollow, the one implementation, changes the link's settings, which the link is bound to. Codes are
// those of the port setup.
class FollowInstrument {
public:
    virtual ~FollowInstrument() = default;

    // Index into the port setup's speed list.
    virtual void SetSpeed(int index) = 0;
    virtual void SetProtocol(bool rtu) = 0;
    virtual void SetDataBits(int code) = 0;
    virtual void SetParity(int code) = 0;
    virtual void SetBusAddress(int address) = 0;
    virtual void SetTries(int tries) = 0;
    virtual int GetTries() const = 0;
};
