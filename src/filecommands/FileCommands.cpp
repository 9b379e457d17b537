// The file buttons of the main window.
#include "ConfigurationFiles.h"
#include "DarizState.h"
#include "ParameterPages.h"
#include "SaveExportForm.h"

#include <QCoreApplication>

namespace {

// Caption of both default-configuration questions, the one before loading and the one before
// saving.
const QString kDefaultCaption = QStringLiteral("Default configuration");

// The first line is the message operators know; the system's reason follows so a full disk or a missing permission
// can be told apart.
QString withReason(const QString& message, const QString& reason) {
    // An empty reason leaves the message unchanged. Otherwise the reason goes on its own line, as
    // in "Unable to save configuration.\r\nNo space left on device".
    return reason.isEmpty() ? message : message + QStringLiteral("\r\n") + reason;
}

// The keys of a loaded file that did not go in as the file holds them: the missing ones by section, then each value
// that was replaced or, for a text, kept though the instrument cannot take it.
QString loadedWithFindingsText(const QList<FileKeyFinding>& findings) {
    // missing gets one line per run of missing keys from the same section. values gets one line
    // per value finding.
    QStringList missing;
    QStringList values;
    // This is the section of the latest missing line. It changes only on a missing finding, so
    // value findings in between do not split a section's line: missing [A] x, a value finding,
    // then missing [A] y gives "[A] x, y".
    QString section;
    for (const FileKeyFinding& finding : findings) {
        const QString key = QStringLiteral("[%1] %2").arg(finding.section, finding.key);
        if (finding.problem != FileKeyFinding::Problem::Missing) {
            // Any problem other than NotANumber is a range fault, shown with the accepted range
            // text the finding carries.
            const QString fault = finding.problem == FileKeyFinding::Problem::NotANumber
                                      ? QStringLiteral("not a number")
                                      : QStringLiteral("outside ") + finding.accepted;
            // Each line reads "[section] key=fileValue (fault): outcome". When taken equals the
            // file value, the text went in unchanged; otherwise the line shows the value that
            // replaced it.
            values << QStringLiteral("%1=%2 (%3): %4")
                          .arg(key, finding.fileValue, fault,
                               finding.taken == finding.fileValue ? QStringLiteral("kept, the device cannot take it")
                                                                  : QStringLiteral("now ") + finding.taken);
        } else if (finding.section == section) {
            // The key joins the line of the previous missing key in the same section, as in "[S]
            // a, b".
            missing.last() += QStringLiteral(", ") + finding.key;
        } else {
            // A missing key in a new section starts a new line, headed by that section.
            section = finding.section;
            missing << key;
        }
    }
    // The headline matches the plain success message. Each non-empty list follows under its own
    // heading, after a blank line.
    QString text = QStringLiteral("Loaded configuration.");
    if (!missing.isEmpty())
        text += QStringLiteral("\r\n\r\nMissing from the file, set to their default values:\r\n") +
                missing.join(QStringLiteral("\r\n"));
    if (!values.isEmpty())
        text += QStringLiteral("\r\n\r\nValues the pages do not accept:\r\n") + values.join(QStringLiteral("\r\n"));
    return text;
}

} // namespace

// m_files does the reading and writing on the same state, store and dialogs. This object adds the
// operator dialogs and the scroll reset.
ConfigurationFiles::ConfigurationFiles(QWidget* window, TDarizState& state, ParameterPages& pages,
                                       OperatorDialogs& dialogs, Environment environment, QObject* parent)
    : QObject(parent), m_window(window), m_state(state), m_pages(pages), m_dialogs(dialogs),
      m_files(state, pages.store(), dialogs, std::move(environment)) {
    // Pairs of description and pattern, separated by "|".
    const QString filter = QStringLiteral("Configuration (*.qcf)|*.qcf|All files (*.*)|*.*");
    OpenDialog1 = FileDialogRequest{.kind = FileDialogKind::Open,
                                    .title = QStringLiteral("Load Unit Values from file..."),
                                    .filter = filter,
                                    .defaultExtension = QStringLiteral("qcf")};
    // saveAs later replaces the extension, filter and initial name. Saving asks before it
    // overwrites an existing file.
    SaveDialog1 = FileDialogRequest{.kind = FileDialogKind::Save,
                                    .title = QStringLiteral("Save Unit Values to file..."),
                                    .filter = filter,
                                    .defaultExtension = QStringLiteral("qcf"),
                                    .confirmOverwrite = true};
}

