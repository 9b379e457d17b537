/*
 * Builds the bench that runs duzozar-cli's commands in the same process against a simulated
 * instrument. The constructor starts the simulator with the chosen model, serial, bus address,
 * line speed, log lists and faults. It then creates an empty settings file plus the defaults and
 * reports folders inside the bench's temporary folder. run() puts that setup in front of the
 * test's arguments, parses the line, opens the link, and dispatches to either a named instrument
 * command or the register probe, gathering both streams and the exit code into a CliResult.
 * windowReadAndSave drives the window's code on DeviceTestBench through the same read, so the two
 * saved files can be compared.
 */
#include "CliBench.h"

#include "CliCommands.h"
#include "CliLink.h"
#include "CliOptions.h"
#include "CliOutput.h"
#include "CliSession.h"
#include "ConsoleDialogs.h"
#include "LinkSettings.h"
#include "ModThread.h"
#include "PortSettings.h"
#include "ValueTexts.h"

#include <QDir>
#include <QFile>

namespace {

// A fixed clock and version text for the files the commands write, so their bytes are the same on
// every run and can equal those the window's code writes.
const QDateTime kNow(QDate(2015, 8, 12), QTime(14, 25, 30));
const QString kVersion = QStringLiteral("Version: 1.0 (build: 0.1)");

} // namespace

