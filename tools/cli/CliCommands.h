#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>
#include <chrono>

class CliOutput;
class CliSession;
class TModThread;
struct CliOptions;
struct LinkPlan;
enum class CliCommand;

// The commands of duzozar-cli. Each returns the exit code (CliExitCodes.h) and prints its result: plain lines, or one
// JSON object with --json. The instrument commands run the window's device operations on a session.

// read and write of single registers on the open link.
int runRegisterProbe(TModThread& link, const LinkPlan& plan, const CliOptions& options, CliOutput& output);

int runIdentify(CliSession& session, const CliOptions& options);
int runReadConfig(CliSession& session, const CliOptions& options);
int runWriteConfig(CliSession& session, const CliOptions& options);
int runExport(CliSession& session, const CliOptions& options);
int runRuntime(CliSession& session, const CliOptions& options);
int runClearTotal(CliSession& session, const CliOptions& options);
int runRestart(CliSession& session, const CliOptions& options);
int runLog(CliSession& session, const CliOptions& options);
int runScan(CliSession& session, const CliOptions& options);
// ports: needs neither link nor instrument.
int runPorts(const CliOptions& options, CliOutput& output);
// diff: two files, no link.
int runDiff(const CliOptions& options, CliOutput& output);
// compare: the instrument read against a file.
int runCompare(CliSession& session, const CliOptions& options);
// write-config --dry-run once the file is loaded: the write's requests, listed without sending them.
int dryRunWrite(CliSession& session, const CliOptions& options);

// The instrument command of a command line; nullptr for read, write, ports and diff, which need no session.
using CliCommandFunction = int (*)(CliSession&, const CliOptions&);
CliCommandFunction instrumentCommand(CliCommand command);

// Shared by the commands.
namespace CliSteps {

// What a command that does not read the configuration prints with "Found a device!".
QString notReadingConfiguration();
// Identifies the instrument as "Connect device" does, without reading it; 0 when a known model answered, else the
// exit code (the reason has been printed). whatFollows is printed with "Found a device!" in place of the window's
// offer to read the configuration.
int identify(CliSession& session, const QString& whatFollows = notReadingConfiguration());
// "no instrument answered at bus address N" with the diagnosis of the link's attempts since its tally was cleared;
// the exit code.
int noAnswer(CliSession& session);
// The exit code of the latest operation. A transfer that went on past failed items counts as failed, though the
// window closes it with its "all values correctly" message.
int exitCodeOf(const CliSession& session);
// Serial number, model and firmware version of the identified instrument.
QJsonObject identity(const CliSession& session);
// A value as the instrument's texts show it, for --json: a number where the text is one ("  12.50" gives 12.5), else
// the text without its padding.
QJsonValue jsonValue(const QString& text);
// Prints the object as JSON, or its members as "key: value" lines, in the order given.
void printResult(CliSession& session, const CliOptions& options, const QJsonObject& result, const QStringList& order);
// Prints the transfer report of the latest read or write, when it has one.
void printReport(CliSession& session);
// "35 s", "2 min 5 s", rounded up.
QString durationText(std::chrono::milliseconds duration);

} // namespace CliSteps
