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

inline CliRun runCli(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral(DUZOZAR_CLI_PATH), arguments);
    process.waitForFinished(20000);
    return {.exitCode = process.exitCode(),
            .output = QString::fromLocal8Bit(process.readAllStandardOutput()),
            .errors = QString::fromLocal8Bit(process.readAllStandardError())};
}
