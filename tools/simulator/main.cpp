// duzozar-sim: a simulated R410/R412 instrument on a pseudo-terminal, for the program, its tests and demos.

#include "ProgramVersion.h"
#include "SimModel.h"
#include "Simulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QRegularExpression>
#include <csignal>
#include <cstdio>

namespace {

// Set only after open() succeeds and cleared before stop(), so the signal handler reaches the
// simulator only while it is open or serving. Volatile keeps the handler's read from being cached.
sim::Simulator* volatile g_simulator = nullptr;
// Records a stop signal that arrives before g_simulator is set, i.e. while the line is still being
// opened. main() checks it before entering run(), so such a signal still ends the program with
// status 0.
volatile std::sig_atomic_t g_stopRequested = 0;

// A signal that comes while the line is being opened is remembered; one that comes later wakes the server.
void onStopSignal(int) {
    // The flag is raised before the pointer is read. A signal landing anywhere between open() and
    // the run() check is therefore seen by one path or the other.
    g_stopRequested = 1;
    if (g_simulator)
        g_simulator->requestStop();
}

// The --help text, passed to QCommandLineParser as the application description. It documents the
// command-line behaviour, fault rule syntax, log-list JSON and journal line format for users.
const char Description[] = R"(
Simulates an R410/R412 flow-rate instrument: a Modbus slave (functions 3 and 16, RTU or ASCII) with the
instrument's whole register map, runtime values, data logs and injectable faults. It serves on a new pseudo-terminal
(or on --device, or on a TCP port with --tcp or --socket) and prints the path a master opens (for TCP the address,
tcp://127.0.0.1:PORT or socket://127.0.0.1:PORT) as the first line on standard output once it is ready. SIGINT,
SIGTERM or SIGHUP (its terminal closed) stop it; the --link symlink is removed and the pseudo-terminal closed.

Over TCP: --tcp speaks Modbus TCP (MBAP header, the reply echoes the transaction id, no checksum; a reply the
bad-checksum fault spoilt is not sent). --socket carries the RTU or ASCII frames unchanged; an RTU request ends by the
length its function gives instead of by silence. Any number of masters may connect; hang-up closes the connection of
the master that asked. Line speeds, --pace and --link do not apply.

Behaviour:
  Function 3 and 16 only; any other function gets exception 1, registers the model lacks exception 2, values the
  instrument refuses exception 3. RTU frames end after 3.5 character times of silence (at least 2 ms), ASCII frames
  at CR LF. Writes to the bus address (145), speed (144), mode (146, 0 switches Modbus off), parity (1272) and data
  bits (1271) take hold after the reply. Writing 0xA50F to register 25 restarts the instrument: it replies, stays
  silent for --restart-ms, then answers again with clock and totals kept. Writing six zero bytes to register 566
  clears the total. The totals grow by --flow-rate counts per minute. On a pseudo-terminal a request sent at another
  speed than the instrument's is not heard (unless --any-speed); a pseudo-terminal carries neither parity nor 7 data
  bits.
  -LP models answer the data-log registers 8192-8221, the clock (176, 179) and the logging settings (576-581); R412
  models the linearisation registers (13, 1024, 1038, 1039).

Identification: serial number in registers 2-3 and 165-166 (32 bits, high word first), model code in 160, variant
letter in 173, firmware version in 162-163 as one 32-bit number, high word first (30105 is 03:01:05). A read of
fewer registers than a value holds gets its low-order registers: three bytes from 162 give the version whole, the
single register 162 its low 16 bits (30105 as 0x7599).

Fault RULE: kind[,key=value...]
  kinds: exception (reply with exception `code`, request not carried out), silence, bad-checksum, wrong-address,
         wrong-function (3 becomes 4, 16 becomes 15), wrong-count (read: byte count +2; write: register count +1),
         wrong-length (one extra byte), delay (reply `ms` late), exchange (from then on serial number `serial`),
         hang-up (no reply; the pty is closed, so the master sees a hang-up, and a new one is served behind --link).
  keys:  reg=N (requests starting at register N; default any), fn=3|16 (default any), skip=N (let N matching
         requests pass first), count=N|all (how many matching requests are hit; default 1), code=N (default 4),
         ms=N, serial=N.
  All kinds but exception let the request take effect; only the reply is lost or spoilt.
  Example: --fault silence,reg=8221,count=2 --fault exception,reg=34,fn=16,code=3

Log lists FILE (JSON):
  {"lists": [{"name": "Daily", "description": "daily totals", "header": "Date;Time;Total",
              "records": ["2015-08-12;08:00:00;1234"]},
             {"name": "Empty"},
             {"name": "Long", "header": "Date;Time;Total", "generate": 5000}]}
  A header or record holds at most 64 characters, so does the name padded to 16 with the description; "generate"
  is 0..1000000. Without --log-lists: "Daily" (5 records), "Events" (empty) and "Long" (5000 records).

Journal FILE: one line per received frame, flushed at once:
  <ISO time> <answered|unanswered|other-address|bad-frame|ignored> addr=A fn=F reg=R count=N data=<written
  registers, hex, comma-separated, or -> reply=<registers read or -> exception=E fault=<kind or -> [silence=Sus]
  [note="..."]; silence: microseconds from the last byte of the instrument's previous reply to the frame.)";

// "[HOST:]PORT" of --tcp and --socket; the host is the loopback address unless given, the port 0 one the system
// chooses.
std::optional<NetworkAddress> parseListenAddress(const QString& text, NetworkAddress::Transport transport) {
    // Accepts an optional host, then a colon, then a port of one to five digits. The host is
    // either a bracketed literal (digits, hex letters, colons, dots) or a plain name without
    // colons. For example, "5020" gives no host, "[::1]:502" gives "[::1]", and an unbracketed
    // "::1:502" does not match.
    static const QRegularExpression form(QStringLiteral("^(?:(\\[[0-9A-Fa-f:.]+\\]|[A-Za-z0-9._-]+):)?([0-9]{1,5})$"));
    const QRegularExpressionMatch match = form.match(text);
    // Five digits can reach 99999, so the numeric range is checked separately. Port 0 passes and
    // asks the system for a free port.
    if (!match.hasMatch() || match.captured(2).toInt() > 65535)
        return std::nullopt;
    // captured(1) is empty when the optional host group did not take part in the match, e.g. for
    // "5020", so the loopback address is used.
    QString host = match.captured(1).isEmpty() ? QStringLiteral("127.0.0.1") : match.captured(1);
    if (host.startsWith(QLatin1Char('[')))
        host = host.mid(1, host.size() - 2);
    return NetworkAddress{.transport = transport, .host = host, .port = match.captured(2).toInt()};
}

// Base 0 lets toLongLong read a 0x prefix as hex and a leading 0 as octal: "0x10" gives 16, "010"
// gives 8. Negative numbers and values above `maximum` are rejected. `value` is overwritten even
// on failure, so callers use it only after a true result.
bool parseUnsigned(const QString& text, qint64 maximum, qint64& value) {
    bool ok = false;
    value = text.toLongLong(&ok, 0);
    return ok && value >= 0 && value <= maximum;
}

// Writes the message to stderr and returns exit status 2, which main() returns directly.
int fail(const QString& message) {
    std::fprintf(stderr, "duzozar-sim: %s\n", qPrintable(message));
    return 2;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("duzozar-sim"));
    QCoreApplication::setApplicationVersion(versionNumber(ReadFileVersion()));
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(Description));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption link(QStringLiteral("link"), QStringLiteral("Make PATH a symlink to the pty."),
                                  QStringLiteral("PATH"));
    const QCommandLineOption device(QStringLiteral("device"),
                                    QStringLiteral("Serve on serial device PATH instead of a new pty."),
                                    QStringLiteral("PATH"));
    const QCommandLineOption model(
        QStringLiteral("model"),
        QStringLiteral("R410-A (default), R412-A, R410-A-LP, R412-A-LP or any R<code>-<letter>[-LP]."),
        QStringLiteral("NAME"), QStringLiteral("R410-A"));
    const QCommandLineOption serial(QStringLiteral("serial"),
                                    QStringLiteral("Serial number, 0..16777215 (default 1234)."), QStringLiteral("N"),
                                    QStringLiteral("1234"));
    const QCommandLineOption firmware(
        QStringLiteral("firmware"),
        QStringLiteral("Firmware version as a decimal number (default 30105, shown as 03:01:05)."), QStringLiteral("N"),
        QStringLiteral("30105"));
    const QCommandLineOption address(QStringLiteral("address"), QStringLiteral("Bus address, 1..247 (default 1)."),
                                     QStringLiteral("A"), QStringLiteral("1"));
    const QCommandLineOption protocol(QStringLiteral("protocol"), QStringLiteral("rtu (default) or ascii."),
                                      QStringLiteral("rtu|ascii"), QStringLiteral("rtu"));
    const QCommandLineOption baud(QStringLiteral("baud"),
                                  QStringLiteral("1200, 2400, 4800, 9600 (default), 19200 or 38400."),
                                  QStringLiteral("B"), QStringLiteral("9600"));
    const QCommandLineOption parity(QStringLiteral("parity"),
                                    QStringLiteral("none (default), even or odd; a pty cannot carry parity."),
                                    QStringLiteral("P"), QStringLiteral("none"));
    const QCommandLineOption databits(QStringLiteral("databits"), QStringLiteral("8 (default), or 7 (ASCII only)."),
                                      QStringLiteral("N"), QStringLiteral("8"));
    const QCommandLineOption logLists(QStringLiteral("log-lists"), QStringLiteral("Data-log lists (JSON, see above)."),
                                      QStringLiteral("FILE"));
    const QCommandLineOption fault(QStringLiteral("fault"), QStringLiteral("Inject a fault (RULE above); repeatable."),
                                   QStringLiteral("RULE"));
    const QCommandLineOption journal(QStringLiteral("journal"), QStringLiteral("Write the journal to FILE."),
                                     QStringLiteral("FILE"));
    const QCommandLineOption pace(QStringLiteral("pace"),
                                  QStringLiteral("Take the wire time of the line speed both ways: answer only once the "
                                                 "request could have arrived, after the communication delay (14)."));
    const QCommandLineOption flowRate(
        QStringLiteral("flow-rate"),
        QStringLiteral("Flow rate register value; totals grow by it per minute (default 600)."), QStringLiteral("N"),
        QStringLiteral("600"));
    const QCommandLineOption flowProfile(
        QStringLiteral("flow-profile"),
        QStringLiteral("The flow rate changing over time: steps RATE:SECONDS,... from the start, repeated; the "
                       "totals follow each step (instead of --flow-rate)."),
        QStringLiteral("STEPS"));
    const QCommandLineOption restartMs(QStringLiteral("restart-ms"),
                                       QStringLiteral("Silence after a restart command, milliseconds (default 1500)."),
                                       QStringLiteral("MS"), QStringLiteral("1500"));
    const QCommandLineOption anySpeed(QStringLiteral("any-speed"),
                                      QStringLiteral("On a pty, answer (and pace at) whatever speed the master has "
                                                     "set."));
    const QCommandLineOption tcp(QStringLiteral("tcp"),
                                 QStringLiteral("Serve Modbus TCP on [HOST:]PORT instead of a pty (host 127.0.0.1 "
                                                "unless given; port 0: any free one)."),
                                 QStringLiteral("HOST:PORT"));
    const QCommandLineOption socket(QStringLiteral("socket"),
                                    QStringLiteral("Serve the RTU or ASCII frames over TCP on [HOST:]PORT instead of a "
                                                   "pty, as a serial device server passes them."),
                                    QStringLiteral("HOST:PORT"));
    parser.addOptions({link, device, tcp, socket, model, serial, firmware, address, protocol, baud, parity, databits,
                       logLists, fault, journal, pace, flowRate, flowProfile, restartMs, anySpeed});
    // Qt's process() prints help or the version and exits for --help and --version. It also exits
    // with an error message on unknown options or a missing option value, so the checks below see
    // only well-formed options.
    parser.process(app);
    if (!parser.positionalArguments().isEmpty())
        return fail(QStringLiteral("unexpected argument %1").arg(parser.positionalArguments().first()));

