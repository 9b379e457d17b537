/*
 * Converts between a parameter store's typed values and plain text keyed by control name, so tests
 * can set, save and compare whole configurations as strings. pageValue and setPageValue choose a
 * conversion from the catalogue's kind for the name. They use the same formats in both directions:
 * a decimal index, raw text, "HH:mm:ss" and ISO dates. As a result, text read by one can be
 * written back by the other. fileValues builds a name-to-text map over the file layout's entries.
 * applyChangedConfiguration writes the fixed list from changedConfiguration into a store inside a
 * load batch. pagesDifferFromStore walks the pages' widgets against their store and reports each
 * disagreement as one line.
 */
#include "PageValues.h"

#include "FileLayout.h"
#include "OptionGroup.h"
#include "ParameterCatalogue.h"
#include "ParameterPages.h"
#include "ParameterRules.h"
#include "ParameterStore.h"
#include "UnitButtons.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimeEdit>
#include <QVariant>

// The kind comes from the catalogue entry for the name, and find's result is dereferenced
// directly, so the name must be one the catalogue holds. Edits of both kinds are returned as their
// stored text, unchanged.
QString pageValue(const ParameterStore& store, const QString& name) {
    switch (ParameterCatalogue::find(name)->kind) {
    case ParameterKind::OptionGroup:
        // An option group is reported by its selected index as a decimal number, for example index
        // 3 gives "3".
        return QString::number(store.optionIndex(ParameterKey::fromName(name)));
    case ParameterKind::NumberEdit:
    case ParameterKind::TextEdit:
        return store.text(ParameterKey::fromName(name));
    case ParameterKind::TimePicker:
        // This is the same format setPageValue parses, so a time such as 07:45:00 survives the
        // round trip through text.
        return store.time(ParameterKey::fromName(name)).toString(QStringLiteral("HH:mm:ss"));
    case ParameterKind::DatePicker:
        return store.date(ParameterKey::fromName(name)).toString(Qt::ISODate);
    }
    // Reached only when the kind matches none of the cases above; the caller then gets an empty
    // string.
    return {};
}

// Inverse of pageValue for each kind. QString::toInt yields 0 for text that is not a number, so
// such text selects index 0. A time that does not fit "HH:mm:ss" parses to an invalid QTime, and a
// date that is not ISO parses to an invalid QDate.
void setPageValue(ParameterStore& store, const QString& name, const QString& value) {
    switch (ParameterCatalogue::find(name)->kind) {
    case ParameterKind::OptionGroup:
        store.setOptionIndex(ParameterKey::fromName(name), value.toInt());
        break;
    case ParameterKind::NumberEdit:
    case ParameterKind::TextEdit:
        store.setText(ParameterKey::fromName(name), value);
        break;
    case ParameterKind::TimePicker:
        store.setTime(ParameterKey::fromName(name), QTime::fromString(value, QStringLiteral("HH:mm:ss")));
        break;
    case ParameterKind::DatePicker:
        store.setDate(ParameterKey::fromName(name), QDate::fromString(value, Qt::ISODate));
        break;
    }
}

// Keys are the parameter names listed by FileLayout::entries. A QMap keeps them sorted by name, so
// two results compare key by key with one == and a name listed twice appears once.
QMap<QString, QString> fileValues(const ParameterStore& store) {
    QMap<QString, QString> values;
    for (const FileEntry& entry : FileLayout::entries())
        values.insert(entry.parameter->name, pageValue(store, entry.parameter->name));
    return values;
}

