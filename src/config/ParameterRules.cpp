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
    const QString unit = item.trimmed().toLower();
    return unit.isEmpty() || unit == QStringLiteral("no unit");
}

// The M-factor label always holds one digit, the separator and six digits (the device write reads it back): the
// factor is capped at 9.999999, and a negative one (which no instrument holds) shows as 0.
QString mFactorText(const QString& factorText, const QString& separator) {
    constexpr qint64 kLargestFactor = 9999999;
    bool ok = false;
    qint64 factor = factorText.toLongLong(&ok, 10);
    if (!ok)
        factor = 1;
    factor = std::clamp<qint64>(factor, 0, kLargestFactor);
    QString digits = QString::number(factor).rightJustified(7, QLatin1Char('0'));
    digits.insert(1, separator);
    return digits;
}

QString frequencyText(const QString& frequencyText, int decimals, const QString& separator) {
    bool ok = false;
    const int frequency = frequencyText.toInt(&ok, 10);
    if (!ok || frequency == 0)
        return QStringLiteral("not used");
    return insertDecimalPoint(QString::number(frequency), decimals, separator) + QStringLiteral(" Hz");
}

} // namespace

int limitedIndex(int index, int itemCount) {
    return std::clamp(index, 0, std::max(itemCount - 1, 0));
}

