/*
 * Turns the arguments into a CliCommandLine: run with filled options, help, version, or a refusal
 * with one line of text. parseArguments registers the flags and the value options of optionSpecs,
 * lets QCommandLineParser parse, and finds the command in commandSpecs. It then checks the file
 * count and which options belong to which command, and validates each value in turn, returning at
 * the first problem. LinkOptions keeps the line values only as given: applyTo lays them over the
 * settings file later, and overrides tells which settings-file warnings the command line makes
 * moot.
 */
#include "CliOptions.h"

#include "CliExitCodes.h"
#include "NetworkAddress.h"
#include "PortSettings.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <algorithm>

namespace {

// Decimal, or hexadecimal after a "0x" of either case, with both bounds inclusive: "0x1F" with
// 0..255 gives 31. "0x" alone fails because nothing is left to convert. On failure result is left
// as it was.
bool parseNumber(const QString& text, std::uint64_t low, std::uint64_t high, std::uint64_t& result) {
    bool ok = false;
    const std::uint64_t number = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)
                                     ? text.mid(2).toULongLong(&ok, 16)
                                     : text.toULongLong(&ok, 10);
    if (!ok || number < low || number > high)
        return false;
    result = number;
    return true;
}

// exitCodesText is appended to this text to form the help's description.
const char* const description =
    "Configures R410/R412 flow-rate instruments as the Duzozar window does, without a display.\n"
    "\n"
    "Commands:\n"
    "  identify             serial number, model and firmware version of the instrument\n"
    "  read-config FILE     read the whole configuration and save it as a .qcf file\n"
    "  write-config FILE    write a .qcf file of the instrument's model, then read it back and compare\n"
    "                       (a file that lacks a key the write sends, or holds a value the window's pages do not\n"
    "                       accept, is refused before anything is written)\n"
    "  export FILE          read the whole configuration and export it (.txt: tabs, .csv: semicolons)\n"
    "  runtime              flow rate, total and accumulated total, once or every --interval seconds (reads the\n"
    "                       decimals and units from registers 32-33 and 48-50, then 572, 566 and 560 each poll)\n"
    "  clear-total          clear the resettable total\n"
    "  restart              restart the instrument and identify it again\n"
    "  log [FILE]           read a data-log list (--list) to FILE or standard output\n"
    "  scan                 look for instruments over bus addresses, speeds and framings\n"
    "  ports                the serial ports as the window numbers them, and whether each can be opened\n"
    "  diff FILE FILE       what differs between two .qcf files, item by item as the window's pages show it\n"
    "  compare FILE         read the instrument (nothing is written) and list what differs from a .qcf file\n"
    "  read, write          N bytes (least significant first) at holding register R, for wiring checks\n"
    "\n"
    "The port and its settings not given here are those of the window's settings file (duzozar.ini beside the\n"
    "program, else in the user's configuration folder), and COM numbers are the window's, [Ports] mappings\n"
    "included. Failed items never wait for an answer: --on-error decides, and each failure is printed and written\n"
    "to the transfer report (ReadLog.../WriteLog... in the current folder) as in the window. Progress goes to\n"
    "standard error when it is a terminal.\n"
    "\n"
    "SIGINT, SIGTERM or SIGHUP during write-config ends the write after the item in progress, with a line in the\n"
    "report; a second one ends the program at once.\n"
    "\n"
    "The FILE \"-\" of read-config, export and log is standard output (an export there is tab-separated).\n"
    "A FILE is written only where a regular file or nothing stands: a FIFO, a device or a folder is refused.\n"
    "\n";

