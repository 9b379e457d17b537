/*
 * Rules for parameter values: checks that replace an unfit edit text, the numeric range each
 * number edit accepts, which unit buttons a conversion mode allows, and the texts of the derived
 * displays. Most functions are pure and work on text or indices; derivedDisplays reads a
 * ParameterStore and returns (key, text) pairs in a fixed order for the caller to show, leaving
 * the store unchanged. Its lookup tables and name lists are built on first use and kept for the
 * program's life.
 */
#include "ParameterRules.h"

#include "FixedPoint.h"
#include "ParameterCatalogue.h"
#include "ParameterStore.h"

#include <QHash>
#include <algorithm>

namespace ParameterRules {

namespace {

// The largest value the pulse count and pulse width edits keep.
constexpr qint64 kLargestZero255 = 255;

// The unit text of a group item: empty for "No unit" (and for no selection).
bool isNoUnit(const QString& item) {
    // Trimmed and lower-cased first, so "No Unit" and " no unit " both count; any other text is a
    // unit.
    const QString unit = item.trimmed().toLower();
    return unit.isEmpty() || unit == QStringLiteral("no unit");
}

// The M-factor label always holds one digit, the separator and six digits (the device write reads it back): the
// factor is capped at 9.999999, and a negative one (which no instrument holds) shows as 0.
QString mFactorText(const QString& factorText, const QString& separator) {
    // Traced: "1500000" gives "1.500000"; "12345678" is capped to "9.999999"; "-5" becomes
    // "0.000000"; text that is no decimal integer, the empty edit among it, counts as 1 and shows
    // "0.000001".
    constexpr qint64 kLargestFactor = 9999999;
    bool ok = false;
    qint64 factor = factorText.toLongLong(&ok, 10);
    if (!ok)
        factor = 1;
    factor = std::clamp<qint64>(factor, 0, kLargestFactor);
    // Padding to seven digits first makes the insert at position 1 always leave six digits after
    // the separator.
    QString digits = QString::number(factor).rightJustified(7, QLatin1Char('0'));
    digits.insert(1, separator);
    return digits;
}

QString frequencyText(const QString& frequencyText, int decimals, const QString& separator) {
    bool ok = false;
    const int frequency = frequencyText.toInt(&ok, 10);
    // Empty or non-numeric text and a zero frequency both mark the table entry as unused.
    if (!ok || frequency == 0)
        return QStringLiteral("not used");
    // The frequency is reformatted from the parsed number, so leading zeros in the edit ("050") do
    // not reach insertDecimalPoint.
    return insertDecimalPoint(QString::number(frequency), decimals, separator) + QStringLiteral(" Hz");
}

QStringList namesOf(const QList<ParameterKey>& keys) {
    QStringList names;
    for (const ParameterKey key : keys)
        names.append(key.name());
    return names;
}

} // namespace

// An empty group (itemCount 0) still yields 0 instead of an inverted range, which std::clamp does
// not allow. Example: index 7 of 4 items gives 3, index -1 gives 0.
int limitedIndex(int index, int itemCount) {
    return std::clamp(index, 0, std::max(itemCount - 1, 0));
}

// Parses as int: empty text, non-decimal text and values outside the int range all count as 0, so
// every check built on this treats them like zero.
qint64 editValue(const QString& text) {
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

QString checkedNotEmpty(const QString& text) {
    // Only the empty text is replaced; any other text, even non-numeric, passes unchanged.
    return text.isEmpty() ? QStringLiteral("0") : text;
}

QString checkedNotZero(const QString& text) {
    // Anything editValue reads as 0 becomes "1": "0", "000", empty or non-numeric text.
    return editValue(text) == 0 ? QStringLiteral("1") : text;
}

QString checkedNotZero255(const QString& text) {
    // The upper cap comes first, then the zero check: "300" gives "255", "0" gives "1", "42"
    // stays.
    return editValue(text) > kLargestZero255 ? QString::number(kLargestZero255) : checkedNotZero(text);
}

QString checkedKFactor(const QString& text, int kFactorDecimalsIndex) {
    // K-factor decimals index 6 needs at least 100 and index 5 at least 10; any other index only
    // forbids zero. Example: index 5 with "3" or an empty edit gives "10"; index 6 with "250"
    // keeps "250".
    const int minimum = kFactorDecimalsIndex == 6 ? 100 : kFactorDecimalsIndex == 5 ? 10 : 0;
    if (minimum == 0)
        return checkedNotZero(text);
    return editValue(text) < minimum ? QString::number(minimum) : text;
}

std::optional<LeaveCheck> leaveCheck(const QString& control) {
    // Built once on first call and keyed by control name, so a control missing here simply has no
    // leave check.
    static const QHash<QString, LeaveCheck> checks = [] {
        QHash<QString, LeaveCheck> table{
            {Param::TotalKFactorEdit.name(), LeaveCheck::TotalKFactor},
            {Param::FlowrateKFactorEdit.name(), LeaveCheck::FlowrateKFactor},
            {Param::FlowmeterKFactorEdit.name(), LeaveCheck::FlowmeterKFactor},
            {Param::FlowratePulsesEdit.name(), LeaveCheck::Zero255},
            {Param::PulseWidthEdit.name(), LeaveCheck::Zero255},
            {Param::FlowrateCutoffEdit.name(), LeaveCheck::Zero},
            {Param::PulseAmountEdit.name(), LeaveCheck::Zero},
            {Param::OthersTagEdit.name(), LeaveCheck::Empty},
        };
        // The linearisation edits are named by row character, "FrequencyEdit1" to "FactorEditF",
        // and must only not be left empty.
        for (const QString& row : ParameterCatalogue::linearisationRows()) {
            table.insert(QStringLiteral("FrequencyEdit") + row, LeaveCheck::Empty);
            table.insert(QStringLiteral("FactorEdit") + row, LeaveCheck::Empty);
        }
        return table;
    }();
    const auto check = checks.constFind(control);
    return check == checks.constEnd() ? std::nullopt : std::optional<LeaveCheck>(*check);
}

std::optional<ValueRange> acceptedRange(const ParameterDef& def) {
    // Number edits, and free-text edits that travel as numbers, get a range; every other kind gets
    // none.
    const bool numberText = def.kind == ParameterKind::TextEdit && (def.encoding == RegisterEncoding::Decimal ||
                                                                    def.encoding == RegisterEncoding::UnsignedDecimal ||
                                                                    def.encoding == RegisterEncoding::PasswordDigits);
    if (def.kind != ParameterKind::NumberEdit && !numberText)
        return std::nullopt;
    // A linearisation entry holds the M-factor and the frequency in three bytes each.
    const int bytes = def.encoding == RegisterEncoding::LinearisationEntry ? 3 : def.writeBytes;
    // The register width bounds the value, taken as at most 4 bytes so the shift stays within
    // qint64: 2 bytes give 65535, 4 or more give 4294967295.
    qint64 highest = (qint64{1} << (8 * std::min(bytes, 4))) - 1;
    // A typing limit bounds it as well: maxLength 5 lowers the highest to 99999.
    if (def.maxLength > 0) {
        qint64 digits = 1;
        for (int i = 0; i < def.maxLength; ++i)
            digits *= 10;
        highest = std::min(highest, digits - 1);
    }
    // The pulse count and pulse width edits are held to 255, as their leave check holds them.
    if (leaveCheck(def.name) == LeaveCheck::Zero255)
        highest = std::min(highest, kLargestZero255);
    return ValueRange{.lowest = 0, .highest = highest};
}

QString checkedAnalogFilter(const QString& text) {
    // Only the exact text "0" is replaced; "00" or an empty edit pass unchanged.
    return text == QStringLiteral("0") ? QStringLiteral("1") : text;
}

bool databitsEnabled(int protocolIndex) {
    // Protocol index 1 disables the data bits choice; every other index enables it.
    return protocolIndex != 1;
}

bool unitAllowed(int tag, int conversionMode) {
    // Hand conversion allows every unit; any other mode allows only tags whose category equals the
    // mode.
    return conversionMode == kHandConversion || conversionMode == UnitButtons::category(tag);
}

std::optional<int> tagOfUnitIndex(const UnitBoxDef& box, int unitIndex) {
    // The first button in box order whose unit index matches; nullopt when none does.
    for (const UnitButtonDef& button : box.buttons)
        if (UnitButtons::unitIndex(button.tag) == unitIndex)
            return button.tag;
    return std::nullopt;
}

std::optional<int> defaultTag(const UnitBoxDef& box, int conversionMode) {
    for (const UnitButtonDef& button : box.buttons)
        if (button.tag / 100 == conversionMode + 100)
            return button.tag;
    return std::nullopt;
}

MessageRequest unitResetQuestion() {
    const QString reset = QStringLiteral("Changing the Flowmeter - Unit type setting will reset the Total and Flowrate "
                                         "units to their default values.");
    // The statement carries the warning without the question, beside the full text of the dialog.
    return MessageRequest{.text = reset + QStringLiteral(" Do you wish to proceed?"),
                          .caption = QStringLiteral("Reset to default"),
                          .icon = DialogIcon::Warning,
                          .buttons = DialogButton::Yes | DialogButton::No,
                          .id = MessageId::UnitReset,
                          .statement = reset};
}

QString rateUnitText(const QString& flowUnitItem, const QString& intervalItem) {
    // With a unit, unit and interval join with one space (unit "L", interval "/h" gives "L /h");
    // without one, only the interval shows.
    return isNoUnit(flowUnitItem) ? intervalItem : flowUnitItem + QLatin1Char(' ') + intervalItem;
}

QString totalUnitText(const QString& totalUnitItem) {
    return isNoUnit(totalUnitItem) ? QString() : totalUnitItem;
}

// Reads the store only and returns each display's text as a (key, text) pair in a fixed order; the
// caller applies them. separator is the decimal mark put into every fixed-point text.
QList<std::pair<ParameterKey, QString>> derivedDisplays(const ParameterStore& store, const QString& separator) {
    QList<std::pair<ParameterKey, QString>> labels;
    const auto set = [&labels](ParameterKey name, const QString& text) {
        labels.append({name, text});
    };
    const auto fixed = [&](ParameterKey editName, int decimals) {
        return FormatFixedPoint(store.text(editName), decimals, separator);
    };

    const QString flowUnitItem = store.optionText(Param::FlowrateUnitGroup);
    // The flowrate K-factor unit uses the bare flow unit without the interval, while the bargraph,
    // analog and flowrate displays use the rate unit.
    const QString flowUnit = isNoUnit(flowUnitItem) ? QString() : flowUnitItem;
    const QString rateUnit = rateUnitText(flowUnitItem, store.optionText(Param::FlowrateIntervalGroup));
    // The labels beside the totals and the pulse amount keep a space after the unit.
    const QString totalUnitWord = totalUnitText(store.optionText(Param::TotalUnitGroup));
    // Example: a total unit "m3" gives "m3 ", so the total K-factor label reads "pulses / m3 "; no
    // unit gives an empty text.
    const QString totalUnit = totalUnitWord.isEmpty() ? QString() : totalUnitWord + QLatin1Char(' ');
    const QString pulsesPer = QStringLiteral("pulses / ");
    // Option indices serve directly as counts of decimals.
    const int flowDecimals = store.optionIndex(Param::FlowrateDecimalsGroup);
    const int totalDecimals = store.optionIndex(Param::TotalDecimalsGroup);

    set(Param::TotalKFactorUnitLabel, pulsesPer + totalUnit);
    set(Param::TotalKFactorValueLabel,
        fixed(Param::TotalKFactorEdit, store.optionIndex(Param::TotalKFactorDecimalsGroup)));
    set(Param::FlowrateKFactorUnitLabel, pulsesPer + flowUnit);
    set(Param::FlowrateKFactorValueLabel,
        fixed(Param::FlowrateKFactorEdit, store.optionIndex(Param::FlowrateKFactorDecimalsGroup)));
    set(Param::FlowratePulsesValueLabel, store.text(Param::FlowratePulsesEdit));
    set(Param::FlowrateCutoffValueLabel, fixed(Param::FlowrateCutoffEdit, 1));
    set(Param::FlowmeterKFactorUnitLabel, pulsesPer + store.optionText(Param::FlowmeterUnitGroup));
    set(Param::FlowmeterKFactorValueLabel,
        fixed(Param::FlowmeterKFactorEdit, store.optionIndex(Param::FlowmeterKFactorDecimalsGroup)));

    set(Param::DisplayBargraphUnitLabel, rateUnit);

    const int frequencyDecimals = store.optionIndex(Param::LinearisationDecimalsGroup);
    // fromName throws for a row character without its constants; the rows "1" to "9" and "A" to
    // "F" all have them.
    for (const QString& row : ParameterCatalogue::linearisationRows()) {
        set(ParameterKey::fromName(QStringLiteral("MFactorLabel") + row),
            mFactorText(store.text(ParameterKey::fromName(QStringLiteral("FactorEdit") + row)), separator));
        set(ParameterKey::fromName(QStringLiteral("FreqLabel") + row),
            frequencyText(store.text(ParameterKey::fromName(QStringLiteral("FrequencyEdit") + row)), frequencyDecimals,
                          separator));
    }

    set(Param::AnalogMinValueLabel, fixed(Param::AnalogMinEdit, flowDecimals));
    set(Param::AnalogMaxValueLabel, fixed(Param::AnalogMaxEdit, flowDecimals));
    set(Param::AnalogMinUnitLabel, rateUnit);
    set(Param::AnalogMaxUnitLabel, rateUnit);
    set(Param::AnalogCutoffValueLabel, fixed(Param::AnalogCutoffEdit, 1));
    set(Param::AnalogTuneMinValueLabel, store.text(Param::AnalogTuneMinEdit));
    set(Param::AnalogTuneMaxValueLabel, store.text(Param::AnalogTuneMaxEdit));
    set(Param::AnalogFilterValueLabel, checkedAnalogFilter(store.text(Param::AnalogFilterEdit)));

    set(Param::PulseWidthValueLabel, fixed(Param::PulseWidthEdit, 3));
    set(Param::PulseAmountValueLabel, fixed(Param::PulseAmountEdit, store.optionIndex(Param::PulseDecimalsGroup)));
    set(Param::PulseAmountUnitLabel, totalUnit + QStringLiteral(" / pulse"));

    bool ok = false;
    // Non-integer tag text shows as 0; adding 10000000 and dropping the first digit pads to seven
    // digits, so 42 gives "0000042".
    qint64 tag = store.text(Param::OthersTagEdit).toInt(&ok);
    if (!ok)
        tag = 0;
    set(Param::OthersTagLabel, QString::number(tag + 10000000).mid(1));

    set(Param::FlowrateUnitLabel, rateUnit);
    set(Param::FlowrateValueLabel, FormatFixedPoint(QStringLiteral("0"), flowDecimals, separator));
    set(Param::TotalUnitLabel, totalUnit);
    set(Param::AccTotalUnitLabel, totalUnit);
    set(Param::TotalValueLabel, FormatFixedPoint(QStringLiteral("0"), totalDecimals, separator));
    set(Param::AccTotalValueLabel, FormatFixedPoint(QStringLiteral("0"), totalDecimals, separator));

    set(Param::Label7, QStringLiteral("M-Factors"));
    // Every call returns the same set of displays in the same order, whatever the store holds.
    return labels;
}

const QStringList& displayNames() {
    // The names of the display list in declaration order, built once.
    static const QStringList names = namesOf(Param::displays());
    return names;
}

const QStringList& calibrationEdits() {
    // The names of the calibration edit list in declaration order, built once.
    static const QStringList names = namesOf(Param::calibrationEdits());
    return names;
}

} // namespace ParameterRules
