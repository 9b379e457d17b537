#pragma once

#include "DarizState.h"
#include "ParameterRules.h"
#include "ParameterStore.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTime>

class OperatorDialogs;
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

// The parameter pages of the main window. Fills the existing pages of PageControl1 (found by object name) with one
// control per parameter of the catalogue, named after it, plus the derived labels, the unit boxes and the
// linearisation table, and runs their handlers: the derived displays, the input checks, the unit choices and the
// linearisation labels. The controls hold the window's configuration; files, defaults and the device read and write
// go through the store's access functions, and setting a value there runs the same handling as an operator's edit.
class ParameterPages : public QObject, public ParameterStore {
    Q_OBJECT

public:
    ParameterPages(QTabWidget* PageControl1, TDarizState& state, OperatorDialogs& dialogs, QObject* parent = nullptr);
    ~ParameterPages() override;

    int optionIndex(const QString& name) const override;
    void setOptionIndex(const QString& name, int index) override;
    QString optionText(const QString& name) const override;
    QString text(const QString& name) const override;
    void setText(const QString& name, const QString& text) override;
    QTime time(const QString& name) const override;
    void setTime(const QString& name, QTime time) override;
    QDate date(const QString& name) const override;
    void setDate(const QString& name, QDate date) override;
    bool isEnabled(const QString& name) const override;
    void setEnabled(const QString& name, bool enabled) override;
    void setDisplayText(const QString& name, const QString& text) override;

    // Any control, label or box of the pages by object name; nullptr if there is none.
    QWidget* control(const QString& name) const;

    // Brings row 1 of the linearisation table into view (after the factory values are applied).
    void scrollLinearisationToTop();
    // Brings a row of the linearisation table (0 for row 1) into view.
    void showLinearisationRow(int row);

    void UpdateValues() override;
    // Runs the leave check of the edit that has the focus in the pages' window, if it has one.
    void commitPendingEdit() override;
    // Change handler of the ordinary parameter controls: marks the values as modified (unless UpdatingValues is set)
    // and refreshes.
    void UpdateValuesModified();

    // Text of the operation-status panel after an edit.
    static QString modifiedStatusText();

signals:
    // The operation-status text (status-bar panel 1) changed.
    void statusTextChanged(const QString& text);
    // The operator showed (true) or hid the password on the Others page.
    void passwordRevealToggled(bool revealed);

private:
    struct UnitBox {
        QGroupBox* box = nullptr;
        OptionGroup* group = nullptr;
        QList<QRadioButton*> buttons{};
        QList<int> tags{};
    };
    using LeaveCheck = ParameterRules::LeaveCheck;

    void buildControls();
    void buildUnitBoxes();
    void buildLinearisationTable();
    void buildRuntimeRows();
    void buildLayouts();
    void connectHandlers();

    QWidget* page(const QString& name) const;
    OptionGroup* group(const QString& name) const;
    // The control of a parameter (or calibration edit) by name; throws UnknownParameter when there is none.
    QWidget* parameterControl(const QString& name) const;
    QLineEdit* edit(const QString& name) const;
    QLabel* label(const QString& name) const;
    QWidget* box(const QString& name) const;
    void setLabel(const QString& name, const QString& text);

    // Input checks on leaving an edit.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void runLeaveCheck(QLineEdit* edit, LeaveCheck check);
    void CheckEmpty(QLineEdit* sender);
    void CheckEditZero(QLineEdit* sender);
    void CheckEditZero255(QLineEdit* sender);
    void checkKFactor(QLineEdit* edit, OptionGroup* decimals);
    void TotalCheckEdit();
    void FlowrateCheckEdit();
    void FlowmeterCheckEdit();
    void kFactorDecimalsGroupExit(LeaveCheck check);

    // Units.
    void unitButtonToggled(UnitBox& unitBox, QRadioButton* button, bool checked);
    void unitGroupClick(UnitBox& unitBox);
    void SelectUnitButton(UnitBox& unitBox, int index);
    void ApplyConversionToUnitBox(UnitBox& unitBox, int mode);
    void FlowmeterConversionGroupExit();
    void setKFactorVisibility(int mode);

    // Linearisation.
    void LinearisationFactorGroupClick();

    QTabWidget* m_pageControl = nullptr;
    TDarizState& m_state;
    OperatorDialogs& m_dialogs;

    QHash<QString, OptionGroup*> m_groups{};
    QHash<QString, QLineEdit*> m_edits{};
    QHash<QString, QTimeEdit*> m_times{};
    QHash<QString, QDateEdit*> m_dates{};
    QHash<QString, QLabel*> m_labels{};
    QHash<QString, QWidget*> m_boxes{};
    QHash<QObject*, LeaveCheck> m_leaveChecks{};
    UnitBox m_totalUnits{};
    UnitBox m_flowrateUnits{};
    UnitBox m_flowmeterUnits{};
    QScrollArea* m_scrollBox = nullptr;
};