// "Exit codes: 0 success, 1 ..." in lines of a terminal's width, from the meanings a failed --json run reports.
QString exitCodesText() {
    QStringList codes;
    for (const int code : {CliExit::Success, CliExit::Usage, CliExit::BusFailure, CliExit::FileProblem,
                           CliExit::OtherInstrument, CliExit::Interrupted, CliExit::Differences})
        codes << QStringLiteral("%1 %2").arg(code).arg(CliExit::meaning(code));
    QString text = QStringLiteral("Exit codes:");
    // lineStart is the index in text where the current output line begins, so text.size() -
    // lineStart is that line's length.
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < codes.size(); ++i) {
        const QString item = codes[i] + (i + 1 < codes.size() ? QStringLiteral(",") : QStringLiteral("."));
        // Wraps when the line plus a space plus the item would pass 110 characters. The newline
        // takes the space's place, and lineStart moves just past it. "Exit codes:" (11) with "0
        // success," (10) gives 22, so the item goes on the same line.
        if (text.size() - lineStart + 1 + item.size() > 110) {
            lineStart = text.size() + 1;
            text += u'\n';
        } else {
            text += u' ';
        }
        text += item;
    }
    return text;
}

// Options that take a value: the value name makes the parser expect one after the option.
struct OptionSpec {
    const char* name;
    const char* valueName;
    const char* help;
};

const OptionSpec optionSpecs[] = {
    {"port", "COMn|PATH|ADDRESS",
     "The port: a COM number, a device path (from the current folder unless it starts with /), "
     "tcp://HOST[:PORT] (Modbus TCP, port 502 unless given) or socket://HOST:PORT (the frames over TCP, as serial "
     "device servers pass them) (default: the settings file's)."},
    {"register", "R", "read, write: the first holding register, 0..65535."},
    {"bytes", "N", "read, write: how many bytes, 1..254 to read, 1..8 to write."},
    {"value", "V", "write: the value to write (decimal or 0x hexadecimal)."},
    {"settings", "FILE", "The settings file to read instead of the window's."},
    {"protocol", "rtu|ascii", "The framing (default: the settings file's, else rtu)."},
    {"baud", "B", "1200 2400 4800 9600 14400 19200 38400 57600 115200 (default: settings file, else 9600)."},
    {"parity", "none|even|odd", "Parity (default: the settings file's, else none)."},
    {"data-bits", "7|8", "Data bits (default: the settings file's, else 8)."},
    {"stop-bits", "1|2", "Stop bits (default: the settings file's, else 1)."},
    {"address", "A", "The instrument's bus address, 1..247 (default 1)."},
    {"tries", "T", "Attempts per transaction, 1..10 (default: the settings file's, else 3)."},
    {"timeout", "MS", "Response time-out, 1..9999 ms (default: the settings file's, else 500)."},
    {"rtu-timeout", "MS", "RTU character gap, 0..9999 ms; 0: the gap that suits the baud rate."},
    {"on-error", "stop|continue", "A failed item ends the transfer (stop, the default) or is passed over."},
    {"defaults", "DIR", "The folder of the per-model default files (default: the window's)."},
    {"company", "TEXT", "export: the company name line."},
    {"location", "TEXT", "export: the device location line."},
    {"list", "NAME|N", "log: the list to read, by name or number (0 is the first)."},
    {"interval", "SECONDS",
     "runtime: poll every SECONDS (0 to 86400, decimals with '.'; 0: one poll after the other), a line each."},
    {"count", "N", "runtime --interval: end after N polls (default: until SIGINT, SIGTERM or SIGHUP)."},
    {"addresses", "A-B", "scan: the bus addresses to try (default 1-247)."},
    {"bauds", "B,B...", "scan: the speeds to try (default: the one in use)."},
    {"protocols", "rtu,ascii", "scan: the framings to try (default: the one in use)."},
};

// Entries are matched exactly against the first positional argument, case-sensitively.
struct CommandSpec {
    const char* name;
    CliCommand command;
    // 0: no file; 1: a file is required; 2: a file may be given; 3: two files are required.
    int file;
};

