#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

// The order in which "Write to device" writes the pages and their items, one group writer per page. An item is
// written under its catalogue write label, only while its condition holds.
enum class WriteWhen {
    Always,
    // The unit type is "Hand": the K-factors of the Total and Flow Rate pages are the instrument's own.
    UnitTypeHand,
    // Any other unit type: the flowmeter's unit and K-factor are.
    UnitTypeNotHand,
    // Set by the analog output's "Calibrate" buttons.
    TuneMinCalibrated,
    TuneMaxCalibrated,
    // The data bits choice is enabled: the mode in the configuration is not RTU.
    DatabitsEnabled,
    // Set by the clock button.
    ClockChanged,
    // The password edit is not empty.
    PasswordGiven,
};

struct WriteItem {
    QString control{};
    WriteWhen when = WriteWhen::Always;
    // Not empty: the KFactorPlaceholder goes to the control's register under this label, so the instrument accepts
    // the K-factor decimals that follow whatever K-factor it held before.
    QString placeholderLabel{};
};

struct WriteGroup {
    // Page object name; the group runs only when the page is shown for the model, and makes it the active page.
    QString page{};
    QList<WriteItem> items{};
};

// An item written before the page groups, only while its page is shown.
struct LeadingItem {
    QString page{};
    QString control{};
    // The page becomes the active one and the item is shown while it is written.
    bool shown = false;
};

namespace WriteOrder {

// The pseudo-control of the fifteen linearisation entries, each written after its entry selector.
inline constexpr char linearisationTable[] = "LinearisationTable";
// Written to a K-factor register just before its decimals.
inline constexpr std::uint32_t KFactorPlaceholder = 10000;

// WriteTotalGroup, WriteFlowrateGroup, WriteDisplayGroup, WriteFlowmeterGroup, WriteLinearisationGroup,
// WriteAnalogGroup, WritePulseGroup, WriteModbusGroup, WriteDataloggingGroup, WriteOthersGroup.
const QList<WriteGroup>& groups();

// The communication delay, then the unit type, which decides which K-factors the groups write.
const QList<LeadingItem>& leadingItems();

// The controls whose values a write sends when pageShown tells the pages of the model, whatever the configuration:
// the leading items, every item of a shown page, and the frequency and M-factor edits of the linearisation table.
// The tune values and the clock are not among them: only the window's buttons bring them into a write.
QStringList sentControls(const std::function<bool(const QString& page)>& pageShown);

} // namespace WriteOrder