qint64 editValue(const QString& text) {
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

QString checkedNotEmpty(const QString& text) {
    return text.isEmpty() ? QStringLiteral("0") : text;
}

QString checkedNotZero(const QString& text) {
    return editValue(text) == 0 ? QStringLiteral("1") : text;
}

QString checkedNotZero255(const QString& text) {
    return editValue(text) > kLargestZero255 ? QString::number(kLargestZero255) : checkedNotZero(text);
}

QString checkedKFactor(const QString& text, int kFactorDecimalsIndex) {
    const int minimum = kFactorDecimalsIndex == 6 ? 100 : kFactorDecimalsIndex == 5 ? 10 : 0;
    if (minimum == 0)
        return checkedNotZero(text);
    return editValue(text) < minimum ? QString::number(minimum) : text;
}

std::optional<LeaveCheck> leaveCheck(const QString& control) {
    static const QHash<QString, LeaveCheck> checks = [] {
        QHash<QString, LeaveCheck> table{
            {QStringLiteral("TotalKFactorEdit"), LeaveCheck::TotalKFactor},
            {QStringLiteral("FlowrateKFactorEdit"), LeaveCheck::FlowrateKFactor},
            {QStringLiteral("FlowmeterKFactorEdit"), LeaveCheck::FlowmeterKFactor},
            {QStringLiteral("FlowratePulsesEdit"), LeaveCheck::Zero255},
            {QStringLiteral("PulseWidthEdit"), LeaveCheck::Zero255},
            {QStringLiteral("FlowrateCutoffEdit"), LeaveCheck::Zero},
            {QStringLiteral("PulseAmountEdit"), LeaveCheck::Zero},
            {QStringLiteral("OthersTagEdit"), LeaveCheck::Empty},
        };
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
    const bool numberText = def.kind == ParameterKind::TextEdit && (def.encoding == RegisterEncoding::Decimal ||
                                                                    def.encoding == RegisterEncoding::UnsignedDecimal ||
                                                                    def.encoding == RegisterEncoding::PasswordDigits);
    if (def.kind != ParameterKind::NumberEdit && !numberText)
        return std::nullopt;
    // A linearisation entry holds the M-factor and the frequency in three bytes each.
    const int bytes = def.encoding == RegisterEncoding::LinearisationEntry ? 3 : def.writeBytes;
    qint64 highest = (qint64{1} << (8 * std::min(bytes, 4))) - 1;
    if (def.maxLength > 0) {
        qint64 digits = 1;
        for (int i = 0; i < def.maxLength; ++i)
            digits *= 10;
        highest = std::min(highest, digits - 1);
    }
    if (leaveCheck(def.name) == LeaveCheck::Zero255)
        highest = std::min(highest, kLargestZero255);
    return ValueRange{.lowest = 0, .highest = highest};
}

QString checkedAnalogFilter(const QString& text) {
    return text == QStringLiteral("0") ? QStringLiteral("1") : text;
}

bool databitsEnabled(int protocolIndex) {
    return protocolIndex != 1;
}

bool unitAllowed(int tag, int conversionMode) {
    return conversionMode == kHandConversion || conversionMode == UnitButtons::category(tag);
}

std::optional<int> tagOfUnitIndex(const UnitBoxDef& box, int unitIndex) {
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
    return MessageRequest{.text = reset + QStringLiteral(" Do you wish to proceed?"),
                          .caption = QStringLiteral("Reset to default"),
                          .icon = DialogIcon::Warning,
                          .buttons = DialogButton::Yes | DialogButton::No,
                          .id = MessageId::UnitReset,
                          .statement = reset};
}

QList<std::pair<QString, QString>> derivedDisplays(const ParameterStore& store, const QString& separator) {
    QList<std::pair<QString, QString>> labels;
    const auto set = [&labels](const QString& name, const QString& text) {
        labels.append({name, text});
    };
    const auto fixed = [&](const QString& editName, int decimals) {
        return FormatFixedPoint(store.text(editName), decimals, separator);
    };

    const QString flowUnitItem = store.optionText(QStringLiteral("FlowrateUnitGroup"));
    const QString flowUnit = isNoUnit(flowUnitItem) ? QString() : flowUnitItem;
    const QString interval = store.optionText(QStringLiteral("FlowrateIntervalGroup"));
    const QString rateUnit = flowUnit.isEmpty() ? interval : flowUnit + QLatin1Char(' ') + interval;
    const QString totalUnitItem = store.optionText(QStringLiteral("TotalUnitGroup"));
    const QString totalUnit = isNoUnit(totalUnitItem) ? QString() : totalUnitItem + QLatin1Char(' ');
    const QString pulsesPer = QStringLiteral("pulses / ");
    const int flowDecimals = store.optionIndex(QStringLiteral("FlowrateDecimalsGroup"));
    const int totalDecimals = store.optionIndex(QStringLiteral("TotalDecimalsGroup"));

    set(QStringLiteral("TotalKFactorUnitLabel"), pulsesPer + totalUnit);
    set(QStringLiteral("TotalKFactorValueLabel"),
        fixed(QStringLiteral("TotalKFactorEdit"), store.optionIndex(QStringLiteral("TotalKFactorDecimalsGroup"))));
    set(QStringLiteral("FlowrateKFactorUnitLabel"), pulsesPer + flowUnit);
    set(QStringLiteral("FlowrateKFactorValueLabel"),
        fixed(QStringLiteral("FlowrateKFactorEdit"),
              store.optionIndex(QStringLiteral("FlowrateKFactorDecimalsGroup"))));
    set(QStringLiteral("FlowratePulsesValueLabel"), store.text(QStringLiteral("FlowratePulsesEdit")));
    set(QStringLiteral("FlowrateCutoffValueLabel"), fixed(QStringLiteral("FlowrateCutoffEdit"), 1));
    set(QStringLiteral("FlowmeterKFactorUnitLabel"),
        pulsesPer + store.optionText(QStringLiteral("FlowmeterUnitGroup")));
    set(QStringLiteral("FlowmeterKFactorValueLabel"),
        fixed(QStringLiteral("FlowmeterKFactorEdit"),
              store.optionIndex(QStringLiteral("FlowmeterKFactorDecimalsGroup"))));

    set(QStringLiteral("DisplayBargraphUnitLabel"), rateUnit);

    const int frequencyDecimals = store.optionIndex(QStringLiteral("LinearisationDecimalsGroup"));
    for (const QString& row : ParameterCatalogue::linearisationRows()) {
        set(QStringLiteral("MFactorLabel") + row,
            mFactorText(store.text(QStringLiteral("FactorEdit") + row), separator));
        set(QStringLiteral("FreqLabel") + row,
            frequencyText(store.text(QStringLiteral("FrequencyEdit") + row), frequencyDecimals, separator));
    }

    set(QStringLiteral("AnalogMinValueLabel"), fixed(QStringLiteral("AnalogMinEdit"), flowDecimals));
    set(QStringLiteral("AnalogMaxValueLabel"), fixed(QStringLiteral("AnalogMaxEdit"), flowDecimals));
    set(QStringLiteral("AnalogMinUnitLabel"), rateUnit);
    set(QStringLiteral("AnalogMaxUnitLabel"), rateUnit);
    set(QStringLiteral("AnalogCutoffValueLabel"), fixed(QStringLiteral("AnalogCutoffEdit"), 1));
    set(QStringLiteral("AnalogTuneMinValueLabel"), store.text(QStringLiteral("AnalogTuneMinEdit")));
    set(QStringLiteral("AnalogTuneMaxValueLabel"), store.text(QStringLiteral("AnalogTuneMaxEdit")));
    set(QStringLiteral("AnalogFilterValueLabel"), checkedAnalogFilter(store.text(QStringLiteral("AnalogFilterEdit"))));

    set(QStringLiteral("PulseWidthValueLabel"), fixed(QStringLiteral("PulseWidthEdit"), 3));
    set(QStringLiteral("PulseAmountValueLabel"),
        fixed(QStringLiteral("PulseAmountEdit"), store.optionIndex(QStringLiteral("PulseDecimalsGroup"))));
    set(QStringLiteral("PulseAmountUnitLabel"), totalUnit + QStringLiteral(" / pulse"));

    bool ok = false;
    qint64 tag = store.text(QStringLiteral("OthersTagEdit")).toInt(&ok);
    if (!ok)
        tag = 0;
    set(QStringLiteral("OthersTagLabel"), QString::number(tag + 10000000).mid(1));

    set(QStringLiteral("FlowrateUnitLabel"), rateUnit);
    set(QStringLiteral("FlowrateValueLabel"), FormatFixedPoint(QStringLiteral("0"), flowDecimals, separator));
    set(QStringLiteral("TotalUnitLabel"), totalUnit);
    set(QStringLiteral("AccTotalUnitLabel"), totalUnit);
    set(QStringLiteral("TotalValueLabel"), FormatFixedPoint(QStringLiteral("0"), totalDecimals, separator));
    set(QStringLiteral("AccTotalValueLabel"), FormatFixedPoint(QStringLiteral("0"), totalDecimals, separator));

    set(QStringLiteral("Label7"), QStringLiteral("M-Factors"));
    return labels;
}

const QStringList& displayNames() {
    static const QStringList names = [] {
        QStringList list{QStringLiteral("TotalKFactorUnitLabel"),
                         QStringLiteral("TotalKFactorValueLabel"),
                         QStringLiteral("FlowrateKFactorUnitLabel"),
                         QStringLiteral("FlowrateKFactorValueLabel"),
                         QStringLiteral("FlowratePulsesValueLabel"),
                         QStringLiteral("FlowrateCutoffValueLabel"),
                         QStringLiteral("FlowmeterKFactorUnitLabel"),
                         QStringLiteral("FlowmeterKFactorValueLabel"),
                         QStringLiteral("DisplayBargraphUnitLabel"),
                         QStringLiteral("AnalogMinValueLabel"),
                         QStringLiteral("AnalogMaxValueLabel"),
                         QStringLiteral("AnalogMinUnitLabel"),
                         QStringLiteral("AnalogMaxUnitLabel"),
                         QStringLiteral("AnalogCutoffValueLabel"),
                         QStringLiteral("AnalogTuneMinValueLabel"),
                         QStringLiteral("AnalogTuneMaxValueLabel"),
                         QStringLiteral("AnalogFilterValueLabel"),
                         QStringLiteral("PulseWidthValueLabel"),
                         QStringLiteral("PulseAmountValueLabel"),
                         QStringLiteral("PulseAmountUnitLabel"),
                         QStringLiteral("OthersTagLabel"),
                         QStringLiteral("FlowrateUnitLabel"),
                         QStringLiteral("FlowrateValueLabel"),
                         QStringLiteral("TotalUnitLabel"),
                         QStringLiteral("TotalValueLabel"),
                         QStringLiteral("AccTotalUnitLabel"),
                         QStringLiteral("AccTotalValueLabel"),
                         QStringLiteral("Label7")};
        for (const QString& row : ParameterCatalogue::linearisationRows())
            list << QStringLiteral("MFactorLabel") + row << QStringLiteral("FreqLabel") + row;
        return list;
    }();
    return names;
}

const QStringList& calibrationEdits() {
    static const QStringList names{QStringLiteral("CalTuneMinEdit"), QStringLiteral("CalTuneMaxEdit")};
    return names;
}

} // namespace ParameterRules
