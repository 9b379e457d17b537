// "Write to device" against the simulated instrument: the requests in their order, the link following the
// instrument's bus settings, prompts, reports and closing texts, and a read that returns what was written.

#include "DeviceTestBench.h"
#include "ParameterCatalogue.h"
#include "WriteOrder.h"
#include "WriteTestSteps.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

using sim::FaultKind;
using sim::FaultRule;

// Builds a read request (function 3) for count registers starting at reg, sent to the given bus
// address. Expected lists built from it compare field by field with the bench's journal.
Request rd(int reg, int count, int address = 1) {
    return Request{.function = 3, .reg = reg, .count = count, .address = address};
}
// Same as rd but with function 16, the multi-register write that every parameter write in
// expectedWrite uses.
Request wr(int reg, int count, int address = 1) {
    return Request{.function = 16, .reg = reg, .count = count, .address = address};
}

// Chooses which optional blocks expectedWrite adds. The defaults describe a model without
// linearisation or logging, in auto volume mode, with a password entered.
struct Shape {
    bool linearisation = false;
    bool logging = false;
    // Hand mode writes the K-factor pair at 34 and 51. Without it, the pair goes to 1046 with 1050
    // and 1049 ahead of it.
    bool hand = false;
    // Adds the write to 1271, which TheLinkFollowsTheInstrumentsBusSettings sets only for the
    // ASCII protocol.
    bool databits = false;
    // Adds the time at 176. It is only looked at inside the logging block, so it has no effect
    // without logging.
    bool clock = false;
    // Adds the write to 168. SpecialValues clears the password edit and turns this off.
    bool password = true;
};

// The requests of a whole write, written out from the instrument's register map: the identity check, the delay and
// the unit type, the pages in the write's order, each only where the model has it, then the runtime values.
std::vector<Request> expectedWrite(const Shape& s) {
    // Every write starts with the two-register read at 2, the identity check. When that read goes
    // unanswered, it is the only request, as DeclinedOrImpossibleWritesSendNothing shows.
    std::vector<Request> r{rd(2, 2), wr(14, 1), wr(1051, 1), wr(32, 1), wr(33, 1)};
    // Appends a block at the end. Blocks must therefore be added in exactly the order the
    // instrument receives them, since EXPECT_EQ compares the whole sequence.
    const auto add = [&r](std::initializer_list<Request> more) {
        r.insert(r.end(), more);
    };
    // The two-register value at 34 is written twice, around its decimals at 37. The first write is
    // a placeholder and the second the K-factor itself, as the first test checks with occurrences
    // 0 and 1.
    if (s.hand)
        add({wr(34, 2), wr(37, 1), wr(34, 2)});
    add({wr(47, 1), wr(48, 1), wr(49, 1), wr(50, 1)});
    if (s.hand)
        add({wr(51, 2), wr(54, 1), wr(51, 2)});
    add({wr(55, 1), wr(56, 1), wr(64, 1), wr(80, 1), wr(67, 1), wr(58, 1), wr(59, 2), wr(96, 1)});
    // Auto volume moves the same pattern to 1046: placeholder, decimals at 1049, then the value,
    // with 1050 ahead of them.
    if (!s.hand)
        add({wr(1050, 1), wr(1046, 2), wr(1049, 1), wr(1046, 2)});
    if (s.linearisation) {
        add({wr(1038, 1), wr(1039, 1)});
        // Fifteen table rows, each a row index at 13 followed by the three-register entry at 1024.
        // The 30 requests lie next to each other, which the linearisation-failure test relies on
        // when it erases by offset from the first wr(13, 1).
        for (int k = 0; k < 15; ++k)
            add({wr(13, 1), wr(1024, 3)});
    }
    add({wr(112, 1), wr(113, 2), wr(116, 2), wr(119, 1), wr(127, 1), wr(128, 1), wr(133, 1), wr(130, 2), wr(144, 1),
         wr(145, 1), wr(146, 1)});
    if (s.databits)
        add({wr(1271, 1)});
    add({wr(1272, 1)});
    // In the logging block, 179 is always written and 176 only when the clock was set.
    if (s.logging) {
        add({wr(576, 1), wr(577, 1), wr(578, 1), wr(580, 1)});
        if (s.clock)
            add({wr(176, 2)});
        add({wr(179, 2)});
    }
    if (s.password)
        add({wr(168, 1)});
    // The three reads at the end refresh the runtime values after the configuration writes.
    add({wr(139, 1), wr(170, 2), rd(572, 2), rd(566, 3), rd(560, 3)});
    return r;
}

