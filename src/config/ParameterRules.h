#pragma once

#include "OperatorDialogs.h"
#include "ParameterKeys.h"
#include "UnitButtons.h"

#include <QList>
#include <QString>
#include <optional>
#include <utility>

class ParameterStore;
struct ParameterDef;

// The rules that keep a configuration consistent, as pure functions: the store (ParameterValues) applies them, and the
// files and the device code read their ranges and texts.
namespace ParameterRules {

// An option index limited to a list of itemCount items: below 0 the first item, past the end the last.
int limitedIndex(int index, int itemCount);

// An edit's value: its text as a decimal integer, 0 when empty or not a number.
qint64 editValue(const QString& text);

// The silent checks when the operator leaves an edit; each returns the text the edit then holds.
// Empty: an empty edit becomes 0.
QString checkedNotEmpty(const QString& text);
// Zero: 0 (or no number) becomes 1.
QString checkedNotZero(const QString& text);
// Zero255: above 255 becomes 255, then as Zero.
QString checkedNotZero255(const QString& text);
// K-factors: with 5 or 6 K-factor decimals the smallest K-factor is 0.0001 (10 or 100 steps); otherwise as Zero.
QString checkedKFactor(const QString& text, int kFactorDecimalsIndex);

// The check that runs when the operator leaves an edit.
enum class LeaveCheck { Empty, Zero, Zero255, TotalKFactor, FlowrateKFactor, FlowmeterKFactor };
// The leave check of a control; none for the edits that keep what was entered, and for every other control.
std::optional<LeaveCheck> leaveCheck(const QString& control);

// The values a number parameter may hold, both ends included.
struct ValueRange {
    qint64 lowest = 0;
    qint64 highest = 0;
    bool contains(qint64 value) const { return value >= lowest && value <= highest; }
};
// The values the pages accept for a number parameter: digits only, so never below 0; no more digits than the edit
// takes, nothing above what its leave check lets stand, and nothing the instrument's register cannot hold. The leave
// checks' lower limits are not part of it: the instrument holds 0 where the checks make 1 (the factory pulse width
// is 0). None for option groups, for the texts and for the pickers.
std::optional<ValueRange> acceptedRange(const ParameterDef& def);

// The analog filter holds 1 where 0 is entered.
QString checkedAnalogFilter(const QString& text);

// The data bits can be chosen only in ASCII mode; RTU always uses 8 bits (index 0).
bool databitsEnabled(int protocolIndex);

// Unit type (FlowmeterConversionGroup) "Hand": the K-factors of the Total and Flow Rate pages are in force instead
// of the flowmeter's.
inline constexpr int kHandConversion = 0;

// Whether a unit button may be chosen under a unit type: "Hand" allows every unit, the automatic modes only their own
// category (volume or mass) and the units without a category.
bool unitAllowed(int tag, int conversionMode);
// The tag of the box's button for an internal unit index; none when the box has no such button.
std::optional<int> tagOfUnitIndex(const UnitBoxDef& box, int unitIndex);
// The unit chosen when a unit type forces a change: the box's default button of that category.
std::optional<int> defaultTag(const UnitBoxDef& box, int conversionMode);

// The question before a unit type change resets the units.
MessageRequest unitResetQuestion();

// The units of the runtime values from the items of their groups: the flow rate's unit and interval ("L / Min",
// "/ Min" for "No unit") and the totals' unit (empty for "No unit"), without padding.
QString rateUnitText(const QString& flowUnitItem, const QString& intervalItem);
QString totalUnitText(const QString& totalUnitItem);

// The value displays computed from the configuration: name and text of every derived label, as the refresh sets
// them. separator is the locale's decimal separator.
QList<std::pair<ParameterKey, QString>> derivedDisplays(const ParameterStore& store, const QString& separator);

// Names of the derived displays, the runtime value displays among them.
const QStringList& displayNames();

// The calibration edits beside the analog tune values: entry fields, not parameters of the instrument.
const QStringList& calibrationEdits();

} // namespace ParameterRules
