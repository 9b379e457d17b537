// Connect and "Read device" against the simulated instrument: the requests in their order, the values in the store,
// the prompts, reports and closing texts.

#include "DeviceTestBench.h"
#include "ParameterCatalogue.h"
#include "ReadOrder.h"
#include "RegisterAccess.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

using sim::FaultKind;
using sim::FaultRule;

// Read request, function 3, for count registers starting at reg; compared field by field with the
// simulator's journal.
Request rd(int reg, int count) {
    return Request{.function = 3, .reg = reg, .count = count};
}
// Write request, function 16; the linearisation read uses one to select each entry.
Request wr(int reg, int count) {
    return Request{.function = 16, .reg = reg, .count = count};
}

// The model's requests of a whole read after identification, written out from the instrument's register map: the
// pages in the read's order, each only where the model has it.
std::vector<Request> expectedRead(bool linearisation, bool logging) {
    // The 25 reads every model gets, starting with the serial number at register 2; register 1051
    // appears twice, once on the first page and again beside the flowmeter registers.
    std::vector<Request> requests{rd(2, 2),    rd(14, 1),   rd(1051, 1), rd(32, 1),  rd(33, 1), rd(37, 1), rd(34, 2),
                                  rd(47, 1),   rd(48, 1),   rd(49, 1),   rd(50, 1),  rd(54, 1), rd(51, 2), rd(55, 1),
                                  rd(56, 1),   rd(64, 1),   rd(80, 1),   rd(67, 1),  rd(58, 1), rd(59, 2), rd(96, 1),
                                  rd(1051, 1), rd(1050, 1), rd(1049, 1), rd(1046, 2)};
    // Models with linearisation, the R412 ones in the first test, read two more registers and then
    // the 15 table entries.
    if (linearisation) {
        requests.push_back(rd(1038, 1));
        requests.push_back(rd(1039, 1));
        for (int k = 0; k < 15; ++k) {
            // Each entry is selected by writing its index to register 13 and then read as three
            // registers from 1024, so the table adds 2 + 15 × 2 = 32 requests.
            requests.push_back(wr(13, 1));
            requests.push_back(rd(1024, 3));
        }
    }
    // Fourteen reads that every model gets after the linearisation.
    for (const Request& r : {rd(112, 1), rd(113, 2), rd(116, 2), rd(119, 1), rd(120, 1), rd(122, 1), rd(127, 1),
                             rd(128, 1), rd(133, 1), rd(130, 2), rd(146, 1), rd(144, 1), rd(145, 1), rd(1272, 1)})
        requests.push_back(r);
    // Logging models, the -LP ones, add six reads, among them the daily times at 578 and 580 and
    // the date at 179.
    if (logging)
        for (const Request& r : {rd(576, 1), rd(577, 1), rd(578, 1), rd(580, 1), rd(176, 2), rd(179, 2)})
            requests.push_back(r);
    // The Others page, ending with register 170, and then the runtime values at 572, 566 and 560
    // close every whole read.
    for (const Request& r : {rd(160, 1), rd(173, 1), rd(162, 1), rd(165, 2), rd(168, 1), rd(139, 1), rd(170, 2),
                             rd(572, 2), rd(566, 3), rd(560, 3)})
        requests.push_back(r);
    return requests;
}

std::vector<Request> expectedIdentification() {
    // The identification asks for these five reads in this order, ending with register 8208; the
    // connect and the restart both run it.
    return {rd(165, 2), rd(160, 1), rd(173, 1), rd(162, 2), rd(8208, 2)};
}

// Buttons default to a lone Ok, as in the plain information and error boxes.
MessageRequest message(const QString& text, const QString& caption, DialogIcon icon,
                       DialogButtons buttons = DialogButton::Ok) {
    return MessageRequest{.text = text, .caption = caption, .icon = icon, .buttons = buttons};
}

// The closing box of a read in which no item failed.
const MessageRequest kReadCorrectly =
    message(QStringLiteral("Read out all values correctly."), QStringLiteral("Read Device"), DialogIcon::Information);
