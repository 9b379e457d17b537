#include "ConsoleDialogs.h"

#include <QMutexLocker>

namespace {

// The prompt of a transfer after a failed item: it asks whether to go on.
bool isItemFailurePrompt(const MessageRequest& request) {
    return request.caption == QStringLiteral("Communication error") && request.buttons.testFlag(DialogButton::Yes) &&
           request.buttons.testFlag(DialogButton::No);
}

} // namespace

ConsoleDialogs::ConsoleDialogs(std::function<void(const QString&)> print) : m_print(std::move(print)) {}

DialogButton ConsoleDialogs::showMessage(const MessageRequest& request) {
    const QMutexLocker lock(&m_mutex);
    if (!m_quiet) {
        QString text = request.text;
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        m_print(request.caption + QStringLiteral(": ") + text);
    }
    if (isItemFailurePrompt(request)) {
        ++m_itemFailures;
        return m_continue ? DialogButton::Yes : DialogButton::No;
    }
    for (const Answer& answer : m_answers) {
        if (request.text.startsWith(answer.textStart) && request.buttons.testFlag(answer.button))
            return answer.button;
    }
    for (const DialogButton button : {DialogButton::No, DialogButton::Cancel, DialogButton::Ok}) {
        if (request.buttons.testFlag(button))
            return button;
    }
    return DialogButton::None;
}

FileDialogAnswer ConsoleDialogs::chooseFile(const FileDialogRequest&) {
    return {};
}

void ConsoleDialogs::setContinueAfterItemFailure(bool continueAfterFailure) {
    const QMutexLocker lock(&m_mutex);
    m_continue = continueAfterFailure;
}

void ConsoleDialogs::setAnswer(const QString& textStart, DialogButton answer) {
    const QMutexLocker lock(&m_mutex);
    m_answers.removeIf([&](const Answer& given) { return given.textStart == textStart; });
    m_answers.append({textStart, answer});
}

void ConsoleDialogs::setQuiet(bool quiet) {
    const QMutexLocker lock(&m_mutex);
    m_quiet = quiet;
}

int ConsoleDialogs::itemFailures() const {
    const QMutexLocker lock(&m_mutex);
    return m_itemFailures;
}