    sim::SimulatorConfig config;
    const std::optional<sim::SimModel> parsedModel = sim::SimModel::parse(parser.value(model));
    if (!parsedModel)
        return fail(QStringLiteral("bad model \"%1\"; expected R<code>-<letter>[-LP]").arg(parser.value(model)));
    config.instrument.model = *parsedModel;
    qint64 number = 0;
    // 0xFFFFFF caps the serial number at 24 bits (16777215), matching the range in the option's
    // help.
    if (!parseUnsigned(parser.value(serial), 0xFFFFFF, number))
        return fail(QStringLiteral("bad serial number \"%1\"").arg(parser.value(serial)));
    config.instrument.serial = static_cast<std::uint32_t>(number);
    if (!parseUnsigned(parser.value(firmware), 0xFFFFFFFF, number))
        return fail(QStringLiteral("bad firmware version \"%1\"").arg(parser.value(firmware)));
    config.instrument.version = static_cast<std::uint32_t>(number);
    // parseUnsigned allows 0, so address 0 is rejected separately, leaving 1..247.
    if (!parseUnsigned(parser.value(address), 247, number) || number == 0)
        return fail(QStringLiteral("bad bus address \"%1\"").arg(parser.value(address)));
    config.instrument.line.address = static_cast<std::uint8_t>(number);
    const QString protocolName = parser.value(protocol).toLower();
    if (protocolName != QLatin1String("rtu") && protocolName != QLatin1String("ascii"))
        return fail(QStringLiteral("bad protocol \"%1\"").arg(parser.value(protocol)));
    // The protocol name was lower-cased above, so "ASCII" and "Rtu" are accepted. The line mode
    // code is 2 for ASCII and 1 for RTU; the stderr banner below tests the same value 2.
    config.instrument.line.mode = protocolName == QLatin1String("ascii") ? 2 : 1;
    // A negative index from speedIndexOfBaud marks an unsupported rate. toInt() gives 0 for a
    // non-numeric text, which is then judged the same way.
    config.instrument.line.speedIndex = sim::speedIndexOfBaud(parser.value(baud).toInt());
    if (config.instrument.line.speedIndex < 0)
        return fail(QStringLiteral("bad baud rate \"%1\"").arg(parser.value(baud)));
    // The list position is the stored parity code: none 0, even 1, odd 2. The comparison is
    // case-insensitive through toLower().
    const int parityIndex = QStringList{QStringLiteral("none"), QStringLiteral("even"), QStringLiteral("odd")}.indexOf(
        parser.value(parity).toLower());
    if (parityIndex < 0)
        return fail(QStringLiteral("bad parity \"%1\"").arg(parser.value(parity)));
    config.instrument.line.parity = parityIndex;
    // An exact string comparison, so "08" or " 7" is rejected. The stored code is 1 for seven data
    // bits and 0 for eight.
    if (parser.value(databits) != QLatin1String("8") && parser.value(databits) != QLatin1String("7"))
        return fail(QStringLiteral("bad data bits \"%1\"").arg(parser.value(databits)));
    config.instrument.line.databits = parser.value(databits) == QLatin1String("7") ? 1 : 0;
    bool ok = false;
    // Decimal only, with no range check. A negative rate parses.
    config.instrument.flowRate = parser.value(flowRate).toInt(&ok);
    if (!ok)
        return fail(QStringLiteral("bad flow rate \"%1\"").arg(parser.value(flowRate)));
    // The steps are stored next to the flow rate parsed above. parseFlowProfile reports its own
    // message through `error`, which is printed unchanged.
    if (parser.isSet(flowProfile)) {
        QString error;
        std::optional<std::vector<sim::FlowStep>> steps = sim::parseFlowProfile(parser.value(flowProfile), error);
        if (!steps)
            return fail(error);
        config.instrument.flowProfile = std::move(*steps);
    }
    // The restart silence is limited to 600000 ms (ten minutes), so the int cast cannot overflow.
    if (!parseUnsigned(parser.value(restartMs), 600000, number))
        return fail(QStringLiteral("bad restart time \"%1\"").arg(parser.value(restartMs)));
    config.restartMs = static_cast<int>(number);
    if (parser.isSet(logLists)) {
        QString error;
        std::optional<std::vector<sim::LogList>> lists = sim::loadLogLists(parser.value(logLists), error);
        if (!lists)
            return fail(error);
        config.instrument.logLists = std::move(*lists);
    }
    // Rules keep their command-line order in config.faults. The first rule that fails to parse
    // aborts the program with the parser's message.
    for (const QString& rule : parser.values(fault)) {
        QString error;
        const std::optional<sim::FaultRule> parsed = sim::parseFaultRule(rule, error);
        if (!parsed)
            return fail(error);
        config.faults.push_back(*parsed);
    }
    config.journalPath = parser.value(journal);
    // `network` is left unset here and filled below only for --tcp or --socket. Without any of
    // --device, --tcp and --socket, the server gets a new pty.
    config.server = sim::ServerOptions{.devicePath = parser.value(device),
                                       .linkPath = parser.value(link),
                                       .pace = parser.isSet(pace),
                                       .anySpeed = parser.isSet(anySpeed)};
    // Counts how many transports were chosen. Two or more is an error; none is allowed.
    if (static_cast<int>(parser.isSet(device)) + static_cast<int>(parser.isSet(tcp)) +
            static_cast<int>(parser.isSet(socket)) >
        1)
        return fail(QStringLiteral("give one of --device, --tcp and --socket"));
    // Because at most one of --tcp and --socket passed the check above, at most one iteration
    // writes config.server.network.
    for (const auto& [option, transport] : {std::pair{&tcp, NetworkAddress::Transport::ModbusTcp},
                                            std::pair{&socket, NetworkAddress::Transport::SerialOverTcp}}) {
        if (!parser.isSet(*option))
            continue;
        config.server.network = parseListenAddress(parser.value(*option), transport);
        if (!config.server.network)
            return fail(QStringLiteral("bad address \"%1\"; expected [HOST:]PORT").arg(parser.value(*option)));
    }

