/*
 * Turns the program's dialog requests into Qt message boxes and file dialogs. showMessage logs
 * each box as one line, builds a box with only the offered standard buttons and maps Qt's answer
 * back, falling back to the most cautious offered button. chooseFile sets up a non-native dialog
 * from the request, converting the pipe-separated filter with toQtNameFilters, and reports the
 * chosen path and filter index.
 */
#include "QtOperatorDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace {

// The final return only answers a value outside the listed enumerators.
QMessageBox::Icon toQtIcon(DialogIcon icon) {
    switch (icon) {
    case DialogIcon::None:
        return QMessageBox::NoIcon;
    case DialogIcon::Information:
        return QMessageBox::Information;
    case DialogIcon::Warning:
        return QMessageBox::Warning;
    case DialogIcon::Error:
        return QMessageBox::Critical;
    case DialogIcon::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

struct ButtonPair {
    DialogButton ours = DialogButton::None;
    QMessageBox::StandardButton qt = QMessageBox::NoButton;
};

// Each pair maps one of our buttons to Qt's; the same table adds the buttons to a box and maps the
// pressed one back.
constexpr ButtonPair buttonPairs[] = {
    {.ours = DialogButton::Ok, .qt = QMessageBox::Ok},
    {.ours = DialogButton::Cancel, .qt = QMessageBox::Cancel},
    {.ours = DialogButton::Yes, .qt = QMessageBox::Yes},
    {.ours = DialogButton::No, .qt = QMessageBox::No},
};

// The most cautious of the offered buttons answers a box closed without a choice.
DialogButton cautiousAnswer(DialogButtons buttons) {
    if (buttons.testFlag(DialogButton::Cancel))
        return DialogButton::Cancel;
    if (buttons.testFlag(DialogButton::No))
        return DialogButton::No;
    return DialogButton::Ok;
}

bool isWildcard(const QString& name) {
    return name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'));
}

} // namespace

QStringList toQtNameFilters(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    // Parts are taken as description/pattern pairs, and a trailing part without its partner is
    // dropped: "Configuration file|*.qcf" gives "Configuration file (*.qcf)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts.at(i).trimmed();
        QStringList patterns;
        for (const QString& pattern : parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            // "*.*" means every file; for Qt it would only match names that contain a dot.
            const QString trimmed = pattern.trimmed();
            patterns << (trimmed == QLatin1String("*.*") ? QStringLiteral("*") : trimmed);
        }
        const QString joined = patterns.join(QLatin1Char(' '));
        // For "All files (*.*)|*.*" the bracketed part is cut off and rewritten, giving "All files
        // (*)".
        if (description.endsWith(QLatin1Char(')')) && description.contains(QLatin1Char('(')))
            filters << description.left(description.lastIndexOf(QLatin1Char('('))).trimmed() +
                           QStringLiteral(" (%1)").arg(joined);
        else
            filters << QStringLiteral("%1 (%2)").arg(description, joined);
    }
    return filters;
}

DialogButton QtOperatorDialogs::showMessage(const MessageRequest& request) {
    QString oneLine = request.text;
    // "\r\n" is replaced first so that it becomes one space, not two.
    oneLine.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(QLatin1Char('\r'), QLatin1Char(' '));
    oneLine.replace(QLatin1Char('\n'), QLatin1Char(' '));
    std::fprintf(m_log, "Message box \"%s\": %s\n", request.caption.toLocal8Bit().constData(),
                 oneLine.toLocal8Bit().constData());
    std::fflush(m_log);
    QMessageBox box(toQtIcon(request.icon), request.caption, request.text, QMessageBox::NoButton,
                    QApplication::activeWindow());
    if (!request.detailedText.isEmpty())
        box.setDetailedText(request.detailedText);
    DialogButtons offered = request.buttons;
    // A request with no buttons still gets an OK button, so the box can be answered.
    if (offered == DialogButton::None)
        offered = DialogButton::Ok;
    for (const ButtonPair& pair : buttonPairs) {
        if (offered.testFlag(pair.ours))
            box.addButton(pair.qt);
    }
    const auto pressed = static_cast<QMessageBox::StandardButton>(box.exec());
    for (const ButtonPair& pair : buttonPairs) {
        // Only an offered button counts; any other result, such as a box closed without a choice,
        // falls through to cautiousAnswer.
        if (pair.qt == pressed && offered.testFlag(pair.ours))
            return pair.ours;
    }
    return cautiousAnswer(offered);
}

FileDialogAnswer QtOperatorDialogs::chooseFile(const FileDialogRequest& request) {
    QFileDialog dialog(QApplication::activeWindow(), request.title, request.initialDirectory);
    const bool save = request.kind == FileDialogKind::Save;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // Overwriting is confirmed only for a save whose request asks for it.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !(save && request.confirmOverwrite));
    const QStringList filters = toQtNameFilters(request.filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        if (request.filterIndex >= 0 && request.filterIndex < filters.size())
            dialog.selectNameFilter(filters.at(request.filterIndex));
    }
    // The default suffix is added to a typed name that has none.
    dialog.setDefaultSuffix(request.defaultExtension);
    // A wildcard "name" such as "*.qcf" only says which files to list; the filter already does that.
    if (!request.initialName.isEmpty() && !isWildcard(request.initialName))
        dialog.selectFile(request.initialName);

    FileDialogAnswer answer;
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return answer;
    answer.accepted = true;
    answer.path = dialog.selectedFiles().constFirst();
    // A selected filter that is not in the list (indexOf gives -1) is reported as 0.
    answer.filterIndex = int(filters.indexOf(dialog.selectedNameFilter()));
    if (answer.filterIndex < 0)
        answer.filterIndex = 0;
    return answer;
}
