#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class ParameterStore;
struct ParameterDef;

// One configuration of a comparison: its store and the model whose pages it has ("R412-A-LP"). A model the catalogue
// does not know has no pages.
struct ComparedSide {
    const ParameterStore& store;
    QString model{};
};

// An item's value as the pages show it (decimals, separator and unit, a password masked) and as the store holds it
// (an option's index, an edit's text, a time as HH:mm).
struct ComparedValue {
    QString shown{};
    QString raw{};
};

// An item whose value differs between the two sides.
struct ItemDifference {
    // The page's object name and its tab caption.
    QString page{};
    QString pageCaption{};
    // The parameter's control name, for finding it on its page.
    QString control{};
    // The item as the operator knows it: "Total - K-Factor".
    QString label{};
    ComparedValue first{};
    ComparedValue second{};
};

// A page that only one of the two models shows, with the items on it, which the other side does not have at all.
struct OneSidedPage {
    enum class Side { First, Second };
    Side side = Side::First;
    QString page{};
    QString pageCaption{};
    QStringList labels{};
};

// What differs between two configurations: the identity items (model, firmware version, serial number) apart from
// the settings, and the pages only one side has. Items are listed in page order, as the pages show them.
struct ConfigurationComparison {
    QList<ItemDifference> identity{};
    QList<ItemDifference> settings{};
    QList<OneSidedPage> oneSidedPages{};

    bool equal() const { return identity.isEmpty() && settings.isEmpty() && oneSidedPages.isEmpty(); }
};

namespace ConfigurationCompare {

// Compares every item of the instrument's configuration that both sides have. Values the instrument stores alike are
// equal whatever their text ("007" and "7", "1000000" and "01000000" for an M-factor of 1.000000); the stores' rules
// have already put in the units their conversion modes imply. separator is the decimal separator of the shown values.
ConfigurationComparison compare(const ComparedSide& first, const ComparedSide& second, const QString& separator);

// Puts the other side's value of every differing setting into the store, as a load puts values in (the unit type
// before the units, the choices before the edits), then refreshes its displays. Identity items stay as they are.
void takeSettings(const ConfigurationComparison& comparison, const ParameterStore& from, ParameterStore& into);

// The items a comparison looks at: the instrument's configuration and identity, as the files carry them. The
// instrument's clock and the calibration entries are no configuration.
bool isCompared(const ParameterDef& def);
// The identity items: model, firmware version and serial number.
bool isIdentity(const ParameterDef& def);
// "Total - K-Factor", as a transfer report names the item; a linearisation entry by its column and row
// ("Linearization - M-Factor 3").
QString itemLabel(const ParameterDef& def);

} // namespace ConfigurationCompare
