#pragma once

#include <QString>

// The exit codes of duzozar-cli, as its --help lists them.
namespace CliExit {

constexpr int Success = 0;
constexpr int Usage = 1;
// The port could not be opened, the instrument did not answer, or an item failed.
constexpr int BusFailure = 2;
// A file cannot be read or written, is no configuration file, or is not fit to be written into an instrument.
constexpr int FileProblem = 3;
// Another instrument than the identified one answered, or a file is for another model or firmware version.
constexpr int OtherInstrument = 4;
// A signal ended write-config after the item in progress: the instrument may hold a partial configuration.
constexpr int Interrupted = 5;
// diff and compare: the two configurations differ (in a value, the identity, or the pages each has).
constexpr int Differences = 6;

// What an exit code means, as --help words it.
inline QString meaning(int code) {
    switch (code) {
    case Success:
        return QStringLiteral("success");
    case Usage:
        return QStringLiteral("bad arguments or settings file");
    case BusFailure:
        return QStringLiteral("the port, the bus or the instrument failed");
    case FileProblem:
        return QStringLiteral("a file cannot be read or written");
    case OtherInstrument:
        return QStringLiteral("another instrument (or model) than expected");
    case Interrupted:
        return QStringLiteral("a signal interrupted write-config: the instrument may hold a partial configuration");
    case Differences:
        return QStringLiteral("diff or compare found differences");
    default:
        return QStringLiteral("failed");
    }
}

} // namespace CliExit
