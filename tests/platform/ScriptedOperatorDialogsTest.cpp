#include "ScriptedOperatorDialogs.h"

#include <gtest/gtest.h>

namespace {

MessageRequest question(const QString& text) {
    return MessageRequest{text, QStringLiteral("Default configuration"), DialogIcon::Question,
                          DialogButton::Yes | DialogButton::No};
}

TEST(ScriptedOperatorDialogs, AnswersQuestionsAskedInTheScriptedOrder) {
    ScriptedOperatorDialogs operatorScript;
    operatorScript.expectMessage(question(QStringLiteral("first")), DialogButton::Yes);
    operatorScript.expectFileDialog(FileDialogRequest{.kind = FileDialogKind::Open, .title = QStringLiteral("Open")},
                                    FileDialogAnswer{.accepted = true, .path = QStringLiteral("/tmp/a.qcf")});

    EXPECT_EQ(operatorScript.showMessage(question(QStringLiteral("first"))), DialogButton::Yes);
    const FileDialogAnswer file =
        operatorScript.chooseFile(FileDialogRequest{.kind = FileDialogKind::Open, .title = QStringLiteral("Open")});
    EXPECT_TRUE(file.accepted);
    EXPECT_EQ(file.path, QStringLiteral("/tmp/a.qcf"));
    EXPECT_TRUE(operatorScript.problems().isEmpty()) << operatorScript.problems().join(u'\n').toStdString();
    EXPECT_EQ(operatorScript.asked().size(), 2);
}

TEST(ScriptedOperatorDialogs, ReportsAMismatchAndAnswersCautiously) {
    ScriptedOperatorDialogs operatorScript;
    operatorScript.expectMessage(question(QStringLiteral("expected")), DialogButton::Yes);

    EXPECT_EQ(operatorScript.showMessage(question(QStringLiteral("other"))), DialogButton::No);
    ASSERT_EQ(operatorScript.problems().size(), 1);
    EXPECT_TRUE(operatorScript.problems().first().contains(QStringLiteral("\"other\"")));
}

TEST(ScriptedOperatorDialogs, ReportsUnexpectedAndUnaskedQuestions) {
    ScriptedOperatorDialogs operatorScript;
    EXPECT_EQ(
        operatorScript.showMessage(MessageRequest{.text = QStringLiteral("x"), .caption = QStringLiteral("Error")}),
        DialogButton::Ok);
    EXPECT_FALSE(operatorScript.chooseFile(FileDialogRequest{}).accepted);
    operatorScript.expectMessage(question(QStringLiteral("never")), DialogButton::Yes);

    const QStringList problems = operatorScript.problems();
    ASSERT_EQ(problems.size(), 3);
    EXPECT_TRUE(problems[0].startsWith(QStringLiteral("unexpected message")));
    EXPECT_TRUE(problems[1].startsWith(QStringLiteral("unexpected open dialog")));
    EXPECT_TRUE(problems[2].startsWith(QStringLiteral("never asked")));
}

} // namespace
