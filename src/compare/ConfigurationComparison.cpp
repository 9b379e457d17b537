/*
 * Compares two parameter stores item by item, as the catalogue's pages show them. SideValues pairs
 * a store with its derived display texts, giving each item's shown and raw value and whether two
 * sides hold the same value. compare walks the catalogue's pages and parameters in order and
 * records differences only where both models show the page. It splits them into identity and
 * settings, and lists pages that only one model shows. takeSettings copies the differing settings
 * from one store into another.
 */
#include "ConfigurationComparison.h"

#include "EditDisplays.h"
#include "ModelCatalogue.h"
#include "ParameterCatalogue.h"
#include "ParameterRules.h"
#include "ParameterSnapshot.h"
#include "ParameterStore.h"
#include "ValueTexts.h"

#include <QHash>
#include <QSet>
#include <optional>

namespace ConfigurationCompare {

namespace {

// An unknown object name is returned as it is, so a label always has some page text.
QString pageCaption(const QString& page) {
    for (const PageInfo& info : ModelCatalogue::pages())
        if (info.objectName == page)
            return info.caption;
    return page;
}

QSet<QString> pagesOf(const QString& model) {
    const std::optional<ModelInfo> info = ModelCatalogue::find(model);
    // An unknown model has no pages, so every page counts as absent on its side.
    if (!info)
        return {};
    const QStringList shown = ModelCatalogue::pagesShown(*info);
    return {shown.begin(), shown.end()};
}

// The linearisation entries are one register item for two columns; the row is the name's last character.
bool isLinearisationEntry(const ParameterDef& def) {
    return def.encoding == RegisterEncoding::LinearisationEntry;
}

// One side's store with the displays the pages would show beside its edits.
class SideValues {
public:
    // The derived displays are computed once per side, with the given decimal separator, and
    // looked up by control name.
    SideValues(const ParameterStore& store, const QString& separator) : m_store(store) {
        for (const auto& [key, text] : ParameterRules::derivedDisplays(store, separator))
            m_displays.insert(key.name(), text);
    }

    ComparedValue value(const ParameterDef& def) const {
        const ParameterKey key = ParameterKey::fromName(def.name);
        switch (def.kind) {
        case ParameterKind::OptionGroup:
            return {.shown = m_store.optionText(key), .raw = QString::number(m_store.optionIndex(key))};
        case ParameterKind::TimePicker: {
            // The raw time keeps only hours and minutes, so seconds never make two times differ.
            const QString hhmm = m_store.time(key).toString(QStringLiteral("HH:mm"));
            return {.shown = m_store.time(key).toString(def.displayFormat), .raw = hhmm};
        }
        case ParameterKind::DatePicker:
            return {.shown = m_store.date(key).toString(def.displayFormat),
                    .raw = m_store.date(key).toString(Qt::ISODate)};
        case ParameterKind::NumberEdit:
        case ParameterKind::TextEdit:
            break;
        }
        const QString text = m_store.text(key);
        // Both shown and raw are masked, so a difference never shows either side's digits.
        if (def.encoding == RegisterEncoding::PasswordDigits)
            return {.shown = ValueTexts::maskedPassword(), .raw = ValueTexts::maskedPassword()};
        return {.shown = shownText(def, text), .raw = text};
    }

    // Whether the instrument would hold the same value on both sides.
    bool sameAs(const SideValues& other, const ParameterDef& def) const {
        const ParameterKey key = ParameterKey::fromName(def.name);
        switch (def.kind) {
        case ParameterKind::OptionGroup:
            return m_store.optionIndex(key) == other.m_store.optionIndex(key);
        case ParameterKind::TimePicker:
            // Times are compared through their HH:mm texts, for the same reason as in value.
            return value(def).raw == other.value(def).raw;
        case ParameterKind::DatePicker:
            return m_store.date(key) == other.m_store.date(key);
        case ParameterKind::NumberEdit:
        case ParameterKind::TextEdit:
            break;
        }
        const QString mine = m_store.text(key).trimmed();
        const QString theirs = other.m_store.text(key).trimmed();
        // Identity items are compared as trimmed text only, so a serial "007" differs from "7".
        if (isIdentity(def))
            return mine == theirs;
        // Register values are integers: the text's leading zeros and sign are no part of them.
        bool mineIsNumber = false;
        bool theirsIsNumber = false;
        // Base-10 parsing accepts a sign and leading zeros: "007" and "+7" both give 7. Empty
        // text, "1.5" or a number beyond qint64 fails, and the trimmed texts are compared instead.
        const qint64 a = mine.toLongLong(&mineIsNumber, 10);
        const qint64 b = theirs.toLongLong(&theirsIsNumber, 10);
        if (mineIsNumber && theirsIsNumber)
            return a == b;
        return mine == theirs;
    }

private:
    // A name with no derived display gives an empty string.
    QString display(const QString& name) const { return m_displays.value(name); }