// The closing box when the operator answered No to an item prompt, or when the runtime values
// could not be read.
const MessageRequest kReadFailed = message(QStringLiteral("Error during communication. Please retry the operation."),
                                           QStringLiteral("Read Device"), DialogIcon::Error);

// The end of a read that went on past failed items.
MessageRequest readPassedOver(const QString& items) {
    // items is the count text, e.g. "1 item"; the report file name carries the bench's date and
    // time, 2015-08-12 14:25:30.
    return message(QStringLiteral("Read out the other values; ") + items +
                       QStringLiteral(" could not be read (see ReadLog20150812-142530.txt)."),
                   QStringLiteral("Read Device"), DialogIcon::Warning);
}
// Status line after a read that did not end well, whether items were passed over or the read was
// stopped.
const QString kNotReadStatus =
    QStringLiteral(" Status: values were not read correctly from the device. Please re-read the values.");

MessageRequest itemPrompt(const QString& label, const QString& error) {
    // Names the item's label and the link's failure text; Yes passes over the item and goes on, No
    // ends the read.
    return message(QStringLiteral("Unable to read ") + label +
                       QStringLiteral(" from device. Do you wish to continue the operation?\nErrorcode: ") + error,
                   QStringLiteral("Communication error"), DialogIcon::Error, DialogButton::Yes | DialogButton::No);
}

