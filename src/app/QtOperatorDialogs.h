#pragma once

#include "OperatorDialogs.h"

#include <QStringList>

// The operator's questions as real Qt message boxes and file dialogs, modal over the active window. A file dialog's
// filterIndex counts the description/pattern pairs of its filter from 0, in the request and in the answer.
class QtOperatorDialogs : public OperatorDialogs {
public:
    DialogButton showMessage(const MessageRequest& request) override;
    FileDialogAnswer chooseFile(const FileDialogRequest& request) override;
};

// "Description|*.ext|Description|*.ext" as Qt name filters ("Description (*.ext)"). Patterns separated by ";" become
// one space-separated list, "*.*" becomes "*" (every file); a description that already names its patterns in brackets
// gets the translated patterns instead.
QStringList toQtNameFilters(const QString& filter);
