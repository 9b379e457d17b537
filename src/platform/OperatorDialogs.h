#pragma once

#include <QFlags>
#include <QString>

// Every question the program puts to the operator (message boxes, open and save file dialogs) goes through
// OperatorDialogs. The program installs the Qt implementation; tests install a scripted fake that records each
// question and answers it, so no test ever waits on a real modal window.

enum class DialogIcon { None, Information, Warning, Error, Question };

enum class DialogButton : unsigned { None = 0x00, Ok = 0x01, Cancel = 0x02, Yes = 0x04, No = 0x08 };
Q_DECLARE_FLAGS(DialogButtons, DialogButton)
Q_DECLARE_OPERATORS_FOR_FLAGS(DialogButtons)

// What a message is about, whatever its wording: an answerer that decides without an operator (the command-line
// tool, a test script) decides by it, so that rewording a message changes nothing but what the operator reads.
enum class MessageId {
    // Information and errors, and the window's own questions that only an operator answers.
    Plain,
    // "This will change the configuration in the device.": Yes writes.
    ConfirmWrite,
    // "Found a device!" after identification: Yes reads the instrument's configuration.
    ReadAfterConnect,
    // An instrument with an invalid serial number: Yes configures it as the R410-A.
    UnknownModel,
    // A read or write item failed: Yes passes it over and goes on, No ends the transfer.
    ContinueAfterItemFailure,
    // A unit type change resets the units: Yes changes the type, No keeps the one confirmed before.
    UnitReset,
    // A comparison's other side gives its values to the pages: Yes takes them.
    TakeComparedValues,
};

struct MessageRequest {
    QString text{};
    QString caption{};
    DialogIcon icon = DialogIcon::None;
    DialogButtons buttons = DialogButton::Ok;
    MessageId id = MessageId::Plain;
    // A question's text without the question itself (what was found, what would change), for an answerer that reports
    // its decision instead of asking; empty for a message that asks nothing.
    QString statement{};
    // What the operator may unfold below the text (the box's details): the diagnosis of a failure, whose text stays
    // short; empty for none.
    QString detailedText{};

    bool operator==(const MessageRequest&) const = default;
};

enum class FileDialogKind { Open, Save };

struct FileDialogRequest {
    FileDialogKind kind = FileDialogKind::Open;
    QString title{};
    // Filter in the "Description|*.ext|Description|*.ext" form the operator sees as a list of choices.
    QString filter{};
    int filterIndex = 0;
    QString defaultExtension{};
    QString initialDirectory{};
    QString initialName{};
    // Save dialogs only: ask before replacing an existing file.
    bool confirmOverwrite = true;

    bool operator==(const FileDialogRequest&) const = default;
};

struct FileDialogAnswer {
    bool accepted = false;
    QString path{};
    int filterIndex = 0;
};

class OperatorDialogs {
public:
    virtual ~OperatorDialogs() = default;

    // Shows a modal message and returns the button the operator pressed (one of request.buttons).
    virtual DialogButton showMessage(const MessageRequest& request) = 0;

    // Shows a modal open or save dialog; a cancelled dialog answers accepted == false.
    virtual FileDialogAnswer chooseFile(const FileDialogRequest& request) = 0;
};

// Readable forms for logs and test failure messages.
QString toString(DialogIcon icon);
QString toString(MessageId id);
QString buttonsToString(DialogButtons buttons);
QString toString(const MessageRequest& request);
QString toString(const FileDialogRequest& request);