// A simulator rule that makes reads (function 3) at reg fail with the given kind; code is the
// exception code, 2 by default, used by the Exception kind.
FaultRule fault(FaultKind kind, int reg, int code = 2) {
    FaultRule rule;
    rule.kind = kind;
    rule.reg = static_cast<std::uint16_t>(reg);
    rule.function = 3;
    rule.code = code;
    return rule;
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    // Returns an empty array when the file cannot be opened, so a missing report just fails the
    // content checks.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Connects with "Connect device", answers Yes to the read, and expects the read to end well.
void connectAndRead(DeviceTestBench& bench, const QString& model, const QString& version = QStringLiteral("03:01:05")) {
    // Yes to the found-device question starts the read at once, and that read must end with the
    // correct-read box.
    bench.dialogs.expectMessage(foundDeviceQuestion(QStringLiteral("0001234"), model, version), DialogButton::Yes);
    bench.dialogs.expectMessage(kReadCorrectly, DialogButton::Ok);
    bench.operations->ConnectButtonClick();
}

// Connects and declines the read, so a test can prepare the instrument before its own read.
void connectOnly(DeviceTestBench& bench, const QString& model = QStringLiteral("R412-A-LP")) {
    bench.dialogs.expectMessage(foundDeviceQuestion(QStringLiteral("0001234"), model, QStringLiteral("03:01:05")),
                                DialogButton::No);
    bench.operations->ConnectButtonClick();
    // Clears the journal so requests() holds only what the test's own read sends.
    bench.clearJournal();
}

TEST(DeviceReadTest, EveryModelIsIdentifiedAndReadInTheRegisterOrder) {
    // Model name, and whether its register map has the linearisation table and the log.
    struct Case {
        const char* model;
        bool linearisation;
        bool logging;
    };
    // The R412 models have linearisation and the -LP models have logging; R410-A has neither.
    for (const Case c : {Case{"R410-A", false, false}, Case{"R412-A", true, false}, Case{"R410-A-LP", false, true},
                         Case{"R412-A-LP", true, true}}) {
        SCOPED_TRACE(c.model);
        DeviceTestBench bench({.model = QString::fromLatin1(c.model)});
        connectAndRead(bench, QString::fromLatin1(c.model));
        std::vector<Request> expected = expectedIdentification();
        for (const Request& r : expectedRead(c.linearisation, c.logging))
            expected.push_back(r);
        // Identification followed by the read, compared request by request, so both the order and
        // the counts are checked.
        EXPECT_EQ(bench.requests(), expected);
        EXPECT_EQ(bench.state.DeviceMode, 1234);
        EXPECT_EQ(bench.state.LogCapable, c.logging);
        // The status bar joins serial, model and version with slashes.
        EXPECT_EQ(bench.view->statusText(0), QStringLiteral(" Current device: 0001234/") +
                                                 QString::fromLatin1(c.model) + QStringLiteral("/03:01:05"));
        EXPECT_EQ(bench.view->statusText(1), QStringLiteral(" Status: values were read correctly from the device."));
        EXPECT_EQ(bench.view->activePage(), QStringLiteral("ConfigurationSheet"));
        EXPECT_TRUE(bench.view->windowEnabled());
        // No busy flag is left set when the read ends.
        EXPECT_FALSE(bench.state.UpdatingValues || bench.state.LoadingValues || bench.state.ReportHeaderWritten);
        EXPECT_EQ(bench.store->text(Param::OthersModelEdit), QString::fromLatin1(c.model));
        EXPECT_EQ(bench.store->text(Param::OthersVersionEdit), QStringLiteral("03:01:05"));
        EXPECT_EQ(bench.store->text(Param::OthersSerialEdit), QStringLiteral("0001234"));
        // No report file is written when every item has been read.
        EXPECT_TRUE(bench.operations->lastReportPath().isEmpty());
        EXPECT_TRUE(bench.problems().isEmpty()) << bench.problems().toStdString();
    }
}

TEST(DeviceReadTest, AnUnknownModelMayBeConfiguredAsR410A) {
    for (const DialogButton answer : {DialogButton::Yes, DialogButton::No}) {
        SCOPED_TRACE(answer == DialogButton::Yes ? "Yes" : "No");
        DeviceTestBench bench({.model = QStringLiteral("R410-B")});
        // R410-B is not a known model, so the connect asks whether to configure it as R410-A.
        bench.dialogs.expectMessage(
            message(QStringLiteral("A device with an invalid serialnumber was detected.\r\n\r\nSerialnumber:\t0001234"
                                   "\r\nModel:\t\tR410-B\r\nVersion:\t\t03:01:05\r\n\r\nDo you want to attempt "
                                   "configuration as R410-A?\r\nYou might experience more issues during "
                                   "communication."),
                    QStringLiteral("Connect Device"), DialogIcon::Information, DialogButton::Yes | DialogButton::No),
            answer);
        bench.dialogs.expectMessage(kReadCorrectly, DialogButton::Ok);
        bench.operations->ConnectButtonClick();
        EXPECT_EQ(bench.state.DeviceMode, 1234);
        std::vector<Request> expected = expectedIdentification();
        // Declined, no page set is shown, so the read checks the identity and reads nothing else.
        if (answer == DialogButton::Yes) {
            for (const Request& r : expectedRead(false, false))
                expected.push_back(r);
            // Configured as R410-A, the default configuration name is the model plus the version
            // without its colons, "R410-A_030105".
            EXPECT_EQ(bench.state.DefaultConfigName, QStringLiteral("R410-A_030105"));
        } else {
            expected.push_back(rd(2, 2));
            EXPECT_TRUE(bench.state.DefaultConfigName.isEmpty());
        }
        EXPECT_EQ(bench.requests(), expected);
        EXPECT_TRUE(bench.problems().isEmpty()) << bench.problems().toStdString();
    }
}

TEST(DeviceReadTest, ValuesLandInTheirControls) {
    DeviceTestBench bench;
    connectOnly(bench);
    // Register, byte width written to it, raw value, parameter name, and what the store shows
    // after the read.
    struct Case {
        int reg;
        int bytes;
        std::uint64_t value;
        const char* control;
        const char* expected;
    };
    // Register values as the instrument holds them, and what the store shows after the read.
    const Case cases[] = {
        {14, 2, 250, "CommDelayEdit", "250"},
        {1051, 1, 0, "FlowmeterConversionGroup", "0"},
        {32, 1, 9, "TotalUnitGroup", "9"},
        {33, 1, 2, "TotalDecimalsGroup", "2"},
        {34, 3, 1000000, "TotalKFactorEdit", "1000000"},
        {55, 1, 200, "FlowratePulsesEdit", "200"},
        {59, 4, 0x80000000, "DisplayBargraphEdit", "2147483648"},
        {1046, 3, 123456, "FlowmeterKFactorEdit", "123456"},
        {113, 3, 5, "AnalogMinEdit", "5"},
        {578, 2, 830, "DataLogDaily1", "08:30:00"},
        {580, 2, 2359, "DataLogDaily2", "23:59:00"},
        {179, 4, 150812, "pickDate", "2015-08-12"},
        {168, 2, 42, "OthersPasswordEdit", "0042"},
        {170, 3, 9876543, "OthersTagEdit", "9876543"},
    };
    // The values are written before the read; e.g. 830 in 578 reads back as 08:30:00, 150812 in
    // 179 as 2015-08-12, 42 in 168 as the four digits 0042, and 0x80000000 in 59 as the unsigned
    // 2147483648.
    for (const Case& c : cases)
        ASSERT_TRUE(bench.write(c.reg, c.bytes, c.value)) << c.control;
    // This read never prompts, so the only box is the correct-read one.
    bench.dialogs.expectMessage(kReadCorrectly, DialogButton::Ok);
    bench.operations->DownloadButtonClick();
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.control);
        const ParameterDef& def = *ParameterCatalogue::find(name);
        QString actual;
        // Option groups are compared by their selected index, pickers by formatted time or ISO
        // date, and everything else by its text.
        if (def.kind == ParameterKind::OptionGroup)
            actual = QString::number(bench.store->optionIndex(ParameterKey::fromName(name)));
        else if (def.kind == ParameterKind::TimePicker)
            actual = bench.store->time(ParameterKey::fromName(name)).toString(QStringLiteral("HH:mm:ss"));
        else if (def.kind == ParameterKind::DatePicker)
            actual = bench.store->date(ParameterKey::fromName(name)).toString(Qt::ISODate);
        else
            actual = bench.store->text(ParameterKey::fromName(name));
        EXPECT_EQ(actual, QString::fromLatin1(c.expected)) << c.control;
    }
    // "Hand" read in the same run: the flowmeter unit is not read.
    for (const Request& r : bench.requests())
        EXPECT_NE(r.reg, 1050);
    // Nothing was confirmed for the flowmeter conversion in this run.
    EXPECT_EQ(bench.state.ConfirmedConversion, 0);
    // After a read the time picker is disabled.
    EXPECT_FALSE(bench.store->isEnabled(Param::pickTime));
    EXPECT_TRUE(bench.problems().isEmpty()) << bench.problems().toStdString();
}

