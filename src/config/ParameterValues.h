#pragma once

#include "ParameterStore.h"

#include <QHash>
#include <QObject>

class OperatorDialogs;
struct ParameterDef;
struct TDarizState;
struct UnitBoxDef;

// The configuration: one value per parameter of the catalogue, the derived displays and the unit boxes' choices,
// and all their change handling: the K-factor minimums when a K-factor's decimals change, the unit choices under the
// unit type (with the unit-reset question unless LoadingValues is set), the data bits in RTU mode, the analog filter's
// 0, the derived displays. Files, defaults, the device and the operator's edits all change it here; the parameter
// pages of the window only show it, and learn of every change through changed().
class ParameterValues final : public QObject, public ParameterStore {
    Q_OBJECT

public:
    ParameterValues(TDarizState& state, OperatorDialogs& dialogs, QObject* parent = nullptr);

    int optionIndex(ParameterKey key) const override;
    void setOptionIndex(ParameterKey key, int index) override;
    QString optionText(ParameterKey key) const override;
    QString text(ParameterKey key) const override;
    void setText(ParameterKey key, const QString& text) override;
    QTime time(ParameterKey key) const override;
    void setTime(ParameterKey key, QTime time) override;
    QDate date(ParameterKey key) const override;
    void setDate(ParameterKey key, QDate date) override;
    bool isEnabled(ParameterKey key) const override;
    void setEnabled(ParameterKey key, bool enabled) override;
    void setDisplayText(ParameterKey key, const QString& text) override;
    void UpdateValues() override;
    // Asks the views to end the operator's entry in progress (pendingEditCommitRequested); without a view no entry
    // is ever in progress.
    void commitPendingEdit() override;

    // The chosen button of the unit box whose index group is unitGroup: its tag, or -1 when none is chosen. A unit
    // index without a button (the flowmeter's "No unit") leaves the previous button chosen.
    int unitTag(const QString& unitGroup) const;

    // The operator left an entry: runs the edit's leave check, or for a K-factor decimals group the check of its
    // K-factor, which also marks the values as modified.
    void leaveEntry(const QString& name);

signals:
    // A parameter's value or enabled state, a display's text or a unit box's choice (named by its index group)
    // changed.
    void changed(const QString& name);
    // A change of a parameter that refreshes the displays, outside UpdatingValues: the values now differ from the
    // instrument's and the files'.
    void modified();
    // The values are about to leave the program: a view ends the operator's entry in progress now.
    void pendingEditCommitRequested();

protected:
    void setUpdating(bool updating) override;
    void setLoading(bool loading) override;

private:
    using Value = ParameterValue;
    struct UnitChoice {
        const UnitBoxDef* box = nullptr;
        int tag = -1;
    };

    Value& value(const QString& name);
    const Value& value(const QString& name) const;
    Value& valueOfKind(const QString& name, bool option);
    const Value& valueOfKind(const QString& name, bool option) const;

    void optionChanged(const QString& name);
    void UpdateValuesModified();
    void setUnitTag(UnitChoice& choice, int tag);
    void ApplyConversionToUnitBox(UnitChoice& choice, int mode);
    // False when the operator kept the unit type in force.
    bool FlowmeterConversionGroupExit();
    void checkKFactor(const ParameterDef& decimalsGroup);

    TDarizState& m_state;
    OperatorDialogs& m_dialogs;
    QHash<QString, Value> m_values{};
    QHash<QString, QString> m_displays{};
    QHash<QString, UnitChoice> m_units{};
};
