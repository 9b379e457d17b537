#pragma once

#include "DeviceContext.h"

#include <QByteArray>
#include <QStringList>

// The names of the instrument's log lists in list-number order, as the log window offers them: an entry's position
// is the number that selects its list. A list that could not be selected or named gets a placeholder ("List 2", by
// its number), so that every later entry still sits at its own number. No reading fails loudly: an instrument whose
// list count cannot be read simply offers no lists.
QStringList scanLogLists(DeviceContext& context);

// A list's name from its descriptor text: the first 16 characters without trailing blanks and control characters.
QString logListName(const QByteArray& descriptor);

// The entry of a list that could not be selected or named.
QString placeholderListName(int list);
