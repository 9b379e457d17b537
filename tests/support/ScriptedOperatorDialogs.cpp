/*
 * Answers the program's dialogs from a queue of expected questions, in order, under one mutex.
 * Each question asked is logged and then compared with the front of the queue only. A match takes
 * its answer; a mismatch is noted and the front is dropped anyway, so one stray question costs one
 * expectation and does not shift the whole script. problems() reports those notes together with
 * whatever is still queued.
 */
#include "ScriptedOperatorDialogs.h"

#include <QMutexLocker>

bool ScriptedOperatorDialogs::ExpectedMessage::matches(const MessageRequest& asked) const {
    // An id-only expectation ignores text, caption, icon and buttons entirely.
    if (byIdOnly)
        return asked.id == request.id;
    return asked.text == request.text && asked.caption == request.caption && asked.icon == request.icon &&
           asked.buttons == request.buttons && (request.id == MessageId::Plain || asked.id == request.id);
}

QString ScriptedOperatorDialogs::ExpectedMessage::toString() const {
    return byIdOnly ? QStringLiteral("message of any text (%1)").arg(::toString(request.id)) : ::toString(request);
}

void ScriptedOperatorDialogs::expectMessage(const MessageRequest& request, DialogButton answer) {
    QMutexLocker lock(&m_mutex);
    m_expected.append(ExpectedMessage{.request = request, .answer = answer, .byIdOnly = false});
}

void ScriptedOperatorDialogs::expectMessage(MessageId id, DialogButton answer) {
    QMutexLocker lock(&m_mutex);
    m_expected.append(ExpectedMessage{.request = MessageRequest{.id = id}, .answer = answer, .byIdOnly = true});
}

void ScriptedOperatorDialogs::expectFileDialog(const FileDialogRequest& request, const FileDialogAnswer& answer) {
    QMutexLocker lock(&m_mutex);
    m_expected.append(ExpectedFile{request, answer});
}

DialogButton ScriptedOperatorDialogs::showMessage(const MessageRequest& request) {
    QMutexLocker lock(&m_mutex);
    // Logged before matching, so asked() and messagesShown() include the questions that went
    // wrong.
    m_asked.append(toString(request));
    m_messages.append(request);
    if (!m_expected.isEmpty()) {
        if (const auto* expected = std::get_if<ExpectedMessage>(&m_expected.first())) {
            if (expected->matches(request)) {
                const DialogButton answer = expected->answer;
                m_expected.removeFirst();
                return answer;
            }
            m_problems.append(QStringLiteral("asked %1\n  expected %2").arg(toString(request), expected->toString()));
        } else {
            m_problems.append(QStringLiteral("asked %1\n  expected a file dialog").arg(toString(request)));
        }
        // A mismatched expectation is consumed as well, whether it was a message or a file dialog.
        m_expected.removeFirst();
    } else {
        m_problems.append(QStringLiteral("unexpected %1").arg(toString(request)));
    }
    // The fallback picks the most cautious button offered: Yes|No gets No, Ok|Cancel gets Cancel,
    // and a box with neither gets Ok.
    if (request.buttons.testFlag(DialogButton::No))
        return DialogButton::No;
    if (request.buttons.testFlag(DialogButton::Cancel))
        return DialogButton::Cancel;
    return DialogButton::Ok;
}

FileDialogAnswer ScriptedOperatorDialogs::chooseFile(const FileDialogRequest& request) {
    QMutexLocker lock(&m_mutex);
    m_asked.append(toString(request));
    if (!m_expected.isEmpty()) {
        if (const auto* expected = std::get_if<ExpectedFile>(&m_expected.first())) {
            if (expected->request == request) {
                const FileDialogAnswer answer = expected->answer;
                m_expected.removeFirst();
                return answer;
            }
            m_problems.append(
                QStringLiteral("asked %1\n  expected %2").arg(toString(request), toString(expected->request)));
        } else {
            m_problems.append(QStringLiteral("asked %1\n  expected a message").arg(toString(request)));
        }
        m_expected.removeFirst();
    } else {
        m_problems.append(QStringLiteral("unexpected %1").arg(toString(request)));
    }
    // This empty answer stands for a cancelled dialog when nothing matched.
    return FileDialogAnswer{};
}

QStringList ScriptedOperatorDialogs::asked() const {
    // Copies under the lock, because questions may still arrive from the link's worker thread.
    QMutexLocker lock(&m_mutex);
    return m_asked;
}

QList<MessageRequest> ScriptedOperatorDialogs::messagesShown() const {
    QMutexLocker lock(&m_mutex);
    return m_messages;
}

QStringList ScriptedOperatorDialogs::problems() const {
    QMutexLocker lock(&m_mutex);
    // Works on a copy, so asking for problems leaves the queue and the notes untouched and can be
    // repeated.
    QStringList all = m_problems;
    for (const Expected& expected : m_expected) {
        if (const auto* message = std::get_if<ExpectedMessage>(&expected))
            all.append(QStringLiteral("never asked %1").arg(message->toString()));
        else
            all.append(QStringLiteral("never asked %1").arg(toString(std::get<ExpectedFile>(expected).request)));
    }
    return all;
}
