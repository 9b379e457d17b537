// duzozar-cli: the instrument's configuration, runtime values and data logs from the command line, by the window's
// own device code; and single register reads and writes for checking wiring.
#include "CliCommands.h"
#include "CliExitCodes.h"
#include "CliFrameTrace.h"
#include "CliLink.h"
#include "CliOptions.h"
#include "CliOutput.h"
#include "CliSession.h"
#include "ConsoleDialogs.h"
#include "LinkSettings.h"
#include "ModThread.h"
#include "ProgramVersion.h"

#include <QCoreApplication>
#include <QDir>

namespace {

// The window's surroundings: its default files (or those of --defaults), its version text, reports in the current
// folder, the system clock.
CliEnvironment standardEnvironment(const CliOptions& options, const QString& settingsPath) {
    // A callable rather than a text, so ReadFileVersion runs each time the parameter files or the
    // report environment call it; both receive the same callable.
    const auto version = [] {
        return versionText(ReadFileVersion());
    };
    CliEnvironment environment{.files = ParameterFiles::standardEnvironment(settingsPath, version),
                               .reports = ReportEnvironment::standard(version)};
    // --defaults moves only the defaults. Both parts of DefaultFileLocation get the one folder,
    // made absolute against the working directory at start-up, so a relative argument is resolved
    // once, here.
    if (!options.defaultsFolder.isEmpty()) {
        const QString folder = QDir(options.defaultsFolder).absolutePath();
        environment.files.defaults = DefaultFileLocation(folder, folder);
    }
    return environment;
}

} // namespace

// The order of steps: parse the command line, then answer help, version and refusals, then run the
// two commands that need no bus. Only after that is the link planned and opened and the session
// built for an instrument command.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("duzozar-cli"));
    QCoreApplication::setApplicationVersion(versionNumber(ReadFileVersion()));
    CliOutput output = CliOutput::standard();
    const CliCommandLine commandLine = parseCliCommandLine(QCoreApplication::arguments());
    switch (commandLine.action) {
    case CliCommandLine::Action::Help:
    case CliCommandLine::Action::Version:
        // Help and version text is written as it is, never as a JSON result, and exits with
        // Success.
        output.write(commandLine.text.toLocal8Bit());
        return CliExit::Success;
    case CliCommandLine::Action::Refuse:
        // The JSON choice is taken from the refused command line too, so a usage error still comes
        // out in the form asked for.
        output.setJsonResult(commandLine.options.json);
        output.message(commandLine.text.chopped(commandLine.text.endsWith(u'\n') ? 1 : 0));
        return output.finish(CliExit::Usage, commandLine.error);
    case CliCommandLine::Action::Run:
        break;
    }
    const CliOptions& options = commandLine.options;
    output.setJsonResult(options.json);
    // Ports and Diff return before the link is planned, so a bad link option cannot fail them.
    if (options.command == CliCommand::Ports)
        return output.finish(runPorts(options, output));
    if (options.command == CliCommand::Diff)
        return output.finish(runDiff(options, output));
    LinkSettings linkSettings;
    const LinkPlan plan = planLink(options.link, linkSettings);
    // Warnings are printed even when the plan then carries an error.
    for (const QString& warning : plan.warnings)
        output.warning(warning);
    if (!plan.error.isEmpty()) {
        // A plan error is a usage fault, not a bus one, because nothing has been sent yet.
        output.error(plan.error);
        return output.finish(CliExit::Usage);
    }

    // Text that the device code would show in a dialog goes to the output as a message.
    ConsoleDialogs dialogs([&output](const QString& text) { output.message(text); });
    TModThread link(dialogs, plan.resolver);
    QString error;
    if (!openLink(link, linkSettings, plan, error)) {
        output.error(error);
        return output.finish(CliExit::BusFailure);
    }
    // A command with no instrument function is run as a register probe, which works on the bare
    // link with no session, trace or environment.
    const CliCommandFunction command = instrumentCommand(options.command);
    if (!command)
        return output.finish(runRegisterProbe(link, plan, options, output));
    // read and write print their own trace with their result.
    CliFrameTrace trace(output);
    if (options.link.trace)
        link.SetFrameObserver(&trace);
    CliSession session(link, linkSettings, dialogs, output, standardEnvironment(options, plan.settingsPath));
    // The argument is --port as given, or "COM" followed by the plan's number when --port was left
    // out; for example, number 3 gives "COM3".
    session.port = {.shownName = plan.shownName,
                    .argument =
                        options.link.port.isEmpty() ? QStringLiteral("COM%1").arg(plan.comNumber) : options.link.port};
    return output.finish(command(session, options));
}
