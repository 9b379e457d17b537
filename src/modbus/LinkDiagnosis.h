#pragma once

#include <QString>
#include <QStringList>

class TModThread;

// How the port is named in a diagnosis: as the operator knows it, and as duzozar-cli's --port takes it.
struct DiagnosisPort {
    // "COM3 (/dev/ttyUSB0)"; empty: the link's COM number and device.
    QString shownName{};
    // "COM3" or a device path; empty: the link's COM number.
    QString argument{};
};

// Why an instrument gave no answer and what to do next, from what the link tried and what became of its attempts
// since its tally was cleared: one line of what was tried, a hint for each kind of broken or misdirected reply, and
// the scan that would find the instrument.
struct NoAnswerDiagnosis {
    // "COM1 (/dev/pts/3), 19200,N,8,1 RTU, bus address 5, 3 tries with a time-out of 500 ms each"
    QString tried{};
    // What the attempts got: "no reply to any", or the broken replies with what they usually mean.
    QStringList hints{};
    // "check the wiring and the instrument's Modbus settings, or find it with `duzozar-cli scan ...`"
    QString nextStep{};

    // The lines above, one after the other.
    QStringList lines() const;
};

NoAnswerDiagnosis diagnoseNoAnswer(const TModThread& link, int busAddress, const DiagnosisPort& port = {});

// The speeds a suggested scan covers: the usual ones of the instrument, and the one tried.
QList<int> suggestedScanBaudIndexes(int triedBaudIndex);
