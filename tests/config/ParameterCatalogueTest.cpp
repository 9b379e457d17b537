/*
 * Checks that the parameter catalogue is consistent with itself, with the window's pages and with
 * the bytes each register carries. Each test walks ParameterCatalogue::parameters() and checks one
 * rule: unique names that find resolves, valid pages, option indexes inside their item lists,
 * number widths that fit the bytes written, non-overlapping register spans, and file keys that are
 * unique and upper case. The ParameterKeys tests hold the Param constants to the catalogue rows
 * one to one and in the same order. The static asserts make passing a plain text name to the store
 * a compile error rather than a runtime lookup.
 */
#include "ParameterCatalogue.h"

#include "ModelCatalogue.h"
#include "ParameterKeys.h"
#include "ParameterRules.h"
#include "ParameterStore.h"

#include <QSet>
#include <gtest/gtest.h>
#include <type_traits>

namespace {

// Empty text is not digits. QChar::isDigit tests the Unicode decimal-digit category, so digits
// from other scripts also pass.
bool isDigits(const QString& text) {
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (!c.isDigit())
            return false;
    return true;
}

// Edits whose width admits more than their byte count holds: their leave check limits them to 255.
const QSet<QString> kLimitedTo255{QStringLiteral("FlowratePulsesEdit"), QStringLiteral("PulseWidthEdit")};

} // namespace

TEST(ParameterCatalogue, NamesAreUniqueAndFound) {
    QSet<QString> names;
    for (const ParameterDef& def : ParameterCatalogue::parameters()) {
        EXPECT_FALSE(names.contains(def.name)) << def.name.toStdString();
        names.insert(def.name);
        // Comparing addresses requires find to return a pointer into the same list that
        // parameters() exposes, not a copy of the entry.
        EXPECT_EQ(ParameterCatalogue::find(def.name), &def);
    }
    EXPECT_EQ(ParameterCatalogue::find(QStringLiteral("NoSuchEdit")), nullptr);
}

TEST(ParameterCatalogue, EveryPageIsAParameterPageOfTheWindow) {
    QSet<QString> pages;
    for (const PageInfo& page : ModelCatalogue::pages())
        pages.insert(page.objectName);
    for (const ParameterDef& def : ParameterCatalogue::parameters()) {
        EXPECT_TRUE(pages.contains(def.page)) << def.name.toStdString();
        // ConfigurationSheet is one of the window's pages, yet no parameter may live on it.
        EXPECT_NE(def.page, QStringLiteral("ConfigurationSheet")) << def.name.toStdString();
    }
}

TEST(ParameterCatalogue, OptionGroupIndexesLieInTheirItemLists) {
    for (const ParameterDef& def : ParameterCatalogue::parameters()) {
        if (def.kind != ParameterKind::OptionGroup)
            continue;
        SCOPED_TRACE(def.name.toStdString());
        ASSERT_FALSE(def.items.isEmpty());
        // The set drops repeated texts, so its size matches the list's size only when every item
        // is distinct.
        EXPECT_EQ(QSet<QString>(def.items.begin(), def.items.end()).size(), def.items.size());
        bool ok = false;
        // initial must be a valid index: an integer from 0 up to the last item.
        const int initial = def.initial.toInt(&ok);
        EXPECT_TRUE(ok && initial >= 0 && initial < def.items.size());
        // A factory index past the list is limited to the last item; only the single-item factor group relies on it.
        const int factory = def.factoryValue.toInt(&ok);
        EXPECT_TRUE(ok && factory >= 0);
        if (def.name != QStringLiteral("LinearisationFactorGroup")) {
            EXPECT_LT(factory, def.items.size());
        }
        // The left operand calls toInt first, so ok is already set when && reads it.
        EXPECT_TRUE(def.readDefault.toInt(&ok) >= 0 && ok);
    }
}

