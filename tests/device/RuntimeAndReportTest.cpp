// Refresh and Clear Total against the simulated instrument, and where transfer reports go.

#include "DeviceTestBench.h"
#include "RuntimeLog.h"
#include "RuntimePoller.h"
#include "RuntimeReadout.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Builds an Ok-only message request, used here for the information and error boxes of Refresh and
// Clear Total.
MessageRequest message(const QString& text, const QString& caption, DialogIcon icon) {
    return MessageRequest{.text = text, .caption = caption, .icon = icon, .buttons = DialogButton::Ok};
}

// Builds a fault rule that matches one register and one function code. The rule's other fields
// keep their defaults.
sim::FaultRule fault(sim::FaultKind kind, int reg, int function) {
    sim::FaultRule rule;
    rule.kind = kind;
    rule.reg = static_cast<std::uint16_t>(reg);
    rule.function = static_cast<std::uint8_t>(function);
    return rule;
}

// Answers No to the found-device question for the simulated instrument, then empties the journal.
// Request lists in the tests then start with the test's own action.
void connect(DeviceTestBench& bench) {
    bench.dialogs.expectMessage(
        foundDeviceQuestion(QStringLiteral("0001234"), QStringLiteral("R412-A-LP"), QStringLiteral("03:01:05")),
        DialogButton::No);
    bench.operations->ConnectButtonClick();
    bench.clearJournal();
}

// Refresh and Clear Total show the same text when an exchange fails; only the caption differs.
const QString kCommunicationError = QStringLiteral("Error during communication. Please retry the operation.");

TEST(RuntimeTest, RefreshShowsTheValuesWithTheirImpliedDecimals) {
    DeviceTestBench bench;
    // Before connecting there is no instrument, so Refresh sends nothing.
    bench.operations->RefeshButtonClick();
    EXPECT_TRUE(bench.requests().empty()) << "no instrument, no request";

    connect(bench);
    bench.setFlowRate(-5);
    // A flow rate of -5 with two decimals must read -0.05.
    bench.store->setOptionIndex(Param::FlowrateDecimalsGroup, 2);
    bench.store->setOptionIndex(Param::TotalDecimalsGroup, 3);
    bench.clearJournal();
    bench.operations->RefeshButtonClick();
    // Refresh first reads the identity at 2, then the three runtime values.
    EXPECT_EQ(
        bench.requests(),
        (std::vector<Request>{
            {.reg = 2, .count = 2}, {.reg = 572, .count = 2}, {.reg = 566, .count = 3}, {.reg = 560, .count = 3}}));
    EXPECT_EQ(bench.store->text(Param::FlowrateValueLabel), QStringLiteral("-0.05"));
    const QString total = bench.store->text(Param::TotalValueLabel);
    // Three total decimals give exactly three digits after the point.
    EXPECT_EQ(total.section(QLatin1Char('.'), 1).size(), 3) << total.toStdString();
    EXPECT_EQ(bench.view->statusText(1),
              QStringLiteral(" Status: operator values were read correctly from the device."));
    EXPECT_TRUE(bench.view->windowEnabled());
    EXPECT_TRUE(bench.problems().isEmpty()) << bench.problems().toStdString();
}

TEST(RuntimeTest, UnreadableValuesLeaveTheDisplays) {
    DeviceTestBench bench({.wire = true});
    connect(bench);
    const QString before = bench.store->text(Param::FlowrateValueLabel);
    // The exception hits 566, the second runtime read. The flow rate label still keeps its earlier
    // text.
    bench.addFault(fault(sim::FaultKind::Exception, 566, 3));
    bench.dialogs.expectMessage(message(kCommunicationError, QStringLiteral("Refresh"), DialogIcon::Error),
                                DialogButton::Ok);
    bench.operations->RefeshButtonClick();
    EXPECT_EQ(bench.store->text(Param::FlowrateValueLabel), before);
    EXPECT_EQ(bench.view->statusText(1), QStringLiteral(" Status: operator values were not read correctly from the "
                                                        "device. Please re-read the operator values."));
    EXPECT_TRUE(bench.problems().isEmpty()) << bench.problems().toStdString();
}