// Builds the Yes/No question shown when one item fails. Label and error are inserted verbatim, so
// an error text's trailing space, as for code 3, must be in the argument too.
MessageRequest itemPrompt(const QString& label, const QString& error) {
    return message(QStringLiteral("Unable to write ") + label +
                       QStringLiteral(" to device. Do you wish to continue the operation?\nErrorcode: ") + error,
                   QStringLiteral("Communication error"), DialogIcon::Error, DialogButton::Yes | DialogButton::No);
}

// Returns an empty array when the file cannot be opened, including for an empty report path. A
// missing report then fails the comparison instead of stopping the test.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every report starts with this header. The date comes from the bench's fixed clock, the same
// stamp that names WriteLog20150812-142530.txt.
const QByteArray kReportHeader = "Model ID: R412-A-LP_030105\r\n"
                                 "Tool Version: Version: 1.0 (build: 0.1)\r\n"
                                 "Date: 2015-08-12 14:25:30\r\n"
                                 "\r\n";

// The registers the instrument received with the first write to reg, or none.
std::vector<std::uint16_t> written(DeviceTestBench& bench, int reg, int occurrence = 0) {
    // occurrence counts down only on matching writes, and the post-decrement makes 0 the first
    // match: occurrence 1 returns the second write to reg.
    for (const sim::JournalEntry& entry : bench.entries())
        if (entry.function == 16 && entry.reg == reg && occurrence-- == 0)
            return entry.data;
    return {};
}

// The checks that close every write: the window is enabled again, no update or report-header flag
// is left set, the runtime sheet is shown with focus on its refresh button, and the bench recorded
// no problem such as an unexpected dialog.
void expectEndedOrderly(DeviceTestBench& bench) {
    EXPECT_TRUE(bench.view->windowEnabled());
    EXPECT_FALSE(bench.state.UpdatingValues || bench.state.ReportHeaderWritten);
    EXPECT_EQ(bench.view->activePage(), QStringLiteral("RuntimeSheet"));
    EXPECT_TRUE(bench.view->calls().endsWith(QStringLiteral("focus RefeshButton")));
    EXPECT_TRUE(bench.problems().isEmpty()) << bench.problems().toStdString();
}

TEST(DeviceWriteTest, EveryModelIsWrittenInTheRegisterOrder) {
    struct Case {
        const char* model;
        bool linearisation;
        bool logging;
        bool hand;
    };
    // R412-A-LP appears twice, so that both volume modes are checked on a model with linearisation
    // and logging.
    for (const Case c :
         {Case{"R410-A", false, false, false}, Case{"R412-A", true, false, true}, Case{"R410-A-LP", false, true, true},
          Case{"R412-A-LP", true, true, false}, Case{"R412-A-LP", true, true, true}}) {
        SCOPED_TRACE(std::string(c.model) + (c.hand ? " Hand" : " Auto volume"));
        DeviceTestBench bench({.model = QString::fromLatin1(c.model)});
        connectAndRead(bench, QString::fromLatin1(c.model));
        {
            // The batch ends at the closing brace, before the K-factors are entered below.
            const ParameterStore::BatchScope loading = bench.store->beginBatch(ParameterStore::Batch::Load);
            bench.store->setOptionIndex(Param::FlowmeterConversionGroup, c.hand ? 0 : 1);
        }
        bench.store->setText(Param::TotalKFactorEdit, QStringLiteral("1000000"));
        bench.store->setText(Param::FlowmeterKFactorEdit, QStringLiteral("2500"));
        confirmAndWrite(bench);
        EXPECT_EQ(bench.requests(),
                  expectedWrite({.linearisation = c.linearisation, .logging = c.logging, .hand = c.hand}));
        // The placeholder goes first, the K-factor after its decimals.
        const int kFactorRegister = c.hand ? 34 : 1046;
        // The placeholder is the same in both modes: 0 in the high word and 10000 in the low word.
        EXPECT_EQ(written(bench, kFactorRegister, 0), (std::vector<std::uint16_t>{0x0000, 10000}));
        // In hand mode the total K-factor 1000000 = 0x000F4240 is split into high and low words.
        // In auto mode the flowmeter K-factor 2500 fits in the low word.
        EXPECT_EQ(written(bench, kFactorRegister, 1),
                  c.hand ? (std::vector<std::uint16_t>{0x000F, 0x4240}) : (std::vector<std::uint16_t>{0, 2500}));
        EXPECT_EQ(bench.view->statusText(1), QStringLiteral(" Status: values were written correctly to the device."));
        // A run in which no item failed leaves no report file.
        EXPECT_TRUE(bench.operations->lastReportPath().isEmpty());
        EXPECT_TRUE(bench.follow.calls.contains(QStringLiteral("address 1")));
        expectEndedOrderly(bench);
    }
}

