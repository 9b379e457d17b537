#pragma once

#include <QList>
#include <QString>

// What a parameter box shows beside its number edit: a value label (the edit's value with its decimals, which the
// refresh fills), and a unit label that the refresh fills or that holds a fixed unit text. The pages build their
// labels from it; a comparison shows a value as these labels show it.
struct EditDisplay {
    const char* edit;
    const char* valueLabel;
    const char* unitLabel;
    const char* fixedUnit;
};

namespace EditDisplays {

const QList<EditDisplay>& all();

// The row of the named edit, or nullptr when its box shows nothing beside it.
const EditDisplay* find(const QString& edit);

} // namespace EditDisplays
