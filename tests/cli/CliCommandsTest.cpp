// duzozar-cli's instrument commands in-process against the simulated instrument: the files and readout texts they
// write compared byte for byte with those of the window's code on the same instrument, the requests the instrument
// saw compared one by one, and the exit codes of the failures.
#include "CliBench.h"
#include "LogListScan.h"
#include "LogReadout.h"
#include "LogReadoutTexts.h"
#include "LogWindowOpening.h"
#include "ParameterCatalogue.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Splits on spaces. Arguments that contain spaces need a QStringList built by hand, as the export
// test does for its location.
QStringList words(const QString& text) {
    return text.split(u' ', Qt::SkipEmptyParts);
}

// True only when the file opened and every byte was written; a short write counts as failure.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The reference configuration file in the DUZOZAR_CLI_GOLDEN_DIR folder. Its name carries the
// model and firmware the bench simulates by default, as the refusal messages below show.
QString golden() {
    return QStringLiteral(DUZOZAR_CLI_GOLDEN_DIR "/R412-A-LP_030105.qcf");
}

// For each of four models, the window's code and the CLI each read a fresh simulator. The saved
// files must be equal byte for byte, and the two request journals equal in both order and content.
TEST(CliReadConfig, SavesWhatTheWindowSavesAfterTheSameRequestsForEveryModel) {
    for (const char* model : {"R410-A", "R412-A", "R410-A-LP", "R412-A-LP"}) {
        SCOPED_TRACE(model);
        // speedIndex 6 matches CliBench's default, so both sides talk at the same line speed.
        DeviceTestBench window({.model = QString::fromLatin1(model), .speedIndex = 6});
        const QString windowFile = window.dir.filePath(QStringLiteral("window.qcf"));
        const QByteArray expected = windowReadAndSave(window, QString::fromLatin1(model), 1234, windowFile);
        // An empty result means the window's save failed or could not be read back, and then the
        // comparison below would mean nothing.
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_EQ(window.problems(), QString());

        CliBench cli({.model = QString::fromLatin1(model)});
        const QString file = cli.path(QStringLiteral("read.qcf"));
        const CliResult result = cli.run({QStringLiteral("read-config"), file});
        EXPECT_EQ(result.exitCode, 0) << result.errors.toStdString();
        EXPECT_EQ(fileBytes(file).toStdString(), expected.toStdString());
        EXPECT_EQ(cli.requests(), window.requests());
    }
}

