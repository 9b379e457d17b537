/*
 * Feeds duzozar-cli a table of malformed command lines and checks that each is refused before any
 * instrument work. A refusal means exit code 1, the expected complaint in the error stream, an
 * error text of exactly two lines, and nothing on standard output. Each table row becomes one
 * parameterised case of CliArguments. Two plain tests follow: --help and --version exit 0 and
 * write to standard output only, and a port path that cannot be opened exits 2 rather than 1.
 */
#include "CliRun.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Splits on single spaces and drops empty parts. An empty string therefore gives an empty list,
// which means no arguments at all, and doubled spaces add no empty argument; an argument can never
// contain a space.
QStringList words(const char* text) {
    return QString::fromLatin1(text).split(u' ', Qt::SkipEmptyParts);
}

// One refused command line: its space-separated arguments and a fragment the error text must
// contain. Because it is a fragment and not the whole text, a row can pin just the start of a
// longer message, such as the speed list after '--baud must be one of'.
struct BadArguments {
    const char* arguments;
    const char* complaint;
};

// Parameterised over BadArguments; the fixture holds no state, and each case builds its own run
// from GetParam().
class CliArguments : public testing::TestWithParam<BadArguments> {};

TEST_P(CliArguments, AreRefusedWithUsageAndCode1) {
    const CliRun run = runCli(words(GetParam().arguments));
    EXPECT_EQ(run.exitCode, 1);
    // This is a contains check because the fragment may be only part of the complaint. The
    // equality check below rebuilds the expected text from the run's own first line, minus the
    // 'duzozar-cli: ' prefix. So it proves only the shape: exactly that line, then the 'see
    // duzozar-cli --help' line, and nothing after it.
    EXPECT_TRUE(run.errors.contains(QString::fromLatin1(GetParam().complaint))) << run.errors.toStdString();
    // The one line of the mistake and where to read on; the whole help would scroll it out of sight.
    EXPECT_EQ(run.errors, QStringLiteral("duzozar-cli: %1\nsee duzozar-cli --help\n")
                              .arg(run.errors.section(u'\n', 0, 0).mid(QStringLiteral("duzozar-cli: ").size())))
        << run.errors.toStdString();
    // A refused command line puts all of its text in the error stream and none on standard output.
    EXPECT_TRUE(run.output.isEmpty());
}

// The complaint for a missing or unknown first word, listing every command in a fixed order.
// Adding a command changes this text, and also the misspelt-command row below, which repeats the
// same list split over two literals.
const char* const kNoCommand =
    "the first argument must be one of "
    "read|write|identify|read-config|write-config|export|runtime|clear-total|restart|log|scan|ports|diff|compare";

