/*
 * Passes each instrument setting, and the tries read-back, unchanged to the port setup form held
 * by reference, so the form alone decides whether and how a change takes effect.
 */
#include "WindowFollowInstrument.h"

#include "ModConfigForm.h"

void WindowFollowInstrument::SetSpeed(int index) {
    m_form.SetSpeed(index);
}

void WindowFollowInstrument::SetProtocol(bool rtu) {
    m_form.SetProtocol(rtu);
}

void WindowFollowInstrument::SetDataBits(int code) {
    m_form.SetDataBits(code);
}

void WindowFollowInstrument::SetParity(int code) {
    m_form.SetParity(code);
}

void WindowFollowInstrument::SetBusAddress(int address) {
    m_form.SetBusAddress(address);
}

void WindowFollowInstrument::SetTries(int tries) {
    m_form.SetTries(tries);
}

int WindowFollowInstrument::GetTries() const {
    return m_form.GetTries();
}