TEST(ParameterCatalogue, NumberEditsFitTheirWidthAndByteCount) {
    for (const ParameterDef& def : ParameterCatalogue::parameters()) {
        if (def.kind != ParameterKind::NumberEdit)
            continue;
        SCOPED_TRACE(def.name.toStdString());
        EXPECT_TRUE(isDigits(def.initial));
        EXPECT_TRUE(isDigits(def.factoryValue));
        EXPECT_TRUE(isDigits(def.readDefault));
        ASSERT_GT(def.maxLength, 0);
        EXPECT_LE(def.initial.size(), def.maxLength);
        EXPECT_LE(def.factoryValue.size(), def.maxLength);
        // A linearisation entry carries two 3-byte fields.
        const int fieldBytes = def.encoding == RegisterEncoding::LinearisationEntry ? 3 : def.writeBytes;
        // The largest number the edit lets the user type, e.g. a maxLength of 3 gives 999.
        const quint64 largestTyped = QString(def.maxLength, QLatin1Char('9')).toULongLong();
        // The largest unsigned value fieldBytes can carry, e.g. 255 for 1 byte or 65535 for 2. A
        // 1-byte field with a 3-digit edit fails (999 > 255) unless the edit is in kLimitedTo255.
        const quint64 largestSent = (quint64{1} << (8 * fieldBytes)) - 1;
        EXPECT_LE(kLimitedTo255.contains(def.name) ? 255u : largestTyped, largestSent);
    }
}

TEST(ParameterCatalogue, RegistersOfDifferentParametersDoNotOverlap) {
    struct Span {
        QString name;
        int first;
        int last;
    };
    QList<Span> spans;
    for (const ParameterDef& def : ParameterCatalogue::parameters()) {
        // A negative address marks a parameter that has no register, and these are left out of
        // every register check.
        if (def.registerAddress < 0)
            continue;
        SCOPED_TRACE(def.name.toStdString());
        EXPECT_GE(def.readBytes, 1);
        EXPECT_LE(def.readBytes, 6);
        EXPECT_LE(def.writeBytes, 6);
        EXPECT_FALSE(def.readLabel.isEmpty());
        EXPECT_NE(def.encoding, RegisterEncoding::None);
        // Linearisation entries are counted above but kept out of the overlap comparison.
        if (def.encoding == RegisterEncoding::LinearisationEntry)
            continue;
        const int bytes = std::max(def.readBytes, def.writeBytes);
        // A register holds two bytes, so the span is rounded up. For example, 3 bytes at address
        // 100 give (3+1)/2 = 2 registers, spanning 100 to 101.
        spans.append({def.name, def.registerAddress, def.registerAddress + (bytes + 1) / 2 - 1});
    }
    // Every pair is compared once. Two spans are disjoint when one ends before the other begins,
    // and sharing even one register fails the pair.
    for (qsizetype i = 0; i < spans.size(); ++i)
        for (qsizetype j = i + 1; j < spans.size(); ++j)
            EXPECT_TRUE(spans[i].last < spans[j].first || spans[j].last < spans[i].first)
                << spans[i].name.toStdString() << " and " << spans[j].name.toStdString();
}

TEST(ParameterCatalogue, FileKeysAreUniquePerSectionAndFitTheKeyColumn) {
    QSet<QString> keys;
    for (const ParameterDef& def : ParameterCatalogue::parameters()) {
        if (def.key.isEmpty()) {
            // A parameter without a file key must also have no section, since the two together
            // form its place in the file.
            EXPECT_TRUE(def.section.isEmpty()) << def.name.toStdString();
            continue;
        }
        // Uniqueness is checked on section/key, so the same key may appear in different sections.
        const QString full = def.section + QLatin1Char('/') + def.key;
        EXPECT_FALSE(keys.contains(full)) << full.toStdString();
        keys.insert(full);
        EXPECT_LE(def.key.size(), 15) << full.toStdString();
        // Keys must already be written in upper case, since comparing with toUpper only passes
        // when nothing changes.
        EXPECT_EQ(def.key, def.key.toUpper()) << full.toStdString();
    }
    // The linearisation section holds three group keys and fifteen frequencies and factors.
    qsizetype linearisationKeys = 0;
    for (const QString& key : keys)
        linearisationKeys += key.startsWith(QStringLiteral("LINEARISATION/"));
    // 3 group keys plus 15 frequency keys plus 15 factor keys make 33.
    EXPECT_EQ(linearisationKeys, 33);
}

