#pragma once

#include "DeviceTestBench.h"
#include "StartedSimulator.h"

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <vector>

// The outcome of one duzozar-cli command run in-process.
struct CliResult {
    int exitCode = -1;
    QByteArray output{};
    QByteArray errors{};
    // The bus address the link followed to during the run, and every change followed.
    QStringList followed{};
};

// An instrument simulator on a pseudo-terminal and duzozar-cli's commands run in-process against it, with the clock
// at 2015-08-12 14:25:30 and the version text of the device test bench, so that the files they write compare byte
// for byte with those of the window's code on DeviceTestBench. Default files and reports go to temporary folders.
class CliBench {
public:
    struct Options {
        QString model = QStringLiteral("R412-A-LP");
        std::uint32_t serial = 1234;
        std::uint8_t address = 1;
        // The instrument's line speed; the link runs at it unless the command line says otherwise.
        int speedIndex = 6;
        std::vector<sim::FaultRule> faults{};
        std::optional<std::vector<sim::LogList>> logLists{};
    };

    explicit CliBench(Options options);
    CliBench() : CliBench(Options{}) {}
    ~CliBench();

    // Runs "duzozar-cli arguments" on the simulator's port with one try and a 200 ms time-out, the bench's default
    // folder and report folder.
    CliResult run(const QStringList& arguments);

    std::vector<Request> requests();
    void clearJournal();
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString reportFolder() const { return path(QStringLiteral("reports")); }

    std::unique_ptr<StartedSimulator> simulator;

private:
    Options m_options;
    QTemporaryDir m_dir;
};

// The window's read of the same instrument on DeviceTestBench: identify, read, save as a configuration file. Returns
// the file's bytes; the requests the instrument saw are left in the bench's journal.
QByteArray windowReadAndSave(DeviceTestBench& bench, const QString& model, std::uint32_t serial, const QString& path,
                             const QString& separator = QStringLiteral("="));

QByteArray fileBytes(const QString& path);