TEST(DeviceReadTest, LinearisationEntriesAndRuntimeValues) {
    DeviceTestBench bench;
    connectOnly(bench);
    // Entry 4 (row "5"): M-factor 1.000000 and frequency 500.
    ASSERT_TRUE(bench.write(13, 1, 4));
    // Six bytes over the three registers from 1024: the M-factor 1000000 sits from bit 24 up and
    // the frequency 500 in the low 24 bits.
    ASSERT_TRUE(bench.write(1024, 6, (std::uint64_t{1000000} << 24) | 500));
    // Two decimals for the total.
    ASSERT_TRUE(bench.write(33, 1, 2));
    bench.dialogs.expectMessage(kReadCorrectly, DialogButton::Ok);
    bench.operations->DownloadButtonClick();
    EXPECT_EQ(bench.store->text(Param::FactorEdit5), QStringLiteral("1000000"));
    EXPECT_EQ(bench.store->text(Param::FrequencyEdit5), QStringLiteral("500"));
    // The totals are shown with two implied decimals; the simulator's totals are whole counts.
    const QString total = bench.store->text(Param::TotalValueLabel);
    // With two decimals, a whole count is shown with exactly two digits after the point.
    EXPECT_TRUE(total.contains(QLatin1Char('.')) && total.section(QLatin1Char('.'), 1).size() == 2)
        << total.toStdString();
    EXPECT_TRUE(bench.problems().isEmpty()) << bench.problems().toStdString();
}

