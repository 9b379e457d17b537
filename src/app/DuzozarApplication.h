#pragma once

#include <QApplication>

class OperatorDialogs;

// The application object. An exception that escapes an event handler is shown to the operator in the standard error
// box (its message text, captioned with the application's title) and the program goes on.
class DuzozarApplication : public QApplication {
    Q_OBJECT

public:
    DuzozarApplication(int& argc, char** argv);

    // The dialogs that show escaped exceptions; not owned. Without them the message goes to standard error.
    void setOperatorDialogs(OperatorDialogs* dialogs);

    bool notify(QObject* receiver, QEvent* event) override;

    // Shows the standard error box for an exception's message.
    void showException(const QString& message);

private:
    OperatorDialogs* m_dialogs = nullptr;
};
