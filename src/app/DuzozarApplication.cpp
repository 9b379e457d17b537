#include "DuzozarApplication.h"

#include "OperatorDialogs.h"
#include "ProgramVersion.h"

#include <cstdio>
#include <exception>

DuzozarApplication::DuzozarApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // Only the name: a display name would be appended by the window system to every window title, so message boxes
    // would no longer show their own captions. The display name follows the name.
    setApplicationName(QStringLiteral("Duzozar"));
    setApplicationVersion(versionNumber(ReadFileVersion()));
    // Wayland compositors find the windows' icon and name through the installed desktop entry.
    setDesktopFileName(QStringLiteral(DUZOZAR_DESKTOP_ID));
}

void DuzozarApplication::setOperatorDialogs(OperatorDialogs* dialogs) {
    m_dialogs = dialogs;
}

bool DuzozarApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        showException(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        showException(QStringLiteral("Unknown exception"));
    }
    return false;
}

void DuzozarApplication::showException(const QString& message) {
    if (!m_dialogs) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(applicationDisplayName()), qPrintable(message));
        return;
    }
    m_dialogs->showMessage(MessageRequest{
        .text = message, .caption = applicationDisplayName(), .icon = DialogIcon::Error, .buttons = DialogButton::Ok});
}