TEST(DeviceWriteTest, TheLinkFollowsTheInstrumentsBusSettings) {
    struct Case {
        int speed;
        int linkBaudIndex;
        int mode;
        int address;
    };
    // Each case gives the speed option written to 144, the baud index the link must end at, the
    // protocol option (2 is ASCII) and the bus address.
    for (const Case c : {Case{5, 5, 2, 7}, Case{4, 3, 1, 7}, Case{3, 3, 2, 1}}) {
        SCOPED_TRACE(c.speed);
        DeviceTestBench bench({.wire = true});
        connectAndRead(bench);
        bench.store->setOptionIndex(Param::CommunicSpeedGroup, c.speed);
        bench.store->setText(Param::CommunicAddressEdit, QString::number(c.address));
        bench.store->setOptionIndex(Param::CommunicProtocolGroup, c.mode);
        bench.store->setOptionIndex(Param::CommunicParityGroup, 1);
        // Only ASCII adds the write to 1271 and the "databits 0" step on the link.
        const bool ascii = c.mode == 2;
        confirmAndWrite(bench);
        std::vector<Request> expected = expectedWrite({.linearisation = true, .logging = true, .databits = ascii});
        // Every request after the accepted address goes to the new one.
        bool switched = false;
        // The flag is set after the request to 145 is checked, so 145 itself still goes to address
        // 1. In case {5, 5, 2, 7}, every request after it, down to the final runtime reads, goes
        // to address 7.
        for (Request& r : expected) {
            if (switched)
                r.address = c.address;
            switched = switched || r.reg == 145;
        }
        EXPECT_EQ(bench.requests(), expected);
        EXPECT_EQ(written(bench, 144), std::vector<std::uint16_t>{static_cast<std::uint16_t>(c.speed)});
        EXPECT_EQ(bench.link->baudIndex(), c.linkBaudIndex);
        EXPECT_EQ(bench.link->Protocol, ascii ? ModbusProtocolAscii : ModbusProtocolRtu);
        EXPECT_EQ(bench.link->parityCode(), 1);
        EXPECT_EQ(bench.instrumentLine().address, c.address);
        // The link follows in a fixed order: speed, address, protocol, data bits for ASCII only,
        // then parity.
        QStringList follow{QStringLiteral("speed %1").arg(c.linkBaudIndex), QStringLiteral("address %1").arg(c.address),
                           QStringLiteral("rtu %1").arg(!ascii)};
        if (ascii)
            follow << QStringLiteral("databits 0");
        follow << QStringLiteral("parity 1");
        EXPECT_EQ(bench.follow.calls, follow);
        expectEndedOrderly(bench);
    }
}

