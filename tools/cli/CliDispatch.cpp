/*
 * Maps a command to the function that runs it on a session. Read, Write, Ports and Diff yield
 * nullptr because they run without a session, so a caller must check for nullptr before calling.
 */
#include "CliCommands.h"
#include "CliOptions.h"

CliCommandFunction instrumentCommand(CliCommand command) {
    switch (command) {
    case CliCommand::Identify:
        return runIdentify;
    case CliCommand::ReadConfig:
        return runReadConfig;
    case CliCommand::WriteConfig:
        return runWriteConfig;
    case CliCommand::Export:
        return runExport;
    case CliCommand::Runtime:
        return runRuntime;
    case CliCommand::ClearTotal:
        return runClearTotal;
    case CliCommand::Restart:
        return runRestart;
    case CliCommand::Log:
        return runLog;
    case CliCommand::Scan:
        return runScan;
    case CliCommand::Compare:
        return runCompare;
    case CliCommand::Read:
    case CliCommand::Write:
    case CliCommand::Ports:
    case CliCommand::Diff:
        // Every enumerator has a case here, so a compiler warning on unhandled cases points at a
        // new command.
        break;
    }
    return nullptr;
}
