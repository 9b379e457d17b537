#pragma once

#include "ParameterStore.h"

#include <QHash>

class OperatorDialogs;
struct ParameterDef;
struct TDarizState;
struct UnitBoxDef;

// The configuration as plain values, for code that runs without a window (the command-line tool, device and file
// tests). It starts from the catalogue's initial values and applies the same change handling as the parameter pages:
// the K-factor minimums when a K-factor's decimals change, the unit choices under the unit type (with the unit-reset
// question unless LoadingValues is set), the data bits in RTU mode, the analog filter's 0, the derived displays.
class ParameterValues final : public ParameterStore {
public:
    ParameterValues(TDarizState& state, OperatorDialogs& dialogs);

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
    void UpdateValues() override;
    // Values are taken as they are set; no entry is ever in progress.
    void commitPendingEdit() override {}

private:
    using Value = ParameterValue;
    // A unit box remembers its chosen button apart from the stored index: an index without a button (the flowmeter's
    // "No unit") leaves the previous button chosen.
    struct UnitChoice {
        const UnitBoxDef* box = nullptr;
        int tag = -1;
    };

    Value& value(const QString& name);
    const Value& value(const QString& name) const;
    Value& valueOfKind(const QString& name, bool option);
    const Value& valueOfKind(const QString& name, bool option) const;

    void optionChanged(const QString& name);
    void editChanged(const QString& name);
    void UpdateValuesModified();
    void setUnitIndex(UnitChoice& choice, int unitIndex);
    void ApplyConversionToUnitBox(UnitChoice& choice, int mode);
    void FlowmeterConversionGroupExit();
    void checkKFactor(const QString& editName, int decimalsIndex);

    TDarizState& m_state;
    OperatorDialogs& m_dialogs;
    QHash<QString, Value> m_values{};
    QHash<QString, QString> m_displays{};
    QHash<QString, UnitChoice> m_units{};
};