TEST(DeviceWriteTest, LockedSettingsKeepTheLinkSoTheNextItemsFail) {
    DeviceTestBench bench({.wire = true});
    connectAndRead(bench);
    // With the settings locked, the link stays at its own speed while the instrument takes speed
    // 5. The next item then times out.
    bench.linkSettings.setLocked(true);
    bench.store->setOptionIndex(Param::CommunicSpeedGroup, 5);
    bench.dialogs.expectMessage(kConfirm, DialogButton::Yes);
    bench.dialogs.expectMessage(
        itemPrompt(QStringLiteral("Modbus - Bus Address"), QStringLiteral("Response Timed Out")), DialogButton::No);
    bench.dialogs.expectMessage(kWriteFailed, DialogButton::Ok);
    bench.operations->UploadButtonClick();
    // The link keeps index 3 while the instrument's line is at 5; the two no longer match.
    EXPECT_EQ(bench.link->baudIndex(), 3);
    EXPECT_EQ(bench.instrumentLine().speedIndex, 5);
    // Nothing after the speed was heard: the instrument listens at 19200 now.
    const std::vector<sim::JournalEntry> entries = bench.entries();
    const auto speed = std::find_if(entries.begin(), entries.end(),
                                    [](const sim::JournalEntry& e) { return e.function == 16 && e.reg == 144; });
    ASSERT_NE(speed, entries.end());
    EXPECT_TRUE(std::none_of(speed + 1, entries.end(),
                             [](const sim::JournalEntry& e) { return e.event == sim::JournalEvent::Answered; }));
    // At least one request followed the speed write, so the none_of check above is not passing on
    // an empty range.
    EXPECT_GT(entries.end() - speed, 1);
    expectEndedOrderly(bench);
}

TEST(DeviceWriteTest, ClockTimeOnlyAfterTheClockButton) {
    struct Case {
        const char* name;
        bool clockChanged;
        bool pickerEnabled;
        std::vector<std::uint16_t> time;
    };
    // The bench's clock stands at 14:25:30; the picker holds 10:11:12.
    for (const Case& c : {Case{"unchanged", false, false, {}}, Case{"computer's time", true, false, {2, 0x2CC2}},
                          Case{"picker's time", true, true, {1, 0x8AF8}}}) {
        // The time is written as one 32-bit number of the form hhmmss. 14:25:30 gives 142530 =
        // 0x00022CC2, and 10:11:12 gives 101112 = 0x00018AF8.
        SCOPED_TRACE(c.name);
        DeviceTestBench bench;
        connectAndRead(bench);
        bench.state.ClockChanged = c.clockChanged;
        bench.store->setTime(Param::pickTime, QTime(10, 11, 12));
        bench.store->setEnabled(Param::pickTime, c.pickerEnabled);
        bench.store->setDate(Param::pickDate, QDate(2015, 8, 12));
        confirmAndWrite(bench);
        // The time at 176 is written only when ClockChanged is set. With the picker disabled, the
        // computer's time is sent.
        EXPECT_EQ(bench.requests(), expectedWrite({.linearisation = true, .logging = true, .clock = c.clockChanged}));
        EXPECT_EQ(written(bench, 176), c.time);
        // The date goes the same way, as yymmdd: 2015-08-12 gives 150812 = 0x00024D1C. It is
        // written in every case, because logging is on.
        EXPECT_EQ(written(bench, 179), (std::vector<std::uint16_t>{0x0002, 0x4D1C}));
        // After the write, the picker is enabled when the clock had been changed, or when the
        // picker was already enabled.
        EXPECT_EQ(bench.store->isEnabled(Param::pickTime), c.clockChanged || c.pickerEnabled);
        EXPECT_TRUE(bench.state.ClockChanged == c.clockChanged);
        expectEndedOrderly(bench);
    }
}