// The order here is the order commandNames lists, and the order in which ties between suggestions
// are settled.
const CommandSpec commandSpecs[] = {
    {"read", CliCommand::Read, 0},
    {"write", CliCommand::Write, 0},
    {"identify", CliCommand::Identify, 0},
    {"read-config", CliCommand::ReadConfig, 1},
    {"write-config", CliCommand::WriteConfig, 1},
    {"export", CliCommand::Export, 1},
    {"runtime", CliCommand::Runtime, 0},
    {"clear-total", CliCommand::ClearTotal, 0},
    {"restart", CliCommand::Restart, 0},
    {"log", CliCommand::Log, 2},
    {"scan", CliCommand::Scan, 0},
    {"ports", CliCommand::Ports, 0},
    {"diff", CliCommand::Diff, 3},
    {"compare", CliCommand::Compare, 1},
};

// Options that belong to some commands only, with the commands that take them.
const struct {
    // Options missing from this table, such as port, baud or json, are accepted by every command;
    // --value is checked on its own further down.
    const char* option;
    QList<CliCommand> commands;
} commandOptions[] = {
    {"register", {CliCommand::Read, CliCommand::Write}},
    {"bytes", {CliCommand::Read, CliCommand::Write}},
    {"company", {CliCommand::Export}},
    {"location", {CliCommand::Export}},
    {"list", {CliCommand::Log}},
    {"dry-run", {CliCommand::WriteConfig}},
    {"allow-missing-keys", {CliCommand::WriteConfig}},
    {"yes", {CliCommand::ClearTotal}},
    {"on-error", {CliCommand::ReadConfig, CliCommand::WriteConfig, CliCommand::Export, CliCommand::Compare}},
    {"interval", {CliCommand::Runtime}},
    {"count", {CliCommand::Runtime}},
    {"csv", {CliCommand::Runtime}},
    {"addresses", {CliCommand::Scan}},
    {"bauds", {CliCommand::Scan}},
    {"protocols", {CliCommand::Scan}},
};

// Gives "read|write|identify|…", which is shown in the refusal and split back on '|' into the
// candidates for a suggestion.
QString commandNames() {
    QStringList names;
    for (const CommandSpec& spec : commandSpecs)
        names << QString::fromLatin1(spec.name);
    return names.join(u'|');
}

// The one line of the mistake: the whole help would scroll it out of sight.
CliCommandLine refuse(const QCommandLineParser&, const QString& error) {
    // Action::Refuse carries the printable text and the bare error; the parser argument is not
    // used.
    return {.action = CliCommandLine::Action::Refuse,
            .text = QStringLiteral("duzozar-cli: %1\nsee duzozar-cli --help\n").arg(error),
            .error = error};
}

