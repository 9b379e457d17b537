// log: one data-log list read as the log window reads it, its text to a file or standard output (no file, or "-").
#include "AtomicFileSave.h"
#include "CliCommands.h"
#include "CliExitCodes.h"
#include "CliOptions.h"
#include "CliOutput.h"
#include "CliSession.h"
#include "LogListScan.h"
#include "LogReadout.h"
#include "LogReadoutTexts.h"
#include "LogWindowOpening.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace {

// The readout text as the log window's text view holds it, with each record line as progress.
class ReadoutText : public LogReadoutView {
public:
    explicit ReadoutText(CliOutput& output) : m_output(output) {}

    void clearReadout() override { m_lines.clear(); }
    void appendLine(const QString& line) override {
        m_lines << line;
        m_output.progress(line);
    }
    void showHeader(const QString& header) override { m_header = header.split(u';'); }

    QString text() const { return m_lines.join(u'\n'); }

    // The record lines ("0000001;2015-08-12;00:00;1000") as objects named by the list's header: {"record": 1,
    // "Date": "2015-08-12", "Time": "00:00", "Total": 1000}; a field beyond the header is "field N". The line that
    // marks the list's end is no record.
    QJsonArray records() const {
        static const QRegularExpression recordLine(QStringLiteral("^(\\d{7});(.*)$"));
        QJsonArray records;
        for (const QString& line : m_lines) {
            const QRegularExpressionMatch match = recordLine.match(line);
            if (!match.hasMatch() || match.captured(2) == QLatin1String("NO RECORD FOUND"))
                continue;
            QJsonObject record{{QStringLiteral("record"), match.captured(1).toInt()}};
            const QStringList fields = match.captured(2).split(u';');
            for (qsizetype i = 0; i < fields.size(); ++i) {
                const QString name = m_header.value(i).trimmed();
                record.insert(name.isEmpty() ? QStringLiteral("field %1").arg(i + 1) : name,
                              CliSteps::jsonValue(fields.at(i)));
            }
            records.append(record);
        }
        return records;
    }

private:
    CliOutput& m_output;
    QStringList m_lines;
    QStringList m_header;
};

// The list given by name, else by number; -1 when the instrument has no such list.
int chooseList(const QStringList& names, const QString& given) {
    const qsizetype named = names.indexOf(given);
    if (named >= 0)
        return static_cast<int>(named);
    bool isNumber = false;
    const int number = given.toInt(&isNumber);
    return isNumber && number >= 0 && number < names.size() ? number : -1;
}

} // namespace

int runLog(CliSession& session, const CliOptions& options) {
    const int identified = CliSteps::identify(session);
    if (identified != CliExit::Success)
        return identified;
    if (!session.state.LogCapable) {
        session.output.error(QStringLiteral("the %1 keeps no data log").arg(session.modelText()));
        return CliExit::OtherInstrument;
    }
    if (!mayOpenLogWindow(session.context))
        return CliExit::BusFailure;
    // The log window reads with one attempt per request and gives the operator's tries back when it closes.
    const int tries = session.follow.GetTries();
    session.follow.SetTries(1);
    const QStringList names = scanLogLists(session.context);
    const int list = chooseList(names, options.logList);
    if (list < 0) {
        session.follow.SetTries(tries);
        session.output.error(QStringLiteral("the instrument has no list %1; its lists: %2")
                                 .arg(options.logList, names.join(QStringLiteral(", "))));
        return CliExit::Usage;
    }
    ReadoutText text(session.output);
    LogReadout readout(session.context, text, {.now = session.environment.now});
    const LogReadoutOutcome outcome = readout.run(list, names[list]);
    session.follow.SetTries(tries);

    const QByteArray bytes = LogReadoutTexts::fileBytes(text.text());
    const QString file = options.fileIsStandardOutput() ? QString() : options.file;
    QString reason;
    if (!file.isEmpty() && !saveFileAtomically(file, bytes, &reason)) {
        session.output.error(QStringLiteral("cannot write %1: %2").arg(file, reason));
        return CliExit::FileProblem;
    }
    // Without a file the readout itself is the result; with --json it goes into the object.
    if (file.isEmpty() && !options.json) {
        session.output.write(bytes);
    } else {
        QJsonObject result = CliSteps::identity(session);
        result.insert(QStringLiteral("list"), names[list]);
        result.insert(QStringLiteral("recordLines"), outcome.records);
        result.insert(QStringLiteral("retries"), outcome.errors);
        if (options.json)
            result.insert(QStringLiteral("records"), text.records());
        if (file.isEmpty())
            result.insert(QStringLiteral("text"), text.text());
        else
            result.insert(QStringLiteral("file"), file);
        CliSteps::printResult(
            session, options, result,
            {QStringLiteral("list"), QStringLiteral("recordLines"), QStringLiteral("retries"), QStringLiteral("file")});
    }
    if (outcome.abandoned) {
        session.output.error(QStringLiteral("the readout of %1 was abandoned after %2 failed reads")
                                 .arg(names[list])
                                 .arg(outcome.errors));
        return CliExit::BusFailure;
    }
    return CliExit::Success;
}