// Application name as caption, no icon and a single OK button.
void ConfigurationFiles::showPlainMessage(const QString& text) {
    m_dialogs.showMessage(MessageRequest{.text = text,
                                         .caption = QCoreApplication::applicationName(),
                                         .icon = DialogIcon::None,
                                         .buttons = DialogButton::Ok});
}

// Every read through this object, whatever its result, leaves the linearisation page scrolled to
// the top.
ParameterFileRead ConfigurationFiles::ReadParameterFile(const QString& path, const QString& expectedName,
                                                        bool isDefault, QList<FileKeyFinding>* findings) {
    const ParameterFileRead result = m_files.ReadParameterFile(path, expectedName, isDefault, findings);
    m_pages.scrollLinearisationToTop();
    return result;
}

void ConfigurationFiles::SetFactoryValues() {
    m_files.SetFactoryValues();
    m_pages.scrollLinearisationToTop();
}

// Only Loaded counts as success; Refused and Stopped both give false.
bool ConfigurationFiles::LoadDefaultFile(const QString& name) {
    return loadDefault(name) == ParameterFileRead::Loaded;
}

// Like ReadParameterFile, this delegates to m_files and then resets the linearisation page's
// scroll.
ParameterFileRead ConfigurationFiles::loadDefault(const QString& name) {
    const ParameterFileRead result = m_files.loadDefault(name);
    m_pages.scrollLinearisationToTop();
    return result;
}

void ConfigurationFiles::LoadConfigButtonClick() {
    // The initial name is reset on every open, so the dialog starts on the qcf pattern rather than
    // the last chosen file.
    OpenDialog1.initialName = QStringLiteral("*.qcf");
    const FileDialogAnswer answer = m_dialogs.chooseFile(OpenDialog1);
    if (!answer.accepted)
        return;
    QList<FileKeyFinding> findings;
    // The expected name is the current model's DefaultConfigName, so a file whose identity differs
    // comes back Refused.
    switch (ReadParameterFile(answer.path, m_state.DefaultConfigName, false, &findings)) {
    case ParameterFileRead::Loaded:
        // The displays are refreshed before the message, so the pages already show the loaded
        // values while it is open.
        m_pages.store().UpdateValues();
        // Findings turn the plain confirmation into a warning that lists them.
        if (findings.isEmpty())
            showPlainMessage(QStringLiteral("Loaded configuration."));
        else
            m_dialogs.showMessage(MessageRequest{.text = loadedWithFindingsText(findings),
                                                 .caption = QCoreApplication::applicationName(),
                                                 .icon = DialogIcon::Warning,
                                                 .buttons = DialogButton::Ok});
        break;
    case ParameterFileRead::Refused:
        showPlainMessage(QStringLiteral("Selected file is not valid for this model."));
        break;
    // Nothing more to show here: the read has already told the operator which time was wrong.
    case ParameterFileRead::Stopped:
        break;
    }
}

void ConfigurationFiles::FactoryConfigButtonClick() {
    SetFactoryValues();
}

void ConfigurationFiles::LoadDefaultButtonClick() {
    // With DeviceMode at -1 the button does nothing, not even the question.
    if (m_state.DeviceMode == -1)
        return;
    const DialogButton answer = m_dialogs.showMessage(
        MessageRequest{.text = QStringLiteral("Load the default configuration for this model?\r\nYour current "
                                              "configuration will be lost."),
                       .caption = kDefaultCaption,
                       .icon = DialogIcon::Question,
                       .buttons = DialogButton::Yes | DialogButton::No});
    if (answer != DialogButton::Yes)
        return;
    // The default file of the current model is loaded with the same result cases as a file load,
    // but with no findings list.
    switch (loadDefault(m_state.DefaultConfigName)) {
    case ParameterFileRead::Loaded:
        m_pages.store().UpdateValues();
        showPlainMessage(QStringLiteral("Loaded default configuration for this model."));
        break;
    case ParameterFileRead::Refused:
        showPlainMessage(QStringLiteral("Unable to load default configuration for this model."));
        break;
    case ParameterFileRead::Stopped:
        break;
    }
}