TEST(RuntimeTest, ClearTotalWritesZeroesOrSaysItFailed) {
    DeviceTestBench bench;
    connect(bench);
    bench.store->setOptionIndex(Param::TotalDecimalsGroup, 2);
    // With two decimals, the cleared total is shown as "0.00".
    bench.store->setDisplayText(Param::TotalValueLabel, QStringLiteral("12.34"));
    bench.dialogs.expectMessage(message(QStringLiteral("Cleared total value correctly."), QStringLiteral("Clear Total"),
                                        DialogIcon::Information),
                                DialogButton::Ok);
    bench.operations->ClearTotalButtonClick();
    // Clear Total checks the identity, then writes the three registers at 566 in one request.
    EXPECT_EQ(bench.requests(),
              (std::vector<Request>{{.reg = 2, .count = 2}, {.function = 16, .reg = 566, .count = 3}}));
    EXPECT_EQ(bench.store->text(Param::TotalValueLabel), QStringLiteral("0.00"));
    EXPECT_EQ(bench.view->statusText(1), QStringLiteral(" Status: total value was cleared correctly."));

    bench.store->setDisplayText(Param::TotalValueLabel, QStringLiteral("12.34"));
    // When the clearing write is refused, the label keeps 12.34 and the status names the failure.
    bench.addFault(fault(sim::FaultKind::Exception, 566, 16));
    bench.dialogs.expectMessage(message(kCommunicationError, QStringLiteral("Clear Total"), DialogIcon::Error),
                                DialogButton::Ok);
    bench.operations->ClearTotalButtonClick();
    EXPECT_EQ(bench.store->text(Param::TotalValueLabel), QStringLiteral("12.34"));
    EXPECT_EQ(bench.view->statusText(1), QStringLiteral(" Status: total value was not cleared correctly. Please "
                                                        "re-clear the total value."));
    EXPECT_TRUE(bench.view->windowEnabled());
    EXPECT_TRUE(bench.problems().isEmpty()) << bench.problems().toStdString();
}

TEST(RuntimeTest, AnotherInstrumentIsNeitherReadNorCleared) {
    DeviceTestBench bench;
    connect(bench);
    // The identity read answers with serial 5678 instead of the connected one. Both actions stop
    // after it and show the same text under their own caption.
    sim::FaultRule exchange = fault(sim::FaultKind::Exchange, 2, 3);
    exchange.serial = 5678;
    exchange.count = 0;
    bench.addFault(exchange);
    const QString text = QStringLiteral("Found a device with a different serialnumber!\r\nExpected: 1234 Found: "
                                        "0005678\r\nPlease go to the configuration page to identify this new device.");
    bench.dialogs.expectMessage(message(text, QStringLiteral("Refresh"), DialogIcon::Error), DialogButton::Ok);
    bench.dialogs.expectMessage(message(text, QStringLiteral("Clear Total"), DialogIcon::Error), DialogButton::Ok);
    bench.operations->RefeshButtonClick();
    bench.operations->ClearTotalButtonClick();
    EXPECT_EQ(bench.requests(), (std::vector<Request>{{.reg = 2, .count = 2}, {.reg = 2, .count = 2}}));
    EXPECT_TRUE(bench.problems().isEmpty()) << bench.problems().toStdString();
}