CliBench::CliBench(Options options) : m_options(std::move(options)) {
    sim::SimulatorConfig config = simulatorConfig(m_options.model);
    config.instrument.serial = m_options.serial;
    config.instrument.line.address = m_options.address;
    config.instrument.line.speedIndex = m_options.speedIndex;
    if (m_options.logLists)
        config.instrument.logLists = *m_options.logLists;
    config.faults = m_options.faults;
    config.restartMs = 300;
    simulator = std::make_unique<StartedSimulator>(config);
    // The settings file is opened for writing only to create it empty. If it cannot be created,
    // the constructor throws and no bench exists.
    QFile settings(path(QStringLiteral("duzozar.ini")));
    if (!settings.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot create the settings file");
    // The defaults folder is passed with --defaults on every run, and the reports folder becomes
    // the session's report folder; both must exist before the first command.
    for (const char* folder : {"defaults", "reports"})
        QDir().mkpath(path(QString::fromLatin1(folder)));
}

// Stops the simulator in the destructor's body. Members are destroyed in reverse order of
// declaration, which would remove m_dir's temporary folder before simulator; resetting it here
// ends the simulator first.
CliBench::~CliBench() {
    simulator.reset();
}

// A refused command line comes back as exit code 1 with the parser's text as errors. A bench that
// cannot plan or open its link throws instead, because that is a failure of the bench's own setup.
CliResult CliBench::run(const QStringList& arguments) {
    // The arguments come last: an option given twice takes its last value, so the test's own win.
    const QStringList commandLine = QStringList{QStringLiteral("duzozar-cli"),
                                                QStringLiteral("--settings"),
                                                path(QStringLiteral("duzozar.ini")),
                                                QStringLiteral("--port"),
                                                simulator->portPath(),
                                                QStringLiteral("--tries"),
                                                QStringLiteral("1"),
                                                QStringLiteral("--timeout"),
                                                QStringLiteral("200"),
                                                QStringLiteral("--defaults"),
                                                path(QStringLiteral("defaults")),
                                                QStringLiteral("--fast")} +
                                    arguments;
    // The instrument's speed index names the same speed in the port setup's list from 5 on, and below 4.
    const bool baudGiven = arguments.contains(QStringLiteral("--baud"));
    // Without a --baud from the test, the speed at m_options.speedIndex in
    // PortSettings::speedTexts() is appended, so the link runs at the simulated line's speed.
    // value() gives an empty text for an index past the list.
    const CliCommandLine parsed = parseCliCommandLine(
        baudGiven ? commandLine
                  : commandLine +
                        QStringList{QStringLiteral("--baud"), PortSettings::speedTexts().value(m_options.speedIndex)});
    CliResult result;
    // Both streams append to result's byte arrays instead of going to the console.
    CliOutput output([&result](const QByteArray& bytes) { result.output += bytes; },
                     [&result](const QByteArray& bytes) { result.errors += bytes; }, false);
    // Any action other than Run ends here with exit code 1 and the parser's text as errors; the
    // bench makes no distinction between kinds of non-Run action.
    if (parsed.action != CliCommandLine::Action::Run) {
        result.exitCode = 1;
        result.errors = parsed.text.toUtf8();
        return result;
    }
    LinkSettings linkSettings;
    const LinkPlan plan = planLink(parsed.options.link, linkSettings);
    // A plan error means the bench's own arguments are wrong, so it throws rather than producing
    // an exit code.
    if (!plan.error.isEmpty())
        throw std::runtime_error(plan.error.toStdString());
    // Dialog messages are routed into output.message, so the window's messages and questions end
    // up in the collected streams.
    ConsoleDialogs dialogs([&output](const QString& text) { output.message(text); });
    TModThread link(dialogs, plan.resolver);
    QString error;
    if (!openLink(link, linkSettings, plan, error))
        throw std::runtime_error(error.toStdString());
    // These captureless lambdas return the fixed values, and the same callables serve both the
    // default files and the reports.
    const auto version = [] {
        return kVersion;
    };
    const auto now = [] {
        return kNow;
    };
    const QString defaults = path(QStringLiteral("defaults"));
    CliSession session(
        link, linkSettings, dialogs, output,
        CliEnvironment{
            .files = {.defaults = DefaultFileLocation(defaults, defaults), .versionText = version, .now = now},
            .reports = {.folder = reportFolder(),
                        .fallbackFolder = path(QStringLiteral("fallback")),
                        .versionText = version,
                        .now = now},
            .now = [] {
                // The session's own clock is set later than kNow. It equals the clock the log test
                // gives the window's LogReadout, so log texts compare byte for byte.
                return QDateTime(QDate(2015, 8, 12), QTime(14, 30, 5));
            }});
    const CliCommandFunction command = instrumentCommand(parsed.options.command);
    // When instrumentCommand returns an empty function, the run goes to runRegisterProbe, which
    // works on the link and plan directly and not through the session.
    result.exitCode = command ? command(session, parsed.options) : runRegisterProbe(link, plan, parsed.options, output);
    // Copies the session's follow calls, which the address-change test inspects.
    result.followed = session.follow.calls;
    return result;
}

std::vector<Request> CliBench::requests() {
    return requestsOf(simulator->journal());
}

void CliBench::clearJournal() {
    simulator->clearJournal();
}

// Queues a 'No' answer to the found-device question and an OK to the read's closing message. It
// then identifies the instrument, downloads, and writes the parameter file with the given
// separator.
QByteArray windowReadAndSave(DeviceTestBench& bench, const QString& model, std::uint32_t serial, const QString& path,
                             const QString& separator) {
    bench.dialogs.expectMessage(
        foundDeviceQuestion(ValueTexts::serialNumber(serial), model, QStringLiteral("03:01:05")), DialogButton::No);
    bench.dialogs.expectMessage(MessageRequest{.text = QStringLiteral("Read out all values correctly."),
                                               .caption = QStringLiteral("Read Device"),
                                               .icon = DialogIcon::Information,
                                               .buttons = DialogButton::Ok},
                                DialogButton::Ok);
    // On the wire, replies are taken by their length, as the command-line runs take them, so whole reads take less
    // time.
    if (bench.link)
        bench.link->FastReplies = true;
    bench.operations->IdentifyDevice();
    bench.operations->DownloadButtonClick();
    bench.files->WriteParameterFile(path, bench.state.DefaultConfigName, separator, false);
    return fileBytes(path);
}

// A missing or unreadable file gives an empty array, which the tests treat as a failed save.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