TEST(DeviceReadTest, NoAnswerToAnIdentificationRead) {
    // Each identification register in turn stays silent, on the wire.
    for (const int reg : {165, 160, 173, 162}) {
        SCOPED_TRACE(reg);
        DeviceTestBench bench({.faults = {fault(FaultKind::Silence, reg)}, .wire = true});
        bench.dialogs.expectMessage(
            message(QStringLiteral("There was no device found."), QStringLiteral("Connect Device"), DialogIcon::Error),
            DialogButton::Ok);
        bench.operations->ConnectButtonClick();
        // With no device found, the mode goes back to -1.
        EXPECT_EQ(bench.state.DeviceMode, -1);
        EXPECT_EQ(bench.view->statusText(0), QStringLiteral(" Current Device: no device connected"));
        // On the link, the box's details and the status say what was tried, what came back and what to do next.
        const QList<MessageRequest> shown = bench.dialogs.messagesShown();
        ASSERT_FALSE(shown.isEmpty());
        // The detailed text has three lines: the port tried, the reason, and what to check.
        const QStringList diagnosis = shown.constLast().detailedText.split(u'\n');
        ASSERT_EQ(diagnosis.size(), 3) << shown.constLast().detailedText.toStdString();
        EXPECT_TRUE(diagnosis.at(0).startsWith(QStringLiteral("tried: COM1 ("))) << diagnosis.at(0).toStdString();
        EXPECT_EQ(diagnosis.at(1),
                  QStringLiteral("no reply within the time-out: the instrument heard nothing it understood"));
        EXPECT_TRUE(diagnosis.at(2).startsWith(QStringLiteral("check the wiring"))) << diagnosis.at(2).toStdString();
        // The status line repeats those three lines joined with "; ".
        EXPECT_EQ(bench.view->statusText(1),
                  QStringLiteral(" Status: no device connected; ") + diagnosis.join(QStringLiteral("; ")));
        EXPECT_TRUE(bench.view->windowEnabled());
        // The identification stops at the silent register, which is therefore the last request.
        EXPECT_EQ(bench.requests().back().reg, reg);
        EXPECT_TRUE(bench.problems().isEmpty()) << bench.problems().toStdString();
    }
}

TEST(DeviceReadTest, AnExceptionOnAnItemIsReportedAndTheOperatorDecides) {
    for (const DialogButton answer : {DialogButton::Yes, DialogButton::No}) {
        SCOPED_TRACE(answer == DialogButton::Yes ? "Yes" : "No");
        // Total - Decimals, register 33, fails with exception 2.
        DeviceTestBench bench({.faults = {fault(FaultKind::Exception, 33, 2)}});
        connectOnly(bench);
        // 3 is written first, so the failed item's 0 below cannot have come from the instrument.
        ASSERT_TRUE(bench.write(33, 1, 3));
        // Cleared again so that requests() holds only the read.
        bench.clearJournal();
        bench.dialogs.expectMessage(
            itemPrompt(QStringLiteral("Total - Decimals"), QStringLiteral("2, Illegal data address")), answer);
        bench.dialogs.expectMessage(
            answer == DialogButton::Yes ? readPassedOver(QStringLiteral("1 item")) : kReadFailed, DialogButton::Ok);
        bench.operations->DownloadButtonClick();

        // The report's lines are the model ID, tool version, date, a blank line and one line per
        // failed item, each ended by CR LF.
        const QString report = bench.reportFolder() + QStringLiteral("/ReadLog20150812-142530.txt");
        EXPECT_EQ(bench.operations->lastReportPath(), report);
        EXPECT_EQ(fileBytes(report), QByteArray("Model ID: R412-A-LP_030105\r\n"
                                                "Tool Version: Version: 1.0 (build: 0.1)\r\n"
                                                "Date: 2015-08-12 14:25:30\r\n"
                                                "\r\n"
                                                "Total - Decimals, Value: 0, Error: 2, Illegal data address\r\n"));
        // The failed item's option stays at index 0 instead of taking the written 3.
        EXPECT_EQ(bench.store->optionIndex(Param::TotalDecimalsGroup), 0);
        const std::vector<Request> requests = bench.requests();
        EXPECT_EQ(bench.view->statusText(1), kNotReadStatus);
        if (answer == DialogButton::No) {
            // No stops the read right at register 33.
            EXPECT_EQ(requests.back().reg, 33);
            EXPECT_EQ(bench.operations->lastOutcome(), DeviceOperations::Outcome::Failed);
        } else {
            // Yes lets the read run to its end, with as many requests as a whole read of this
            // model.
            EXPECT_EQ(requests.size(), expectedRead(true, true).size());
            EXPECT_EQ(bench.operations->lastOutcome(), DeviceOperations::Outcome::ItemsPassedOver);
        }
        EXPECT_FALSE(bench.state.UpdatingValues || bench.state.LoadingValues || bench.state.ReportHeaderWritten);
        EXPECT_TRUE(bench.view->windowEnabled());
        EXPECT_TRUE(bench.problems().isEmpty()) << bench.problems().toStdString();
    }
}

