#pragma once

#include "ConfigurationComparison.h"

#include <QString>
#include <QWidget>
#include <memory>

class OperatorDialogs;
class ParameterValues;
class QLabel;
class QPushButton;
class QTableWidget;

// The window of a comparison: the pages' configuration beside another one (the instrument read into a configuration
// of its own, or a file loaded into one), as a table of what differs: page, item, the pages' value and the other
// side's value. A row leads to its item on its page; the table can be exported as text or CSV; the other side's
// values go into the pages only when the operator asks for it.
class TCompareForm : public QWidget {
    Q_OBJECT

public:
    // The configuration compared with the pages: its store, kept alive by owner while this window is open, its model
    // and how the window names it ("Instrument", the file's name).
    struct OtherSide {
        std::shared_ptr<const void> owner{};
        const ParameterStore* store = nullptr;
        QString model{};
        QString name{};
    };

    TCompareForm(ParameterValues& pages, QString pagesModel, OtherSide other, OperatorDialogs& dialogs,
                 QWidget* parent = nullptr);

    // The table's rows as the window shows them, the header row first, fields separated by separator.
    QString tableText(QChar separator) const;
    const ConfigurationComparison& comparison() const { return m_comparison; }

    // Compares again: after the pages changed, and after taking the other side's values.
    void refresh();
    // "Export...": asks for a file and writes the table, tab-separated (.txt) or semicolon-separated (.csv).
    void ExportButtonClick();
    // "Take values": after the operator confirms, every differing setting takes the other side's value.
    void TakeButtonClick();
    // "Go to item": the chosen row's item on its page.
    void GoToButtonClick();

    QLabel* SummaryLabel = nullptr;
    QTableWidget* DifferencesTable = nullptr;
    QPushButton* GoToButton = nullptr;
    QPushButton* ExportButton = nullptr;
    QPushButton* TakeButton = nullptr;
    QPushButton* CloseButton = nullptr;

signals:
    // The operator asked to see an item: its page's object name and its control (empty for a whole page).
    void itemChosen(const QString& page, const QString& control);

private:
    struct Row {
        QString page{};
        QString control{};
        QStringList fields{};
    };

    QList<Row> rows() const;

    ParameterValues& m_pages;
    QString m_pagesModel;
    OtherSide m_other;
    OperatorDialogs& m_dialogs;
    ConfigurationComparison m_comparison{};
    QList<Row> m_rows{};
    bool m_refreshQueued = false;
};
