/*
 * Turns dialog requests and their parts into one-line readable text for logs and test failures.
 * toString(MessageRequest) builds on the icon, id and button forms and leaves out statement.
 * toString(FileDialogRequest) lists every field except confirmOverwrite.
 */
#include "OperatorDialogs.h"

#include <QStringList>

QString toString(DialogIcon icon) {
    switch (icon) {
    case DialogIcon::None:
        return QStringLiteral("no icon");
    case DialogIcon::Information:
        return QStringLiteral("information");
    case DialogIcon::Warning:
        return QStringLiteral("warning");
    case DialogIcon::Error:
        return QStringLiteral("error");
    case DialogIcon::Question:
        return QStringLiteral("question");
    }
    // Reached only for a value outside the enumerators, such as one cast from an int. Its number
    // is shown so it can still be identified.
    return QStringLiteral("icon %1").arg(static_cast<int>(icon));
}

QString toString(MessageId id) {
    switch (id) {
    case MessageId::Plain:
        return QStringLiteral("plain");
    case MessageId::ConfirmWrite:
        return QStringLiteral("confirm write");
    case MessageId::ReadAfterConnect:
        return QStringLiteral("read after connect");
    case MessageId::UnknownModel:
        return QStringLiteral("unknown model");
    case MessageId::ContinueAfterItemFailure:
        return QStringLiteral("continue after item failure");
    case MessageId::UnitReset:
        return QStringLiteral("unit reset");
    case MessageId::TakeComparedValues:
        return QStringLiteral("take compared values");
    }
    return QStringLiteral("message %1").arg(static_cast<int>(id));
}

// Names appear in the fixed order OK, Cancel, Yes, No, joined by '/', whatever the order in which
// the flags were set. Yes|No gives "Yes/No"; no flags give "none".
QString buttonsToString(DialogButtons buttons) {
    QStringList names;
    if (buttons.testFlag(DialogButton::Ok))
        names << QStringLiteral("OK");
    if (buttons.testFlag(DialogButton::Cancel))
        names << QStringLiteral("Cancel");
    if (buttons.testFlag(DialogButton::Yes))
        names << QStringLiteral("Yes");
    if (buttons.testFlag(DialogButton::No))
        names << QStringLiteral("No");
    return names.isEmpty() ? QStringLiteral("none") : names.join(QLatin1Char('/'));
}

// Takes its argument by value because replace() edits the string in place. CR, LF and tab become
// their backslash forms, so each request stays on one log line.
static QString escaped(QString text) {
    return text.replace(QLatin1String("\r"), QLatin1String("\\r"))
        .replace(QLatin1String("\n"), QLatin1String("\\n"))
        .replace(QLatin1String("\t"), QLatin1String("\\t"));
}

QString toString(const MessageRequest& request) {
    const QString shown =
        QStringLiteral("message \"%1\" caption \"%2\" icon %3 buttons %4")
            .arg(escaped(request.text), request.caption, toString(request.icon), buttonsToString(request.buttons));
    // A Plain message gets no id suffix; any other id is appended in parentheses, for example "...
    // (confirm write)".
    const QString identified =
        request.id == MessageId::Plain ? shown : QStringLiteral("%1 (%2)").arg(shown, toString(request.id));
    // The details are appended only when present, and are escaped like the text.
    return request.detailedText.isEmpty()
               ? identified
               : QStringLiteral("%1 details \"%2\"").arg(identified, escaped(request.detailedText));
}

QString toString(const FileDialogRequest& request) {
    // The arg() calls run in turn: the three strings fill %1 to %3, then the int fills the lowest
    // marker left, %4, and the last three strings fill %5 to %7.
    return QStringLiteral("%1 dialog \"%2\" filter \"%3\" index %4 extension \"%5\" folder \"%6\" name \"%7\"")
        .arg(request.kind == FileDialogKind::Open ? QStringLiteral("open") : QStringLiteral("save"), request.title,
             request.filter)
        .arg(request.filterIndex)
        .arg(request.defaultExtension, request.initialDirectory, request.initialName);
}