    // The handlers are installed before the simulator is built and opened, so a signal during
    // open() is caught and recorded rather than killing the process. sa_flags stays zero.
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
    sim::Simulator simulator(config);
    QString error;
    // On failure, g_simulator is still null, so a late signal only sets the flag. The simulator's
    // destructor runs on return.
    if (!simulator.open(error))
        return fail(error);
    // Published only now, so requestStop() is never called on a simulator whose line is not open.
    g_simulator = &simulator;

    // The port path is the first stdout line, as the help promises. The explicit flush matters
    // when stdout is a pipe read by a test or script, since stdio buffers pipes fully and the
    // reader would otherwise wait.
    std::printf("%s\n", qPrintable(simulator.portPath()));
    std::fflush(stdout);
    // The human-readable summary goes to stderr, so stdout carries nothing but the path line.
    std::fprintf(stderr, "duzozar-sim: %s, serial %u, address %d, %s %d baud on %s\n",
                 qPrintable(config.instrument.model.name()), config.instrument.serial, config.instrument.line.address,
                 config.instrument.line.mode == 2 ? "ASCII" : "RTU", config.instrument.line.baud(),
                 qPrintable(simulator.portPath()));
    // Short-circuit: if a signal arrived during open(), run() is skipped and `served` is true,
    // giving exit status 0. Otherwise run() serves until requestStop() and returns false with
    // `error` on failure.
    const bool served = g_stopRequested || simulator.run(error);
    // Cleared before stop(), so a signal arriving during shutdown no longer calls into the
    // simulator.
    g_simulator = nullptr;
    // Closes the line whichever way serving ended. This runs before the error is reported, so a
    // failed run() still releases its port.
    simulator.stop();
    // Only a run() failure reaches this point, and it exits with status 2.
    if (!served)
        return fail(error);
    return 0;
}
