#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// The instrument simulator duzozar-sim as a process of its own, serving on a pseudo-terminal behind a symlink: for
// tests of programs that open the instrument by path or through a [Ports] mapping. Stopped when destroyed.
class SimulatorProcess {
public:
    SimulatorProcess() = default;
    ~SimulatorProcess();
    SimulatorProcess(const SimulatorProcess&) = delete;
    SimulatorProcess& operator=(const SimulatorProcess&) = delete;

    // Starts program (duzozar-sim) with --link link and arguments, and waits until it serves; false with error set
    // when it did not.
    bool start(const QString& program, const QString& link, const QStringList& arguments, QString& error);

private:
    QProcess m_process;
};