TEST(DeviceWriteTest, SpecialValues) {
    DeviceTestBench bench;
    connectAndRead(bench);
    // An empty password leaves out the write to 168, hence .password = false below.
    bench.store->setText(Param::OthersPasswordEdit, QString());
    bench.store->setText(Param::AnalogFilterEdit, QStringLiteral("0"));
    // 2147483648 = 0x80000000 exceeds the signed 32-bit range. It is checked below to arrive at 59
    // as {0x8000, 0x0000}.
    bench.store->setText(Param::DisplayBargraphEdit, QStringLiteral("2147483648"));
    bench.store->setText(Param::CalTuneMinEdit, QStringLiteral("1234"));
    // The click copies 1234 into the analog tune edit. The calibration edit keeps it until the
    // write.
    bench.operations->CalTuneMinClick();
    EXPECT_EQ(bench.store->text(Param::AnalogTuneMinEdit), QStringLiteral("1234"));
    EXPECT_EQ(bench.store->text(Param::CalTuneMinEdit), QStringLiteral("1234"));
    bench.store->setText(Param::CalTuneMaxEdit, QString());
    bench.operations->CalTuneMaxClick();
    // With an empty edit, the max click does not mark the maximum as calibrated.
    EXPECT_FALSE(bench.state.TuneMaxCalibrated);
    confirmAndWrite(bench);
    std::vector<Request> expected = expectedWrite({.linearisation = true, .logging = true, .password = false});
    // A calibrated minimum adds the write of its value at 120, just before 127.
    expected.insert(std::find(expected.begin(), expected.end(), wr(127, 1)), wr(120, 1));
    EXPECT_EQ(bench.requests(), expected);
    EXPECT_EQ(written(bench, 127), std::vector<std::uint16_t>{1});
    EXPECT_EQ(written(bench, 120), std::vector<std::uint16_t>{1234});
    EXPECT_EQ(written(bench, 59), (std::vector<std::uint16_t>{0x8000, 0x0000}));
    EXPECT_TRUE(bench.state.TuneMinCalibrated);
    // After the write, the calibration edit is emptied while TuneMinCalibrated stays set.
    EXPECT_TRUE(bench.store->text(Param::CalTuneMinEdit).isEmpty());
    expectEndedOrderly(bench);
}

TEST(DeviceWriteTest, NoToAFailedItemWritesNothingMore) {
    // The instrument refuses the write to 67 with exception code 3, which the prompt and report
    // name as the brightness item.
    DeviceTestBench bench({.faults = {writeFault(FaultKind::Exception, 67, 3)}});
    connectAndRead(bench);
    bench.dialogs.expectMessage(kConfirm, DialogButton::Yes);
    bench.dialogs.expectMessage(
        itemPrompt(QStringLiteral("Display - Brightness"), QStringLiteral("3, Illegal data value ")), DialogButton::No);
    bench.dialogs.expectMessage(kWriteFailed, DialogButton::Ok);
    bench.operations->UploadButtonClick();
    std::vector<Request> expected = expectedWrite({.linearisation = true, .logging = true});
    // Requests are kept up to and including the refused write to 67. After the No, nothing else is
    // sent, not even the runtime reads.
    expected.erase(std::find(expected.begin(), expected.end(), wr(67, 1)) + 1, expected.end());
    EXPECT_EQ(bench.requests(), expected);
    // The report holds the header plus one line per failed item: label, value sent and error text.
    EXPECT_EQ(fileBytes(bench.operations->lastReportPath()),
              kReportHeader + "Display - Brightness, Value: 5, Error: 3, Illegal data value \r\n");
    // The file name comes from the bench's clock, and the file lies in the bench's report folder.
    EXPECT_EQ(bench.operations->lastReportPath(),
              bench.reportFolder() + QStringLiteral("/WriteLog20150812-142530.txt"));
    EXPECT_EQ(bench.view->statusText(1), QStringLiteral(" Status: values were not written correctly to the device. "
                                                        "Please re-write the values."));
    expectEndedOrderly(bench);
}

