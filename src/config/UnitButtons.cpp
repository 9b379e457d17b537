/*
 * Builds, once, the fixed catalogue of the three unit boxes and their radio buttons that
 * UnitButtons::boxes() hands out. Each box takes its buttons from the local helper, which numbers
 * their object names consecutively from a first number. The first numbers chain the three boxes
 * into one series: total 1 to 11 (eleven buttons), flow rate 12 to 30 (nineteen) and flowmeter 31
 * to 40 (ten). Starting a box at another number, or adding a button, can give two buttons the same
 * name unless the later boxes' first numbers move too.
 */
#include "UnitButtons.h"

namespace {

// Names the buttons "RadioButton" plus a running number, in list order. The captions are decoded
// as UTF-8 because some, such as "m³", are not plain ASCII.
QList<UnitButtonDef> buttons(int firstNumber, std::initializer_list<std::pair<const char*, int>> captionsAndTags) {
    QList<UnitButtonDef> result;
    int number = firstNumber;
    for (const auto& [caption, tag] : captionsAndTags)
        result.append(UnitButtonDef{.name = QStringLiteral("RadioButton") + QString::number(number++),
                                    .caption = QString::fromUtf8(caption),
                                    .tag = tag});
    return result;
}

} // namespace

namespace UnitButtons {

const QList<UnitBoxDef>& boxes() {
    // A function-local static is built on the first call only, and every later call returns the
    // same list. Tags decode through UnitButtons::unitIndex and category. For example, "kg" 10207
    // has default flag 1, category 2 (mass) and unit index 7, and flow-rate "rev" 17 has flag 0,
    // category 0 and index 17.
    static const QList<UnitBoxDef> all{
        UnitBoxDef{.boxName = QStringLiteral("TotalUnitGroupBox"),
                   .groupName = QStringLiteral("TotalUnitGroup"),
                   .page = QStringLiteral("TotalSheet"),
                   .columns = 2,
                   .buttons = buttons(1, {{"No unit", 0},
                                          {"L", 10101},
                                          {"m³", 102},
                                          {"US GAL", 103},
                                          {"I GAL", 104},
                                          {"CF", 105},
                                          {"Oil BBL", 106},
                                          {"kg", 10207},
                                          {"ton", 208},
                                          {"lb", 209},
                                          {"US ton", 210}})},
        // The box lists "kg" before "g"; the tags keep the internal order.
        UnitBoxDef{.boxName = QStringLiteral("FlowrateUnitGroupBox"),
                   .groupName = QStringLiteral("FlowrateUnitGroup"),
                   .page = QStringLiteral("FlowrateSheet"),
                   .columns = 3,
                   .buttons = buttons(12, {{"No unit", 0},
                                           {"mL", 101},
                                           {"L", 10102},
                                           {"m³", 103},
                                           {"US GAL", 104},
                                           {"I GAL", 105},
                                           {"CF", 106},
                                           {"Oil BBL", 107},
                                           {"nL", 108},
                                           {"nm³", 109},
                                           {"SCF", 110},
                                           {"mg", 211},
                                           {"kg", 10213},
                                           {"g", 212},
                                           {"ton", 214},
                                           {"lb", 215},
                                           {"US ton", 216},
                                           {"rev", 17},
                                           {"P", 18}})},
        // No "No unit" button: a flowmeter unit of 0 leaves the previous button checked.
        UnitBoxDef{.boxName = QStringLiteral("FlowmeterUnitGroupBox"),
                   .groupName = QStringLiteral("FlowmeterUnitGroup"),
                   .page = QStringLiteral("FlowmeterSheet"),
                   .columns = 2,
                   .buttons = buttons(31, {{"L", 10101},
                                           {"m³", 102},
                                           {"US GAL", 103},
                                           {"I GAL", 104},
                                           {"CF", 105},
                                           {"Oil BBL", 106},
                                           {"kg", 10207},
                                           {"ton", 208},
                                           {"lb", 209},
                                           {"US ton", 210}})},
    };
    // The reference stays valid for the rest of the program, so callers may keep pointers into it.
    return all;
}

} // namespace UnitButtons
