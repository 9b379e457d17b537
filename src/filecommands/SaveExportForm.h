#pragma once

#include <QDialog>

class ConfigurationFiles;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// "Save or export configuration": the choice between a configuration file and a tab- or semicolon-separated export,
// with the company name and device location that exports carry. Not modal; it is freed when it closes.
class TSaveExportForm : public QDialog {
    Q_OBJECT

public:
    // owner is the main window (the dialog is centred on it); files holds the save dialog settings, the save command
    // and the main window's CompanyName and DeviceLocation, which the exports set.
    TSaveExportForm(QWidget* owner, ConfigurationFiles& files);

    // Enables the company and location edits for the two export choices.
    void rbSaveQCFClick();
    void rbExportCSVClick();
    void rbExportTXTClick();
    // Applies the choice to the save dialog, copies company and location for exports, saves, and closes.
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

private:
    void choiceClick();

    ConfigurationFiles& m_files;
    QString& m_companyName;
    QString& m_deviceLocation;
};
