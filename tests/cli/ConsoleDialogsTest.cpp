// The command line answers the device code's questions by their identity: rewording a question, even into the words
// of another, changes neither the answer nor what the run prints about it.
#include "ConsoleDialogs.h"

#include "CliCommands.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Wordings every question is tried with: the beginnings of the device code's questions, crossed with every identity,
// and one that none of them has.
const QStringList kWordings = {
    QStringLiteral("Found a device!\r\n\r\nSerialnumber:\t0001234"),
    QStringLiteral("This will change the configuration in the device."),
    QStringLiteral("A device with an invalid serialnumber was detected."),
    QStringLiteral("Unable to read Total - Unit from device.\nErrorcode: 2, Illegal data address"),
    QStringLiteral("Reworded\r\nentirely."),
};

// Each case runs once per wording in kWordings, so nine cases give 45 runs, and all five runs of a
// case must agree on the answer and the reason. This holds only if ConsoleDialogs decides by id,
// buttons and setup alone, and not by the text.
TEST(ConsoleDialogs, DecidesEachQuestionByItsIdentityWhateverItsWording) {
    const DialogButtons yesNo = DialogButton::Yes | DialogButton::No;
    const struct {
        const char* name;
        // setUp gets a new ConsoleDialogs for every wording, so answers registered by CliAnswers
        // or setContinueAfterItemFailure in one run never carry over to the next.
        void (*setUp)(ConsoleDialogs&);
        MessageId id;
        DialogButtons buttons;
        DialogButton answer;
        // The decision is the reason expected inside the parentheses of the single printed line,
        // after the simplified wording.
        const char* decision;
    } cases[] = {
        {"identify declines the offer to read",
         [](ConsoleDialogs& d) { CliAnswers::identification(d, CliSteps::notReadingConfiguration()); },
         MessageId::ReadAfterConnect, yesNo, DialogButton::No, "not reading its configuration: read-config does that"},
        {"identify keeps an unknown model unknown",
         [](ConsoleDialogs& d) { CliAnswers::identification(d, CliSteps::notReadingConfiguration()); },
         MessageId::UnknownModel, yesNo, DialogButton::No, "not configuring it as R410-A"},
        {"write-config confirms the write", [](ConsoleDialogs& d) { CliAnswers::write(d); }, MessageId::ConfirmWrite,
         yesNo, DialogButton::Yes, "confirmed by write-config"},
        {"a write nobody confirmed",
         [](ConsoleDialogs& d) { CliAnswers::identification(d, CliSteps::notReadingConfiguration()); },
         MessageId::ConfirmWrite, yesNo, DialogButton::No, "answered No"},
        {"--on-error continue", [](ConsoleDialogs& d) { d.setContinueAfterItemFailure(true); },
         MessageId::ContinueAfterItemFailure, yesNo, DialogButton::Yes, "going on without it: --on-error continue"},
        {"--on-error stop, the default", [](ConsoleDialogs&) {}, MessageId::ContinueAfterItemFailure, yesNo,
         DialogButton::No, "stopping: --on-error stop"},
        {"a question no command answers", [](ConsoleDialogs& d) { CliAnswers::write(d); }, MessageId::UnitReset, yesNo,
         DialogButton::No, "answered No"},
        {"a plain question after write-config's answer", [](ConsoleDialogs& d) { CliAnswers::write(d); },
         MessageId::Plain, yesNo, DialogButton::No, "answered No"},
        {"an answer the question does not offer", [](ConsoleDialogs& d) { CliAnswers::write(d); },
         MessageId::ConfirmWrite, DialogButton::Ok | DialogButton::Cancel, DialogButton::Cancel, "answered Cancel"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& wording : kWordings) {
            SCOPED_TRACE(wording.toStdString());
            QStringList printed;
            // The printer collects every line the dialogs emit; each run below expects exactly
            // one.
            ConsoleDialogs dialogs([&printed](const QString& line) { printed << line; });
            c.setUp(dialogs);
            // The text field holds the wording plus a trailing "Do you want to continue?", while
            // statement holds only the wording. The expected line is built from
            // wording.simplified(), so only the statement appears in it, with whitespace runs
            // collapsed. For example, "Reworded\r\nentirely." prints as "Caption: Reworded
            // entirely. (answered No)".
            const DialogButton answer =
                dialogs.showMessage(MessageRequest{.text = wording + QStringLiteral("\r\n\r\nDo you want to continue?"),
                                                   .caption = QStringLiteral("Caption"),
                                                   .icon = DialogIcon::Question,
                                                   .buttons = c.buttons,
                                                   .id = c.id,
                                                   .statement = wording});
            // In the last case write-config answers ConfirmWrite with Yes, but the buttons
            // Ok|Cancel do not offer Yes. The expected outcome is then Cancel, reported as
            // "answered Cancel".
            EXPECT_EQ(answer, c.answer);
            // One line that says what was decided; the question itself is not printed.
            EXPECT_EQ(
                printed,
                QStringList{QStringLiteral("Caption: %1 (%2)").arg(wording.simplified(), QLatin1String(c.decision))});
            // Only a ContinueAfterItemFailure question adds to itemFailures, once per question,
            // whether it is answered Yes (continue) or No (stop).
            EXPECT_EQ(dialogs.itemFailures(), c.id == MessageId::ContinueAfterItemFailure ? 1 : 0);
        }
    }
}

// A request with no buttons and no id is not a question. It is expected to return Ok and print
// caption and text. Here "\r\n" becomes "\n" rather than a space, unlike the simplified statements
// above.
TEST(ConsoleDialogs, PrintsAMessageThatAsksNothingAsItStands) {
    QStringList printed;
    ConsoleDialogs dialogs([&printed](const QString& line) { printed << line; });
    CliAnswers::write(dialogs);
    EXPECT_EQ(dialogs.showMessage(MessageRequest{.text = QStringLiteral("Found a device with a different "
                                                                        "serialnumber!\r\nExpected: 1234567"),
                                                 .caption = QStringLiteral("Read Device"),
                                                 .icon = DialogIcon::Error}),
              DialogButton::Ok);
    EXPECT_EQ(printed, QStringList{QStringLiteral(
                           "Read Device: Found a device with a different serialnumber!\nExpected: 1234567")});
}

} // namespace
