#pragma once

#include "ParameterValues.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTime>

class OptionGroup;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QScrollArea;
class QTabWidget;
class QTimeEdit;
class QWidget;

// The parameter pages of the main window, a view of the configuration in ParameterValues. Fills the existing pages of
// PageControl1 (found by object name) with one control per parameter of the catalogue, named after it, plus the
// derived labels, the unit boxes and the linearisation table. The controls show the store's values and follow its
// changes; the operator's edits go to the store, which runs their handling. What is about the widgets alone stays
// here: the leave checks run when the focus leaves an edit, the layout, the K-factor boxes shown for the unit type,
// and scrolling the linearisation table.
class ParameterPages : public QObject {
    Q_OBJECT

public:
    ParameterPages(QTabWidget* PageControl1, ParameterValues& store, QObject* parent = nullptr);
    ~ParameterPages() override;

    // The configuration the pages show.
    ParameterValues& store() const { return m_store; }

    // Any control, label or box of the pages by object name; nullptr if there is none.
    QWidget* control(const QString& name) const;

    // Brings row 1 of the linearisation table into view (after the factory values are applied).
    void scrollLinearisationToTop();
    // Brings a row of the linearisation table (0 for row 1) into view.
    void showLinearisationRow(int row);

    // Text of the operation-status panel after an edit.
    static QString modifiedStatusText();

signals:
    // The operation-status text (status-bar panel 1) changed.
    void statusTextChanged(const QString& text);
    // The operator showed (true) or hid the password on the Others page.
    void passwordRevealToggled(bool revealed);

private:
    struct UnitBox {
        QString groupName{};
        QGroupBox* box = nullptr;
        QList<QRadioButton*> buttons{};
        QList<int> tags{};
    };

    void buildControls();
    void buildUnitBoxes();
    void buildLinearisationTable();
    void buildRuntimeRows();
    void buildLayouts();
    void connectHandlers();

    QWidget* page(const QString& name) const;
    OptionGroup* group(const QString& name) const;
    QLineEdit* edit(const QString& name) const;
    QWidget* box(const QString& name) const;

    // Shows the store's value of a parameter, display or unit box, without handing it back to the store.
    void show(const QString& name);
    void showAll();
    void showUnitBox(UnitBox& unitBox);
    void showConversion(int mode);

    // The operator's changes, handed to the store.
    void unitButtonToggled(UnitBox& unitBox, QRadioButton* button, bool checked);

    // Leave checks: the focus leaving an edit (or a K-factor decimals group) ends the operator's entry.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void commitPendingEdit();

    QTabWidget* m_pageControl = nullptr;
    ParameterValues& m_store;
    // Set while the pages show the store's values: the controls' change signals are then not the operator's.
    bool m_showing = false;

    QHash<QString, OptionGroup*> m_groups{};
    QHash<QString, QLineEdit*> m_edits{};
    QHash<QString, QTimeEdit*> m_times{};
    QHash<QString, QDateEdit*> m_dates{};
    QHash<QString, QLabel*> m_labels{};
    QHash<QString, QWidget*> m_boxes{};
    QHash<QObject*, QString> m_leaveChecks{};
    QList<UnitBox> m_unitBoxes{};
    QScrollArea* m_scrollBox = nullptr;
};