TEST(DeviceReadTest, ATimeOutCarriesItsOwnTextNotAnEarlierException) {
    // Two failures in one read: an exception at 32, then silence at 47.
    DeviceTestBench bench(
        {.faults = {fault(FaultKind::Exception, 32, 3), fault(FaultKind::Silence, 47)}, .wire = true});
    connectOnly(bench);
    // The second prompt must carry the time-out's own text, not the earlier exception's.
    bench.dialogs.expectMessage(itemPrompt(QStringLiteral("Total - Unit"), QStringLiteral("3, Illegal data value ")),
                                DialogButton::Yes);
    bench.dialogs.expectMessage(
        itemPrompt(QStringLiteral("Total - Multiply factor"), QStringLiteral("Response Timed Out")), DialogButton::No);
    bench.dialogs.expectMessage(kReadFailed, DialogButton::Ok);
    bench.operations->DownloadButtonClick();
    const QByteArray report = fileBytes(bench.operations->lastReportPath());
    // Both items are reported, each with its own error text.
    EXPECT_TRUE(report.endsWith("Total - Unit, Value: 0, Error: 3, Illegal data value \r\n"
                                "Total - Multiply factor, Value: 0, Error: Response Timed Out\r\n"))
        << report.toStdString();
    EXPECT_TRUE(bench.problems().isEmpty()) << bench.problems().toStdString();
}

TEST(DeviceReadTest, AFailingLinearisationEntryIsReportedWithItsNumber) {
    // Exception 4 at the linearisation data register 1024; skip 4 lets four entry reads pass, so
    // the fifth, entry 4, fails.
    FaultRule rule = fault(FaultKind::Exception, 1024, 4);
    rule.skip = 4;
    DeviceTestBench bench({.faults = {rule}});
    connectOnly(bench);
    // Entry 4 is labelled with its row number, 5.
    bench.dialogs.expectMessage(
        itemPrompt(QStringLiteral("Linearization - Frequencies 5"), QStringLiteral("4, Failure in associated device")),
        DialogButton::Yes);
    bench.dialogs.expectMessage(readPassedOver(QStringLiteral("1 item")), DialogButton::Ok);
    bench.operations->DownloadButtonClick();
    EXPECT_TRUE(fileBytes(bench.operations->lastReportPath())
                    .endsWith("Linearization - Frequencies 5, Value: 4, Error: 4, Failure in associated device\r\n"));
    // The failed entry's factor stays 0.
    EXPECT_EQ(bench.store->text(Param::FactorEdit5), QStringLiteral("0"));
    EXPECT_TRUE(bench.problems().isEmpty()) << bench.problems().toStdString();
}

TEST(DeviceReadTest, AnotherInstrumentOnTheBusIsNotRead) {
    DeviceTestBench bench;
    connectOnly(bench);
    // A different serial is set as the connected one, so the read's first serial check finds
    // another instrument; the box shows 5678 as set and the found serial as seven digits, 0001234.
    bench.state.DeviceMode = 5678;
    bench.dialogs.expectMessage(message(QStringLiteral("Found a device with a different serialnumber!\r\nExpected: "
                                                       "5678 Found: 0001234\r\nPlease go to the configuration page to "
                                                       "identify this new device."),
                                        QStringLiteral("Read Device"), DialogIcon::Error),
                                DialogButton::Ok);
    bench.operations->DownloadButtonClick();
    // Only the serial read is sent before the read stops.
    EXPECT_EQ(bench.requests(), std::vector<Request>{rd(2, 2)});
    EXPECT_EQ(bench.view->activePage(), QStringLiteral("ConfigurationSheet"));
    EXPECT_TRUE(bench.view->windowEnabled());
    EXPECT_FALSE(bench.state.UpdatingValues || bench.state.LoadingValues);
    EXPECT_TRUE(bench.problems().isEmpty()) << bench.problems().toStdString();
}

