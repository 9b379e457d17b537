/*
 * Defines the log window, which is also the readout's view: the list chooser, the read/cancel
 * button, saving, the Modbus setup toggle, the header line and the readout text. On its first show
 * it lowers the link to one try per read and scans the lists. The operator's tries come back when
 * the window is hidden other than by the window system, or after the readout if one is still
 * running then. A readout runs inside the read button's click on the GUI thread. Events are
 * dispatched while it waits, so a second click or a close arrives meanwhile and acts through
 * ReadoutInProgress and CancelRequested. UnsavedReadout guards unsaved text when reading again or
 * closing.
 */
#include "LogdataForm.h"

#include "AtomicFileSave.h"
#include "DeviceContext.h"
#include "FollowInstrument.h"
#include "LogListScan.h"
#include "LogReadoutTexts.h"
#include "ModConfigForm.h"
#include "ModbusComponent.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The list panel; the window shows nothing else.
constexpr int PanelWidth = 539;
constexpr int PanelHeight = 486;

const QString kReadCaption = QStringLiteral("Read data");
const QString kCancelCaption = QStringLiteral("Cancel");
const QString kUnsavedText = QStringLiteral("You have not saved your data, would you like to do this now?");
const QString kUnsavedCaption = QStringLiteral("Data not exported");

