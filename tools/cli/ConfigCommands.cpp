// read-config, export and write-config: whole configurations between the instrument and files, by the window's
// read, write and file code.
#include "AtomicFileSave.h"
#include "CliCommands.h"
#include "CliExitCodes.h"
#include "CliInterrupt.h"
#include "CliOptions.h"
#include "CliOutput.h"
#include "CliSession.h"
#include "ParameterCatalogue.h"
#include "ProfileFile.h"
#include "ValueTexts.h"
#include "WriteOrder.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>

namespace {

// The key lines of a configuration file from its [MODEL] section on: the header above it holds the time of writing.
QStringList keyLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QStringList lines = QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"));
    const qsizetype model = lines.indexOf(QStringLiteral("[MODEL]"));
    return model < 0 ? QStringList() : lines.mid(model);
}

// Reads the whole configuration and saves it with the separator: "=" for a configuration file, a tab or ";" for the
// exports; the file "-" goes to standard output. With --on-error continue a read with failed items is saved too
// (they hold what the window's read puts in for a failed item, and are listed in the report), and the run still
// fails.
int readAndSave(CliSession& session, const CliOptions& options, const QString& separator) {
    // A read takes minutes of bus time: a file that cannot be written is refused before it.
    if (!options.fileIsStandardOutput()) {
        if (const std::optional<QString> refusal = saveRefusal(options.file)) {
            session.output.error(QStringLiteral("cannot write %1: %2").arg(options.file, *refusal));
            return CliExit::FileProblem;
        }
    }
    const int identified = CliSteps::identify(session, QStringLiteral("reading its configuration next"));
    if (identified != CliExit::Success)
        return identified;
    session.dialogs.setContinueAfterItemFailure(!options.stopOnError);
    session.operations.DownloadButtonClick();
    const int code = CliSteps::exitCodeOf(session);
    CliSteps::printReport(session);
    // Only a read that went on past failed items is saved: one that never got to the items would save the model's
    // defaults as if the instrument held them, one that met another instrument on the way two instruments' values.
    if (code == CliExit::OtherInstrument ||
        (code != CliExit::Success && (options.stopOnError || session.dialogs.itemFailures() == 0)))
        return code;
    QJsonObject result = CliSteps::identity(session);
    if (options.fileIsStandardOutput()) {
        const QByteArray bytes = session.files.parameterFileBytes(session.state.DefaultConfigName, separator, false);
        // Without --json the file itself is the result; with it, the file's text goes into the object.
        if (!options.json) {
            session.output.write(bytes);
            return code;
        }
        result.insert(QStringLiteral("text"), QString::fromLatin1(bytes));
    } else {
        QString reason;
        if (!session.files.WriteParameterFile(options.file, session.state.DefaultConfigName, separator, false,
                                              &reason)) {
            session.output.error(QStringLiteral("cannot write %1: %2").arg(options.file, reason));
            return CliExit::FileProblem;
        }
        result.insert(QStringLiteral("file"), options.file);
    }
    result.insert(QStringLiteral("itemFailures"), session.dialogs.itemFailures());
    result.insert(QStringLiteral("report"), session.operations.lastReportPath());
    CliSteps::printResult(session, options, result,
                          {QStringLiteral("serialNumber"), QStringLiteral("model"), QStringLiteral("firmwareVersion"),
                           QStringLiteral("file"), QStringLiteral("itemFailures")});
    return code;
}

