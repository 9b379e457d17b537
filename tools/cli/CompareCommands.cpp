// diff and compare: two configurations side by side, item by item as the window's pages show them. Neither writes
// anything: diff reads two files, compare reads the instrument into the command's own configuration.
#include "CliCommands.h"
#include "CliExitCodes.h"
#include "CliOptions.h"
#include "CliOutput.h"
#include "CliSession.h"
#include "ComparedFile.h"
#include "ConfigurationComparison.h"
#include "ConsoleDialogs.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QLocale>

namespace {

// One side as the output names it: the file's name, or "instrument"; and what it is (the file's identity name, or the
// instrument's model, serial number and firmware version).
struct SideName {
    QString name{};
    QString what{};
};

QJsonObject valueJson(const ComparedValue& value) {
    return {{QStringLiteral("shown"), value.shown}, {QStringLiteral("raw"), value.raw}};
}

QJsonArray differencesJson(const QList<ItemDifference>& differences) {
    QJsonArray items;
    for (const ItemDifference& d : differences)
        items.append(QJsonObject{{QStringLiteral("page"), d.pageCaption},
                                 {QStringLiteral("item"), d.label},
                                 {QStringLiteral("control"), d.control},
                                 {QStringLiteral("first"), valueJson(d.first)},
                                 {QStringLiteral("second"), valueJson(d.second)}});
    return items;
}

qsizetype differenceCount(const ConfigurationComparison& comparison) {
    return comparison.identity.size() + comparison.settings.size() + comparison.oneSidedPages.size();
}

// Prints the comparison: a header naming the two sides, a line for each difference ("item: first | second"), the
// identity items marked, the pages only one side has, and the count. With --json one object.
int printComparison(CliOutput& output, bool json, const ConfigurationComparison& comparison, const SideName& first,
                    const SideName& second, QJsonObject result = {}) {
    const auto sideOf = [&](OneSidedPage::Side side) {
        return side == OneSidedPage::Side::First ? first : second;
    };
    if (json) {
        QJsonArray pages;
        for (const OneSidedPage& page : comparison.oneSidedPages)
            pages.append(
                QJsonObject{{QStringLiteral("page"), page.pageCaption},
                            {QStringLiteral("side"), page.side == OneSidedPage::Side::First ? QStringLiteral("first")
                                                                                            : QStringLiteral("second")},
                            {QStringLiteral("items"), QJsonArray::fromStringList(page.labels)}});
        result.insert(QStringLiteral("first"),
                      QJsonObject{{QStringLiteral("name"), first.name}, {QStringLiteral("is"), first.what}});
        result.insert(QStringLiteral("second"),
                      QJsonObject{{QStringLiteral("name"), second.name}, {QStringLiteral("is"), second.what}});
        result.insert(QStringLiteral("equal"), comparison.equal());
        result.insert(QStringLiteral("identity"), differencesJson(comparison.identity));
        result.insert(QStringLiteral("settings"), differencesJson(comparison.settings));
        result.insert(QStringLiteral("onlyOneSide"), pages);
        result.insert(QStringLiteral("differences"), differenceCount(comparison));
        output.printJson(result);
    } else {
        output.print(
            QStringLiteral("compared: %1 (%2) | %3 (%4)").arg(first.name, first.what, second.name, second.what));
        for (const ItemDifference& d : comparison.identity)
            output.print(QStringLiteral("identity: %1: %2 | %3").arg(d.label, d.first.shown, d.second.shown));
        for (const ItemDifference& d : comparison.settings)
            output.print(QStringLiteral("%1: %2 | %3").arg(d.label, d.first.shown, d.second.shown));
        for (const OneSidedPage& page : comparison.oneSidedPages)
            output.print(QStringLiteral("only %1 has the page %2 (%3 items), %4 has not")
                             .arg(sideOf(page.side).name, page.pageCaption)
                             .arg(page.labels.size())
                             .arg(sideOf(page.side == OneSidedPage::Side::First ? OneSidedPage::Side::Second
                                                                                : OneSidedPage::Side::First)
                                      .name));
        output.print(QStringLiteral("differences: %1").arg(differenceCount(comparison)));
    }
    return comparison.equal() ? CliExit::Success : CliExit::Differences;
}

// Loads the file for the comparison; false when it cannot be (the reason has been printed).
bool loadCompared(ComparedFile& file, const QString& path, CliOutput& output) {
    const QString reason = file.load(path);
    if (reason.isEmpty())
        return true;
    output.error(QStringLiteral("cannot compare %1: %2").arg(path, reason));
    return false;
}

SideName fileSide(const QString& path, const ComparedFile& file) {
    return {.name = QFileInfo(path).fileName(), .what = file.configName()};
}

} // namespace

int runDiff(const CliOptions& options, CliOutput& output) {
    ConsoleDialogs dialogs([&output](const QString& text) { output.message(text); });
    ComparedFile first(dialogs);
    ComparedFile second(dialogs);
    if (!loadCompared(first, options.file, output) || !loadCompared(second, options.otherFile, output))
        return CliExit::FileProblem;
    SideName firstName = fileSide(options.file, first);
    SideName secondName = fileSide(options.otherFile, second);
    // Two files of one name in different folders are told apart by their paths.
    if (firstName.name == secondName.name) {
        firstName.name = options.file;
        secondName.name = options.otherFile;
    }
    return printComparison(output, options.json,
                           ConfigurationCompare::compare(first.side(), second.side(), QLocale().decimalPoint()),
                           firstName, secondName);
}

// The file is loaded first: one that cannot be compared costs no bus time. The instrument is read into the command's
// own configuration, as read-config reads it; nothing is written.
int runCompare(CliSession& session, const CliOptions& options) {
    ComparedFile file(session.dialogs);
    if (!loadCompared(file, options.file, session.output))
        return CliExit::FileProblem;
    const int identified = CliSteps::identify(session, QStringLiteral("reading its configuration next, to compare"));
    if (identified != CliExit::Success)
        return identified;
    session.dialogs.setContinueAfterItemFailure(!options.stopOnError);
    session.operations.DownloadButtonClick();
    const int code = CliSteps::exitCodeOf(session);
    CliSteps::printReport(session);
    if (code != CliExit::Success)
        return code;
    const ConfigurationComparison comparison = ConfigurationCompare::compare(
        file.side(), {.store = session.store, .model = session.modelText()}, QLocale().decimalPoint());
    return printComparison(session.output, options.json, comparison, fileSide(options.file, file),
                           {.name = QStringLiteral("instrument"),
                            .what = QStringLiteral("%1, serial number %2, %3")
                                        .arg(session.modelText(), session.serialText(), session.versionText())},
                           {{QStringLiteral("instrument"), CliSteps::identity(session)}});
}
