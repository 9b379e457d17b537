#pragma once

#include "ParameterKeys.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <stdexcept>

struct ParameterDef;

// One parameter's value as a store keeps it: the field of its kind (index, text, time or date) and its enabled state.
struct ParameterValue {
    const ParameterDef* def = nullptr;
    int index = 0;
    QString text{};
    QTime time{};
    QDate date{};
    bool enabled = true;
};

// A name that is neither a parameter of the catalogue nor one of the displays the store knows, or a parameter asked
// for as the wrong kind (the text of an option group). Always a programming error: a misspelt name in an order list
// must fail a test, never skip an item on a real instrument.
class UnknownParameter : public std::logic_error {
public:
    explicit UnknownParameter(const QString& what);
};

// The configuration as the files, the device code and the rules see it: one value per parameter of the catalogue,
// plus the derived displays computed from them. ParameterValues implements it and is its one home; the window's
// parameter pages only show a ParameterValues. Setting a value runs its change handling: option indices are limited
// to the item list, unit choices follow the unit type, the derived displays are refreshed unless UpdatingValues is
// set. Every call takes a ParameterKey, so a misspelt name does not compile; a key of the wrong kind (a display
// where a parameter is needed, the text of an option group) throws UnknownParameter.
class ParameterStore {
public:
    virtual ~ParameterStore() = default;

    // A batch of changes. Update (a device transfer): changes neither refresh the displays nor mark the values as
    // modified, and UpdateValues returns at once (TDarizState's UpdatingValues). Load (a file, the defaults, a
    // configuration put back): a change of the unit type takes the new type without the unit-reset question
    // (LoadingValues). Read (a device read): both.
    enum class Batch { Update, Load, Read };

    // An open batch; it ends when the scope does, or at end(). Ending clears the batch's states whatever opened them
    // before, as each operation of the window always has.
    class [[nodiscard]] BatchScope {
    public:
        ~BatchScope() { end(); }
        BatchScope(const BatchScope&) = delete;
        BatchScope& operator=(const BatchScope&) = delete;

        void end();
        // Ends the update part only: from here on changes refresh the displays again; a load part goes on.
        void endUpdate();

    private:
        friend class ParameterStore;
        BatchScope(ParameterStore& store, Batch batch);

        ParameterStore& m_store;
        bool m_update = false;
        bool m_load = false;
    };

    // Only the store sets the batch states; callers open a batch and let its scope end it.
    BatchScope beginBatch(Batch batch) { return BatchScope(*this, batch); }

    // Option groups: the selected 0-based index. A negative index selects the first item, a larger one the last.
    virtual int optionIndex(ParameterKey key) const = 0;
    virtual void setOptionIndex(ParameterKey key, int index) = 0;
    // The selected item's text.
    virtual QString optionText(ParameterKey key) const = 0;

    // Number and text edits, and for text() also the derived displays (TotalKFactorValueLabel, MFactorLabel1, ...).
    // Values put in by the program are never cut or refused.
    virtual QString text(ParameterKey key) const = 0;
    virtual void setText(ParameterKey key, const QString& text) = 0;

    virtual QTime time(ParameterKey key) const = 0;
    virtual void setTime(ParameterKey key, QTime time) = 0;
    virtual QDate date(ParameterKey key) const = 0;
    virtual void setDate(ParameterKey key, QDate date) = 0;

    // Whether a parameter takes input now: the data bits are disabled in RTU mode, the clock time until "Reset time".
    // The parameter's own state, whatever its window's: a window disabled for a transfer leaves it as it was.
    virtual bool isEnabled(ParameterKey key) const = 0;
    virtual void setEnabled(ParameterKey key, bool enabled) = 0;

    // The runtime value displays (FlowrateValueLabel, TotalUnitLabel, ...) are filled by the runtime readout.
    virtual void setDisplayText(ParameterKey key, const QString& text) = 0;

    // Recomputes every derived display from the values. Returns at once while UpdatingValues is set.
    virtual void UpdateValues() = 0;

    // Ends the operator's entry in progress as if the operator had left the edit: its check runs now. Call it before
    // the values are saved, exported or written to the instrument, since the operator may have gone on from the
    // edit straight to another window, which runs no check.
    virtual void commitPendingEdit() = 0;

protected:
    // The batch states the store keeps (UpdatingValues and LoadingValues).
    virtual void setUpdating(bool updating) = 0;
    virtual void setLoading(bool loading) = 0;
};