// Loads the file as the window's "Load Config." does: only a file of the identified model and firmware version.
// findings receives the keys that did not go in as the file holds them.
int loadConfiguration(CliSession& session, const QString& path, QList<FileKeyFinding>& findings) {
    // Only a regular file is opened: a FIFO or a device would block.
    const QFileInfo info(path);
    QFile file(path);
    if ((info.exists() && !info.isFile()) || !file.open(QIODevice::ReadOnly)) {
        session.output.error(QStringLiteral("cannot read %1: %2")
                                 .arg(path, info.exists() && !info.isFile() ? QStringLiteral("not a regular file")
                                                                            : file.errorString()));
        return CliExit::FileProblem;
    }
    file.close();
    // The file reader refuses it unread; its model line is not looked for either.
    if (info.size() > ParameterFiles::LargestFile) {
        session.output.error(QStringLiteral("cannot read %1: too large for a configuration file (%2 bytes, at most %3)")
                                 .arg(path)
                                 .arg(info.size())
                                 .arg(ParameterFiles::LargestFile));
        return CliExit::FileProblem;
    }
    switch (session.files.ReadParameterFile(path, session.state.DefaultConfigName, false, &findings)) {
    case ParameterFileRead::Loaded:
        session.store.UpdateValues();
        return CliExit::Success;
    case ParameterFileRead::Stopped:
        return CliExit::FileProblem;
    case ParameterFileRead::Refused:
        break;
    }
    const QString fileModel =
        ProfileFile::load(path).readString(QStringLiteral("MODEL"), QStringLiteral("ID"), QString());
    if (fileModel.isEmpty()) {
        session.output.error(QStringLiteral("%1 is not a configuration file").arg(path));
        return CliExit::FileProblem;
    }
    session.output.error(
        QStringLiteral("%1 is for %2, the instrument is %3").arg(path, fileModel, session.state.DefaultConfigName));
    return CliExit::OtherInstrument;
}

// A file pushed into an instrument holds every value the write sends, each one the window's pages accept. The read
// defaults that stand in for a missing key suit a window, where the operator sees them before writing; on a bench
// they would go into every instrument unseen (M-factors 0 for a file cut short). Each key at fault is named; the
// code is 0 when the file may be written.
int checkFileForWrite(CliSession& session, const CliOptions& options, const QList<FileKeyFinding>& findings) {
    const QStringList sent =
        WriteOrder::sentControls([&session](const QString& page) { return session.view.isPageShown(page); });
    int faults = 0;
    bool missing = false;
    for (const FileKeyFinding& finding : findings) {
        if (!sent.contains(finding.control))
            continue;
        const QString key = QStringLiteral("[%1] %2").arg(finding.section, finding.key);
        QString fault;
        switch (finding.problem) {
        case FileKeyFinding::Problem::Missing:
            if (options.allowMissingKeys)
                continue;
            missing = true;
            fault = key + QStringLiteral(" is missing");
            break;
        case FileKeyFinding::Problem::NotANumber:
            fault = QStringLiteral("%1=%2 is not a number in %3").arg(key, finding.fileValue, finding.accepted);
            break;
        case FileKeyFinding::Problem::OutOfRange:
            fault = QStringLiteral("%1=%2 is outside %3").arg(key, finding.fileValue, finding.accepted);
            break;
        }
        session.output.error(QStringLiteral("%1: %2").arg(options.file, fault));
        ++faults;
    }
    if (faults == 0)
        return CliExit::Success;
    session.output.error(QStringLiteral("%1 is not written: %2 of its keys %3; nothing was sent to the instrument")
                             .arg(options.file)
                             .arg(faults)
                             .arg(faults == 1 ? QStringLiteral("is at fault") : QStringLiteral("are at fault")));
    if (missing)
        session.output.error(QStringLiteral("--allow-missing-keys writes the default values of missing keys"));
    return CliExit::FileProblem;
}

// The write under an interrupt guard: a signal ends it after the item in progress (the write's own message says
// what the instrument now holds). The code is 0 when the write ran to its end without a signal.
int guardedWrite(CliSession& session) {
    const InterruptGuard guard;
    session.context.stopRequested = [&guard] {
        return guard.signalNumber() != 0;
    };
    session.operations.UploadButtonClick();
    session.context.stopRequested = nullptr;
    const int code = CliSteps::exitCodeOf(session);
    const QString signal = QStringLiteral("SIG") + QString::fromLatin1(sigabbrev_np(guard.signalNumber()));
    if (code == CliExit::Interrupted) {
        const QString& report = session.operations.lastReportPath();
        session.output.error(report.isEmpty()
                                 ? QStringLiteral("interrupted by %1; no report could be written").arg(signal)
                                 : QStringLiteral("interrupted by %1; the report is %2").arg(signal, report));
        return code;
    }
    CliSteps::printReport(session);
    if (code == CliExit::Success && guard.signalNumber() != 0) {
        session.output.error(
            QStringLiteral("interrupted by %1 once the whole configuration was written; it was not read back")
                .arg(signal));
        return CliExit::Interrupted;
    }
    return code;
}

