#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// One run of duzozar-cli: its exit code and what it printed.
struct CliRun {
    int exitCode = -1;
    QString output{};
    QString errors{};
};

// Runs in the test's own folder unless given another: transfer reports go to the current folder.
inline CliRun runCli(const QStringList& arguments, const QString& workingDirectory = QString()) {
    QProcess process;
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    process.start(QStringLiteral(DUZOZAR_CLI_PATH), arguments);
    process.waitForFinished(60000);
    return {.exitCode = process.exitCode(),
            .output = QString::fromLocal8Bit(process.readAllStandardOutput()),
            .errors = QString::fromLocal8Bit(process.readAllStandardError())};
}
