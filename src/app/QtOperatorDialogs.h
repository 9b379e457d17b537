#pragma once

#include "OperatorDialogs.h"

#include <QStringList>
#include <cstdio>

// The operator's questions as real Qt message boxes and file dialogs, modal over the active window. A file dialog's
// filterIndex counts the description/pattern pairs of its filter from 0, in the request and in the answer.
//
// Every message box is also written to a log, one line each: 'Message box "<caption>": <text>'. A technician who
// runs the program from a terminal sees what the operator was told, and the start-up smoke test sees any box at all.
class QtOperatorDialogs : public OperatorDialogs {
public:
    // log: where the boxes are written; not owned.
    explicit QtOperatorDialogs(std::FILE* log = stderr) : m_log(log) {}

    DialogButton showMessage(const MessageRequest& request) override;
    FileDialogAnswer chooseFile(const FileDialogRequest& request) override;

private:
    std::FILE* m_log;
};

// "Description|*.ext|Description|*.ext" as Qt name filters ("Description (*.ext)"). Patterns separated by ";" become
// one space-separated list, "*.*" becomes "*" (every file); a description that already names its patterns in brackets
// gets the translated patterns instead.
QStringList toQtNameFilters(const QString& filter);