// Sets the object name and returns the same pointer, so a widget can be created and named in one
// line.
template <typename Widget>
Widget* named(Widget* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

// Qt::Window makes it a separate top-level window even though it has an owner.
TLogdataForm::TLogdataForm(DeviceContext& context, TModbus& modbus, QWidget* owner)
    : QWidget(owner, Qt::Window), m_context(context), m_modbus(modbus) {
    setObjectName(QStringLiteral("LogdataForm"));
    setWindowTitle(QStringLiteral("Duzozar - Logdata"));

    Label1 = named(new QLabel(QStringLiteral("Select a log list to read:"), this), "Label1");
    cbLogLists = named(new QComboBox(this), "cbLogLists");
    // Only the lists themselves can be chosen: a typed text would leave the list to read unclear.
    cbLogLists->setPlaceholderText(QStringLiteral("<< select >>"));
    // While the placeholder shows, currentIndex() is -1, which the read button refuses.
    cbLogLists->setMinimumWidth(180);
    btnReadData = named(new QPushButton(kReadCaption, this), "btnReadData");
    SaveButton = named(new QPushButton(QStringLiteral("&Save log data"), this), "SaveButton");
    SpeedButton1 = named(new QToolButton(this), "SpeedButton1");
    SpeedButton1->setText(QStringLiteral("..."));
    SpeedButton1->setToolTip(QStringLiteral("Show / Hide Modbus Setup"));
    lblHeader = named(new QLineEdit(this), "lblHeader");
    lblHeader->setReadOnly(true);
    Memo3 = named(new QPlainTextEdit(this), "Memo3");
    Memo3->setReadOnly(true);
    Memo3->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo3->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont courier(QStringLiteral("Courier New"));
    courier.setStyleHint(QFont::Monospace);
    Memo3->setFont(courier);

    // initialName starts as "*.csv". Each readout replaces it with a proposed name in its folder,
    // and each accepted save replaces it with the chosen path.
    SaveDialog1 = FileDialogRequest{.kind = FileDialogKind::Save,
                                    .title = QStringLiteral("Logdata - save to file..."),
                                    .filter = QStringLiteral("Comma separated|*.csv|Any file|*.*"),
                                    .defaultExtension = QStringLiteral("csv"),
                                    .initialName = QStringLiteral("*.csv"),
                                    .confirmOverwrite = true};

    auto* choice = new QHBoxLayout;
    choice->addWidget(Label1);
    choice->addWidget(cbLogLists, 1);
    choice->addWidget(btnReadData);
    choice->addWidget(SaveButton);
    choice->addWidget(SpeedButton1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(choice);
    layout->addWidget(lblHeader);
    layout->addWidget(Memo3, 1);

    connect(btnReadData, &QPushButton::clicked, this, &TLogdataForm::btnReadDataClick);
    connect(SaveButton, &QPushButton::clicked, this, &TLogdataForm::Button3Click);
    connect(SpeedButton1, &QToolButton::clicked, this, &TLogdataForm::SpeedButton1Click);
}

void TLogdataForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_disappeared = false;
    // FormShow runs on the first show only. m_disappeared is cleared on every show, so a reopened
    // window no longer restores the tries at the end of a readout.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    FormShow();
}

void TLogdataForm::FormShow() {
    resize(PanelWidth, PanelHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // The tries are saved before they are lowered. restoreTries acts only after this has happened.
    SavedRetryCount = m_context.follow.GetTries();
    m_context.follow.SetTries(1);
    // Each list is scanned with a single try per read.
    cbLogLists->addItems(scanLogLists(m_context));
    ReadoutInProgress = false;
    CancelRequested = false;
}

DialogButton TLogdataForm::ask(const QString& text, const QString& caption, DialogIcon icon) {
    return m_context.dialogs.showMessage(MessageRequest{
        .text = text, .caption = caption, .icon = icon, .buttons = DialogButton::Yes | DialogButton::No});
}

void TLogdataForm::btnReadDataClick() {
    if (cbLogLists->currentIndex() < 0) {
        m_context.dialogs.showMessage(MessageRequest{.text = QStringLiteral("Please select a list to read."),
                                                     .caption = QStringLiteral("Please select a list"),
                                                     .icon = DialogIcon::None,
                                                     .buttons = DialogButton::Ok});
        return;
    }
    // This branch handles a click that arrives while run() waits on a read. Yes sets
    // CancelRequested, which the readout checks after every record.
    if (ReadoutInProgress) {
        if (ask(QStringLiteral("Still reading log data, would you like to abort?"), QStringLiteral("Still reading"),
                DialogIcon::Error) == DialogButton::Yes)
            CancelRequested = true;
        return;
    }
    // With unsaved text, Yes saves instead of reading, and the operator clicks again to read. No
    // reads and replaces the text.
    if (!Memo3->document()->isEmpty() && UnsavedReadout &&
        ask(kUnsavedText, kUnsavedCaption, DialogIcon::Error) == DialogButton::Yes) {
        Button3Click();
        return;
    }
    CancelRequested = false;
    ReadoutInProgress = true;
    btnReadData->setText(kCancelCaption);
    // The clock is the window's m_now, and cancellation is read live from CancelRequested.
    LogReadout readout(m_context, *this, {.now = m_now, .cancelRequested = [this] {
                                              return CancelRequested;
                                          }});
    // The combo position is the list number, because the scan appends one entry per number in
    // order.
    const LogReadoutOutcome outcome = readout.run(cbLogLists->currentIndex(), cbLogLists->currentText());
    ReadoutInProgress = false;
    // The new name keeps the folder of the previous name or save path.
    SaveDialog1.initialName = LogReadoutTexts::proposedFileName(SaveDialog1.initialName, outcome.endText);
    btnReadData->setText(kReadCaption);
    // Marked unsaved even when the readout was abandoned or cancelled.
    UnsavedReadout = true;
    // Closed during the readout: the operator's tries could only come back now that it has ended.
    if (m_disappeared)
        restoreTries();
}

void TLogdataForm::Button3Click() {
    const FileDialogAnswer answer = m_context.dialogs.chooseFile(SaveDialog1);
    if (!answer.accepted)
        return;
    // The path is kept before saving, so a failed save still proposes it next time.
    SaveDialog1.initialName = answer.path;
    QString reason;
    // The file holds the view's text as Latin-1 lines ended by CR LF.
    if (!saveFileAtomically(answer.path, LogReadoutTexts::fileBytes(Memo3->toPlainText()), &reason)) {
        m_context.dialogs.showMessage(
            MessageRequest{.text = QStringLiteral("Unable to save log data to %1.\r\n%2").arg(answer.path, reason),
                           .caption = SaveDialog1.title,
                           .icon = DialogIcon::Error,
                           .buttons = DialogButton::Ok});
        return;
    }
    // Only a successful save clears the unsaved mark.
    UnsavedReadout = false;
}

void TLogdataForm::SpeedButton1Click() {
    // Toggles the setup form: a visible form is hidden, otherwise the Modbus component's setup
    // action runs.
    TModConfigForm* setup = m_modbus.ModConfigForm();
    if (setup && setup->isVisible())
        setup->hide();
    else
        m_modbus.ModbusSetupClick();
}

void TLogdataForm::closeEvent(QCloseEvent* event) {
    if (ReadoutInProgress) {
        // No keeps the window open and the readout running. Yes closes it and cancels the readout,
        // which ends at its next cancel check.
        if (ask(QStringLiteral("This will cancel the reading operation. Do you wish to proceed?"),
                QStringLiteral("Cancel reading"), DialogIcon::Question) != DialogButton::Yes) {
            event->ignore();
            return;
        }
        CancelRequested = true;
    } else if (UnsavedReadout && ask(kUnsavedText, kUnsavedCaption, DialogIcon::Error) == DialogButton::Yes) {
        Button3Click();
    }
    QWidget::closeEvent(event);
}

void TLogdataForm::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A minimised window is hidden by the window system only; it is still open.
    if (event->spontaneous())
        return;
    // During a readout the restore is left to the end of the read button's click.
    m_disappeared = true;
    if (!ReadoutInProgress)
        restoreTries();
    emit disappeared();
}

void TLogdataForm::restoreTries() {
    // Before the first show nothing was saved, so nothing is restored.
    if (m_shownOnce)
        m_context.follow.SetTries(SavedRetryCount);
}

void TLogdataForm::clearReadout() {
    Memo3->clear();
}

void TLogdataForm::appendLine(const QString& line) {
    // Appending lays out only the new line, so a readout of tens of thousands of records stays responsive.
    Memo3->appendPlainText(line);
}

void TLogdataForm::showHeader(const QString& header) {
    lblHeader->setText(header);
}
