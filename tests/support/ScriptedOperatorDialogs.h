#pragma once

#include "OperatorDialogs.h"

#include <QList>
#include <QMutex>
#include <QStringList>
#include <variant>

// The operator as a script: each expected question is queued with its answer. A question that differs from the
// next expected one, or that comes when nothing is expected, is recorded as a problem and answered with the
// most cautious choice (No, Cancel, or a cancelled file dialog). Tests check problems() once at the end.
// A message is expected by what the operator sees (text, caption, icon and buttons, and the identity when the
// expected request names one other than MessageId::Plain), or by its identity alone, whatever its wording; its details
// are left to messagesShown().
// Thread-safe, since platform errors of the link may be reported from its worker thread.
class ScriptedOperatorDialogs : public OperatorDialogs {
public:
    void expectMessage(const MessageRequest& request, DialogButton answer);
    void expectMessage(MessageId id, DialogButton answer);
    void expectFileDialog(const FileDialogRequest& request, const FileDialogAnswer& answer);

    DialogButton showMessage(const MessageRequest& request) override;
    FileDialogAnswer chooseFile(const FileDialogRequest& request) override;

    // Every question asked so far, in order, in readable form.
    QStringList asked() const;
    // The messages shown so far, in order, whole: what matching leaves aside (the details) can be checked here.
    QList<MessageRequest> messagesShown() const;
    // Unexpected or mismatched questions, and expected questions never asked; empty when the script was followed.
    QStringList problems() const;

private:
    struct ExpectedMessage {
        MessageRequest request;
        DialogButton answer;
        bool byIdOnly;

        bool matches(const MessageRequest& asked) const;
        QString toString() const;
    };
    struct ExpectedFile {
        FileDialogRequest request;
        FileDialogAnswer answer;
    };
    using Expected = std::variant<ExpectedMessage, ExpectedFile>;

    mutable QMutex m_mutex;
    QList<Expected> m_expected;
    QStringList m_asked;
    QList<MessageRequest> m_messages;
    QStringList m_problems;
};