// Ranges are probed just past an end, such as COM0 and COM256, register 65536, and 255 bytes. The
// allowed range for --value follows --bytes: with 1 byte the top is 255. Write allows at most 8
// bytes, where read allows up to 254. The table also covers options given to a command that does
// not take them, and spelling suggestions for both options and commands.
const BadArguments badArguments[] = {
    {"", kNoCommand},
    {"erase --port COM1 --register 2 --bytes 2", kNoCommand},
    {"read --port COM1 --bytes 2", "--register is required"},
    {"read --port COM1 --register 2", "--bytes is required"},
    {"read write --port COM1 --register 2 --bytes 2", "read takes no file"},
    {"read --port COM0 --register 2 --bytes 2", "--port must be COM1..COM255"},
    {"read --port COM256 --register 2 --bytes 2", "--port must be COM1..COM255"},
    {"read --port COM1 --register 65536 --bytes 2", "--register must be a number from 0 to 65535"},
    {"read --port COM1 --register 2 --bytes 255", "--bytes must be a number from 1 to 254"},
    {"read --port COM1 --register 2 --bytes 2 --value 5", "--value is only for write"},
    {"write --port COM1 --register 2 --bytes 2", "write needs --value"},
    {"write --port COM1 --register 2 --bytes 1 --value 256", "--value must be a number from 0 to 255"},
    {"write --port COM1 --register 2 --bytes 9 --value 1", "--bytes must be a number from 1 to 8"},
    {"read --port COM1 --register 2 --bytes 2 --protocol tcp", "--protocol must be one of ascii|rtu"},
    {"read --port COM1 --register 2 --bytes 2 --baud 300", "--baud must be one of"},
    {"read --port COM1 --register 2 --bytes 2 --parity mark", "--parity must be one of even|none|odd"},
    {"read --port COM1 --register 2 --bytes 2 --data-bits 6", "--data-bits must be one of"},
    {"read --port COM1 --register 2 --bytes 2 --stop-bits 3", "--stop-bits must be one of"},
    {"read --port COM1 --register 2 --bytes 2 --address 0", "--address must be a number from 1 to 247"},
    {"identify --port COM1 --address 248", "--address must be a number from 1 to 247"},
    {"read --port COM1 --register 2 --bytes 2 --tries 0", "--tries must be a number from 1 to 10"},
    {"read --port COM1 --register 2 --bytes 2 --timeout", "Missing value after '--timeout'"},
    {"read --port COM1 --register 2 --bytes 2 --verbose", "Unknown option 'verbose'."},
    {"identify --port COM1 --adress 5", "Unknown option 'adress'. (did you mean --address?)"},
    {"identify --port COM1 --trac", "Unknown option 'trac'. (did you mean --trace?)"},
    {"identfy --port COM1", "must be one of read|write|identify|read-config|write-config|export|runtime|clear-total|"
                            "restart|log|scan|ports|diff|compare (did you mean identify?)"},
    {"clear_total --port COM1", "(did you mean clear-total?)"},
    {"read-config --port COM1", "read-config needs a file"},
    {"write-config a.qcf b.qcf --port COM1", "write-config takes one file"},
    {"diff a.qcf", "diff needs two files"},
    {"diff a.qcf b.qcf c.qcf", "diff takes two files"},
    {"diff a.qcf b.qcf --on-error continue", "--on-error is not an option of diff"},
    {"compare --port COM1", "compare needs a file"},
    {"compare a.qcf b.qcf --port COM1", "compare takes one file"},
    {"export config.qcf --port COM1", "export needs a file ending in .txt or .csv"},
    {"log --port COM1", "log needs --list"},
    {"clear-total --port COM1", "clear-total destroys the totaliser's count: give --yes to clear it"},
    {"identify --port COM1 --yes", "--yes is not an option of identify"},
    {"identify --port COM1 --list Daily", "--list is not an option of identify"},
    {"identify --port COM1 --register 2", "--register is not an option of identify"},
    {"read-config a.qcf --port COM1 --dry-run", "--dry-run is not an option of read-config"},
    {"read-config a.qcf --port COM1 --allow-missing-keys", "--allow-missing-keys is not an option of read-config"},
    {"read-config a.qcf --port COM1 --on-error retry", "--on-error must be one of stop|continue"},
    {"runtime --port COM1 --interval 0,5", "--interval must be a number of seconds from 0 to 86400"},
    {"runtime --port COM1 --interval -1", "--interval must be a number of seconds from 0 to 86400"},
    {"runtime --port COM1 --count 5", "--count needs --interval"},
    {"runtime --port COM1 --interval 1 --count 0", "--count must be a number from 1 to 1000000000"},
    {"identify --port COM1 --interval 1", "--interval is not an option of identify"},
    {"scan --port COM1 --addresses 0-5", "--addresses must be A or A-B with 1 <= A <= B <= 247"},
    {"scan --port COM1 --addresses 9-5", "--addresses must be A or A-B with 1 <= A <= B <= 247"},
    {"scan --port COM1 --bauds 9600,300", "--bauds must list speeds of"},
    {"scan --port COM1 --protocols rtu,tcp", "--protocols must list rtu and/or ascii"},
};

// Each row of badArguments becomes one case, named Probe/CliArguments.AreRefusedWithUsageAndCode1/
// followed by its index.
INSTANTIATE_TEST_SUITE_P(Probe, CliArguments, testing::ValuesIn(badArguments));

// Help and version are not errors: both exit 0, write to standard output and leave the error
// stream empty, unlike every refused command line above.
TEST(CliHelp, HelpAndVersionSucceedOnStandardOutput) {
    const CliRun help = runCli({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.output.startsWith(QStringLiteral("Usage: "))) << help.output.toStdString();
    EXPECT_TRUE(help.output.contains(QStringLiteral("duzozar-cli [options] command [FILE]")))
        << help.output.toStdString();
    // Each entry is searched for as a substring, so 'log [FILE]' checks the command's usage form
    // and the last entry checks the start of the exit-code list.
    for (const char* option :
         {"--port",           "--register",        "--bytes",     "--value",
          "--settings",       "--trace",           "--version",   "--json",
          "--on-error",       "--dry-run",         "--list",      "--bauds",
          "read-config FILE", "write-config FILE", "export FILE", "clear-total",
          "restart",          "log [FILE]",        "scan",        "Exit codes: 0 success, 1 bad arguments"})
        EXPECT_TRUE(help.output.contains(QLatin1String(option))) << option;
    // write-config's guards: the option for missing keys and the code of an interrupted write.
    EXPECT_TRUE(help.output.contains(QStringLiteral("--allow-missing-keys")));
    // Exit code 5, for a write-config cut short by a signal, must appear in the help next to the
    // other codes.
    EXPECT_TRUE(help.output.contains(QStringLiteral("5 a signal interrupted write-config")));
    EXPECT_TRUE(help.errors.isEmpty()) << help.errors.toStdString();

    const CliRun version = runCli({QStringLiteral("--version")});
    EXPECT_EQ(version.exitCode, 0);
    // The version line is the program name, a space, the DUZOZAR_VERSION macro and a newline,
    // joined into one literal by string-literal concatenation.
    EXPECT_EQ(version.output.toStdString(), "duzozar-cli " DUZOZAR_VERSION "\n");
}

// Here --port takes a path rather than a COMn name. The arguments pass every check and the failure
// comes only when the link opens, so the exit code is 2, not the 1 of a refused command line.
TEST(CliPort, ThatCannotBeOpenedIsALinkFailure) {
    const CliRun run = runCli(words("read --port /dev/duzozar-no-such-port --register 2 --bytes 2"));
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.errors.contains(QStringLiteral("cannot open /dev/duzozar-no-such-port")));
}

} // namespace
