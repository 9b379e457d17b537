#pragma once

#include "ModbusTypes.h"

#include <QString>
#include <QStringList>
#include <cstdint>

// What device code needs of a Modbus master: read and write n bytes at a register of one slave, why the last
// transaction failed, and whether there is a port to send on. The link (TModThread) is one; the simulator's
// in-process instrument, for tests that need no line, is another. Transactions run on the calling thread.
class RegisterBus {
public:
    virtual ~RegisterBus() = default;

    // buffer holds byteCount (1..254) bytes, least significant first; a read may pass nullptr to discard the data.
    // Result LinkSuccess (a read filled the buffer), LinkBusy (nothing sent) or LinkFailed (lastResult() says why).
    virtual int ReadRegisters(std::uint8_t* buffer, std::uint8_t slave, std::uint16_t reg, std::uint8_t byteCount) = 0;
    virtual int WriteRegisters(const std::uint8_t* buffer, std::uint8_t slave, std::uint16_t reg,
                               std::uint8_t byteCount) = 0;

    // The outcome of the last transaction, and the code of the most recent exception reply. Device code words them
    // (RegisterAccess::failureText), so that every bus fails in the same words.
    virtual LastResultCode lastResult() const = 0;
    virtual std::uint32_t exceptionCode() const = 0;

    // A port has been chosen. It need not be open: the link opens a lost line's port again before it sends.
    virtual bool hasPort() const = 0;

    // Starts counting what becomes of the attempts, for noAnswerDiagnosis.
    virtual void clearAttemptTally() {}
    // Why the slave has not answered since the count started (what was tried, what the replies that came suggest)
    // and what to do next, a line each, for the operator; empty from a bus that has no line to tell of.
    virtual QStringList noAnswerDiagnosis(std::uint8_t slave) const;

    // "Last Result: ..." text of a LastResult code, as the link's status shows it.
    static QString resultTextOf(int lastResult, std::uint32_t exceptionCode);

protected:
    RegisterBus() = default;
    RegisterBus(const RegisterBus&) = default;
    RegisterBus& operator=(const RegisterBus&) = default;
};
