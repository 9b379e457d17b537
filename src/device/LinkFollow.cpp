#include "LinkFollow.h"

#include "ModThread.h"

void LinkFollow::SetSpeed(int index) {
    calls.append(QStringLiteral("speed %1").arg(index));
    if (!locked)
        link->SetBaudIndex(index);
}

void LinkFollow::SetProtocol(bool rtu) {
    calls.append(QStringLiteral("rtu %1").arg(rtu));
    if (!locked)
        link->Protocol = rtu ? ModbusProtocolRtu : ModbusProtocolAscii;
}

void LinkFollow::SetDataBits(int code) {
    calls.append(QStringLiteral("databits %1").arg(code));
    if (!locked)
        link->SetDataBits(code);
}

void LinkFollow::SetParity(int code) {
    calls.append(QStringLiteral("parity %1").arg(code));
    if (!locked)
        link->SetParity(code);
}

// Address 0 is the broadcast address, which no instrument answers from: the link keeps the address it has.
void LinkFollow::SetBusAddress(int address) {
    calls.append(QStringLiteral("address %1").arg(address));
    if (address != 0)
        busAddress = static_cast<std::uint8_t>(address);
}

void LinkFollow::SetTries(int tries) {
    link->Tries = tries;
}

int LinkFollow::GetTries() const {
    return link->Tries;
}
