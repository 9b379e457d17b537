/*
 * Reads the probe's command line into a ProbeCommandLine: Run with filled ProbeOptions, Help or
 * Version with text to print, or Refuse with the error followed by the full help. The parser is
 * built from fixed flags plus the optionSpecs table, and then each check runs in turn; the first
 * one that fails refuses the whole line. Line settings are only stored when given and stay empty
 * optionals otherwise, so ProbeOptions::applyTo later lays just the given ones over the settings
 * file's values.
 */
#include "ProbeOptions.h"

#include "PortSettings.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QMap>
#include <algorithm>

namespace {

// Text starting with "0x" or "0X" is read as hexadecimal, anything else as decimal, and the range
// check includes both ends. For example, "0x1F" against 0..65535 gives 31. result is left
// untouched when the check fails.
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

const char* const description =
    "Reads or writes N bytes (least significant first) at holding register R of slave A and prints the value and the\n"
    "link's last result. The port and its settings not given here are those of the window's settings file "
    "(duzozar.ini\n"
    "beside the program, else in the user's configuration folder), and COM numbers are the window's, [Ports] mappings\n"
    "included. Exit code 0 on success, 2 when the link fails, 64 on bad arguments.";

// Each entry becomes an option that takes a value, named by valueName in the help.
struct OptionSpec {
    const char* name;
    const char* valueName;
    const char* help;
};

// The table's order is the order the options appear in the help text.
const OptionSpec optionSpecs[] = {
    {"port", "COMn|/dev/path", "The serial port (default: the settings file's)."},
    {"register", "R", "The first holding register, 0..65535."},
    {"bytes", "N", "How many bytes: 1..254 to read, 1..8 to write."},
    {"value", "V", "The value to write (decimal or 0x hexadecimal)."},
    {"settings", "FILE", "The settings file to read instead of the window's."},
    {"protocol", "rtu|ascii", "The framing (default: the settings file's, else rtu)."},
    {"baud", "B", "1200 2400 4800 9600 14400 19200 38400 57600 115200 (default: settings file, else 9600)."},
    {"parity", "none|even|odd", "Parity (default: the settings file's, else none)."},
    {"data-bits", "7|8", "Data bits (default: the settings file's, else 8)."},
    {"stop-bits", "1|2", "Stop bits (default: the settings file's, else 1)."},
    {"address", "A", "The slave address, 1..255 (default 1)."},
    {"tries", "T", "Attempts per transaction, 1..10 (default: the settings file's, else 3)."},
    {"timeout", "MS", "Response time-out, 1..9999 ms (default: the settings file's, else 500)."},
    {"rtu-timeout", "MS", "RTU character gap, 0..9999 ms; 0: the gap that suits the baud rate."},
};

// The error line starts with the program name, and the whole help text follows it.
ProbeCommandLine refuse(const QCommandLineParser& parser, const QString& error) {
    return {.action = ProbeCommandLine::Action::Refuse,
            .text = QStringLiteral("duzozar-cli: %1\n%2").arg(error, parser.helpText())};
}

} // namespace

// An option that was not given keeps the value already in settings. Port and address are not part
// of PortSettings, so they are not applied here.
void ProbeOptions::applyTo(PortSettings& settings) const {
    settings.rtu = rtu.value_or(settings.rtu);
    settings.baudIndex = baudIndex.value_or(settings.baudIndex);
    settings.parity = parityCode.value_or(settings.parity);
    settings.dataBits = dataBitsCode.value_or(settings.dataBits);
    settings.stopBits = stopBitsCode.value_or(settings.stopBits);
    settings.tries = tries.value_or(settings.tries);
    settings.responseTimeOut = timeoutMs.value_or(settings.responseTimeOut);
    settings.rtuTimeOut = rtuTimeoutMs.value_or(settings.rtuTimeOut);
}