// The decimals and units of the runtime values come from the five registers that hold them, in two requests, with no
// identification, no configuration read and no write; each poll is then the three value reads.
TEST(RuntimeTest, TheUnitsAndDecimalsAreReadFromTheirRegistersAlone) {
    const struct {
        int totalUnit, totalDecimals, flowUnit, interval, flowDecimals;
        RuntimeReadout::Format format;
    } cases[] = {
        {1,
         0,
         2,
         1,
         0,
         {.flowRateDecimals = 0,
          .totalDecimals = 0,
          .flowRateUnit = QString::fromUtf8("L / Min"),
          .totalUnit = QString::fromUtf8("L")}},
        {7,
         3,
         3,
         2,
         2,
         {.flowRateDecimals = 2,
          .totalDecimals = 3,
          .flowRateUnit = QString::fromUtf8("m³ / Hr"),
          .totalUnit = QString::fromUtf8("kg")}},
        {0,
         1,
         0,
         0,
         3,
         {.flowRateDecimals = 3,
          .totalDecimals = 1,
          .flowRateUnit = QString::fromUtf8("/ Sec"),
          .totalUnit = QString::fromUtf8("")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format.flowRateUnit.toStdString());
        DeviceTestBench bench;
        // The format registers are written straight into the simulated instrument, without going
        // through the program.
        for (const auto& [reg, value] :
             {std::pair{32, c.totalUnit}, std::pair{33, c.totalDecimals}, std::pair{48, c.flowUnit},
              std::pair{49, c.interval}, std::pair{50, c.flowDecimals}})
            ASSERT_TRUE(bench.write(reg, 1, static_cast<std::uint64_t>(value)));
        bench.clearJournal();
        // Two reads are enough: 32 with count 2 covers 32 and 33, and 48 with count 3 covers 48 to
        // 50.
        EXPECT_EQ(RuntimeReadout::readFormat(*bench.context), c.format);
        EXPECT_EQ(bench.requests(), (std::vector<Request>{{.reg = 32, .count = 2}, {.reg = 48, .count = 3}}));
        bench.clearJournal();

        bench.setFlowRate(-5);
        const std::optional<RuntimeReadout::Sample> sample = RuntimeReadout::readSample(*bench.context);
        ASSERT_TRUE(sample);
        EXPECT_EQ(sample->flowRate, -5);
        EXPECT_EQ(bench.requests(),
                  (std::vector<Request>{{.reg = 572, .count = 2}, {.reg = 566, .count = 3}, {.reg = 560, .count = 3}}));
    }

    // A read that fails ends the format or the poll: nothing after it is sent.
    DeviceTestBench bench;
    // The failing read at 32 stops readFormat before 48. The failing read at 566 stops readSample
    // before 560.
    bench.addFault(fault(sim::FaultKind::Exception, 32, 3));
    EXPECT_FALSE(RuntimeReadout::readFormat(*bench.context));
    bench.addFault(fault(sim::FaultKind::Exception, 566, 3));
    EXPECT_FALSE(RuntimeReadout::readSample(*bench.context));
    EXPECT_EQ(bench.requests(),
              (std::vector<Request>{{.reg = 32, .count = 2}, {.reg = 572, .count = 2}, {.reg = 566, .count = 3}}));
    EXPECT_TRUE(bench.problems().isEmpty()) << bench.problems().toStdString();
}

// The poller: a poll is the three reads, and unanswered polls leave gaps while polling goes on, until the instrument
// has been silent for the polls given. (A stop during a poll is duzozar-cli's signal, tests/cli/CliRuntimeTest.)
TEST(RuntimeTest, ThePollerReportsGapsAndStopsWhenTheInstrumentFallsSilent) {
    DeviceTestBench bench;
    // skip 1 lets the first read at 572 through. The expected list below shows every later read at
    // 572 going unanswered.
    sim::FaultRule silence = fault(sim::FaultKind::Silence, 572, 3);
    silence.skip = 1;
    silence.count = 0;
    bench.addFault(silence);
    std::vector<RuntimePoller::Poll> polls;
    std::optional<QString> stopped;
    QEventLoop waiting;
    RuntimePoller poller(*bench.context, [] { return QDateTime::currentDateTime(); },
                         {.polled = [&](const RuntimePoller::Poll& poll) { polls.push_back(poll); },
                          .stopped =
                              [&](const QString& reason) {
                                  stopped = reason;
                                  waiting.quit();
                              }});
    // With a zero interval, polls follow each other back to back. Three silent polls in a row stop
    // the poller.
    poller.start({.interval = std::chrono::milliseconds(0), .silentPollsToStop = 3});
    // The 30-second timer ends the wait if stopped is never called, so the test fails instead of
    // hanging.
    QTimer::singleShot(30000, &waiting, &QEventLoop::quit);
    waiting.exec();
    // The count is one answered poll plus the three silent ones that reach silentPollsToStop.
    ASSERT_EQ(polls.size(), 4U);
    EXPECT_TRUE(polls[0].sample);
    for (std::size_t i = 1; i < polls.size(); ++i) {
        EXPECT_FALSE(polls[i].sample) << i;
        EXPECT_FALSE(polls[i].failure.isEmpty()) << i;
    }
    // The stop reason carries the failure text of the last poll.
    EXPECT_EQ(stopped, QStringLiteral("the instrument stopped answering (%1)").arg(polls.back().failure));
    EXPECT_FALSE(poller.running());
    // A silent poll ends at its first read, so each of the three adds only one request.
    EXPECT_EQ(bench.requests(), (std::vector<Request>{{.reg = 572, .count = 2},
                                                      {.reg = 566, .count = 3},
                                                      {.reg = 560, .count = 3},
                                                      {.reg = 572, .count = 2},
                                                      {.reg = 572, .count = 2},
                                                      {.reg = 572, .count = 2}}));
    EXPECT_TRUE(bench.problems().isEmpty()) << bench.problems().toStdString();
}

// A log line reads the same in every locale: '.' as decimal point, the time with its offset from UTC.
TEST(RuntimeTest, LogLinesTakeAPointAndTheTimeZone) {
    // The default locale is saved here and restored at the end. No ASSERT stands between, so the
    // restore always runs.
    const QLocale before;
    // German uses a comma as decimal separator, which would mix with the CSV separators if
    // formatting followed the locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const RuntimeReadout::Format format{.flowRateDecimals = 2,
                                        .totalDecimals = 3,
                                        .flowRateUnit = QString::fromUtf8("L / Min"),
                                        .totalUnit = QString::fromUtf8("")};
    const RuntimeReadout::Sample sample{.flowRate = -5, .total = 1234567, .accumulatedTotal = 7};
    // A 3600-second offset must appear as +01:00 at the end of the timestamp.
    const QDateTime time(QDate(2026, 12, 13), QTime(15, 45, 17, 123), QTimeZone(3600));
    EXPECT_EQ(RuntimeLog::csvHeader(format), QStringLiteral("Time,Flow rate (L / Min),Total,Acc. Total"));
    const QString line = RuntimeLog::csvLine(time, sample, format);
    // -5 with two decimals gives -0.05. 1234567 with three decimals gives 1234.567, and the
    // accumulated 7, with the same three decimals, gives 0.007.
    EXPECT_EQ(line.section(u',', 1), QStringLiteral("-0.05,1234.567,0.007"));
    // The timestamp reads back to the same instant, milliseconds included.
    EXPECT_EQ(QDateTime::fromString(line.section(u',', 0, 0), Qt::ISODateWithMs), time) << line.toStdString();
    EXPECT_TRUE(line.section(u',', 0, 0).contains(QRegularExpression(QStringLiteral("(Z|[+-]\\d\\d:\\d\\d)$"))))
        << line.toStdString();
    const QJsonObject json = RuntimeLog::jsonObject(time, sample, format);
    EXPECT_EQ(json.value(QStringLiteral("flowRate")).toDouble(), -0.05);
    EXPECT_EQ(json.value(QStringLiteral("total")).toDouble(), 1234.567);
    // An empty total unit is kept as an empty string in the JSON.
    EXPECT_EQ(json.value(QStringLiteral("totalUnit")).toString(), QString());
    QLocale::setDefault(before);
}

