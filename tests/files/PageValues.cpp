#include "PageValues.h"

#include "FileLayout.h"
#include "ParameterCatalogue.h"
#include "ParameterPages.h"

QString pageValue(const ParameterPages& pages, const QString& name) {
    switch (ParameterCatalogue::find(name)->kind) {
    case ParameterKind::OptionGroup:
        return QString::number(pages.optionIndex(name));
    case ParameterKind::NumberEdit:
    case ParameterKind::TextEdit:
        return pages.text(name);
    case ParameterKind::TimePicker:
        return pages.time(name).toString(QStringLiteral("HH:mm:ss"));
    case ParameterKind::DatePicker:
        return pages.date(name).toString(Qt::ISODate);
    }
    return {};
}

void setPageValue(ParameterPages& pages, const QString& name, const QString& value) {
    switch (ParameterCatalogue::find(name)->kind) {
    case ParameterKind::OptionGroup:
        pages.setOptionIndex(name, value.toInt());
        break;
    case ParameterKind::NumberEdit:
    case ParameterKind::TextEdit:
        pages.setText(name, value);
        break;
    case ParameterKind::TimePicker:
        pages.setTime(name, QTime::fromString(value, QStringLiteral("HH:mm:ss")));
        break;
    case ParameterKind::DatePicker:
        pages.setDate(name, QDate::fromString(value, Qt::ISODate));
        break;
    }
}

QMap<QString, QString> fileValues(const ParameterPages& pages) {
    QMap<QString, QString> values;
    for (const FileEntry& entry : FileLayout::entries())
        values.insert(entry.parameter->name, pageValue(pages, entry.parameter->name));
    return values;
}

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
        int i = 0;
        for (const QString& row : ParameterCatalogue::linearisationRows()) {
            ++i;
            v.append({QStringLiteral("FrequencyEdit") + row, QString::number(100 * i)});
            v.append({QStringLiteral("FactorEdit") + row, QString::number(2000 + i)});
        }
        return v;
    }();
    return values;
}

void applyChangedConfiguration(ParameterPages& pages, bool& loadingValues) {
    loadingValues = true;
    for (const NamedValue& v : changedConfiguration())
        setPageValue(pages, v.name, v.value);
    loadingValues = false;
}