// A key line of a configuration file as the comparison shows it: a password masked, as the transfer reports mask it,
// so that it never reaches a terminal or a log of the bench; no password (none was written) shows as none.
QString shownKeyLine(const QString& line) {
    static const QString passwordKey = ParameterCatalogue::find(QStringLiteral("OthersPasswordEdit"))->key;
    const qsizetype equals = line.indexOf(u'=');
    if (equals < 0 || line.left(equals).trimmed() != passwordKey || line.mid(equals + 1).trimmed().isEmpty())
        return line.simplified();
    return (line.left(equals + 1) + ValueTexts::maskedPassword()).simplified();
}

} // namespace

int runReadConfig(CliSession& session, const CliOptions& options) {
    return readAndSave(session, options, QStringLiteral("="));
}

int runExport(CliSession& session, const CliOptions& options) {
    session.state.CompanyName = options.company;
    session.state.DeviceLocation = options.location;
    return readAndSave(session, options,
                       options.file.endsWith(QLatin1String(".csv")) ? QStringLiteral(";") : QStringLiteral("\t"));
}

// Writes the file, then reads the instrument back and compares the two configurations key by key.
int runWriteConfig(CliSession& session, const CliOptions& options) {
    const int identified = CliSteps::identify(session, QStringLiteral("writing the file's configuration next"));
    if (identified != CliExit::Success)
        return identified;
    QList<FileKeyFinding> findings;
    const int loaded = loadConfiguration(session, options.file, findings);
    if (loaded != CliExit::Success)
        return loaded;
    const int fit = checkFileForWrite(session, options, findings);
    if (fit != CliExit::Success)
        return fit;
    if (options.dryRun)
        return dryRunWrite(session, options);

    const QTemporaryDir scratch;
    const QString written = scratch.filePath(QStringLiteral("written.qcf"));
    const QString readBack = scratch.filePath(QStringLiteral("read.qcf"));
    QString reason;
    if (!scratch.isValid() || !session.files.WriteParameterFile(written, session.state.DefaultConfigName,
                                                                QStringLiteral("="), false, &reason)) {
        session.output.error(QStringLiteral("cannot keep the configuration for the comparison: %1")
                                 .arg(scratch.isValid() ? reason : scratch.errorString()));
        return CliExit::FileProblem;
    }

    session.dialogs.setContinueAfterItemFailure(!options.stopOnError);
    CliAnswers::write(session.dialogs);
    int code = guardedWrite(session);
    const int writeFailures = session.dialogs.itemFailures();
    if (code != CliExit::Success)
        return code;

    session.operations.DownloadButtonClick();
    code = CliSteps::exitCodeOf(session);
    CliSteps::printReport(session);
    if (code != CliExit::Success)
        return code;
    if (!session.files.WriteParameterFile(readBack, session.state.DefaultConfigName, QStringLiteral("="), false,
                                          &reason)) {
        session.output.error(QStringLiteral("cannot keep the configuration read back: %1").arg(reason));
        return CliExit::FileProblem;
    }
    const QStringList expected = keyLines(written);
    const QStringList actual = keyLines(readBack);
    QJsonArray differences;
    for (qsizetype i = 0; i < std::max(expected.size(), actual.size()); ++i) {
        if (expected.value(i) == actual.value(i))
            continue;
        const QString written = shownKeyLine(expected.value(i));
        const QString read = shownKeyLine(actual.value(i));
        differences.append(written + QStringLiteral(" | read back: ") + read);
        session.output.error(QStringLiteral("written %1, read back %2").arg(written, read));
    }
    QJsonObject result = CliSteps::identity(session);
    result.insert(QStringLiteral("file"), options.file);
    result.insert(QStringLiteral("itemFailures"), writeFailures);
    result.insert(QStringLiteral("differences"), differences.size());
    CliSteps::printResult(session, options, result,
                          {QStringLiteral("serialNumber"), QStringLiteral("model"), QStringLiteral("firmwareVersion"),
                           QStringLiteral("address"), QStringLiteral("file"), QStringLiteral("differences")});
    return differences.isEmpty() ? CliExit::Success : CliExit::BusFailure;
}
