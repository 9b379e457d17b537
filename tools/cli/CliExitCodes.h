#pragma once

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

} // namespace CliExit
