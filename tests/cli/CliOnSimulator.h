#pragma once

#include "StartedSimulator.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <atomic>
#include <csignal>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

// duzozar-cli as a process of its own against the simulated instrument in-process, for what only the real program
// shows: its signals, its output as it is written, the requests it sends.

// One run of the program: how it ended and what it printed.
struct ProcessRun {
    bool crashed = false;
    int exitCode = -1;
    QString output{};
    QString errors{};
};

// The simulated R412-A-LP in-process, serving at 38400 baud, its journal kept, and duzozar-cli run against it in a
// scratch folder, where its reports go. The journal can send signals to the program the moment the instrument has
// received a given request, before it answers.
class CliOnSimulator {
public:
    // adjust changes the instrument before it starts.
    explicit CliOnSimulator(const std::function<void(sim::SimulatorConfig&)>& adjust = {}) {
        sim::SimulatorConfig config = simulatorConfig();
        config.instrument.line.speedIndex = 6;
        if (adjust)
            adjust(config);
        m_simulator =
            std::make_unique<StartedSimulator>(config, [this](const sim::JournalEntry& entry) { heard(entry); });
        if (!m_dir.isValid())
            throw std::runtime_error(m_dir.errorString().toStdString());
        QFile settings(path(QStringLiteral("duzozar.ini")));
        if (!settings.open(QIODevice::WriteOnly) || !QDir().mkpath(m_defaults.path()))
            throw std::runtime_error("cannot prepare the scratch folder");
    }

    QString folder() const { return m_dir.path(); }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString writeFile(const QString& name, const QByteArray& bytes) const {
        QFile file(path(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            throw std::runtime_error("cannot write the file");
        return file.fileName();
    }
    QStringList files() const { return QDir(m_dir.path()).entryList(QDir::Files, QDir::Name); }

    // Once the journal holds the nth request that matches, each signal goes to the program, in this order.
    void signalAt(std::function<bool(const sim::JournalEntry&)> match, int nth, std::vector<int> toSend) {
        const std::lock_guard lock(m_mutex);
        m_match = std::move(match);
        m_remaining = nth;
        m_toSend = std::move(toSend);
    }

    ProcessRun run(const QStringList& arguments) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(m_dir.path());
        process.start(QStringLiteral(DUZOZAR_CLI_PATH),
                      arguments + QStringList{QStringLiteral("--settings"), path(QStringLiteral("duzozar.ini")),
                                              QStringLiteral("--port"), m_simulator->portPath(),
                                              QStringLiteral("--baud"), QStringLiteral("38400"),
                                              QStringLiteral("--fast"), QStringLiteral("--defaults"),
                                              m_defaults.path()});
        if (!process.waitForStarted(10000))
            throw std::runtime_error("duzozar-cli did not start");
        m_pid.store(process.processId());
        const bool finished = process.waitForFinished(120000);
        m_pid.store(0);
        if (!finished)
            process.kill();
        return {.crashed = !finished || process.exitStatus() == QProcess::CrashExit,
                .exitCode = process.exitCode(),
                .output = QString::fromLocal8Bit(process.readAllStandardOutput()),
                .errors = QString::fromLocal8Bit(process.readAllStandardError())};
    }

    std::vector<sim::JournalEntry> journal() { return m_simulator->journal(); }
    void addFault(const sim::FaultRule& fault) { m_simulator->addFault(fault); }
    std::vector<sim::JournalEntry> writes() {
        std::vector<sim::JournalEntry> found;
        for (const sim::JournalEntry& entry : journal())
            if (entry.function == 16)
                found.push_back(entry);
        return found;
    }
    void clearJournal() { m_simulator->clearJournal(); }

    // The program's environment.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();

private:
    // On the simulator's thread, once the journal holds the request and before the instrument answers it.
    void heard(const sim::JournalEntry& entry) {
        const std::lock_guard lock(m_mutex);
        if (m_remaining <= 0 || !m_match || !m_match(entry) || --m_remaining > 0)
            return;
        const qint64 pid = m_pid.load();
        for (const int signal : m_toSend)
            if (pid > 0)
                ::kill(static_cast<pid_t>(pid), signal);
    }

    QTemporaryDir m_dir;
    QTemporaryDir m_defaults;
    std::atomic<qint64> m_pid{0};
    std::mutex m_mutex;
    std::function<bool(const sim::JournalEntry&)> m_match;
    int m_remaining = 0;
    std::vector<int> m_toSend;
    // Last, so that it stops serving before the signal plan goes.
    std::unique_ptr<StartedSimulator> m_simulator;
};
