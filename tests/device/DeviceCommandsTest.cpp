// "Restart device" against the simulated instrument's restart silence, and the clock and calibration buttons.

#include "WriteTestSteps.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

using sim::FaultKind;

// Modbus function 3, read holding registers, for count registers starting at reg.
Request rd(int reg, int count) {
    return Request{.function = 3, .reg = reg, .count = count};
}
// Modbus function 16, write multiple registers.
Request wr(int reg, int count) {
    return Request{.function = 16, .reg = reg, .count = count};
}

TEST(DeviceCommandsTest, RestartWaitsForTheInstrumentThenIdentifiesIt) {
    // The simulated instrument stays silent for 1500 ms after a restart, and requests go over the
    // wire rather than in-process.
    DeviceTestBench bench({.restartMs = 1500, .wire = true});
    connectAndRead(bench);
    // Cleared so that the view calls checked below begin with the restart.
    bench.view->clearCalls();
    bench.dialogs.expectMessage(
        foundDeviceQuestion(QStringLiteral("0001234"), QStringLiteral("R412-A-LP"), QStringLiteral("03:01:05")),
        DialogButton::No);
    bench.operations->RestartButtonClick();
    const std::vector<sim::JournalEntry> entries = bench.entries();
    ASSERT_GE(entries.size(), 2U);
    EXPECT_EQ(entries[0].function, 16);
    EXPECT_EQ(entries[0].reg, 25);
    // The restart is a single-register write to register 25.
    EXPECT_EQ(entries[0].data, std::vector<std::uint16_t>{0xA50F});
    // The instrument gets its whole two seconds, with the window disabled, before the identification asks again.
    const qint64 waited = entries[0].time.msecsTo(entries[1].time);
    EXPECT_GE(waited, 2000);
    EXPECT_LT(waited, 3000);
    // The next request is the identification's first read, at register 165.
    EXPECT_EQ(entries[1].reg, 165);
    const QStringList calls = bench.view->calls();
    EXPECT_EQ(calls.mid(0, 2), (QStringList{QStringLiteral("window disabled"),
                                            QStringLiteral("status 1  Status: restarting device...")}));
    // The window is enabled again just before the model selection that the identification leads
    // to.
    EXPECT_EQ(calls.indexOf(QStringLiteral("window enabled")),
              calls.indexOf(QRegularExpression(QStringLiteral("select model.*"))) - 1);
    EXPECT_EQ(bench.state.DeviceMode, 1234);
    EXPECT_TRUE(bench.problems().isEmpty()) << bench.problems().toStdString();
}

TEST(DeviceCommandsTest, AFailedRestartSaysSoThenIdentifies) {
    // The instrument answers the restart write with exception code 3.
    DeviceTestBench bench({.faults = {writeFault(FaultKind::Exception, 25, 3)}});
    bench.dialogs.expectMessage(message(QStringLiteral("Unable to send restart command to device."),
                                        QCoreApplication::applicationName(), DialogIcon::None),
                                DialogButton::Ok);
    bench.dialogs.expectMessage(
        foundDeviceQuestion(QStringLiteral("0001234"), QStringLiteral("R412-A-LP"), QStringLiteral("03:01:05")),
        DialogButton::No);
    bench.operations->RestartButtonClick();
    // The failure box comes first, followed by the same five identification reads as after a good
    // restart.
    EXPECT_EQ(bench.requests(),
              (std::vector<Request>{wr(25, 1), rd(165, 2), rd(160, 1), rd(173, 1), rd(162, 2), rd(8208, 2)}));
    EXPECT_TRUE(bench.view->windowEnabled());
    EXPECT_TRUE(bench.problems().isEmpty()) << bench.problems().toStdString();
}

TEST(DeviceCommandsTest, CalibrationTakesTheEditOnlyWhenItHoldsSomething) {
    DeviceTestBench bench;
    // With the calibration edit empty nothing is taken: the flag stays off and the analog edit
    // keeps 9999.
    bench.operations->CalTuneMaxClick();
    EXPECT_FALSE(bench.state.TuneMaxCalibrated);
    EXPECT_EQ(bench.store->text(Param::AnalogTuneMaxEdit), QStringLiteral("9999"));
    bench.store->setText(Param::CalTuneMaxEdit, QStringLiteral("1234"));
    bench.operations->CalTuneMaxClick();
    // With "1234" in the edit, the value is copied into the analog edit and the flag is set, with
    // no request sent to the instrument.
    EXPECT_TRUE(bench.state.TuneMaxCalibrated);
    EXPECT_EQ(bench.store->text(Param::AnalogTuneMaxEdit), QStringLiteral("1234"));
    EXPECT_EQ(bench.store->text(Param::CalTuneMaxEdit), QStringLiteral("1234"));
    EXPECT_TRUE(bench.requests().empty());
}

TEST(DeviceCommandsTest, ClockButtons) {
    DeviceTestBench bench;
    const ParameterKey picker = Param::pickTime;
    // The first click enables the picker at midnight and offers local time; the second disables it
    // and fills in the bench's clock time, 14:25:30. Both clicks set ClockChanged.
    bench.operations->btnUpdateTimeClick();
    EXPECT_TRUE(bench.state.ClockChanged);
    EXPECT_TRUE(bench.store->isEnabled(picker));
    EXPECT_EQ(bench.store->time(picker), QTime(0, 0, 0));
    EXPECT_EQ(bench.view->buttonCaption(QStringLiteral("btnUpdateTime")), QStringLiteral("Use local time"));
    bench.operations->btnUpdateTimeClick();
    EXPECT_TRUE(bench.state.ClockChanged);
    EXPECT_FALSE(bench.store->isEnabled(picker));
    EXPECT_EQ(bench.store->time(picker), QTime(14, 25, 30));
    EXPECT_EQ(bench.view->buttonCaption(QStringLiteral("btnUpdateTime")), QStringLiteral("Reset time"));

    bench.store->setDate(Param::pickDate, QDate(2001, 1, 1));
    // Cleared to show that the date button does not set it.
    bench.state.ClockChanged = false;
    bench.operations->btnUpdateDateClick();
    // The date button replaces 2001-01-01 with the bench's date, 2015-08-12.
    EXPECT_EQ(bench.store->date(Param::pickDate), QDate(2015, 8, 12));
    EXPECT_FALSE(bench.state.ClockChanged);
    EXPECT_TRUE(bench.requests().empty());
}

} // namespace