TEST(ParameterCatalogue, LinearisationRowsNameFifteenRowPairs) {
    const QStringList& rows = ParameterCatalogue::linearisationRows();
    ASSERT_EQ(rows.size(), 15);
    // The rows form the suffixes of the row names, so FrequencyEdit with row "1" names the first
    // row and FactorEdit with row "F" the last.
    EXPECT_EQ(rows.first(), QStringLiteral("1"));
    EXPECT_EQ(rows.last(), QStringLiteral("F"));
    for (const QString& row : rows) {
        const ParameterDef* frequency = ParameterCatalogue::find(QStringLiteral("FrequencyEdit") + row);
        const ParameterDef* factor = ParameterCatalogue::find(QStringLiteral("FactorEdit") + row);
        ASSERT_TRUE(frequency && factor) << row.toStdString();
        // Each frequency's read label and both file keys are built from the same row suffix, e.g.
        // row 3 gives FREQ3 and FACT3.
        EXPECT_EQ(frequency->readLabel, QStringLiteral("Linearization - Frequencies ") + row);
        EXPECT_EQ(frequency->key, QStringLiteral("FREQ") + row);
        EXPECT_EQ(factor->key, QStringLiteral("FACT") + row);
    }
}

TEST(ParameterCatalogue, UnitItemsCarryTheSuperscriptThree) {
    const ParameterDef* flowrate = ParameterCatalogue::find(QStringLiteral("FlowrateUnitGroup"));
    ASSERT_NE(flowrate, nullptr);
    ASSERT_EQ(flowrate->items.size(), 19);
    // The expected texts are built from UTF-8, so the superscript three is compared as one
    // character and not as bytes.
    EXPECT_EQ(flowrate->items[3], QString::fromUtf8("m\u00b3"));
    EXPECT_EQ(flowrate->items[9], QString::fromUtf8("nm\u00b3"));
    EXPECT_EQ(flowrate->items[12], QStringLiteral("g"));
    EXPECT_EQ(flowrate->items[13], QStringLiteral("kg"));
    EXPECT_EQ(ParameterCatalogue::find(QStringLiteral("FlowmeterUnitGroup"))->items[6], QStringLiteral("oil bbl"));
    EXPECT_EQ(ParameterCatalogue::find(QStringLiteral("TotalUnitGroup"))->items.size(), 11);
}

// The store takes keys only: a name as text, the way a misspelt name would come in, does not compile.
static_assert(!std::is_constructible_v<ParameterKey, QString>);
static_assert(!std::is_constructible_v<ParameterKey, const char*>);
// decltype of a member pointer only compiles while text has no overloads. These asserts then prove
// that text and setOptionIndex reject a QString where a key is wanted.
static_assert(!std::is_invocable_v<decltype(&ParameterStore::text), const ParameterStore&, QString>);
static_assert(!std::is_invocable_v<decltype(&ParameterStore::setOptionIndex), ParameterStore&, QString, int>);

TEST(ParameterKeys, EveryCatalogueRowHasItsConstantAndEveryConstantItsRow) {
    QStringList rows;
    for (const ParameterDef& def : ParameterCatalogue::parameters())
        rows.append(def.name);
    QStringList constants;
    // Param::parameters() is compared with the catalogue in order, so a constant added out of row
    // order fails too.
    for (const ParameterKey key : Param::parameters())
        constants.append(key.name());
    EXPECT_EQ(constants, rows);
}

TEST(ParameterKeys, DisplaysAndCalibrationEditsAreNoParameters) {
    // Displays and calibration edits are keys of the store, but they must have no catalogue row.
    for (const QList<ParameterKey>* list : {&Param::displays(), &Param::calibrationEdits()})
        for (const ParameterKey key : *list)
            EXPECT_EQ(ParameterCatalogue::find(key.name()), nullptr) << key.name().toStdString();
}

TEST(ParameterKeys, NamesBuiltAtRunTimeAreCheckedWhenTheyBecomeKeys) {
    for (const QList<ParameterKey>* list : {&Param::parameters(), &Param::displays(), &Param::calibrationEdits()})
        for (const ParameterKey key : *list)
            EXPECT_TRUE(ParameterKey::fromName(key.name()) == key) << key.name().toStdString();
    EXPECT_TRUE(ParameterKey::fromName(QStringLiteral("FactorEdit") + QStringLiteral("F")) == Param::FactorEditF);
    // Near misses, each of which must throw UnknownParameter: a doubled letter, a row past F,
    // empty text, and the right name in lower case.
    for (const char* name : {"FlowmeterConversionGroupp", "FactorEditG", "", "flowmeterconversiongroup"})
        EXPECT_THROW(ParameterKey::fromName(QString::fromLatin1(name)), UnknownParameter) << name;
}
