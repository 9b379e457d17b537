// A read after "Write to device" returns what was written, parameter by parameter, for every model: the values
// travel through the register encodings both ways, and the new bus settings are followed in between.

#include "ParameterCatalogue.h"
#include "WriteTestSteps.h"

#include <gtest/gtest.h>

namespace {

// What the store holds for a parameter, as text.
QString valueText(const ParameterStore& store, const ParameterDef& def) {
    switch (def.kind) {
    case ParameterKind::OptionGroup:
        return QString::number(store.optionIndex(ParameterKey::fromName(def.name)));
    case ParameterKind::TimePicker:
        return store.time(ParameterKey::fromName(def.name)).toString(QStringLiteral("HH:mm"));
    case ParameterKind::DatePicker:
        return store.date(ParameterKey::fromName(def.name)).toString(Qt::ISODate);
    case ParameterKind::NumberEdit:
    case ParameterKind::TextEdit:
        break;
    }
    return store.text(ParameterKey::fromName(def.name));
}

TEST(DeviceRoundTripTest, AReadAfterAWriteReturnsTheValuesWritten) {
    for (const char* model : {"R410-A", "R412-A", "R410-A-LP", "R412-A-LP"}) {
        SCOPED_TRACE(model);
        DeviceTestBench bench({.model = QString::fromLatin1(model)});
        connectAndRead(bench, QString::fromLatin1(model));
        // Every value differs from the instrument's factory values; the bus settings are followed too.
        // The R412 models in "Hand": the K-factors of the Total and Flow Rate pages are written, the flowmeter's not.
        const bool hand = QString::fromLatin1(model).startsWith(QStringLiteral("R412"));
        {
            // The scope object lives until the closing brace, so all the option changes in this
            // block are made under one Load batch.
            const ParameterStore::BatchScope loading = bench.store->beginBatch(ParameterStore::Batch::Load);
            // The conversion group is set here and skipped in the loop below, so the loop does not
            // move it off the mode chosen for this model.
            bench.store->setOptionIndex(Param::FlowmeterConversionGroup, hand ? 0 : 1);
            for (const ParameterDef& def : ParameterCatalogue::parameters()) {
                if (def.writeBytes == 0 || def.kind != ParameterKind::OptionGroup ||
                    def.name.startsWith(QStringLiteral("Communic")) ||
                    def.name == QStringLiteral("FlowmeterConversionGroup"))
                    continue;
                // Each option moves one step and wraps, so it differs from the value just read:
                // with 3 items, index 2 becomes 0 and index 0 becomes 1.
                bench.store->setOptionIndex(ParameterKey::fromName(def.name),
                                            (bench.store->optionIndex(ParameterKey::fromName(def.name)) + 1) %
                                                def.items.size());
            }
        }
        const struct {
            const char* control;
            const char* text;
        } edits[] = {{"CommDelayEdit", "25"},       {"TotalKFactorEdit", "12345"},  {"FlowratePulsesEdit", "20"},
                     {"FlowrateCutoffEdit", "150"}, {"DisplayBargraphEdit", "77"},  {"FlowmeterKFactorEdit", "4321"},
                     {"AnalogMinEdit", "5"},        {"AnalogMaxEdit", "5000"},      {"AnalogCutoffEdit", "3"},
                     {"AnalogFilterEdit", "9"},     {"PulseWidthEdit", "50"},       {"PulseAmountEdit", "250"},
                     {"CommunicAddressEdit", "12"}, {"OthersPasswordEdit", "0042"}, {"OthersTagEdit", "9876543"},
                     {"FactorEdit3", "1250000"},    {"FrequencyEdit3", "750"},      {"CalTuneMaxEdit", "8000"}};
        for (const auto& e : edits)
            bench.store->setText(ParameterKey::fromName(QString::fromLatin1(e.control)), QString::fromLatin1(e.text));
        // The tune-max click runs after the edits so that it picks up the 8000 set on
        // CalTuneMaxEdit, which is checked on AnalogTuneMaxEdit at the end.
        bench.operations->CalTuneMaxClick();
        bench.store->setOptionIndex(Param::CommunicSpeedGroup, 6);
        bench.store->setOptionIndex(Param::CommunicProtocolGroup, 2);
        bench.store->setOptionIndex(Param::CommunicDatabitsGroup, 1);
        bench.store->setOptionIndex(Param::CommunicParityGroup, 2);
        bench.store->setTime(Param::DataLogDaily1, QTime(6, 45));
        bench.store->setDate(Param::pickDate, QDate(2024, 2, 29));
        // UpdateValues comes after every change and before the write.
        bench.store->UpdateValues();
        confirmAndWrite(bench);

        // In Hand mode the flowmeter's fields are not written, and otherwise the Total and Flow
        // Rate K-factor fields are not, so each list names the fields that the other mode leaves
        // out.
        const QStringList handOnly{QStringLiteral("TotalKFactorEdit"), QStringLiteral("TotalKFactorDecimalsGroup"),
                                   QStringLiteral("FlowrateKFactorEdit"),
                                   QStringLiteral("FlowrateKFactorDecimalsGroup")};
        const QStringList otherwiseOnly{QStringLiteral("FlowmeterUnitGroup"), QStringLiteral("FlowmeterKFactorEdit"),
                                        QStringLiteral("FlowmeterKFactorDecimalsGroup")};
        // The expected values are captured after the write, from the store, for each parameter
        // with write bytes except pickTime and the fields the current mode does not write.
        QHash<QString, QString> sent;
        for (const ParameterDef& def : ParameterCatalogue::parameters())
            if (def.writeBytes > 0 && def.name != QStringLiteral("pickTime") &&
                !(hand ? otherwiseOnly : handOnly).contains(def.name))
                sent.insert(def.name, valueText(*bench.store, def));
        // The scripted dialog must expect the "read correctly" message before the download starts,
        // and it answers Ok.
        bench.dialogs.expectMessage(kReadCorrectly, DialogButton::Ok);
        bench.operations->DownloadButtonClick();
        // The read has replaced the store's values, so each one must match its captured text; the
        // key is printed so a failure names the parameter.
        for (auto it = sent.cbegin(); it != sent.cend(); ++it)
            EXPECT_EQ(valueText(*bench.store, *ParameterCatalogue::find(it.key())), it.value())
                << it.key().toStdString();
        EXPECT_EQ(bench.store->text(Param::AnalogTuneMaxEdit), QStringLiteral("8000"));
        EXPECT_TRUE(bench.follow.calls.contains(QStringLiteral("speed 6")));
        // The last request goes to address 12, the address written through CommunicAddressEdit, so
        // the read followed the new bus settings.
        EXPECT_EQ(bench.requests().back().address, 12);
        // Any dialog problem recorded during the run fails the test, and the joined text is
        // printed.
        EXPECT_TRUE(bench.problems().isEmpty()) << bench.problems().toStdString();
    }
}

} // namespace
