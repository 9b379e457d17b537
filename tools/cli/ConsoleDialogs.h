#pragma once

#include "OperatorDialogs.h"

#include <QList>
#include <QMutex>
#include <QString>
#include <functional>

// The operator of duzozar-cli is the command line: no question ever waits for an answer. Each message goes to the
// printer as "caption: text" (line breaks as the terminal wants them). A transfer's item-failure prompt is answered
// by the --on-error choice; other questions by the answers a command gives beforehand (by the beginning of their
// text), else by the most cautious choice (No, Cancel, OK). File dialogs are cancelled. Thread-safe, since the link
// may report a platform error from its worker thread.
class ConsoleDialogs : public OperatorDialogs {
public:
    explicit ConsoleDialogs(std::function<void(const QString&)> print);

    DialogButton showMessage(const MessageRequest& request) override;
    FileDialogAnswer chooseFile(const FileDialogRequest& request) override;

    // --on-error: true passes a failed item over, false ends the transfer.
    void setContinueAfterItemFailure(bool continueAfterFailure);
    // The answer to every question whose text begins with textStart.
    void setAnswer(const QString& textStart, DialogButton answer);
    // While quiet, messages are answered but not printed (a scan, where silence is the common case).
    void setQuiet(bool quiet);
    // Item failures prompted for so far.
    int itemFailures() const;

private:
    struct Answer {
        QString textStart;
        DialogButton button;
    };

    mutable QMutex m_mutex;
    std::function<void(const QString&)> m_print;
    bool m_continue = false;
    bool m_quiet = false;
    int m_itemFailures = 0;
    QList<Answer> m_answers;
};
