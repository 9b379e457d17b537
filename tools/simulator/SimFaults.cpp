/*
 * Turns fault-rule text into FaultRule values and decides, request by request, which rule applies.
 * parseFaultRule reads the kind from the first comma-separated part through KindNames, and each
 * later "key=value" part through a local table of ranges and setters. FaultPlan keeps its rules in
 * the order they were added, each with its own skipped and hits counters. take walks them in that
 * order and returns the first rule that matches, is not used up and has no skips left, counting
 * that hit.
 */
#include "SimFaults.h"

#include <QStringList>
#include <algorithm>
#include <array>
#include <functional>
#include <utility>

namespace sim {

namespace {

// One table serves both faultKindName and parseFaultRule, and its declared size must equal its
// number of entries.
constexpr std::array<std::pair<FaultKind, const char*>, 10> KindNames{{
    {FaultKind::Exception, "exception"},
    {FaultKind::Silence, "silence"},
    {FaultKind::BadChecksum, "bad-checksum"},
    {FaultKind::WrongAddress, "wrong-address"},
    {FaultKind::WrongFunction, "wrong-function"},
    {FaultKind::WrongCount, "wrong-count"},
    {FaultKind::WrongLength, "wrong-length"},
    {FaultKind::Delay, "delay"},
    {FaultKind::Exchange, "exchange"},
    {FaultKind::HangUp, "hang-up"},
}};

// Base 0 reads a C prefix, so "0x10" gives 16, "010" gives 8 and "10" gives 10. Non-numeric text
// and out-of-range numbers both return false, and value may be set either way.
bool parseNumber(const QString& text, qint64 minimum, qint64 maximum, qint64& value) {
    bool ok = false;
    value = text.toLongLong(&ok, 0);
    return ok && value >= minimum && value <= maximum;
}

} // namespace

// A kind that is not in the table gets an empty name.
QString faultKindName(FaultKind kind) {
    for (const auto& [k, name] : KindNames) {
        if (k == kind)
            return QString::fromLatin1(name);
    }
    return {};
}

std::optional<FaultRule> parseFaultRule(const QString& text, QString& error) {
    // Empty text splits into one empty part, which no kind name matches.
    const QStringList parts = text.split(QLatin1Char(','));
    FaultRule fault;
    bool known = false;
    // The names are distinct, so at most one matches, and the loop does not stop when it finds it.
    for (const auto& [kind, name] : KindNames) {
        if (parts.first().trimmed() == QLatin1String(name)) {
            fault.kind = kind;
            known = true;
        }
    }
    if (!known) {
        error = QStringLiteral("unknown fault kind \"%1\"").arg(parts.first());
        return std::nullopt;
    }
    struct Key {
        const char* name;
        qint64 minimum;
        qint64 maximum;
        std::function<void(qint64)> store;
    };
    // Each key's range is inclusive, and its setter writes into fault through the captured
    // reference.
    const Key keys[] = {
        {"reg", 0, 0xFFFF,
         [&](qint64 v) {
             fault.reg = static_cast<std::uint16_t>(v);
         }},
        {"fn", 1, 127,
         [&](qint64 v) {
             fault.function = static_cast<std::uint8_t>(v);
         }},
        {"skip", 0, 1000000,
         [&](qint64 v) {
             fault.skip = static_cast<int>(v);
         }},
        {"count", 1, 1000000,
         [&](qint64 v) {
             fault.count = static_cast<int>(v);
         }},
        {"code", 1, 255,
         [&](qint64 v) {
             fault.code = static_cast<int>(v);
         }},
        {"ms", 0, 600000,
         [&](qint64 v) {
             fault.delayMs = static_cast<int>(v);
         }},
        {"serial", 0, 0xFFFFFF,
         [&](qint64 v) {
             fault.serial = static_cast<std::uint32_t>(v);
         }},
    };
    for (qsizetype i = 1; i < parts.size(); ++i) {
        // The name is the text before the first '=' and the value is everything after it. A part
        // with no '=' has an empty value, which parseNumber rejects. A key given twice keeps its
        // last value.
        const QString name = parts[i].section(QLatin1Char('='), 0, 0).trimmed();
        const QString value = parts[i].section(QLatin1Char('='), 1).trimmed();
        // "all" stands for a count of 0, which take never treats as used up.
        if (name == QLatin1String("count") && value == QLatin1String("all")) {
            fault.count = 0;
            continue;
        }
        const auto key =
            std::find_if(std::begin(keys), std::end(keys), [&](const Key& k) { return name == QLatin1String(k.name); });
        if (key == std::end(keys)) {
            error = QStringLiteral("unknown fault key \"%1\" in \"%2\"").arg(name, text);
            return std::nullopt;
        }
        qint64 number = 0;
        if (!parseNumber(value, key->minimum, key->maximum, number)) {
            error = QStringLiteral("bad value \"%1\" for %2 in \"%3\"").arg(value, name, text);
            return std::nullopt;
        }
        key->store(number);
    }
    return fault;
}

void FaultPlan::add(const FaultRule& fault) {
    m_entries.push_back(Entry{.rule = fault, .skipped = 0, .hits = 0});
}

// An unset reg or function matches any request. For example, with skip=2 and count=1, the first
// two matching requests only raise skipped, the third is hit, and later ones pass by.
std::optional<FaultRule> FaultPlan::take(std::uint8_t function, std::uint16_t reg) {
    for (Entry& entry : m_entries) {
        const FaultRule& rule = entry.rule;
        if ((rule.reg && *rule.reg != reg) || (rule.function && *rule.function != function))
            continue;
        if (rule.count != 0 && entry.hits >= rule.count)
            continue;
        if (entry.skipped < rule.skip) {
            // A request that is skipped here still goes on to the later entries, and one of them
            // may apply to it.
            ++entry.skipped;
            continue;
        }
        ++entry.hits;
        return rule;
    }
    return std::nullopt;
}

} // namespace sim