TEST(TransferReportTest, AReportThatCannotBeWrittenWhereTheProgramRunsGoesToTheUserFolder) {
    QTemporaryDir dir;
    // A folder that cannot be created: its parent is a plain file.
    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TDarizState state;
    state.DefaultConfigName = QStringLiteral("R410-A_030105");
    ScriptedOperatorDialogs dialogs;
    // The fixed clock at 09:05:01 gives the file name. The Model ID in the header comes from
    // DefaultConfigName.
    TransferReport report(TransferReport::Kind::Write, state, dialogs,
                          ReportEnvironment{.folder = dir.filePath(QStringLiteral("file/reports")),
                                            .fallbackFolder = dir.filePath(QStringLiteral("user/data")),
                                            .versionText = [] { return QStringLiteral("Version: 1.0 (build: 0.1)"); },
                                            .now =
                                                [] {
                                                    return QDateTime(QDate(2015, 8, 12), QTime(9, 5, 1));
                                                }});
    EXPECT_EQ(report.fileName(), QStringLiteral("WriteLog20150812-090501.txt"));
    dialogs.expectMessage(MessageRequest{.text = QStringLiteral("Unable to write Modbus - Bus Address to device. Do "
                                                                "you wish to continue the operation?\nErrorcode: 5"),
                                         .caption = QStringLiteral("Communication error"),
                                         .icon = DialogIcon::Error,
                                         .buttons = DialogButton::Yes | DialogButton::No},
                          DialogButton::Yes);
    // exceptionText(5) is the bare "5", which the prompt shows after "Errorcode: ". With the Yes
    // answer, the call returns false here.
    EXPECT_FALSE(
        report.AskContinueAfterError(QStringLiteral("Modbus - Bus Address"), 7, TransferReport::exceptionText(5)));
    // The report is written even though its first folder cannot be created. It goes to the
    // fallback folder.
    EXPECT_TRUE(report.written());
    EXPECT_EQ(report.path(), dir.filePath(QStringLiteral("user/data/WriteLog20150812-090501.txt")));
    // Not where the operator would look first: the closing message names it with its folder.
    EXPECT_EQ(report.passedOverText(), QStringLiteral("Wrote the other values; 1 item could not be written (see ") +
                                           report.path() + QStringLiteral(")."));
    QFile file(report.path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The header is followed by the failed item with its value 7 and error 5.
    EXPECT_EQ(file.readAll(), QByteArray("Model ID: R410-A_030105\r\nTool Version: Version: 1.0 (build: 0.1)\r\n"
                                         "Date: 2015-08-12 09:05:01\r\n\r\n"
                                         "Modbus - Bus Address, Value: 7, Error: 5\r\n"));
    EXPECT_TRUE(dialogs.problems().isEmpty());
}

TEST(TransferReportTest, ExceptionTexts) {
    // Codes 1 to 4 and 6 carry a name after the number, while 5 and 0 give the bare number. The
    // text for 3 ends with a space, which the write tests' prompts and report lines repeat.
    const std::pair<quint32, const char*> cases[] = {{1, "1, Illegal function"},
                                                     {2, "2, Illegal data address"},
                                                     {3, "3, Illegal data value "},
                                                     {4, "4, Failure in associated device"},
                                                     {5, "5"},
                                                     {6, "6, Slave device busy"},
                                                     {0, "0"}};
    for (const auto& [code, text] : cases)
        EXPECT_EQ(TransferReport::exceptionText(code), QString::fromLatin1(text)) << code;
}

} // namespace