TEST(DeviceReadTest, AnInstrumentExchangedDuringTheReadLeavesThePagesAsTheyWere) {
    DeviceTestBench bench;
    connectOnly(bench);
    ASSERT_TRUE(bench.write(14, 2, 250));
    ASSERT_TRUE(bench.write(34, 3, 1000000));
    bench.store->setText(Param::CommDelayEdit, QStringLiteral("7"));
    bench.store->setText(Param::TotalKFactorEdit, QStringLiteral("777"));
    // Edits from the pages read before and after the exchange, plus the identity edits.
    const QStringList edits{QStringLiteral("CommDelayEdit"), QStringLiteral("TotalKFactorEdit"),
                            QStringLiteral("OthersModelEdit"), QStringLiteral("OthersSerialEdit")};
    QStringList before;
    for (const QString& edit : edits)
        before << bench.store->text(ParameterKey::fromName(edit));
    // Another instrument answers from the twentieth request of the read on, long before the Others page.
    FaultRule exchange;
    exchange.kind = FaultKind::Exchange;
    // Twenty requests go through as usual; from the 21st on, answers come from an instrument with
    // serial 5678, shown in the box padded as 0005678.
    exchange.skip = 20;
    exchange.serial = 5678;
    bench.addFault(exchange);
    bench.dialogs.expectMessage(message(QStringLiteral("Found a device with a different serialnumber!\r\nExpected: "
                                                       "1234 Found: 0005678\r\nPlease go to the configuration page to "
                                                       "identify this new device."),
                                        QStringLiteral("Read Device"), DialogIcon::Error),
                                DialogButton::Ok);
    bench.operations->DownloadButtonClick();

    QStringList after;
    for (const QString& edit : edits)
        after << bench.store->text(ParameterKey::fromName(edit));
    // Nothing from the read reaches the store: the edits keep their values, including the 7 and
    // 777 set above.
    EXPECT_EQ(after, before);
    EXPECT_EQ(bench.operations->lastOutcome(), DeviceOperations::Outcome::OtherInstrument);
    // The Others page was read to its end; the other instrument's runtime values are not.
    EXPECT_EQ(bench.requests().back(), rd(170, 2));
    EXPECT_EQ(bench.view->statusText(1), kNotReadStatus);
    EXPECT_EQ(bench.view->activePage(), QStringLiteral("ConfigurationSheet"));
    EXPECT_TRUE(bench.view->windowEnabled());
    EXPECT_FALSE(bench.state.UpdatingValues || bench.state.LoadingValues || bench.state.ReportHeaderWritten);
    // The connected serial stays 1234.
    EXPECT_EQ(bench.state.DeviceMode, 1234);
    EXPECT_TRUE(bench.problems().isEmpty()) << bench.problems().toStdString();
}

TEST(DeviceReadTest, NoInstrumentOrNoAnswerBeforeTheRead) {
    DeviceTestBench bench;
    bench.dialogs.expectMessage(
        message(QStringLiteral("No device was found."), QStringLiteral("Error"), DialogIcon::Error), DialogButton::Ok);
    // Without a connect, the read sends nothing.
    bench.operations->DownloadButtonClick();
    EXPECT_TRUE(bench.requests().empty());

    connectOnly(bench);
    // With the serial register silent, the read ends after that single request.
    bench.addFault(fault(FaultKind::Silence, 2));
    bench.dialogs.expectMessage(message(QStringLiteral("Unable to communicate with device."),
                                        QStringLiteral("Communication error"), DialogIcon::Error),
                                DialogButton::Ok);
    bench.operations->DownloadButtonClick();
    EXPECT_EQ(bench.requests(), std::vector<Request>{rd(2, 2)});
    EXPECT_TRUE(bench.view->windowEnabled());
    EXPECT_TRUE(bench.problems().isEmpty()) << bench.problems().toStdString();
}