// The list is built by the lambda on the first call only; every later call returns a reference to
// that same static list.
const QList<NamedValue>& changedConfiguration() {
    static const QList<NamedValue> values = [] {
        QList<NamedValue> v{
            // The conversion mode first: in "Hand" every unit may be chosen.
            {QStringLiteral("FlowmeterConversionGroup"), QStringLiteral("0")},
            {QStringLiteral("TotalUnitGroup"), QStringLiteral("3")},
            {QStringLiteral("TotalDecimalsGroup"), QStringLiteral("2")},
            {QStringLiteral("TotalKFactorDecimalsGroup"), QStringLiteral("3")},
            {QStringLiteral("TotalKFactorEdit"), QStringLiteral("12345")},
            {QStringLiteral("TotalMultiplyGroup"), QStringLiteral("2")},
            {QStringLiteral("FlowrateUnitGroup"), QStringLiteral("4")},
            {QStringLiteral("FlowrateIntervalGroup"), QStringLiteral("2")},
            {QStringLiteral("FlowrateDecimalsGroup"), QStringLiteral("1")},
            {QStringLiteral("FlowrateKFactorDecimalsGroup"), QStringLiteral("2")},
            {QStringLiteral("FlowrateKFactorEdit"), QStringLiteral("2222")},
            {QStringLiteral("FlowratePulsesEdit"), QStringLiteral("20")},
            {QStringLiteral("FlowrateCutoffEdit"), QStringLiteral("150")},
            {QStringLiteral("DisplayFunctionGroup"), QStringLiteral("1")},
            {QStringLiteral("DisplayBrightnessGroup"), QStringLiteral("3")},
            {QStringLiteral("DisplayBargraphGroup"), QStringLiteral("0")},
            {QStringLiteral("DisplayBargraphEdit"), QStringLiteral("5000")},
            {QStringLiteral("PowermanagementLCDNewGroup"), QStringLiteral("3")},
            {QStringLiteral("FlowmeterSignalGroup"), QStringLiteral("2")},
            {QStringLiteral("FlowmeterUnitGroup"), QStringLiteral("5")},
            {QStringLiteral("FlowmeterKFactorEdit"), QStringLiteral("777")},
            {QStringLiteral("FlowmeterKFactorDecimalsGroup"), QStringLiteral("4")},
            {QStringLiteral("LinearisationEnableGroup"), QStringLiteral("1")},
            {QStringLiteral("LinearisationDecimalsGroup"), QStringLiteral("2")},
            {QStringLiteral("AnalogEnableGroup"), QStringLiteral("1")},
            {QStringLiteral("AnalogMinEdit"), QStringLiteral("10")},
            {QStringLiteral("AnalogMaxEdit"), QStringLiteral("50000")},
            {QStringLiteral("AnalogCutoffEdit"), QStringLiteral("5")},
            {QStringLiteral("AnalogTuneMinEdit"), QStringLiteral("100")},
            {QStringLiteral("AnalogTuneMaxEdit"), QStringLiteral("9000")},
            {QStringLiteral("AnalogFilterEdit"), QStringLiteral("7")},
            {QStringLiteral("PulseWidthEdit"), QStringLiteral("50")},
            {QStringLiteral("PulseDecimalsGroup"), QStringLiteral("2")},
            {QStringLiteral("PulseAmountEdit"), QStringLiteral("250")},
            // ASCII, because RTU forces 8 data bits.
            {QStringLiteral("CommunicProtocolGroup"), QStringLiteral("2")},
            {QStringLiteral("CommunicSpeedGroup"), QStringLiteral("5")},
            {QStringLiteral("CommunicAddressEdit"), QStringLiteral("17")},
            {QStringLiteral("CommunicDatabitsGroup"), QStringLiteral("1")},
            {QStringLiteral("CommunicParityGroup"), QStringLiteral("2")},
            {QStringLiteral("CommDelayEdit"), QStringLiteral("30")},
            {QStringLiteral("DataLogIntervalGroup"), QStringLiteral("4")},
            {QStringLiteral("DataLogDailyGroup"), QStringLiteral("2")},
            {QStringLiteral("DataLogDaily1"), QStringLiteral("07:45:00")},
            {QStringLiteral("DataLogDaily2"), QStringLiteral("18:15:00")},
            {QStringLiteral("OthersTagEdit"), QStringLiteral("4242")},
            {QStringLiteral("OthersKeylockGroup"), QStringLiteral("0")},
            {QStringLiteral("OthersPasswordEdit"), QStringLiteral("1111")},
            {QStringLiteral("OthersModelEdit"), QStringLiteral("R412-A-LP")},
            {QStringLiteral("OthersVersionEdit"), QStringLiteral("01:02:03")},
            {QStringLiteral("OthersSerialEdit"), QStringLiteral("0012345")},
        };
        // i counts the linearisation rows from 1, so row k gets frequency 100*k and factor 2000+k.
        // For example the third row gets "300" and "2003", so every row holds values different
        // from every other row.
        int i = 0;
        for (const QString& row : ParameterCatalogue::linearisationRows()) {
            ++i;
            // The control names are formed by appending the row text from the catalogue to the two
            // prefixes.
            v.append({QStringLiteral("FrequencyEdit") + row, QString::number(100 * i)});
            v.append({QStringLiteral("FactorEdit") + row, QString::number(2000 + i)});
        }
        return v;
    }();
    return values;
}

// setPageValue is applied in list order, so the conversion mode entry at the head of
// changedConfiguration is set before the units that depend on it.
void applyChangedConfiguration(ParameterStore& store) {
    // The scope object lives until the function returns, so every value below is set under the
    // Load batch.
    const ParameterStore::BatchScope loading = store.beginBatch(ParameterStore::Batch::Load);
    for (const NamedValue& v : changedConfiguration())
        setPageValue(store, v.name, v.value);
}

