#pragma once

#include "FollowInstrument.h"

#include <QStringList>

class LinkSettings;

// The link follows the instrument by changing the link's settings: the speed, framing, data bits and parity are
// proposed, so "Lock settings" keeps them (and the tries) as they are, while the bus address the operations send to
// always follows. Whoever binds the settings to a link (LinkBinding) switches the link itself. The window and
// duzozar-cli follow alike; each change is recorded as one line ("address 7").
class LinkFollow : public FollowInstrument {
public:
    explicit LinkFollow(LinkSettings& settings) : m_settings(settings) {}

    void SetSpeed(int index) override;
    void SetProtocol(bool rtu) override;
    void SetDataBits(int code) override;
    void SetParity(int code) override;
    void SetBusAddress(int address) override;
    void SetTries(int tries) override;
    int GetTries() const override;

    LinkSettings& settings() const { return m_settings; }

    // Every change followed, in order: "speed 5", "rtu 0", "databits 1", "parity 2", "address 7".
    QStringList calls;

private:
    LinkSettings& m_settings;
};