    // The edit's value label (or its text when it has none) and its unit, as the parameter box shows them.
    QString shownText(const ParameterDef& def, const QString& text) const {
        // A linearisation entry is shown only by its derived label, never by its own text. For a
        // name ending in "3", a "Factor…" item looks up "MFactorLabel3" and any other looks up
        // "FreqLabel3".
        if (isLinearisationEntry(def)) {
            const QString row = def.name.right(1);
            return display((def.name.startsWith(QLatin1String("Factor")) ? QStringLiteral("MFactorLabel")
                                                                         : QStringLiteral("FreqLabel")) +
                           row);
        }
        const EditDisplay* extras = EditDisplays::find(def.name);
        // Edits without an EditDisplays row are shown as their stored text.
        if (!extras)
            return text;
        QString shown = extras->valueLabel ? display(QString::fromLatin1(extras->valueLabel)) : text;
        // A fixed unit wins over a unit label, and an empty unit adds no trailing space.
        const QString unit = extras->fixedUnit   ? QString::fromUtf8(extras->fixedUnit)
                             : extras->unitLabel ? display(QString::fromLatin1(extras->unitLabel)).trimmed()
                                                 : QString();
        if (!unit.isEmpty())
            shown += QLatin1Char(' ') + unit;
        return shown;
    }

    // Only a reference is held: the store must outlive this object.
    const ParameterStore& m_store;
    QHash<QString, QString> m_displays{};
};

} // namespace

// Only setting differences are taken; identity differences are never in comparison.settings.
void takeSettings(const ConfigurationComparison& comparison, const ParameterStore& from, ParameterStore& into) {
    QSet<QString> differing;
    for (const ItemDifference& difference : comparison.settings)
        differing.insert(difference.control);
    {
        // The inner block ends the load batch before UpdateValues, so displays are refreshed once,
        // after every value is in.
        const ParameterStore::BatchScope loading = into.beginBatch(ParameterStore::Batch::Load);
        ParameterSnapshot(from).restore(into,
                                        [&differing](const ParameterDef& def) { return differing.contains(def.name); });
    }
    into.UpdateValues();
}

bool isCompared(const ParameterDef& def) {
    // Items with a negative register address or an empty key are left out.
    return def.registerAddress >= 0 && !def.key.isEmpty();
}

bool isIdentity(const ParameterDef& def) {
    return def.encoding == RegisterEncoding::ModelName || def.encoding == RegisterEncoding::VersionText ||
           def.encoding == RegisterEncoding::SerialDigits;
}

QString itemLabel(const ParameterDef& def) {
    if (isLinearisationEntry(def))
        return QStringLiteral("%1 - %2 %3").arg(pageCaption(def.page), def.caption.trimmed(), def.name.right(1));
    return def.readLabel;
}

ConfigurationComparison compare(const ComparedSide& first, const ComparedSide& second, const QString& separator) {
    const QSet<QString> firstPages = pagesOf(first.model);
    const QSet<QString> secondPages = pagesOf(second.model);
    const SideValues firstValues(first.store, separator);
    const SideValues secondValues(second.store, separator);
    ConfigurationComparison result;
    for (const PageInfo& page : ModelCatalogue::pages()) {
        const bool inFirst = firstPages.contains(page.objectName);
        const bool inSecond = secondPages.contains(page.objectName);
        // Pages neither model shows are skipped entirely.
        if (!inFirst && !inSecond)
            continue;
        QStringList labels;
        for (const ParameterDef& def : ParameterCatalogue::parameters()) {
            if (def.page != page.objectName || !isCompared(def))
                continue;
            // Labels are collected for every compared item, even equal ones, because a one-sided
            // page lists all of its items.
            labels.append(itemLabel(def));
            // A page on one side only yields no item differences; it is reported as a whole below.
            if (!inFirst || !inSecond || firstValues.sameAs(secondValues, def))
                continue;
            ItemDifference difference{.page = page.objectName,
                                      .pageCaption = page.caption,
                                      .control = def.name,
                                      .label = itemLabel(def),
                                      .first = firstValues.value(def),
                                      .second = secondValues.value(def)};
            (isIdentity(def) ? result.identity : result.settings).append(std::move(difference));
        }
        // A one-sided page without any compared item is not reported.
        if (inFirst != inSecond && !labels.isEmpty())
            result.oneSidedPages.append({.side = inFirst ? OneSidedPage::Side::First : OneSidedPage::Side::Second,
                                         .page = page.objectName,
                                         .pageCaption = page.caption,
                                         .labels = labels});
    }
    return result;
}

} // namespace ConfigurationCompare
