#pragma once

#include "OperatorDialogs.h"

#include <QMap>
#include <QMutex>
#include <QString>
#include <functional>

// The operator of duzozar-cli is the command line: no question ever waits for an answer. A message goes to the
// printer as "caption: text" (line breaks as the terminal wants them). A question is decided by its identity, never
// by its wording: a transfer's item-failure prompt by the --on-error choice, other questions by the answers a
// command gives beforehand, else by the most cautious choice (No, Cancel). It is printed as what was decided,
// "caption: statement (decision)" on one line, not as a question still open. File dialogs are cancelled.
// Thread-safe, since the link may report a platform error from its worker thread.
class ConsoleDialogs : public OperatorDialogs {
public:
    explicit ConsoleDialogs(std::function<void(const QString&)> print);

    DialogButton showMessage(const MessageRequest& request) override;
    FileDialogAnswer chooseFile(const FileDialogRequest& request) override;

    // --on-error: true passes a failed item over, false ends the transfer.
    void setContinueAfterItemFailure(bool continueAfterFailure);
    // The answer to every question of this identity, and the words that say what the run does then ("not reading
    // its configuration").
    void setAnswer(MessageId question, DialogButton answer, const QString& decision);
    // While quiet, messages are answered but not printed (a scan, where silence is the common case).
    void setQuiet(bool quiet);
    // Item failures prompted for so far.
    int itemFailures() const;

private:
    struct Answer {
        DialogButton button;
        QString decision;
    };

    mutable QMutex m_mutex;
    std::function<void(const QString&)> m_print;
    bool m_quiet = false;
    int m_itemFailures = 0;
    QMap<MessageId, Answer> m_answers;
};

// The command line's answers to the device code's questions, as the commands give them.
namespace CliAnswers {

// After identification: the window's offer to read the configuration is declined, whatFollows saying what the command
// does instead, and an instrument of unknown model is not configured as the R410-A.
void identification(ConsoleDialogs& dialogs, const QString& whatFollows);
// write-config confirms the write.
void write(ConsoleDialogs& dialogs);

} // namespace CliAnswers
