#pragma once

#include "OperatorDialogs.h"

// The operator of the command-line probe is the terminal: messages go to stderr as "caption: text" and are
// acknowledged at once; file dialogs are cancelled.
class ConsoleDialogs : public OperatorDialogs {
public:
    DialogButton showMessage(const MessageRequest& request) override;
    FileDialogAnswer chooseFile(const FileDialogRequest& request) override;
};
