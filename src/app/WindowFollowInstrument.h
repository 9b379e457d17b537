#pragma once

#include "FollowInstrument.h"

class TModConfigForm;

// The link follows the instrument through the port setup dialog's setters: they change nothing while "Lock
// settings" is checked, so an operator can keep the link as it is.
class WindowFollowInstrument final : public FollowInstrument {
public:
    explicit WindowFollowInstrument(TModConfigForm& form) : m_form(form) {}

    void SetSpeed(int index) override;
    void SetProtocol(bool rtu) override;
    void SetDataBits(int code) override;
    void SetParity(int code) override;
    void SetBusAddress(int address) override;
    void SetTries(int tries) override;
    int GetTries() const override;

private:
    TModConfigForm& m_form;
};
