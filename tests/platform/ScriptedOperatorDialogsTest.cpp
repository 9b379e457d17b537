#include "ScriptedOperatorDialogs.h"

#include <gtest/gtest.h>

namespace {

// Builds a Yes/No question under one fixed caption, so two calls with the same text give equal
// requests; the tests rely on this to script a question and then ask the same one.
MessageRequest question(const QString& text) {
    return MessageRequest{text, QStringLiteral("Default configuration"), DialogIcon::Question,
                          DialogButton::Yes | DialogButton::No};
}

// The same question with an identity set, so matching can be tested on the identity as well as the
// wording.
MessageRequest identified(const QString& text, MessageId id) {
    MessageRequest request = question(text);
    request.id = id;
    return request;
}

TEST(ScriptedOperatorDialogs, AnswersQuestionsAskedInTheScriptedOrder) {
    ScriptedOperatorDialogs operatorScript;
    operatorScript.expectMessage(question(QStringLiteral("first")), DialogButton::Yes);
    operatorScript.expectFileDialog(FileDialogRequest{.kind = FileDialogKind::Open, .title = QStringLiteral("Open")},
                                    FileDialogAnswer{.accepted = true, .path = QStringLiteral("/tmp/a.qcf")});

    // Asked in the scripted order, message first and then file dialog, so each call meets its own
    // expectation.
    EXPECT_EQ(operatorScript.showMessage(question(QStringLiteral("first"))), DialogButton::Yes);
    const FileDialogAnswer file =
        operatorScript.chooseFile(FileDialogRequest{.kind = FileDialogKind::Open, .title = QStringLiteral("Open")});
    EXPECT_TRUE(file.accepted);
    EXPECT_EQ(file.path, QStringLiteral("/tmp/a.qcf"));
    // Joining the problems into the failure message shows every mismatch at once rather than only
    // the count.
    EXPECT_TRUE(operatorScript.problems().isEmpty()) << operatorScript.problems().join(u'\n').toStdString();
    // Message boxes and file dialogs are counted together: one of each gives 2.
    EXPECT_EQ(operatorScript.asked().size(), 2);
}

TEST(ScriptedOperatorDialogs, ReportsAMismatchAndAnswersCautiously) {
    ScriptedOperatorDialogs operatorScript;
    operatorScript.expectMessage(question(QStringLiteral("expected")), DialogButton::Yes);

    // The wording differs from the script, so the expectation is not met; the call returns No
    // instead of the scripted Yes.
    EXPECT_EQ(operatorScript.showMessage(question(QStringLiteral("other"))), DialogButton::No);
    ASSERT_EQ(operatorScript.problems().size(), 1);
    // The problem text quotes the wording that was actually asked.
    EXPECT_TRUE(operatorScript.problems().first().contains(QStringLiteral("\"other\"")));
}

TEST(ScriptedOperatorDialogs, ReportsUnexpectedAndUnaskedQuestions) {
    ScriptedOperatorDialogs operatorScript;
    // With nothing scripted, the message is unexpected; a request with only text and caption set
    // is expected to get Ok.
    EXPECT_EQ(
        operatorScript.showMessage(MessageRequest{.text = QStringLiteral("x"), .caption = QStringLiteral("Error")}),
        DialogButton::Ok);
    // An unscripted file dialog comes back not accepted, so no path is used.
    EXPECT_FALSE(operatorScript.chooseFile(FileDialogRequest{}).accepted);
    // Scripted after all the asking, so it is still pending when problems() is read and is
    // reported as never asked.
    operatorScript.expectMessage(question(QStringLiteral("never")), DialogButton::Yes);

    const QStringList problems = operatorScript.problems();
    // The two unexpected questions come first in the order they were asked; the leftover
    // expectation comes last.
    ASSERT_EQ(problems.size(), 3);
    EXPECT_TRUE(problems[0].startsWith(QStringLiteral("unexpected message")));
    EXPECT_TRUE(problems[1].startsWith(QStringLiteral("unexpected open dialog")));
    EXPECT_TRUE(problems[2].startsWith(QStringLiteral("never asked")));
}

// A script may name a question by its identity alone, or by what the operator sees; a request that names an identity
// also checks it, one with the plain identity checks the wording only (the scripts written before identities).
TEST(ScriptedOperatorDialogs, ExpectsAQuestionByItsIdentityOrByItsWording) {
    // Each case scripts one expectation, asks one request, and states whether the two should
    // match.
    const struct {
        const char* name;
        void (*expect)(ScriptedOperatorDialogs&);
        MessageRequest asked;
        bool matches;
    } cases[] = {
        {"identity, any wording",
         [](ScriptedOperatorDialogs& s) { s.expectMessage(MessageId::ConfirmWrite, DialogButton::Yes); },
         identified(QStringLiteral("reworded"), MessageId::ConfirmWrite), true},
        {"identity, another identity",
         [](ScriptedOperatorDialogs& s) { s.expectMessage(MessageId::ConfirmWrite, DialogButton::Yes); },
         identified(QStringLiteral("reworded"), MessageId::ReadAfterConnect), false},
        {"wording and identity",
         [](ScriptedOperatorDialogs& s) {
             // The scripted request carries both wording and identity, so both must agree.
             s.expectMessage(identified(QStringLiteral("same"), MessageId::ConfirmWrite), DialogButton::Yes);
         },
         identified(QStringLiteral("same"), MessageId::ConfirmWrite), true},
        {"wording, another identity",
         [](ScriptedOperatorDialogs& s) {
             s.expectMessage(identified(QStringLiteral("same"), MessageId::ConfirmWrite), DialogButton::Yes);
         },
         identified(QStringLiteral("same"), MessageId::UnitReset), false},
        {"wording alone",
         [](ScriptedOperatorDialogs& s) { s.expectMessage(question(QStringLiteral("same")), DialogButton::Yes); },
         identified(QStringLiteral("same"), MessageId::ConfirmWrite), true},
        {"wording alone, another wording",
         [](ScriptedOperatorDialogs& s) { s.expectMessage(question(QStringLiteral("same")), DialogButton::Yes); },
         identified(QStringLiteral("other"), MessageId::ConfirmWrite), false},
    };
    // A fresh instance for each case keeps an unmet expectation from leaking into the next. A
    // match gives Yes and no problems; a mismatch gives No and at least one problem.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedOperatorDialogs operatorScript;
        c.expect(operatorScript);
        EXPECT_EQ(operatorScript.showMessage(c.asked), c.matches ? DialogButton::Yes : DialogButton::No);
        EXPECT_EQ(operatorScript.problems().isEmpty(), c.matches)
            << operatorScript.problems().join(u'\n').toStdString();
    }
}

TEST(ScriptedOperatorDialogs, NamesTheIdentityOfAQuestionNeverAsked) {
    ScriptedOperatorDialogs operatorScript;
    // An expectation made by identity alone has no wording, so the never-asked text says "of any
    // text" and names the identity in readable words.
    operatorScript.expectMessage(MessageId::ContinueAfterItemFailure, DialogButton::Yes);
    EXPECT_EQ(operatorScript.problems(),
              QStringList{QStringLiteral("never asked message of any text (continue after item failure)")});
}

} // namespace