void ConfigurationFiles::SaveDefaultButtonClick() {
    // A value still being edited is committed first, so the saved default holds what the operator
    // sees.
    m_pages.store().commitPendingEdit();
    const DialogButton answer = m_dialogs.showMessage(MessageRequest{
        .text = QStringLiteral("Save current (offline) configuration as default configuration for this model?\r\n"
                               "This configuration will be loaded after (offline) model selection and restored when "
                               "you press the \"Default Config.\" button."),
        .caption = kDefaultCaption,
        .icon = DialogIcon::Question,
        .buttons = DialogButton::Yes | DialogButton::No});
    if (answer != DialogButton::Yes)
        return;
    QString reason;
    // On failure, reason receives the system's explanation and is shown under the message.
    if (!SaveDefaultFile(m_state.DefaultConfigName, &reason)) {
        showPlainMessage(withReason(QStringLiteral("Unable to save default configuration for this model."), reason));
        return;
    }
    m_pages.store().UpdateValues();
    showPlainMessage(QStringLiteral("Saved new default configuration for this model."));
}

void ConfigurationFiles::SaveConfigButtonNewClick() {
    // The form is parented to the main window, which lets closeSaveExportDialogs find it. It
    // deletes itself on close, so no pointer is kept here.
    auto* form = new TSaveExportForm(m_window);
    connect(form, &TSaveExportForm::chosen, this, &ConfigurationFiles::saveAs);
    form->show();
    // Lets the pending events of the newly shown form be handled before the handler returns.
    QCoreApplication::processEvents();
}

void ConfigurationFiles::closeSaveExportDialogs() {
    // Closing each form also frees it, because the form sets WA_DeleteOnClose.
    for (TSaveExportForm* form : m_window->findChildren<TSaveExportForm*>())
        form->close();
}

void ConfigurationFiles::saveAs(const SaveExportChoice& choice) {
    // For example, a csv choice gives extension "csv" and initial name "*.csv", and with them the
    // ";" separator in SaveConfigButtonClick.
    SaveDialog1.defaultExtension = choice.extension;
    SaveDialog1.initialName = QStringLiteral("*.") + choice.extension;
    SaveDialog1.filter = choice.filter;
    // Only exports overwrite the company and location in the state; a qcf save keeps the ones set
    // before.
    if (choice.exporting) {
        m_state.CompanyName = choice.companyName;
        m_state.DeviceLocation = choice.deviceLocation;
    }
    SaveConfigButtonClick();
}

void ConfigurationFiles::SaveConfigButtonClick() {
    m_pages.store().commitPendingEdit();
    // Modes 0 and -1 keep the initial name set before. Otherwise the mode is padded to seven
    // digits: 1234 + 10000000 = 10001234, which drops its leading 1 to give "s-n0001234". qint64
    // keeps the addition from overflowing int.
    if (m_state.DeviceMode != -1 && m_state.DeviceMode != 0)
        SaveDialog1.initialName = QStringLiteral("s-n") + QString::number(qint64{m_state.DeviceMode} + 10000000).mid(1);
    // The separator follows the dialog's default extension: "=" for qcf, tab for txt and ";" for
    // csv. Without a prior saveAs the extension stays qcf.
    QString separator = QStringLiteral("=");
    if (SaveDialog1.defaultExtension == QStringLiteral("txt"))
        separator = QStringLiteral("\t");
    else if (SaveDialog1.defaultExtension == QStringLiteral("csv"))
        separator = QStringLiteral(";");
    const FileDialogAnswer answer = m_dialogs.chooseFile(SaveDialog1);
    if (!answer.accepted)
        return;
    QString reason;
    // isDefault is false, so the written file includes the bus settings, password and identity
    // texts that default files leave out.
    if (WriteParameterFile(answer.path, m_state.DefaultConfigName, separator, false, &reason))
        showPlainMessage(QStringLiteral("Saved configuration."));
    else
        showPlainMessage(withReason(QStringLiteral("Unable to save configuration."), reason));
}