TEST(CliReadConfig, AFailedItemIsReportedAndTheFileKeptOnlyWhenTheReadWentOn) {
    // A read (function 3) of the TotalUnitGroup register is answered with exception code 2, so
    // exactly that one item fails; the messages call it Illegal data address.
    sim::FaultRule refused;
    refused.kind = sim::FaultKind::Exception;
    refused.function = 3;
    refused.reg =
        static_cast<std::uint16_t>(ParameterCatalogue::find(QStringLiteral("TotalUnitGroup"))->registerAddress);
    refused.code = 2;
    // The window's question is printed as the failure and what the command line decided about it.
    const struct {
        const char* policy;
        bool saved;
        const char* decision;
    } cases[] = {{"stop", false, "(stopping: --on-error stop)"},
                 {"continue", true, "(going on without it: --on-error continue)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.policy);
        CliBench cli({.faults = {refused}});
        const QString file = cli.path(QStringLiteral("read.qcf"));
        const CliResult result =
            cli.run({QStringLiteral("read-config"), file, QStringLiteral("--on-error"), QString::fromLatin1(c.policy)});
        // Exit 2 under either policy, because an item failed even when the read went on.
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_TRUE(result.errors.contains(QByteArray("Communication error: Unable to read Total - Unit from device. "
                                                      "Errorcode: 2, Illegal data address ") +
                                           c.decision + '\n'))
            << result.errors.toStdString();
        // The report file is named by the bench's fixed clock, and the failed item is its last
        // line, after a blank line.
        const QString report = QDir(cli.reportFolder()).filePath(QStringLiteral("ReadLog20150812-142530.txt"));
        EXPECT_TRUE(fileBytes(report).endsWith("\r\n\r\nTotal - Unit, Value: 0, Error: 2, Illegal data address\r\n"))
            << fileBytes(report).toStdString();
        // Only the continue policy leaves a saved file.
        EXPECT_EQ(QFile::exists(file), c.saved);
    }

    // An instrument that stops answering before the first item leaves no file, whatever the policy.
    CliBench cli;
    sim::FaultRule gone;
    // Silence on register 2, the register the dry-run test treats as the identity check. The read
    // therefore fails before its first item.
    gone.kind = sim::FaultKind::Silence;
    gone.reg = 2;
    gone.count = 0;
    cli.simulator->addFault(gone);
    const QString file = cli.path(QStringLiteral("none.qcf"));
    // Even with continue there is no file: the policy covers failed items, not an instrument that
    // never answered.
    EXPECT_EQ(cli.run({QStringLiteral("read-config"), file, QStringLiteral("--on-error"), QStringLiteral("continue")})
                  .exitCode,
              2);
    EXPECT_FALSE(QFile::exists(file));
}

// The export format follows the file ending: .txt with a tab separator and .csv with a semicolon.
// Each is compared against the window's save using the same separator.
TEST(CliExport, WritesTheWindowsExportsWithCompanyAndLocation) {
    const struct {
        const char* file;
        QString separator;
    } cases[] = {{"config.txt", QStringLiteral("\t")}, {"config.csv", QStringLiteral(";")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        DeviceTestBench window({.speedIndex = 6});
        window.state.CompanyName = QStringLiteral("Acme Meters");
        window.state.DeviceLocation = QStringLiteral("Hall 3");
        const QString windowFile = window.dir.filePath(QString::fromLatin1(c.file));
        const QByteArray expected =
            windowReadAndSave(window, QStringLiteral("R412-A-LP"), 1234, windowFile, c.separator);

        CliBench cli;
        const QString file = cli.path(QString::fromLatin1(c.file));
        // The CLI takes company and location as options, where the window takes them from its
        // state; the resulting files must still match.
        const CliResult result =
            cli.run({QStringLiteral("export"), file, QStringLiteral("--company"), QStringLiteral("Acme Meters"),
                     QStringLiteral("--location"), QStringLiteral("Hall 3")});
        EXPECT_EQ(result.exitCode, 0) << result.errors.toStdString();
        EXPECT_EQ(fileBytes(file).toStdString(), expected.toStdString());
    }
}

// Writing the golden file and reading it back must give the golden bytes again: a full round trip
// through the simulator.
TEST(CliWriteConfig, AGoldenFileWrittenIsReadBackAsTheSameFile) {
    CliBench cli;
    const CliResult written = cli.run({QStringLiteral("write-config"), golden()});
    EXPECT_EQ(written.exitCode, 0) << written.errors.toStdString();
    // 'differences: 0' is the CLI's own read-back check after the write; the read-config below
    // checks the result a second time, independently.
    EXPECT_TRUE(written.output.contains("differences: 0\n")) << written.output.toStdString();
    // Another instrument's configuration before: the write changed it.
    EXPECT_TRUE(cli.requests().size() > 100);

    const QString file = cli.path(QStringLiteral("read.qcf"));
    const CliResult read = cli.run({QStringLiteral("read-config"), file});
    EXPECT_EQ(read.exitCode, 0) << read.errors.toStdString();
    EXPECT_EQ(fileBytes(file).toStdString(), fileBytes(golden()).toStdString());
}

TEST(CliWriteConfig, ReportsWhatTheInstrumentDoesNotHoldAfterTheWrite) {
    // The analog output's tune values go to the instrument only after a calibration, which a file cannot bring.
    CliBench cli;
    QByteArray tuned = fileBytes(golden());
    // Only the TUNEMIN line changes, from 0 to 5. The search text must match the file's padded
    // layout and CRLF exactly; otherwise replace changes nothing and the test would write the
    // unchanged file.
    tuned.replace("TUNEMIN        =0\r\n", "TUNEMIN        =5\r\n");
    const QString file = cli.path(QStringLiteral("tuned.qcf"));
    ASSERT_TRUE(writeFile(file, tuned));
    const CliResult result = cli.run({QStringLiteral("write-config"), file});
    // A single difference is enough for exit 2, and the error names both the written value and the
    // read-back value.
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(result.output.contains("differences: 1\n")) << result.output.toStdString();
    EXPECT_TRUE(result.errors.contains("duzozar-cli: written TUNEMIN =5, read back TUNEMIN =0\n"))
        << result.errors.toStdString();
}

TEST(CliWriteConfig, FollowsTheInstrumentToItsNewBusAddressMidWrite) {
    CliBench cli;
    QByteArray moved = fileBytes(golden());
    // The modified file moves the instrument from bus address 1 to 7, so the CLI must keep talking
    // to it after the address register is written.
    moved.replace("ADDRESS        =1\r\n", "ADDRESS        =7\r\n");
    const QString file = cli.path(QStringLiteral("moved.qcf"));
    ASSERT_TRUE(writeFile(file, moved));

    const CliResult result = cli.run({QStringLiteral("write-config"), file});
    EXPECT_EQ(result.exitCode, 0) << result.errors.toStdString();
    // followed lists the address changes the link made; 'address 7' must be among them.
    EXPECT_TRUE(result.followed.contains(QStringLiteral("address 7"))) << result.followed.join(u',').toStdString();
    EXPECT_TRUE(result.output.contains("address: 7\n")) << result.output.toStdString();
    const std::vector<Request> requests = cli.requests();
    const int addressRegister = ParameterCatalogue::find(QStringLiteral("CommunicAddressEdit"))->registerAddress;
    // The write (function 16) of the address register is the turning point. It still goes to
    // address 1, as does every request before it.
    const auto change = std::find_if(requests.begin(), requests.end(),
                                     [&](const Request& r) { return r.function == 16 && r.reg == addressRegister; });
    ASSERT_NE(change, requests.end());
    EXPECT_EQ(change->address, 1);
    EXPECT_TRUE(std::all_of(requests.begin(), change, [](const Request& r) { return r.address == 1; }));
    // Everything after it, the rest of the write and the whole read back, goes to the new address.
    EXPECT_TRUE(std::next(change) != requests.end());
    EXPECT_TRUE(std::all_of(std::next(change), requests.end(), [](const Request& r) { return r.address == 7; }));

    const QString read = cli.path(QStringLiteral("read.qcf"));
    // A read at the new address returns the modified file, so the address change held.
    EXPECT_EQ(cli.run({QStringLiteral("read-config"), read, QStringLiteral("--address"), QStringLiteral("7")}).exitCode,
              0);
    EXPECT_EQ(fileBytes(read).toStdString(), moved.toStdString());
}

TEST(CliWriteConfig, AFailedItemIsReportedAndOnErrorDecidesWhetherTheWriteGoesOn) {
    const int unitRegister = ParameterCatalogue::find(QStringLiteral("TotalUnitGroup"))->registerAddress;
    // The read back writes only the linearisation entry selector (13): the other writes are the write's own.
    const auto isWrite = [](const Request& r) {
        return r.function == 16 && r.reg != 13;
    };
    // A run with no faults gives the number of writes a whole write-config makes, which is the
    // measure of 'went on' below.
    CliBench clean;
    ASSERT_EQ(clean.run({QStringLiteral("write-config"), golden()}).exitCode, 0);
    const std::vector<Request> cleanRequests = clean.requests();
    const auto writes = std::count_if(cleanRequests.begin(), cleanRequests.end(), isWrite);
    const struct {
        const char* policy;
        bool wholeWrite;
        const char* decision;
    } cases[] = {{"stop", false, "(stopping: --on-error stop)"},
                 {"continue", true, "(going on without it: --on-error continue)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.policy);
        sim::FaultRule refused;
        refused.kind = sim::FaultKind::Exception;
        refused.function = 16;
        refused.reg = static_cast<std::uint16_t>(unitRegister);
        // Writes of the unit register are refused with exception code 3, which the message calls
        // Illegal data value.
        refused.code = 3;
        CliBench cli({.faults = {refused}});
        const CliResult result = cli.run(
            {QStringLiteral("write-config"), golden(), QStringLiteral("--on-error"), QString::fromLatin1(c.policy)});
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_TRUE(result.errors.contains(QByteArray("Communication error: Unable to write Total - Unit to device. "
                                                      "Errorcode: 3, Illegal data value ") +
                                           c.decision + '\n'))
            << result.errors.toStdString();
        const QString report = QDir(cli.reportFolder()).filePath(QStringLiteral("WriteLog20150812-142530.txt"));
        // The error names the report file by its full path, in the same local 8-bit encoding as
        // the error stream.
        EXPECT_TRUE(result.errors.contains((QStringLiteral("the failed items are in ") + report).toLocal8Bit()))
            << result.errors.toStdString();
        EXPECT_TRUE(fileBytes(report).endsWith("\r\n\r\nTotal - Unit, Value: 3, Error: 3, Illegal data value \r\n"))
            << fileBytes(report).toStdString();

        const std::vector<Request> requests = cli.requests();
        const auto seen = std::count_if(requests.begin(), requests.end(), isWrite);
        // continue must send as many writes as the clean run did; stop sends fewer.
        EXPECT_EQ(seen == writes, c.wholeWrite) << seen << " of " << writes;
        // With stop, the refused write is the very last request, with no read back after it. With
        // continue, more requests follow it.
        EXPECT_EQ(requests.back() == (Request{.function = 16, .reg = unitRegister, .count = 1}), !c.wholeWrite);
    }
}

TEST(CliWriteConfig, ADryRunListsTheWritesRequestsAndSendsNone) {
    CliBench real;
    ASSERT_EQ(real.run({QStringLiteral("write-config"), golden()}).exitCode, 0);
    // The write: from its identity check (register 2) to the identity check of the read back.
    const std::vector<Request> all = real.requests();
    const auto isCheck = [](const Request& r) {
        return r.function == 3 && r.reg == 2;
    };
    const auto begin = std::find_if(all.begin(), all.end(), isCheck);
    const auto end = std::find_if(std::next(begin), all.end(), isCheck);
    ASSERT_NE(end, all.end());
    const std::vector<Request> write(begin, end);

    CliBench cli;
    const CliResult dry =
        cli.run({QStringLiteral("write-config"), golden(), QStringLiteral("--dry-run"), QStringLiteral("--json")});
    EXPECT_EQ(dry.exitCode, 0) << dry.errors.toStdString();
    std::vector<Request> listed;
    // The JSON requests array is turned back into Request values field by field, so that the two
    // lists compare with ==.
    for (const QJsonValue& value :
         QJsonDocument::fromJson(dry.output).object().value(QStringLiteral("requests")).toArray()) {
        const QJsonObject r = value.toObject();
        listed.push_back(Request{.function = r.value(QStringLiteral("function")).toInt(),
                                 .reg = r.value(QStringLiteral("register")).toInt(),
                                 .count = r.value(QStringLiteral("count")).toInt(),
                                 .address = r.value(QStringLiteral("address")).toInt()});
    }
    // The dry run lists exactly the requests the real write sent, in the same order, reads
    // included.
    EXPECT_EQ(listed, write);
    const std::vector<Request> sent = cli.requests();
    // No write (function 16) reaches the simulator during a dry run.
    EXPECT_FALSE(std::any_of(sent.begin(), sent.end(), [](const Request& r) { return r.function == 16; }));
}

// The dry run's reads go to the instrument: when its identity check is refused there, the list ends with that read,
// nothing is written and the run fails.
TEST(CliWriteConfig, ADryRunWhoseIdentityCheckIsRefusedEndsTheList) {
    sim::FaultRule refused;
    refused.kind = sim::FaultKind::Exception;
    // Only reads of register 2, the identity check, are refused; this rule sets no exception code.
    refused.function = 3;
    refused.reg = 2;
    CliBench cli({.faults = {refused}});
    const CliResult dry = cli.run({QStringLiteral("write-config"), golden(), QStringLiteral("--dry-run")});
    EXPECT_EQ(dry.exitCode, 2);
    // The plain, non-JSON list has one line per request and stops at the refused read.
    EXPECT_EQ(dry.output, QByteArray("read address 1 register 2 count 2\n"));
    EXPECT_TRUE(dry.errors.contains("the write did not run to its end; the list ends there"))
        << dry.errors.toStdString();
    const std::vector<Request> sent = cli.requests();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), (Request{.function = 3, .reg = 2, .count = 2}));
    EXPECT_FALSE(std::any_of(sent.begin(), sent.end(), [](const Request& r) { return r.function == 16; }));
}

// Three refusals before anything is written. A missing file and a file that is not a configuration
// file exit 3; a file for another model exits 4.
TEST(CliWriteConfig, RefusesFilesThatAreMissingOrOfAnotherModel) {
    CliBench cli;
    const QString other = cli.path(QStringLiteral("other.qcf"));
    // A file holding only the MODEL section is enough for the model check to refuse it.
    ASSERT_TRUE(writeFile(other, "[MODEL]\r\nID             =R410-A_030105\r\n"));
    const QString noConfiguration = cli.path(QStringLiteral("notes.txt"));
    ASSERT_TRUE(writeFile(noConfiguration, "just notes\r\n"));
    const struct {
        QString file;
        int exitCode;
        QString error;
    } cases[] = {
        {cli.path(QStringLiteral("missing.qcf")), 3,
         QStringLiteral("duzozar-cli: cannot read %1: No such file or directory\n")
             .arg(cli.path(QStringLiteral("missing.qcf")))},
        {other, 4,
         QStringLiteral("duzozar-cli: %1 is for R410-A_030105, the instrument is R412-A-LP_030105\n").arg(other)},
        {noConfiguration, 3, QStringLiteral("duzozar-cli: %1 is not a configuration file\n").arg(noConfiguration)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        // The journal is cleared for each case so that only that case's requests are checked;
        // reads may appear, writes may not.
        cli.clearJournal();
        const CliResult result = cli.run({QStringLiteral("write-config"), c.file});
        EXPECT_EQ(result.exitCode, c.exitCode);
        // endsWith, because other text may come before the final error line.
        EXPECT_TRUE(result.errors.endsWith(c.error.toLocal8Bit())) << result.errors.toStdString();
        const std::vector<Request> requests = cli.requests();
        EXPECT_FALSE(std::any_of(requests.begin(), requests.end(), [](const Request& r) { return r.function == 16; }));
    }
}

// The window side identifies the instrument, scans its log lists, and reads the first list into a
// view that collects the lines. The CLI's log output must equal those lines as LogReadoutTexts
// turns them into file bytes.
TEST(CliLog, TheTwoRecordListGivesTheWindowsReadoutText) {
    const std::vector<sim::LogList> lists = {
        {.name = "Daily",
         .description = "totals",
         .header = "Date;Time;Total",
         .records = {"2015-08-12;00:00;1000", "2015-08-12;01:00;1037"}},
        {.name = "Events", .description = "events", .header = "Date;Time;Event", .records = {}}};
    DeviceTestBench window({.speedIndex = 6, .logLists = lists});
    window.dialogs.expectMessage(
        foundDeviceQuestion(QStringLiteral("0001234"), QStringLiteral("R412-A-LP"), QStringLiteral("03:01:05")),
        DialogButton::No);
    ASSERT_TRUE(window.operations->IdentifyDevice());
    ASSERT_TRUE(mayOpenLogWindow(*window.context));
    const QStringList names = scanLogLists(*window.context);
    // A minimal view that keeps only the appended lines; clearReadout empties them and the header
    // is ignored.
    struct : LogReadoutView {
        void clearReadout() override { lines.clear(); }
        void appendLine(const QString& line) override { lines << line; }
        void showHeader(const QString&) override {}
        QStringList lines;
    } view;
    // The readout's clock equals the session clock set in CliBench::run, so any time printed in
    // the text matches.
    LogReadout readout(*window.context, view, {.now = [] {
        return QDateTime(QDate(2015, 8, 12), QTime(14, 30, 5));
    }});
    // Reads list index 0 under the first name the scan found, which is Daily here.
    readout.run(0, names.value(0));
    const QByteArray expected = LogReadoutTexts::fileBytes(view.lines.join(u'\n'));
    // The second record appears numbered and ends in CRLF, so the expected text really holds
    // records in file form.
    ASSERT_TRUE(expected.contains("0000002;2015-08-12;01:00;1037\r\n"));

    // The list may be named or given by index; both forms must give the same output and the same
    // requests.
    for (const char* list : {"Daily", "0"}) {
        SCOPED_TRACE(list);
        CliBench cli({.logLists = lists});
        const CliResult toOutput =
            cli.run({QStringLiteral("log"), QStringLiteral("--list"), QString::fromLatin1(list)});
        EXPECT_EQ(toOutput.exitCode, 0) << toOutput.errors.toStdString();
        EXPECT_EQ(toOutput.output.toStdString(), expected.toStdString());
        EXPECT_EQ(cli.requests(), window.requests());

        const QJsonObject json = QJsonDocument::fromJson(cli.run({QStringLiteral("log"), QStringLiteral("--list"),
                                                                  QString::fromLatin1(list), QStringLiteral("--json")})
                                                             .output)
                                     .object();
        EXPECT_EQ(json.value(QStringLiteral("text")).toString(), view.lines.join(u'\n'));
        EXPECT_EQ(json.value(QStringLiteral("list")).toString(), QStringLiteral("Daily"));
        EXPECT_EQ(json.value(QStringLiteral("recordLines")).toInt(), 3);
        // The records by the list's header, the end marker left out.
        const auto record = [](int number, const char* time, int total) {
            return QJsonObject{{QStringLiteral("record"), number},
                               {QStringLiteral("Date"), QStringLiteral("2015-08-12")},
                               {QStringLiteral("Time"), QLatin1String(time)},
                               {QStringLiteral("Total"), total}};
        };
        EXPECT_EQ(json.value(QStringLiteral("records")).toArray(),
                  (QJsonArray{record(1, "00:00", 1000), record(2, "01:00", 1037)}));

        const QString file = cli.path(QStringLiteral("daily.csv"));
        const CliResult toFile =
            cli.run({QStringLiteral("log"), file, QStringLiteral("--list"), QString::fromLatin1(list)});
        EXPECT_EQ(toFile.exitCode, 0) << toFile.errors.toStdString();
        EXPECT_EQ(fileBytes(file).toStdString(), expected.toStdString());
    }

    // An unknown list name exits 1 like any bad argument, even though the CLI only learns it from
    // the instrument. The message lists the names the instrument does have.
    CliBench cli({.logLists = lists});
    const CliResult unknown = cli.run({QStringLiteral("log"), QStringLiteral("--list"), QStringLiteral("Weekly")});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_TRUE(unknown.errors.endsWith("duzozar-cli: the instrument has no list Weekly; its lists: Daily, Events\n"))
        << unknown.errors.toStdString();
}

// The instrument answers at address 7 and speed index 5, which the output shows as 19200. The test
// gives --baud 9600 itself, so the bench appends no speed of its own.
TEST(CliScan, FindsTheInstrumentAtAddress7And19200AmongSilentAddresses) {
    CliBench cli({.address = 7, .speedIndex = 5});
    const QStringList scan = words(QStringLiteral("scan --addresses 5-8 --bauds 9600,19200 --baud 9600 --timeout 50"));
    const CliResult plain = cli.run(scan);
    EXPECT_EQ(plain.exitCode, 0) << plain.errors.toStdString();
    EXPECT_EQ(plain.output.toStdString(), "RTU 19200 address 7: 0001234 R412-A-LP 03:01:05\n");
    // The instrument does not hear frames at 9600; at 19200 it saw every address probed once, the one that answered
    // asked again by the identification, and the scan going on past it.
    QList<int> asked;
    for (const Request& r : cli.requests())
        if (r.reg == 165)
            asked << r.address;
    EXPECT_EQ(asked, QList<int>({5, 6, 7, 7, 8}));

    // The same scan in JSON form must find the same single instrument, with its address, baud and
    // protocol as fields.
    const CliResult json = cli.run(scan + QStringList{QStringLiteral("--json")});
    EXPECT_EQ(json.exitCode, 0);
    const QJsonArray found =
        QJsonDocument::fromJson(json.output).object().value(QStringLiteral("instruments")).toArray();
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].toObject(), (QJsonObject{{QStringLiteral("serialNumber"), QStringLiteral("0001234")},
                                                {QStringLiteral("model"), QStringLiteral("R412-A-LP")},
                                                {QStringLiteral("firmwareVersion"), QStringLiteral("03:01:05")},
                                                {QStringLiteral("address"), 7},
                                                {QStringLiteral("baud"), 19200},
                                                {QStringLiteral("protocol"), QStringLiteral("RTU")}}));

    // Without --bauds, only 9600 is tried and the instrument hears nothing there: exit 2 with
    // empty output.
    const CliResult nothing = cli.run(words(QStringLiteral("scan --addresses 5-8 --baud 9600 --timeout 50")));
    EXPECT_EQ(nothing.exitCode, 2);
    EXPECT_TRUE(nothing.output.isEmpty());
    EXPECT_TRUE(nothing.errors.endsWith("duzozar-cli: no instrument answered\n")) << nothing.errors.toStdString();
}

