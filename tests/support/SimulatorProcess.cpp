/*
 * Runs the simulator as a child process, and on destruction asks it to stop before forcing it.
 */
#include "SimulatorProcess.h"

#include <QFileInfo>

SimulatorProcess::~SimulatorProcess() {
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    // Allows up to five seconds for a clean exit, then kills the process and waits for that too.
    if (!m_process.waitForFinished(5000))
        m_process.kill();
    m_process.waitForFinished(5000);
}

bool SimulatorProcess::start(const QString& program, const QString& link, const QStringList& arguments,
                             QString& error) {
    m_process.start(program, QStringList{QStringLiteral("--link"), link} + arguments);
    if (!m_process.waitForStarted(5000)) {
        error = m_process.errorString();
        return false;
    }
    // It prints the port it serves on once it is ready.
    if (!m_process.waitForReadyRead(10000) || !QFileInfo::exists(link)) {
        error = QStringLiteral("the simulator did not start serving: ") +
                QString::fromLocal8Bit(m_process.readAllStandardError());
        return false;
    }
    return true;
}
