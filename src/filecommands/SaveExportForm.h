#pragma once

#include <QDialog>
#include <QString>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// What the operator chose in the save/export dialog: the save dialog's default extension (qcf, txt or csv) and
// filter, and for the two exports the company name and device location they carry.
struct SaveExportChoice {
    QString extension{};
    QString filter{};
    bool exporting = false;
    QString companyName{};
    QString deviceLocation{};
};

// "Save or export configuration": the choice between a configuration file and a tab- or semicolon-separated export,
// with the company name and device location that exports carry. It knows nothing of what is saved: "Save
// configuration" hands the choice out with chosen(). Not modal; it is freed when it closes.
class TSaveExportForm : public QDialog {
    Q_OBJECT

public:
    // owner is the main window: the dialog is centred on it.
    explicit TSaveExportForm(QWidget* owner);

    // The choice as the controls show it now.
    SaveExportChoice choice() const;

    // Enables the company and location edits for the two export choices.
    void rbSaveQCFClick();
    void rbExportCSVClick();
    void rbExportTXTClick();
    // Hides the dialog, hands out the choice with chosen(), and closes once the receiver is done.
    void Button1Click();

    QGroupBox* gbSaveConfig = nullptr;
    QLabel* Label1 = nullptr;
    QRadioButton* rbSaveQCF = nullptr;
    QLabel* lblExport = nullptr;
    QRadioButton* rbExportCSV = nullptr;
    QRadioButton* rbExportTXT = nullptr;
    QRadioButton* rbExportPrint = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* tfCompany = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* tfLocation = nullptr;
    QPushButton* Button1 = nullptr;

signals:
    void chosen(const SaveExportChoice& choice);

private:
    void choiceClick();
};
