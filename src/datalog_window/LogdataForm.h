#pragma once

#include "LogReadout.h"
#include "OperatorDialogs.h"

#include <QDateTime>
#include <QWidget>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TModbus;
struct DeviceContext;

// The data-log window ("Duzozar - Logdata"): offers the instrument's log lists, reads the chosen one record by record
// into its text view, and saves that text. While it is open the link makes one attempt per call (the readout has
// retry rules of its own); the operator's number of tries is back once it has disappeared and no readout runs.
//
// Clicks and closing are processed while a readout waits for the instrument, so both turn into a cancel request
// during a readout: the readout stops after the record it is reading. A window closed meanwhile disappears at once;
// its owner must not destroy it before the readout has returned.
class TLogdataForm : public QWidget, private LogReadoutView {
    Q_OBJECT

public:
    // context: the link, the bus address, the operator's dialogs and the number of tries of the main window;
    // modbus: the Modbus component whose port setup dialog SpeedButton1 shows and hides.
    TLogdataForm(DeviceContext& context, TModbus& modbus, QWidget* owner = nullptr);

    // The clock of the readout texts (the local time unless set).
    void setClock(std::function<QDateTime()> now) { m_now = std::move(now); }

    // Handlers, named after their control and event.
    void FormShow();
    void btnReadDataClick();
    // "&Save log data": asks for a file and saves the text view's lines; a failed save keeps the previous file and
    // shows the system's reason.
    void Button3Click();
    void SpeedButton1Click();

    QLabel* Label1 = nullptr;
    QComboBox* cbLogLists = nullptr;
    QPushButton* btnReadData = nullptr;
    QPushButton* SaveButton = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QLineEdit* lblHeader = nullptr;
    QPlainTextEdit* Memo3 = nullptr;
    FileDialogRequest SaveDialog1{};

    // The link's number of tries when the window opened.
    int SavedRetryCount = 0;
    bool ReadoutInProgress = false;
    bool CancelRequested = false;
    // The text view holds a readout not yet saved.
    bool UnsavedReadout = false;

signals:
    // The window has been closed (or hidden); a readout may still be finishing.
    void disappeared();

protected:
    void showEvent(QShowEvent* event) override;
    // FormClose: during a readout, closing asks to cancel it; an unsaved readout is offered for saving.
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void clearReadout() override;
    void appendLine(const QString& line) override;
    void showHeader(const QString& header) override;

    DialogButton ask(const QString& text, const QString& caption, DialogIcon icon);
    void restoreTries();

    DeviceContext& m_context;
    TModbus& m_modbus;
    std::function<QDateTime()> m_now = [] {
        return QDateTime::currentDateTime();
    };
    bool m_shownOnce = false;
    bool m_disappeared = false;
};
