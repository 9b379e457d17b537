#pragma once

#include "ParameterStore.h"

#include <QList>
#include <QString>
#include <functional>

// Every value of a configuration at one moment, so that an operation can put the store back as it was: each
// parameter's value and enabled state, and the calibration edits. The derived and runtime displays are not kept;
// UpdateValues recomputes the derived ones from the values.
class ParameterSnapshot {
public:
    explicit ParameterSnapshot(const ParameterStore& store);

    // Puts every value back: the unit type, the other option groups, then the edits and pickers. Call it inside a load
    // batch, as a load runs, so that a change of the unit type neither asks its question nor resets the units being
    // put back. With only, just the parameters it accepts are put back, and the calibration edits stay as they are.
    void restore(ParameterStore& store, const std::function<bool(const ParameterDef&)>& only = {}) const;

private:
    QList<ParameterValue> m_values{};
    QList<QPair<ParameterKey, QString>> m_calibrationEdits{};
};
