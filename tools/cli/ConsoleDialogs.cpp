/*
 * Answers the device code's dialogs without waiting. A message is printed and given the most
 * cautious button it offers; a question takes the answer stored by setAnswer for its MessageId, or
 * the cautious one. One mutex guards the answers, the quiet flag and the failure count. The
 * constructor stores the stop answer, so until setContinueAfterItemFailure(true) a failed item
 * ends the transfer.
 */
#include "ConsoleDialogs.h"

#include <QMutexLocker>

namespace {

// A request that offers Yes, No or Cancel is a question; one that offers only Ok, or nothing, is a
// message.
bool isQuestion(const MessageRequest& request) {
    return request.buttons & (DialogButton::Yes | DialogButton::No | DialogButton::Cancel);
}

// The most cautious of the offered buttons: nothing is changed or carried on that the command line did not ask for.
DialogButton cautiousAnswer(DialogButtons buttons) {
    // The order sets the preference: No is chosen first, then Cancel, and Ok only when neither is
    // offered.
    for (const DialogButton button : {DialogButton::No, DialogButton::Cancel, DialogButton::Ok}) {
        if (buttons.testFlag(button))
            return button;
    }
    return DialogButton::None;
}

} // namespace

ConsoleDialogs::ConsoleDialogs(std::function<void(const QString&)> print) : m_print(std::move(print)) {
    setContinueAfterItemFailure(false);
}

DialogButton ConsoleDialogs::showMessage(const MessageRequest& request) {
    const QMutexLocker lock(&m_mutex);
    // The count goes up before any answer is chosen and also while quiet, so it counts every
    // item-failure prompt, whether the run goes on or stops.
    if (request.id == MessageId::ContinueAfterItemFailure)
        ++m_itemFailures;
    if (!isQuestion(request)) {
        if (!m_quiet) {
            QString text = request.text;
            text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            m_print(request.caption + QStringLiteral(": ") + text);
        }
        return cautiousAnswer(request.buttons);
    }
    const auto given = m_answers.constFind(request.id);
    // A stored button that this request does not offer is ignored: with Yes stored but only Ok and
    // Cancel offered, the answer is Cancel.
    const bool answered = given != m_answers.cend() && request.buttons.testFlag(given->button);
    const DialogButton button = answered ? given->button : cautiousAnswer(request.buttons);
    if (!m_quiet) {
        // A question without a statement of its own is shown whole: its answer follows it.
        const QString statement = request.statement.isEmpty() ? request.text : request.statement;
        const QString decision =
            answered ? given->decision : QStringLiteral("answered %1").arg(buttonsToString(button));
        // simplified() folds line breaks, so the decision stays on the same line as its question.
        m_print(QStringLiteral("%1: %2 (%3)").arg(request.caption, statement.simplified(), decision));
    }
    return button;
}

FileDialogAnswer ConsoleDialogs::chooseFile(const FileDialogRequest&) {
    return {};
}

void ConsoleDialogs::setContinueAfterItemFailure(bool continueAfterFailure) {
    if (continueAfterFailure)
        setAnswer(MessageId::ContinueAfterItemFailure, DialogButton::Yes,
                  QStringLiteral("going on without it: --on-error continue"));
    else
        setAnswer(MessageId::ContinueAfterItemFailure, DialogButton::No, QStringLiteral("stopping: --on-error stop"));
}

void ConsoleDialogs::setAnswer(MessageId question, DialogButton answer, const QString& decision) {
    const QMutexLocker lock(&m_mutex);
    // insert replaces any earlier answer for the same identity, so the last call wins.
    m_answers.insert(question, Answer{answer, decision});
}

void ConsoleDialogs::setQuiet(bool quiet) {
    const QMutexLocker lock(&m_mutex);
    m_quiet = quiet;
}

int ConsoleDialogs::itemFailures() const {
    const QMutexLocker lock(&m_mutex);
    return m_itemFailures;
}

namespace CliAnswers {

void identification(ConsoleDialogs& dialogs, const QString& whatFollows) {
    dialogs.setAnswer(MessageId::ReadAfterConnect, DialogButton::No, whatFollows);
    dialogs.setAnswer(MessageId::UnknownModel, DialogButton::No, QStringLiteral("not configuring it as R410-A"));
}

void write(ConsoleDialogs& dialogs) {
    dialogs.setAnswer(MessageId::ConfirmWrite, DialogButton::Yes, QStringLiteral("confirmed by write-config"));
}

} // namespace CliAnswers