TEST(DeviceWriteTest, YesToAFailedItemGoesOnAndReportsIt) {
    // The second fault refuses the write to 168, the password, which is reported with exception 2.
    DeviceTestBench bench({.faults = {writeFault(FaultKind::Exception, 67, 3), writeFault(FaultKind::Exception, 168)}});
    connectAndRead(bench);
    bench.store->setText(Param::OthersPasswordEdit, QStringLiteral("4321"));
    bench.dialogs.expectMessage(kConfirm, DialogButton::Yes);
    bench.dialogs.expectMessage(
        itemPrompt(QStringLiteral("Display - Brightness"), QStringLiteral("3, Illegal data value ")),
        DialogButton::Yes);
    bench.dialogs.expectMessage(
        itemPrompt(QStringLiteral("Others - Password"), QStringLiteral("2, Illegal data address")), DialogButton::Yes);
    bench.dialogs.expectMessage(message(QStringLiteral("Wrote the other values; 2 items could not be written (see "
                                                       "WriteLog20150812-142530.txt)."),
                                        QStringLiteral("Write Device"), DialogIcon::Warning),
                                DialogButton::Ok);
    bench.operations->UploadButtonClick();
    // Answering Yes to both prompts lets every request go out, so the full list is expected.
    EXPECT_EQ(bench.requests(), expectedWrite({.linearisation = true, .logging = true}));
    EXPECT_EQ(bench.view->statusText(1), QStringLiteral(" Status: values were not written correctly to the device. "
                                                        "Please re-write the values."));
    EXPECT_EQ(bench.operations->lastOutcome(), DeviceOperations::Outcome::ItemsPassedOver);
    // The password never stands in the report.
    EXPECT_EQ(fileBytes(bench.operations->lastReportPath()),
              kReportHeader + "Display - Brightness, Value: 5, Error: 3, Illegal data value \r\n"
                              "Others - Password, Value: ****, Error: 2, Illegal data address\r\n");
    expectEndedOrderly(bench);
}

// An empty edit has no number to send. It is reported as a failed item with an empty value, not
// written as 0.
TEST(DeviceWriteTest, AnEditWithoutANumberIsAFailedItemNotAZero) {
    DeviceTestBench bench;
    connectAndRead(bench);
    bench.store->setText(Param::OthersTagEdit, QString());
    bench.store->setText(Param::AnalogMinEdit, QString());
    bench.dialogs.expectMessage(kConfirm, DialogButton::Yes);
    bench.dialogs.expectMessage(
        itemPrompt(QStringLiteral("Analog Output - Flowrate Min"), QStringLiteral("not a number")), DialogButton::Yes);
    bench.dialogs.expectMessage(itemPrompt(QStringLiteral("Others - Tagnumber"), QStringLiteral("not a number")),
                                DialogButton::No);
    bench.dialogs.expectMessage(kWriteFailed, DialogButton::Ok);
    bench.operations->UploadButtonClick();
    std::vector<Request> expected = expectedWrite({.linearisation = true, .logging = true});
    // Flowrate Min failed before sending, so only its wr(113, 2) is missing. The Yes lets the rest
    // go on.
    expected.erase(std::find(expected.begin(), expected.end(), wr(113, 2)));
    // The No at Tagnumber ends the run at 170. That write and the three runtime reads after it are
    // not sent.
    expected.erase(std::find(expected.begin(), expected.end(), wr(170, 2)), expected.end());
    EXPECT_EQ(bench.requests(), expected);
    EXPECT_EQ(fileBytes(bench.operations->lastReportPath()),
              kReportHeader + "Analog Output - Flowrate Min, Value: , Error: not a number\r\n"
                              "Others - Tagnumber, Value: , Error: not a number\r\n");
    expectEndedOrderly(bench);
}

TEST(DeviceWriteTest, AFailingLinearisationRowEndsTheTableAndTheRunFails) {
    DeviceTestBench bench({.faults = {writeFault(FaultKind::Exception, 1024, 4, 4)}});
    connectAndRead(bench);
    confirmAndWrite(bench, kWriteFailed);
    std::vector<Request> expected = expectedWrite({.linearisation = true, .logging = true});
    // Rows 1 to 4 and the refused row 5; rows 6 to F are not written, the analog output and the rest are.
    const auto table = std::find(expected.begin(), expected.end(), wr(13, 1));
    // table + 10 is the row index of row 6. The 20 entries from there are the row pairs 6 to F.
    expected.erase(table + 10, table + 30);
    EXPECT_EQ(bench.requests(), expected);
    // Occurrence 4 of the write to 13 is the fifth row, which carries the index 4.
    EXPECT_EQ(written(bench, 13, 4), std::vector<std::uint16_t>{4});
    EXPECT_EQ(fileBytes(bench.operations->lastReportPath()),
              kReportHeader + "Linearization - Frequencies 5, Value: 4, Error: 4, Failure in associated device\r\n");
    expectEndedOrderly(bench);
}