// "no instrument answered" names the port, the line settings, the address, the tries and their time-out, hints at what
// broken replies usually mean, and suggests the scan that would find the instrument.
TEST(CliDiagnosis, NoAnswerSaysWhatWasTriedWhatCameBackAndWhatToDoNext) {
    // Each case pairs a wrong setting or an injected fault with the 'tried' line and the hint the
    // diagnosis must print. For example, --tries 2 must show '2 tries'. Only the first two cases
    // check the time-out text; the rest check a prefix of the line.
    const struct {
        const char* name;
        const char* arguments;
        std::vector<sim::FaultRule> faults;
        const char* tried;
        const char* hint;
    } cases[] = {
        {"wrong speed",
         "identify --baud 9600",
         {},
         "9600,N,8,1 RTU, bus address 1, 1 try with a time-out of 200 ms each",
         "no reply within the time-out: the instrument heard nothing it understood"},
        {"wrong framing",
         "identify --protocol ascii --tries 2",
         {},
         "38400,N,8,1 ASCII, bus address 1, 2 tries with a time-out of 200 ms each",
         "no reply within the time-out: the instrument heard nothing it understood"},
        {"address nobody has",
         "identify --address 5",
         {},
         "38400,N,8,1 RTU, bus address 5, 1 try",
         "no reply within the time-out"},
        {"another address replies",
         "identify --tries 2",
         {{.kind = sim::FaultKind::WrongAddress, .reg = {}, .function = {}, .count = 0}},
         "38400,N,8,1 RTU, bus address 1, 2 tries",
         "2 replies from bus address 2 instead: the instrument may be set to address 2"},
        {"bad checksums",
         "identify",
         {{.kind = sim::FaultKind::BadChecksum, .reg = {}, .function = {}, .count = 0}},
         "38400,N,8,1 RTU, bus address 1, 1 try",
         "1 reply with a bad checksum: often a wrong speed or parity"},
        {"wrong counts",
         "identify",
         {{.kind = sim::FaultKind::WrongCount, .reg = {}, .function = {}, .count = 0}},
         "38400,N,8,1 RTU, bus address 1, 1 try",
         "1 reply not answering the request (function, count or length)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The bench's own --tries 1 and --timeout 200 stay in force unless a case overrides them,
        // which is why most lines expect '1 try' and '200 ms'.
        CliBench cli({.faults = c.faults});
        const CliResult result = cli.run(words(QString::fromLatin1(c.arguments)));
        EXPECT_EQ(result.exitCode, 2);
        const QString errors = QString::fromLocal8Bit(result.errors);
        const QString port = cli.simulator->portPath();
        EXPECT_TRUE(errors.contains(QStringLiteral("duzozar-cli: no instrument answered at bus address ")))
            << errors.toStdString();
        // The port appears as COM1, with the simulator's real path in brackets.
        EXPECT_TRUE(errors.contains(QStringLiteral("  tried: COM1 (%1), ").arg(port) + QLatin1String(c.tried)))
            << errors.toStdString();
        EXPECT_TRUE(errors.contains(QStringLiteral("\n  ") + QLatin1String(c.hint))) << errors.toStdString();
        // Every case ends with the same scan suggestion, whatever went wrong.
        EXPECT_TRUE(errors.endsWith(QStringLiteral("\n  check the wiring and the instrument's Modbus settings, or find "
                                                   "it with `duzozar-cli scan --port COM1 --bauds 9600,19200,38400 "
                                                   "--protocols rtu,ascii`\n")))
            << errors.toStdString();
    }
}

TEST(CliInstrument, IdentifyRuntimeClearTotalAndRestart) {
    // One bench serves identify, the register probes, runtime, clear-total and restart in turn, so
    // the simulator's state carries over from step to step.
    CliBench cli;
    const CliResult identify = cli.run(words(QStringLiteral("identify --json")));
    EXPECT_EQ(identify.exitCode, 0);
    EXPECT_EQ(QJsonDocument::fromJson(identify.output).object(),
              (QJsonObject{{QStringLiteral("serialNumber"), QStringLiteral("0001234")},
                           {QStringLiteral("model"), QStringLiteral("R412-A-LP")},
                           {QStringLiteral("firmwareVersion"), QStringLiteral("03:01:05")},
                           {QStringLiteral("address"), 1}}));

    const struct {
        const char* arguments;
        QByteArray output;
    } probes[] = {
        {"read --register 165 --bytes 3", "Value: 1234 (0x0004D2)\nLast Result: Success\n"},
        {"read --register 165 --bytes 3 --json", R"({"hex":"0004D2","result":"Last Result: Success","value":1234})"
                                                 "\n"},
        {"write --register 25 --bytes 2 --value 1 --json",
         R"j({"result":"Last Result: Writing not possible (ErrorCode: 3)"})j"
         "\n"},
    };
    // A read of register 165 over 3 bytes gives 1234, the bench's serial, shown as 0004D2 in hex.
    // The write to register 25 is refused with code 3; only standard output is compared, not the
    // exit codes.
    for (const auto& probe : probes) {
        const CliResult result = cli.run(words(QString::fromLatin1(probe.arguments)));
        EXPECT_EQ(result.output.toStdString(), probe.output.toStdString()) << probe.arguments;
    }

    // The runtime values with the decimals and units the window shows after its read, from the five registers that
    // hold them alone: no identification, no read of the configuration, no write.
    DeviceTestBench window({.speedIndex = 6});
    windowReadAndSave(window, QStringLiteral("R412-A-LP"), 1234, window.dir.filePath(QStringLiteral("w.qcf")));
    cli.clearJournal();
    const CliResult runtime = cli.run(words(QStringLiteral("runtime --json")));
    EXPECT_EQ(runtime.exitCode, 0) << runtime.errors.toStdString();
    // Exactly these five reads, in this order, with the other Request fields at their defaults.
    EXPECT_EQ(cli.requests(), (std::vector<Request>{{.reg = 32, .count = 2},
                                                    {.reg = 48, .count = 3},
                                                    {.reg = 572, .count = 2},
                                                    {.reg = 566, .count = 3},
                                                    {.reg = 560, .count = 3}}));
    const QJsonObject values = QJsonDocument::fromJson(runtime.output).object();
    const auto windowText = [&](const char* label) {
        return window.store->text(ParameterKey::fromName(QLatin1String(label))).trimmed();
    };
    EXPECT_TRUE(values.value(QStringLiteral("flowRate")).isDouble());
    // flowRate must be a JSON number, equal to the window's text parsed as a double.
    EXPECT_EQ(values.value(QStringLiteral("flowRate")).toDouble(), windowText("FlowrateValueLabel").toDouble());
    for (const auto& [key, label] :
         {std::pair{"flowRateUnit", "FlowrateUnitLabel"}, std::pair{"totalUnit", "TotalUnitLabel"},
          std::pair{"accumulatedTotalUnit", "AccTotalUnitLabel"}})
        EXPECT_EQ(values.value(QLatin1String(key)).toString(), windowText(label)) << key;

    cli.simulator->setFlowRate(600000);
    EXPECT_EQ(cli.run({QStringLiteral("clear-total"), QStringLiteral("--yes")}).exitCode, 0);
    // After clear-total, register 566 is below 1000 while register 560 stays above 0, so the
    // command reset one of them and not the other.
    EXPECT_LT(cli.simulator->value(566), 1000U);
    EXPECT_GT(cli.simulator->value(560), 0U);

    cli.clearJournal();
    const CliResult restart = cli.run({QStringLiteral("restart")});
    EXPECT_EQ(restart.exitCode, 0) << restart.errors.toStdString();
    // restart writes register 25 and then reports the identity, so its output begins like
    // identify's.
    EXPECT_TRUE(restart.output.startsWith("serialNumber: 0001234\nmodel: R412-A-LP\n")) << restart.output.toStdString();
    const std::vector<Request> requests = cli.requests();
    EXPECT_TRUE(std::any_of(requests.begin(), requests.end(),
                            [](const Request& r) { return r.function == 16 && r.reg == 25; }));

    // The window's message or question comes first, as what was found and, for a question, what was decided.
    const struct {
        CliBench::Options instrument;
        const char* said;
        const char* error;
    } failures[] = {
        {{.address = 9},
         "Connect Device: There was no device found.\n",
         "duzozar-cli: no instrument answered at bus address 1\n  tried: "},
        {{.model = QStringLiteral("R410-B")},
         "Connect Device: A device with an invalid serialnumber was detected. Serialnumber: 0001234 Model: R410-B "
         "Version: 03:01:05 (not configuring it as R410-A)\n",
         "duzozar-cli: the instrument 0001234 is an unknown model: R410-B\n"},
    };
    // Each failing instrument gets its own bench. The instrument at address 9 never answers the
    // CLI's address 1, and R410-B is a model the CLI refuses.
    for (const auto& f : failures) {
        CliBench other(f.instrument);
        const CliResult failed = other.run(words(QStringLiteral("identify")));
        EXPECT_EQ(failed.exitCode, 2);
        EXPECT_TRUE(failed.output.isEmpty());
        EXPECT_TRUE(failed.errors.startsWith(f.said)) << failed.errors.toStdString();
        // The diagnosis that follows a silent instrument is CliDiagnosis's.
        EXPECT_TRUE(failed.errors.contains(f.error)) << failed.errors.toStdString();
    }
}

} // namespace