// Only mismatches are reported, so an empty result means the pages and store agree on every check
// below.
QString pagesDifferFromStore(const ParameterPages& pages) {
    // Each comparison reads the store the pages themselves hold, not one supplied by the caller.
    const ParameterValues& store = pages.store();
    QStringList lines;
    // Adds a line such as "name: pages '2', store '3'" only when the two texts differ.
    const auto expect = [&lines](const QString& what, const QString& shown, const QString& held) {
        if (shown != held)
            lines << QStringLiteral("%1: pages '%2', store '%3'").arg(what, shown, held);
    };
    // Starts from the calibration edit names, then gathers the catalogue's number and text edits;
    // all of them are compared as line-edit text after the loop.
    QStringList edits = ParameterRules::calibrationEdits();
    for (const ParameterDef& def : ParameterCatalogue::parameters()) {
        // The widget is cast by the catalogue's kind with static_cast, so each control's widget
        // type must match its kind.
        QWidget* control = pages.control(def.name);
        switch (def.kind) {
        case ParameterKind::OptionGroup:
            expect(def.name, QString::number(static_cast<OptionGroup*>(control)->itemIndex()),
                   QString::number(store.optionIndex(ParameterKey::fromName(def.name))));
            break;
        case ParameterKind::NumberEdit:
        case ParameterKind::TextEdit:
            edits << def.name;
            break;
        case ParameterKind::TimePicker:
            // ISODateWithMs keeps milliseconds, so times that differ below a second still show as
            // a mismatch.
            expect(def.name, static_cast<QTimeEdit*>(control)->time().toString(Qt::ISODateWithMs),
                   store.time(ParameterKey::fromName(def.name)).toString(Qt::ISODateWithMs));
            break;
        case ParameterKind::DatePicker:
            expect(def.name, static_cast<QDateEdit*>(control)->date().toString(Qt::ISODate),
                   store.date(ParameterKey::fromName(def.name)).toString(Qt::ISODate));
            break;
        }
        // isEnabledTo on the direct parent tests the control's own enabled flag only, so a
        // disabled page above it does not count. QVariant turns each bool into "true" or "false".
        expect(def.name + QStringLiteral(" enabled"),
               QVariant(control->isEnabledTo(control->parentWidget())).toString(),
               QVariant(store.isEnabled(ParameterKey::fromName(def.name))).toString());
    }
    for (const QString& name : edits)
        expect(name, static_cast<QLineEdit*>(pages.control(name))->text(), store.text(ParameterKey::fromName(name)));
    // Display-only values are shown in labels, so their label text is compared against the stored
    // text.
    for (const QString& name : ParameterRules::displayNames())
        expect(name, static_cast<QLabel*>(pages.control(name))->text(), store.text(ParameterKey::fromName(name)));

    // The allowed units are judged from the store's conversion mode, not from the option group
    // shown on the pages.
    const int mode = store.optionIndex(Param::FlowmeterConversionGroup);
    for (const UnitBoxDef& box : UnitButtons::boxes()) {
        // Stays -1 when no radio button in the box is checked; if several are checked, the last
        // one in the list wins.
        int checkedTag = -1;
        for (const UnitButtonDef& button : box.buttons) {
            const QWidget* radio = pages.control(button.name);
            if (static_cast<const QRadioButton*>(radio)->isChecked())
                checkedTag = button.tag;
            // Each unit button must be enabled exactly when the rules allow its tag under the
            // current mode.
            expect(button.name + QStringLiteral(" enabled"),
                   QVariant(radio->isEnabledTo(radio->parentWidget())).toString(),
                   QVariant(ParameterRules::unitAllowed(button.tag, mode)).toString());
        }
        expect(box.boxName + QStringLiteral(" checked"), QString::number(checkedTag),
               QString::number(store.unitTag(box.groupName)));
    }
    // Under the hand mode the total and flowrate K-factor boxes must be visible and the flowmeter
    // unit and K-factor boxes hidden; under any other mode it is the reverse.
    const bool hand = mode == ParameterRules::kHandConversion;
    for (const char* name :
         {"TotalKFactorBox", "TotalKFactorDecimalsGroup", "FlowrateKFactorBox", "FlowrateKFactorDecimalsGroup"})
        expect(QString::fromLatin1(name) + QStringLiteral(" shown"),
               QVariant(!pages.control(QString::fromLatin1(name))->isHidden()).toString(), QVariant(hand).toString());
    for (const char* name : {"FlowmeterUnitGroupBox", "FlowmeterKFactorBox", "FlowmeterKFactorDecimalsGroup"})
        expect(QString::fromLatin1(name) + QStringLiteral(" shown"),
               QVariant(!pages.control(QString::fromLatin1(name))->isHidden()).toString(), QVariant(!hand).toString());
    // Lines are joined with '\n', so the result is an empty string when nothing differed.
    return lines.join(QLatin1Char('\n'));
}