TEST(DeviceWriteTest, LinearisationEntriesCarryTheMFactorDisplayAndTheFrequency) {
    DeviceTestBench bench;
    connectAndRead(bench);
    bench.store->setText(Param::FactorEdit5, QStringLiteral("1000000"));
    bench.store->setText(Param::FrequencyEdit5, QStringLiteral("500"));
    bench.store->UpdateValues();
    confirmAndWrite(bench);
    // In the fifth entry, the factor 1000000 = 0x0F4240 fills the first three bytes and a zero
    // byte follows. The frequency 500 = 0x01F4 fills the last register.
    EXPECT_EQ(written(bench, 1024, 4), (std::vector<std::uint16_t>{0x0F42, 0x4000, 0x01F4}));
    EXPECT_TRUE(bench.problems().isEmpty()) << bench.problems().toStdString();
}

TEST(DeviceWriteTest, DeclinedOrImpossibleWritesSendNothing) {
    DeviceTestBench bench;
    connectAndRead(bench);
    // A No at the confirmation sends nothing and creates no report file; the folder stays empty.
    bench.dialogs.expectMessage(kConfirm, DialogButton::No);
    bench.operations->UploadButtonClick();
    EXPECT_TRUE(bench.requests().empty());
    EXPECT_TRUE(bench.operations->lastReportPath().isEmpty());
    EXPECT_TRUE(QDir(bench.reportFolder()).isEmpty());
    expectEndedOrderly(bench);

    // Silence at 2 leaves the identity read unanswered, so the write stops after that single
    // request.
    FaultRule silence;
    silence.kind = FaultKind::Silence;
    silence.reg = 2;
    bench.addFault(silence);
    bench.dialogs.expectMessage(kConfirm, DialogButton::Yes);
    bench.dialogs.expectMessage(message(QStringLiteral("Unable to communicate with device."),
                                        QStringLiteral("Write Device"), DialogIcon::Error),
                                DialogButton::Ok);
    bench.operations->UploadButtonClick();
    EXPECT_EQ(bench.requests(), std::vector<Request>{rd(2, 2)});

    // The journal is emptied so that the next check sees only the third attempt.
    bench.clearJournal();
    // DeviceMode -1 is answered with "No device found." before any request is sent.
    bench.state.DeviceMode = -1;
    bench.dialogs.expectMessage(kConfirm, DialogButton::Yes);
    bench.dialogs.expectMessage(
        message(QStringLiteral("No device found."), QStringLiteral("Write Device"), DialogIcon::Error),
        DialogButton::Ok);
    bench.operations->UploadButtonClick();
    EXPECT_TRUE(bench.requests().empty());
    EXPECT_TRUE(bench.view->windowEnabled());
    EXPECT_FALSE(bench.state.UpdatingValues);
    EXPECT_TRUE(bench.problems().isEmpty()) << bench.problems().toStdString();
}

TEST(DeviceWriteTest, EveryNameOfTheWriteOrderIsAWrittenParameterOfItsPage) {
    for (const WriteGroup& group : WriteOrder::groups()) {
        for (const WriteItem& item : group.items) {
            // The linearisation table is an item with no catalogue entry of its own, so it is
            // skipped.
            if (item.control == QString::fromLatin1(WriteOrder::linearisationTable))
                continue;
            // Every other item must name a catalogue parameter of the same page that has bytes to
            // write and a label for prompts and reports.
            const ParameterDef* def = ParameterCatalogue::find(item.control);
            ASSERT_NE(def, nullptr) << item.control.toStdString();
            EXPECT_EQ(def->page, group.page) << item.control.toStdString();
            EXPECT_GT(def->writeBytes, 0) << item.control.toStdString();
            EXPECT_FALSE(def->writeLabel.isEmpty()) << item.control.toStdString();
        }
    }
}

} // namespace