// A file that cannot be written is refused before the read spends its bus time: not one request goes out.
TEST(CliReadConfig, AFileThatCannotBeWrittenIsRefusedBeforeTheBusIsUsed) {
    // Three targets that cannot be written: a path in a missing folder, a FIFO, and a directory.
    // Each must give exit 3 with an empty journal.
    CliBench cli;
    const QString fifo = cli.path(QStringLiteral("pipe.qcf"));
    // mkfifo must succeed; otherwise the FIFO case would not test a FIFO at all.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const struct {
        QString file;
        const char* reason;
    } cases[] = {
        {cli.path(QStringLiteral("no-such-folder/out.qcf")), ""},
        {fifo, "Not a regular file but a FIFO (named pipe): a save replaces regular files only"},
        {cli.path(QStringLiteral("defaults")), "Not a regular file but "},
    };
    // An empty reason checks the error only up to the colon after the path.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        cli.clearJournal();
        const CliResult result = cli.run({QStringLiteral("read-config"), c.file});
        EXPECT_EQ(result.exitCode, 3) << result.errors.toStdString();
        EXPECT_TRUE(result.errors.startsWith("duzozar-cli: cannot write " + c.file.toLocal8Bit() + ": " + c.reason))
            << result.errors.toStdString();
        // Not one request goes out, not even the identity check, so the file check comes before
        // the link is used.
        EXPECT_TRUE(cli.requests().empty());
    }
}
