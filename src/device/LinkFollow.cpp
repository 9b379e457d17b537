/*
 * Each setter here changes the bound LinkSettings. The line settings get the current line() with
 * one field replaced, passed to propose. The bus address goes to setBusAddress. The speed,
 * protocol, data-bits, parity and address setters first append their text to calls.
 */
#include "LinkFollow.h"

#include "LinkSettings.h"

void LinkFollow::SetSpeed(int index) {
    calls.append(QStringLiteral("speed %1").arg(index));
    // with() names only baudIndex, so every other line setting goes to propose as line() holds it
    // now. The other setters work the same way for their own field.
    m_settings.propose(m_settings.line().with(&PortSettings::baudIndex, index));
}

void LinkFollow::SetProtocol(bool rtu) {
    calls.append(QStringLiteral("rtu %1").arg(rtu));
    m_settings.propose(m_settings.line().with(&PortSettings::rtu, rtu));
}

void LinkFollow::SetDataBits(int code) {
    calls.append(QStringLiteral("databits %1").arg(code));
    m_settings.propose(m_settings.line().with(&PortSettings::dataBits, code));
}

void LinkFollow::SetParity(int code) {
    calls.append(QStringLiteral("parity %1").arg(code));
    m_settings.propose(m_settings.line().with(&PortSettings::parity, code));
}

// Address 0 is the broadcast address, which no instrument answers from: the operations keep the address they have.
void LinkFollow::SetBusAddress(int address) {
    calls.append(QStringLiteral("address %1").arg(address));
    m_settings.setBusAddress(address);
}

void LinkFollow::SetTries(int tries) {
    m_settings.propose(m_settings.line().with(&PortSettings::tries, tries));
}

int LinkFollow::GetTries() const {
    return m_settings.line().tries;
}
