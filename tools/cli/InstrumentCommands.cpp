// identify, runtime, clear-total and restart, and the steps the commands share.
#include "CliCommands.h"
#include "CliExitCodes.h"
#include "CliOptions.h"
#include "CliOutput.h"
#include "CliSession.h"
#include "LinkSettings.h"
#include "ModThread.h"

#include <QJsonValue>
#include <cmath>

namespace CliSteps {

// The default whatFollows for identifyAndRun, which CliSteps::identify hands to
// CliAnswers::identification for commands that leave the configuration unread.
QString notReadingConfiguration() {
    return QStringLiteral("not reading its configuration: read-config does that");
}

// The dialog answers are set before IdentifyDevice runs, so any question it asks during
// identification already has its answer. A true result is Success; otherwise the outcome depends
// on session.state.DeviceMode.
int identify(CliSession& session, const QString& whatFollows) {
    // The command says what follows identification; the window would offer to read the configuration here.
    CliAnswers::identification(session.dialogs, whatFollows);
    if (session.operations.IdentifyDevice())
        return CliExit::Success;
    // A DeviceMode other than -1 gets the "unknown model" error with the serial number and model
    // text, and exits with BusFailure. At -1, noAnswer reports that nothing answered and runs its
    // diagnosis.
    if (session.state.DeviceMode != -1) {
        session.output.error(
            QStringLiteral("the instrument %1 is an unknown model: %2").arg(session.serialText(), session.modelText()));
        return CliExit::BusFailure;
    }
    return noAnswer(session);
}

// Always returns BusFailure. It prints the error line first and the diagnosis lines after it, and
// the diagnosis itself is taken on the session's link and port at the configured address.
int noAnswer(CliSession& session) {
    // The cast keeps only the low eight bits of busAddress, so the diagnosis and the message both
    // use that byte.
    const auto address = static_cast<std::uint8_t>(session.linkSettings.busAddress());
    const NoAnswerDiagnosis diagnosis = diagnoseNoAnswer(session.link, address, session.port);
    session.output.error(QStringLiteral("no instrument answered at bus address %1").arg(address));
    session.output.diagnosis(diagnosis.lines());
    return CliExit::BusFailure;
}

// Turns the outcome of the last device operation into an exit code. Failed, and any value the
// switch does not list, ends at the final BusFailure.
int exitCodeOf(const CliSession& session) {
    switch (session.operations.lastOutcome()) {
    case DeviceOperations::Outcome::Done:
        // A finished run still fails if the dialogs counted any item failures; for example, 2
        // failures gives BusFailure.
        return session.dialogs.itemFailures() == 0 ? CliExit::Success : CliExit::BusFailure;
    // The window ends such a run with a warning, not as a success.
    case DeviceOperations::Outcome::ItemsPassedOver:
        return CliExit::BusFailure;
    case DeviceOperations::Outcome::OtherInstrument:
        return CliExit::OtherInstrument;
    case DeviceOperations::Outcome::Interrupted:
        return CliExit::Interrupted;
    case DeviceOperations::Outcome::Failed:
        break;
    }
    return CliExit::BusFailure;
}

// Its keys are the ones kIdentityOrder lists, so text output prints all four in that order.
QJsonObject identity(const CliSession& session) {
    return {{QStringLiteral("serialNumber"), session.serialText()},
            {QStringLiteral("model"), session.modelText()},
            {QStringLiteral("firmwareVersion"), session.versionText()},
            {QStringLiteral("address"), session.linkSettings.busAddress()}};
}

// Tries a whole number first, then a finite double, and otherwise keeps the trimmed text. " 1000 "
// gives 1000, "12.5" gives 12.5, and "2015-08-12" stays text. A value that parses as infinite or
// NaN also stays text, because JSON has no such numbers.
QJsonValue jsonValue(const QString& text) {
    const QString trimmed = text.trimmed();
    bool isNumber = false;
    const qlonglong whole = trimmed.toLongLong(&isNumber);
    if (isNumber)
        return whole;
    const double number = trimmed.toDouble(&isNumber);
    if (isNumber && std::isfinite(number))
        return number;
    return trimmed;
}

// With --json the whole object is printed and order is ignored. Otherwise only the keys in order
// are printed, one "key: value" line each, and a key missing from result prints with empty text.
void printResult(CliSession& session, const CliOptions& options, const QJsonObject& result, const QStringList& order) {
    if (options.json) {
        session.output.printJson(result);
        return;
    }
    for (const QString& key : order)
        session.output.print(key + QStringLiteral(": ") + result.value(key).toVariant().toString());
}

// Writes nothing unless the last operation left a report path; when there is one, the path goes to
// the error output.
void printReport(CliSession& session) {
    if (!session.operations.lastReportPath().isEmpty())
        session.output.error(QStringLiteral("the failed items are in %1").arg(session.operations.lastReportPath()));
}

} // namespace CliSteps

namespace {

const QStringList kIdentityOrder = {QStringLiteral("serialNumber"), QStringLiteral("model"),
                                    QStringLiteral("firmwareVersion"), QStringLiteral("address")};

// Identifies the instrument, then runs one of the window's operations on it; the exit code of the two.
int identifyAndRun(CliSession& session, void (DeviceOperations::*operation)(),
                   const QString& whatFollows = CliSteps::notReadingConfiguration()) {
    // The operation runs only after a successful identification; otherwise the identification's
    // exit code is returned unchanged.
    const int identified = CliSteps::identify(session, whatFollows);
    if (identified != CliExit::Success)
        return identified;
    (session.operations.*operation)();
    // This reads the outcome that the operation just set.
    return CliSteps::exitCodeOf(session);
}

} // namespace

int runIdentify(CliSession& session, const CliOptions& options) {
    const int identified = CliSteps::identify(session);
    if (identified != CliExit::Success)
        return identified;
    CliSteps::printResult(session, options, CliSteps::identity(session), kIdentityOrder);
    return CliExit::Success;
}

int runClearTotal(CliSession& session, const CliOptions& options) {
    // The confirmation is printed only on Success; on any other code only the errors already
    // written remain.
    const int code = identifyAndRun(session, &DeviceOperations::ClearTotalButtonClick);
    if (code == CliExit::Success)
        CliSteps::printResult(session, options, {{QStringLiteral("totalCleared"), true}},
                              {QStringLiteral("totalCleared")});
    return code;
}

int runRestart(CliSession& session, const CliOptions& options) {
    const int code = identifyAndRun(session, &DeviceOperations::RestartButtonClick);
    // Prints the identity held in the session after the restart; the instrument is not identified
    // again here.
    if (code == CliExit::Success)
        CliSteps::printResult(session, options, CliSteps::identity(session), kIdentityOrder);
    return code;
}