// Edits (insertions, deletions, substitutions) that turn one text into the other.
qsizetype editDistance(const QString& a, const QString& b) {
    // Levenshtein distance kept in one row. After step i, row[j] is the distance between the first
    // i characters of a and the first j of b, and diagonal keeps the previous row's row[j-1].
    // "raed" against "read" gives 2.
    QList<qsizetype> row(b.size() + 1);
    for (qsizetype j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (qsizetype i = 1; i <= a.size(); ++i) {
        qsizetype diagonal = row[0];
        row[0] = i;
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const qsizetype above = row[j];
            // Deletion, insertion, or substitution (or a match at no cost from the diagonal).
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// " (did you mean X?)" for the known name closest to a misspelt one, when it is close enough to be meant.
QString didYouMean(const QString& given, const QStringList& known, const QString& prefix = QString()) {
    QString best;
    qsizetype bestDistance = 0;
    for (const QString& name : known) {
        // Only the given text is lowered; the known names are compared as they stand.
        const qsizetype distance = editDistance(given.toLower(), name);
        // Strict less-than, so among equal distances the first name in known order wins.
        if (best.isEmpty() || distance < bestDistance) {
            best = name;
            bestDistance = distance;
        }
    }
    // The allowed distance is the larger of 2 and a third of the best name's length. "read-config"
    // (11) allows 3, while "read" allows 2. With no candidates, best stays empty and nothing is
    // suggested.
    if (best.isEmpty() || bestDistance > std::max<qsizetype>(2, best.size() / 3))
        return QString();
    return QStringLiteral(" (did you mean %1%2?)").arg(prefix, best);
}

std::optional<int> baudIndexOf(const QString& text) {
    // Exact text match, so "9600" is found but "9600 " is not; the result is the speed's position
    // in that list.
    const qsizetype index = PortSettings::speedTexts().indexOf(text);
    return index < 0 ? std::nullopt : std::optional<int>(static_cast<int>(index));
}

} // namespace

void LinkOptions::applyTo(PortSettings& settings) const {
    // A value given replaces the file's; nullopt keeps it.
    settings.rtu = rtu.value_or(settings.rtu);
    settings.baudIndex = baudIndex.value_or(settings.baudIndex);
    settings.parity = parityCode.value_or(settings.parity);
    settings.dataBits = dataBitsCode.value_or(settings.dataBits);
    settings.stopBits = stopBitsCode.value_or(settings.stopBits);
    settings.tries = tries.value_or(settings.tries);
    settings.responseTimeOut = timeoutMs.value_or(settings.responseTimeOut);
    settings.rtuTimeOut = rtuTimeoutMs.value_or(settings.rtuTimeOut);
    // --fast turns the mode on; without it the settings file's choice holds.
    settings.fastReplies = settings.fastReplies || fast;
}

bool LinkOptions::overrides(const QString& key) const {
    // Keys are settings-file keys compared in lower case. A key missing from this map counts as
    // not overridden, so its warning stays.
    const QMap<QString, bool> given{
        {QStringLiteral("port"), !port.isEmpty()},
        {QStringLiteral("protocol"), rtu.has_value()},
        {QStringLiteral("speed"), baudIndex.has_value()},
        {QStringLiteral("databits"), dataBitsCode.has_value()},
        {QStringLiteral("parity"), parityCode.has_value()},
        {QStringLiteral("stopbits"), stopBitsCode.has_value()},
        {QStringLiteral("retries"), tries.has_value()},
        {QStringLiteral("timeout"), timeoutMs.has_value()},
        {QStringLiteral("rtutimeout"), rtuTimeoutMs.has_value()},
        // --fast only turns the mode on; without it the file's choice holds.
        {QStringLiteral("fastreplies"), fast},
    };
    return given.value(key.toLower(), false);
}

namespace {

CliCommandLine parseArguments(const QStringList& arguments) {
    QCommandLineParser parser;
    // The help text is fixed when the parser is built, so --help shows the commands and the exit
    // codes.
    parser.setApplicationDescription(QString::fromLatin1(description) + exitCodesText());
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("One of the commands above."));
    parser.addPositionalArgument(QStringLiteral("[FILE]"), QStringLiteral("The file of the command."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption trace(QStringLiteral("trace"),
                                   QStringLiteral("Print every frame sent and received (read and write: with the "
                                                  "result; the other commands: on standard error)."));
    parser.addOption(trace);
    const QCommandLineOption fast(QStringLiteral("fast"),
                                  QStringLiteral("Take a reply as complete once the length its header announces has "
                                                 "arrived with a correct checksum, instead of waiting for the line to "
                                                 "fall silent (default: the settings file's, else off)."));
    parser.addOption(fast);
    const QCommandLineOption json(QStringLiteral("json"),
                                  QStringLiteral("Print the result as one JSON object on standard output."));
    parser.addOption(json);
    const QCommandLineOption dryRun(QStringLiteral("dry-run"),
                                    QStringLiteral("write-config: list the write's requests without sending them."));
    parser.addOption(dryRun);
    const QCommandLineOption allowMissingKeys(
        QStringLiteral("allow-missing-keys"),
        QStringLiteral("write-config: keys the write sends may be missing from the file; they take the default values "
                       "a load gives them. Values the window's pages do not accept are still refused."));
    parser.addOption(allowMissingKeys);
    const QCommandLineOption csv(QStringLiteral("csv"),
                                 QStringLiteral("runtime: CSV lines, a header first (time with its time zone, a "
                                                "column per value with its unit, '.' as decimal point)."));
    parser.addOption(csv);
    const QCommandLineOption yes(QStringLiteral("yes"),
                                 QStringLiteral("clear-total: yes, clear the resettable total (its count is lost)."));
    parser.addOption(yes);
    // Registered from the table with a value name; the flags above take no value.
    for (const OptionSpec& spec : optionSpecs) {
        parser.addOption(QCommandLineOption(QString::fromLatin1(spec.name), QString::fromLatin1(spec.help),
                                            QString::fromLatin1(spec.valueName)));
    }

    if (!parser.parse(arguments)) {
        QString error = parser.errorText();
        // Only the first unknown option gets a suggestion, and it is drawn from the flag names
        // below plus the table's. This list has to match the flags added above.
        if (const QStringList unknown = parser.unknownOptionNames(); !unknown.isEmpty()) {
            QStringList known = {QStringLiteral("help"),
                                 QStringLiteral("version"),
                                 QStringLiteral("trace"),
                                 QStringLiteral("fast"),
                                 QStringLiteral("json"),
                                 QStringLiteral("dry-run"),
                                 QStringLiteral("allow-missing-keys"),
                                 QStringLiteral("csv"),
                                 QStringLiteral("yes")};
            for (const OptionSpec& spec : optionSpecs)
                known << QString::fromLatin1(spec.name);
            error += didYouMean(unknown.first(), known, QStringLiteral("--"));
        }
        return refuse(parser, error);
    }
    // Help, then version, are answered before any command is looked for, so "--help" alone
    // succeeds.
    if (parser.isSet(help))
        return {.action = CliCommandLine::Action::Help, .text = parser.helpText()};
    if (parser.isSet(version)) {
        return {.action = CliCommandLine::Action::Version,
                .text = QStringLiteral("%1 %2\n").arg(QCoreApplication::applicationName(),
                                                      QCoreApplication::applicationVersion())};
    }

    CliOptions options;
    const QStringList positional = parser.positionalArguments();
    // Only the first positional argument can name the command.
    const auto spec = std::find_if(std::begin(commandSpecs), std::end(commandSpecs), [&](const CommandSpec& s) {
        return !positional.isEmpty() && positional[0] == QLatin1String(s.name);
    });
    if (spec == std::end(commandSpecs)) {
        return refuse(parser,
                      QStringLiteral("the first argument must be one of %1").arg(commandNames()) +
                          (positional.isEmpty() ? QString() : didYouMean(positional[0], commandNames().split(u'|'))));
    }
    options.command = spec->command;
    const QString commandName = QString::fromLatin1(spec->name);
    // file codes 1 and 2 take at most one file, code 3 takes two, and 0 takes none. Log (2) may go
    // without a file, since only codes 1 and 3 demand theirs below.
    const int files = spec->file == 3 ? 2 : std::min(spec->file, 1);
    const QString filesText = files == 0   ? QStringLiteral("no file")
                              : files == 1 ? QStringLiteral("one file")
                                           : QStringLiteral("two files");
    // The command itself is the first positional argument, hence 1 + files.
    if (positional.size() > 1 + files)
        return refuse(parser, QStringLiteral("%1 takes %2").arg(commandName, filesText));
    if ((spec->file == 1 || spec->file == 3) && positional.size() < 1 + files)
        return refuse(
            parser, QStringLiteral("%1 needs %2").arg(commandName, files == 1 ? QStringLiteral("a file") : filesText));
    // value() gives an empty string for an absent position, so a missing file is empty.
    options.file = positional.value(1);
    options.otherFile = positional.value(2);

    const auto given = [&parser](const char* name) {
        return parser.isSet(QString::fromLatin1(name));
    };
    const auto valueOf = [&parser](const char* name) {
        return parser.value(QString::fromLatin1(name));
    };
    // Runs before any value is checked, so a misplaced option is refused even when its value is
    // also bad.
    for (const auto& entry : commandOptions) {
        if (given(entry.option) && !entry.commands.contains(options.command))
            return refuse(parser,
                          QStringLiteral("--%1 is not an option of %2").arg(QLatin1String(entry.option), commandName));
    }

    LinkOptions& link = options.link;
    link.trace = parser.isSet(trace);
    link.fast = parser.isSet(fast);
    link.settingsFile = valueOf("settings");
    options.json = parser.isSet(json);
    options.dryRun = parser.isSet(dryRun);
    options.allowMissingKeys = parser.isSet(allowMissingKeys);
    options.csv = parser.isSet(csv);
    options.defaultsFolder = valueOf("defaults");
    options.company = valueOf("company");
    options.location = valueOf("location");
    options.logList = valueOf("list");

    QString error;
    std::uint64_t number = 0;
    // Shares number and error with the checks below. On success number holds the parsed value,
    // which must be taken before the next call.
    const auto numeric = [&](const char* name, std::uint64_t low, std::uint64_t high) {
        if (parseNumber(valueOf(name), low, high, number))
            return true;
        error = QStringLiteral("--%1 must be a number from %2 to %3").arg(QLatin1String(name)).arg(low).arg(high);
        return false;
    };

    // --register and --bytes are required before --port is looked at, so read and write report a
    // missing one first.
    const bool registers = options.command == CliCommand::Read || options.command == CliCommand::Write;
    if (registers) {
        for (const char* required : {"register", "bytes"}) {
            if (!given(required))
                return refuse(parser, QStringLiteral("--%1 is required").arg(QLatin1String(required)));
        }
    }
    link.port = valueOf("port");
    if (given("port")) {
        // COM and digits is a COM number; anything else a device path, a relative one from the current folder.
        static const QRegularExpression comName(QStringLiteral("^COM([0-9]+)$"),
                                                QRegularExpression::CaseInsensitiveOption);
        // Case-insensitive: "com3" is a COM name. "COM0" or "COM300" match the pattern but are
        // refused for their number.
        const QRegularExpressionMatch com = comName.match(link.port);
        const int number = com.hasMatch() ? com.captured(1).toInt() : 0;
        const bool network = NetworkAddress::isNetworkName(link.port);
        // An empty value such as --port "" is refused, as is a network name that does not parse.
        if (link.port.isEmpty() || (com.hasMatch() && (number < 1 || number > 255)) ||
            (network && !NetworkAddress::parse(link.port)))
            return refuse(parser, QStringLiteral("--port must be COM1..COM255, a device path, tcp://HOST[:PORT] or "
                                                 "socket://HOST:PORT"));
        // A network name is kept in the form NetworkAddress gives it; a name that is neither
        // network nor COM is made an absolute path from the current folder.
        if (network)
            link.port = NetworkAddress::parse(link.port)->text();
        else if (!com.hasMatch())
            link.port = QFileInfo(link.port).absoluteFilePath();
    }
    if (registers) {
        if (!numeric("register", 0, 65535))
            return refuse(parser, error);
        options.reg = static_cast<std::uint16_t>(number);
        // A written value is given as one number, so it fits in at most eight bytes.
        const bool write = options.command == CliCommand::Write;
        // A written value is one 64-bit number, hence at most 8 bytes; a read may ask up to 254.
        if (!numeric("bytes", 1, write ? 8 : 254))
            return refuse(parser, error);
        options.byteCount = static_cast<int>(number);
        if (write) {
            if (!given("value"))
                return refuse(parser, QStringLiteral("write needs --value"));
            // Two bytes allow up to (1 << 16) - 1 = 65535. Eight bytes take all ones directly,
            // because shifting a 64-bit value by 64 is undefined.
            const std::uint64_t largest =
                options.byteCount == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * options.byteCount)) - 1;
            if (!numeric("value", 0, largest))
                return refuse(parser, error);
            options.value = number;
        }
    }
    // --value is outside the commandOptions table, so it is refused here for any command but
    // write.
    if (given("value") && options.command != CliCommand::Write)
        return refuse(parser, QStringLiteral("--value is only for write"));

    // Each text maps to the settings' own code for that value, for example parity "even" gives 1.
    // The refusal lists the accepted texts in QMap's sorted order, for example "even|none|odd".
    const struct {
        const char* name;
        QMap<QString, int> codes;
        std::optional<int>* target;
    } choices[] = {
        {"parity",
         {{QStringLiteral("none"), 0}, {QStringLiteral("even"), 1}, {QStringLiteral("odd"), 2}},
         &link.parityCode},
        {"data-bits", {{QStringLiteral("8"), 0}, {QStringLiteral("7"), 1}}, &link.dataBitsCode},
        {"stop-bits", {{QStringLiteral("1"), 0}, {QStringLiteral("2"), 1}}, &link.stopBitsCode},
    };
    if (given("protocol")) {
        // Case-insensitive; "rtu" sets rtu true, "ascii" false.
        const QString protocol = valueOf("protocol").toLower();
        if (protocol != QLatin1String("rtu") && protocol != QLatin1String("ascii"))
            return refuse(parser, QStringLiteral("--protocol must be one of ascii|rtu"));
        link.rtu = protocol == QLatin1String("rtu");
    }
    for (const auto& choice : choices) {
        if (!given(choice.name))
            continue;
        const QString text = valueOf(choice.name).toLower();
        if (!choice.codes.contains(text)) {
            return refuse(parser, QStringLiteral("--%1 must be one of %2")
                                      .arg(QLatin1String(choice.name), choice.codes.keys().join(QLatin1Char('|'))));
        }
        *choice.target = choice.codes.value(text);
    }
    // All speeds joined with spaces, for the --baud and --bauds refusals.
    const QString speeds = PortSettings::speedTexts().join(u' ');
    if (given("baud")) {
        link.baudIndex = baudIndexOf(valueOf("baud"));
        if (!link.baudIndex)
            return refuse(parser, QStringLiteral("--baud must be one of %1").arg(speeds));
    }
    if (given("address")) {
        if (!numeric("address", 1, 247))
            return refuse(parser, error);
        link.address = static_cast<std::uint8_t>(number);
    }
    // The limits are the settings' own, so the command line accepts no value the settings file
    // would not accept.
    const struct {
        const char* name;
        int low;
        int high;
        std::optional<int>* target;
    } numbers[] = {
        {"tries", PortSettings::MinTries, PortSettings::MaxTries, &link.tries},
        {"timeout", PortSettings::MinResponseTimeOut, PortSettings::MaxResponseTimeOut, &link.timeoutMs},
        {"rtu-timeout", PortSettings::MinRtuTimeOut, PortSettings::MaxRtuTimeOut, &link.rtuTimeoutMs},
    };
    for (const auto& entry : numbers) {
        if (!given(entry.name))
            continue;
        if (!numeric(entry.name, static_cast<std::uint64_t>(entry.low), static_cast<std::uint64_t>(entry.high)))
            return refuse(parser, error);
        *entry.target = static_cast<int>(number);
    }

    if (given("on-error")) {
        // Compared case-sensitively, unlike --protocol. Without the option, stopOnError keeps its
        // default.
        const QString policy = valueOf("on-error");
        if (policy != QLatin1String("stop") && policy != QLatin1String("continue"))
            return refuse(parser, QStringLiteral("--on-error must be one of stop|continue"));
        options.stopOnError = policy == QLatin1String("stop");
    }
    // The extension decides the export format and is compared case-sensitively; "-" passes as
    // standard output.
    if (options.command == CliCommand::Export && !options.file.endsWith(QLatin1String(".txt")) &&
        !options.file.endsWith(QLatin1String(".csv")) && !options.fileIsStandardOutput())
        return refuse(parser, QStringLiteral("export needs a file ending in .txt or .csv, or - for standard output"));
    // The count cannot be had back: a clear-total recalled from a shell's history must not run unasked.
    if (options.command == CliCommand::ClearTotal && !parser.isSet(yes))
        return refuse(parser, QStringLiteral("clear-total destroys the totaliser's count: give --yes to clear it"));
    if (options.command == CliCommand::Log && !given("list"))
        return refuse(parser, QStringLiteral("log needs --list"));
    if (given("interval")) {
        bool ok = false;
        const double seconds = valueOf("interval").toDouble(&ok);
        // The negated comparison also refuses NaN, for which both comparisons are false.
        if (!ok || !(seconds >= 0 && seconds <= 86400))
            return refuse(parser, QStringLiteral("--interval must be a number of seconds from 0 to 86400"));
        options.intervalSeconds = seconds;
    }
    if (given("count")) {
        // Checked after --interval has been stored, whatever the order of the two options on the
        // command line.
        if (!options.intervalSeconds)
            return refuse(parser, QStringLiteral("--count needs --interval"));
        if (!numeric("count", 1, 1000000000))
            return refuse(parser, error);
        options.count = static_cast<int>(number);
    }
    if (options.csv && options.json)
        return refuse(parser, QStringLiteral("--csv and --json exclude each other"));
    if (given("addresses")) {
        // "5" gives 5 to 5 and "10-20" gives 10 to 20. "20-10", "0" and "1-2-3" are refused, the
        // last because it splits into three parts.
        const QStringList range = valueOf("addresses").split(u'-');
        bool firstOk = false;
        bool lastOk = false;
        options.firstAddress = range.value(0).toInt(&firstOk);
        options.lastAddress = range.size() == 2 ? range[1].toInt(&lastOk) : options.firstAddress;
        // A single address has no second part, so it counts as valid.
        lastOk = lastOk || range.size() == 1;
        if (!firstOk || !lastOk || range.size() > 2 || options.firstAddress < 1 || options.lastAddress > 247 ||
            options.firstAddress > options.lastAddress)
            return refuse(parser, QStringLiteral("--addresses must be A or A-B with 1 <= A <= B <= 247"));
    }
    if (given("bauds")) {
        // Each comma-separated item must be an exact speed text; indexes are kept in the given
        // order, duplicates included.
        for (const QString& text : valueOf("bauds").split(u',')) {
            const std::optional<int> index = baudIndexOf(text);
            if (!index)
                return refuse(parser, QStringLiteral("--bauds must list speeds of %1").arg(speeds));
            options.scanBaudIndexes << *index;
        }
    }
    if (given("protocols")) {
        for (const QString& text : valueOf("protocols").toLower().split(u',')) {
            if (text != QLatin1String("rtu") && text != QLatin1String("ascii"))
                return refuse(parser, QStringLiteral("--protocols must list rtu and/or ascii"));
            // true for rtu and false for ascii, in the given order, duplicates included.
            options.scanRtu << (text == QLatin1String("rtu"));
        }
    }
    return {.action = CliCommandLine::Action::Run, .options = options};
}

} // namespace

CliCommandLine parseCliCommandLine(const QStringList& arguments) {
    // A refusal comes back with default options apart from json, which is set only when the exact
    // argument "--json" appears.
    CliCommandLine commandLine = parseArguments(arguments);
    // A refused command line that asked for --json is answered in JSON too, whatever the parser made of the rest.
    if (commandLine.action == CliCommandLine::Action::Refuse)
        commandLine.options.json = arguments.contains(QStringLiteral("--json"));
    return commandLine;
}