ProbeCommandLine parseProbeCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromLatin1(description));
    parser.addPositionalArgument(QStringLiteral("read|write"), QStringLiteral("Read or write registers."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption trace(QStringLiteral("trace"), QStringLiteral("Print every frame sent and received."));
    parser.addOption(trace);
    const QCommandLineOption fast(QStringLiteral("fast"),
                                  QStringLiteral("Take a reply as complete once the length its header announces has "
                                                 "arrived with a correct checksum, instead of waiting for the line to "
                                                 "fall silent."));
    parser.addOption(fast);
    for (const OptionSpec& spec : optionSpecs) {
        parser.addOption(QCommandLineOption(QString::fromLatin1(spec.name), QString::fromLatin1(spec.help),
                                            QString::fromLatin1(spec.valueName)));
    }

    // Unknown options and missing option values fail here. Help and version are checked before the
    // command word, so they work without read or write.
    if (!parser.parse(arguments))
        return refuse(parser, parser.errorText());
    if (parser.isSet(help))
        return {.action = ProbeCommandLine::Action::Help, .text = parser.helpText()};
    if (parser.isSet(version)) {
        return {.action = ProbeCommandLine::Action::Version,
                .text = QStringLiteral("%1 %2\n").arg(QCoreApplication::applicationName(),
                                                      QCoreApplication::applicationVersion())};
    }

    ProbeOptions options;
    const QStringList command = parser.positionalArguments();
    // There must be exactly one positional argument, and it must be "read" or "write", matched
    // case-sensitively.
    if (command.size() != 1 || (command[0] != QLatin1String("read") && command[0] != QLatin1String("write")))
        return refuse(parser, QStringLiteral("the first argument must be read or write"));
    options.write = command[0] == QLatin1String("write");
    options.trace = parser.isSet(trace);
    options.fast = parser.isSet(fast);
    options.settingsFile = parser.value(QStringLiteral("settings"));

    const auto given = [&parser](const char* name) {
        return parser.isSet(QString::fromLatin1(name));
    };
    const auto valueOf = [&parser](const char* name) {
        return parser.value(QString::fromLatin1(name));
    };
    // --register and --bytes are required for both commands, and presence is checked before any
    // value is parsed.
    for (const char* required : {"register", "bytes"}) {
        if (!given(required))
            return refuse(parser, QStringLiteral("--%1 is required").arg(QLatin1String(required)));
    }
    QString error;
    std::uint64_t number = 0;
    // All calls share number and error. Each caller reads number straight after a true return,
    // before the next call can overwrite it, and passes error to refuse after a false one.
    const auto numeric = [&](const char* name, std::uint64_t low, std::uint64_t high) {
        if (parseNumber(valueOf(name), low, high, number))
            return true;
        error = QStringLiteral("--%1 must be a number from %2 to %3").arg(QLatin1String(name)).arg(low).arg(high);
        return false;
    };

    options.port = valueOf("port");
    // A value starting with "/" is taken as a device path without checks. Anything else must be
    // COM1 to COM255 in any letter case: "com3" is accepted, while "COM0" and "ttyS0" are refused.
    if (given("port") && !options.port.startsWith(QLatin1Char('/'))) {
        bool ok = false;
        const int com =
            options.port.startsWith(QLatin1String("COM"), Qt::CaseInsensitive) ? options.port.mid(3).toInt(&ok) : 0;
        if (!ok || com < 1 || com > 255)
            return refuse(parser, QStringLiteral("--port must be COM1..COM255 or a device path"));
    }
    if (!numeric("register", 0, 65535))
        return refuse(parser, error);
    options.reg = static_cast<std::uint16_t>(number);
    // A written value is given as one number, so it fits in at most eight bytes.
    if (!numeric("bytes", 1, options.write ? 8 : 254))
        return refuse(parser, error);
    options.byteCount = static_cast<int>(number);
    if (options.write) {
        if (!given("value"))
            return refuse(parser, QStringLiteral("write needs --value"));
        // With 8 bytes a 64-bit shift would be undefined, so all ones is used instead. For 2 bytes
        // the limit is (1 << 16) - 1 = 65535.
        const std::uint64_t largest =
            options.byteCount == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * options.byteCount)) - 1;
        if (!numeric("value", 0, largest))
            return refuse(parser, error);
        options.value = number;
    } else if (given("value")) {
        return refuse(parser, QStringLiteral("--value is only for write"));
    }

    // Each table maps a lowercased word to the code stored in the matching optional field.
    const struct {
        const char* name;
        QMap<QString, int> codes;
        std::optional<int>* target;
    } choices[] = {
        {"parity",
         {{QStringLiteral("none"), 0}, {QStringLiteral("even"), 1}, {QStringLiteral("odd"), 2}},
         &options.parityCode},
        {"data-bits", {{QStringLiteral("8"), 0}, {QStringLiteral("7"), 1}}, &options.dataBitsCode},
        {"stop-bits", {{QStringLiteral("1"), 0}, {QStringLiteral("2"), 1}}, &options.stopBitsCode},
    };
    if (given("protocol")) {
        const QString protocol = valueOf("protocol").toLower();
        if (protocol != QLatin1String("rtu") && protocol != QLatin1String("ascii"))
            return refuse(parser, QStringLiteral("--protocol must be one of ascii|rtu"));
        options.rtu = protocol == QLatin1String("rtu");
    }
    for (const auto& choice : choices) {
        if (!given(choice.name))
            continue;
        const QString text = valueOf(choice.name).toLower();
        // The keys come from a QMap, so the refusal lists them sorted: for parity,
        // "even|none|odd".
        if (!choice.codes.contains(text)) {
            return refuse(parser, QStringLiteral("--%1 must be one of %2")
                                      .arg(QLatin1String(choice.name), choice.codes.keys().join(QLatin1Char('|'))));
        }
        *choice.target = choice.codes.value(text);
    }
    if (given("baud")) {
        // The text must match one of PortSettings::speedTexts() exactly, and the index into that
        // list is stored, not the rate itself.
        const qsizetype index = PortSettings::speedTexts().indexOf(valueOf("baud"));
        if (index < 0) {
            return refuse(parser,
                          QStringLiteral("--baud must be one of %1").arg(PortSettings::speedTexts().join(u' ')));
        }
        options.baudIndex = static_cast<int>(index);
    }
    // Without --address, the default of 1 set in ProbeOptions stays.
    if (given("address")) {
        if (!numeric("address", 1, 255))
            return refuse(parser, error);
        options.address = static_cast<std::uint8_t>(number);
    }
    // The limits come from PortSettings, so these options accept the same ranges as the settings.
    const struct {
        const char* name;
        int low;
        int high;
        std::optional<int>* target;
    } numbers[] = {
        {"tries", PortSettings::MinTries, PortSettings::MaxTries, &options.tries},
        {"timeout", PortSettings::MinResponseTimeOut, PortSettings::MaxResponseTimeOut, &options.timeoutMs},
        {"rtu-timeout", PortSettings::MinRtuTimeOut, PortSettings::MaxRtuTimeOut, &options.rtuTimeoutMs},
    };
    for (const auto& entry : numbers) {
        if (!given(entry.name))
            continue;
        if (!numeric(entry.name, static_cast<std::uint64_t>(entry.low), static_cast<std::uint64_t>(entry.high)))
            return refuse(parser, error);
        *entry.target = static_cast<int>(number);
    }
    // Reached only after every check has passed; an option that was not given remains empty for
    // applyTo.
    return {.action = ProbeCommandLine::Action::Run, .options = options};
}