TEST(DeviceReadTest, UnreadableRuntimeValuesEndTheReadAsFailed) {
    DeviceTestBench bench;
    connectOnly(bench);
    // Exception 4 at runtime register 566.
    bench.addFault(fault(FaultKind::Exception, 566, 4));
    bench.dialogs.expectMessage(kReadFailed, DialogButton::Ok);
    bench.operations->DownloadButtonClick();
    // A runtime failure ends the read without an item prompt and without a report file.
    EXPECT_TRUE(bench.operations->lastReportPath().isEmpty());
    EXPECT_TRUE(bench.problems().isEmpty()) << bench.problems().toStdString();
}

TEST(DeviceReadTest, ReleaseSendsNothing) {
    DeviceTestBench bench;
    connectOnly(bench);
    // A second connect click releases the instrument, sends nothing and hides the pages.
    bench.operations->ConnectButtonClick();
    EXPECT_EQ(bench.state.DeviceMode, -1);
    EXPECT_TRUE(bench.requests().empty());
    EXPECT_FALSE(bench.view->isPageShown(QStringLiteral("TotalSheet")));
}

TEST(DeviceReadTest, EveryNameOfTheReadOrderIsAParameter) {
    for (const ReadPage& page : ReadOrder::pages()) {
        for (const ReadItem& item : page.items) {
            // The linearisation table is not a single parameter, so it is left out.
            if (item.control == QString::fromLatin1(ReadOrder::linearisationTable))
                continue;
            const ParameterDef* def = ParameterCatalogue::find(item.control);
            // Every other item must name a catalogue parameter on the same page with a read width
            // above zero.
            ASSERT_NE(def, nullptr) << item.control.toStdString();
            EXPECT_EQ(def->page, page.page) << item.control.toStdString();
            EXPECT_GT(def->readBytes, 0) << item.control.toStdString();
        }
    }
}

// The in-process instrument fails a read or a write with the very codes, and so in the very words, the link gives for
// the same fault on the wire, and goes on answering the next request.
TEST(RegisterBusTest, TheInProcessInstrumentFailsInTheLinksWords) {
    // Each fault kind with the text the link gives for it.
    const struct {
        const char* what;
        FaultKind kind;
        const char* text;
    } cases[] = {
        {"exception", FaultKind::Exception, "2, Illegal data address"},
        {"silence", FaultKind::Silence, "Response Timed Out"},
        {"bad checksum", FaultKind::BadChecksum, "Corrupted Structure"},
        {"wrong address", FaultKind::WrongAddress, "Wrong Address Response"},
        {"wrong function", FaultKind::WrongFunction, "Wrong Function Response"},
        {"wrong count", FaultKind::WrongCount, "Wrong Number Of Bytes Response"},
        {"wrong length", FaultKind::WrongLength, "Wrong Response Length"},
    };
    for (const auto& c : cases) {
        // Each kind is tried for a read and for a write, on the wire and in-process: 7 × 2 × 2 =
        // 28 cases.
        for (const int function : {3, 16}) {
            for (const bool wire : {true, false}) {
                SCOPED_TRACE(std::string(c.what) + (function == 3 ? " read" : " write") +
                             (wire ? " on the wire" : " in-process"));
                // The rule is built for reads at 33 and then switched to the function under test.
                FaultRule rule = fault(c.kind, 33);
                rule.function = static_cast<std::uint8_t>(function);
                DeviceTestBench bench({.faults = {rule}, .wire = wire});
                std::uint64_t value = 0;
                // A write puts the value 3 into register 33.
                const bool done = function == 3 ? RegisterAccess::read(*bench.context, 33, 1, value)
                                                : RegisterAccess::write(*bench.context, 33, 1, 3);
                EXPECT_FALSE(done);
                EXPECT_EQ(RegisterAccess::failureText(*bench.context), QString::fromLatin1(c.text));
                // The next read at 33 succeeds, so after one failed request the instrument goes on
                // answering.
                EXPECT_TRUE(RegisterAccess::read(*bench.context, 33, 1, value));
                EXPECT_TRUE(bench.problems().isEmpty()) << bench.problems().toStdString();
            }
        }
    }
}

} // namespace
