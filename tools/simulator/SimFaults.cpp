#include "SimFaults.h"

#include <QStringList>
#include <array>
#include <utility>

namespace sim {

namespace {

constexpr std::array<std::pair<FaultKind, const char*>, 9> KindNames{{
    {FaultKind::Exception, "exception"},
    {FaultKind::Silence, "silence"},
    {FaultKind::BadChecksum, "bad-checksum"},
    {FaultKind::WrongAddress, "wrong-address"},
    {FaultKind::WrongFunction, "wrong-function"},
    {FaultKind::WrongCount, "wrong-count"},
    {FaultKind::WrongLength, "wrong-length"},
    {FaultKind::Delay, "delay"},
    {FaultKind::Exchange, "exchange"},
}};

bool parseNumber(const QString& text, qint64 minimum, qint64 maximum, qint64& value) {
    bool ok = false;
    value = text.toLongLong(&ok, 0);
    return ok && value >= minimum && value <= maximum;
}

} // namespace

QString faultKindName(FaultKind kind) {
    for (const auto& [k, name] : KindNames) {
        if (k == kind)
            return QString::fromLatin1(name);
    }
    return {};
}

std::optional<FaultSpec> parseFaultSpec(const QString& text, QString& error) {
    const QStringList parts = text.split(QLatin1Char(','));
    FaultSpec fault;
    bool known = false;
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
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString key = parts[i].section(QLatin1Char('='), 0, 0).trimmed();
        const QString value = parts[i].section(QLatin1Char('='), 1).trimmed();
        qint64 number = 0;
        bool ok = true;
        if (key == QLatin1String("count") && value == QLatin1String("all"))
            fault.count = 0;
        else if (key == QLatin1String("reg") && (ok = parseNumber(value, 0, 0xFFFF, number)))
            fault.reg = static_cast<std::uint16_t>(number);
        else if (key == QLatin1String("fn") && (ok = parseNumber(value, 1, 127, number)))
            fault.function = static_cast<std::uint8_t>(number);
        else if (key == QLatin1String("skip") && (ok = parseNumber(value, 0, 1000000, number)))
            fault.skip = static_cast<int>(number);
        else if (key == QLatin1String("count") && (ok = parseNumber(value, 1, 1000000, number)))
            fault.count = static_cast<int>(number);
        else if (key == QLatin1String("code") && (ok = parseNumber(value, 1, 255, number)))
            fault.code = static_cast<int>(number);
        else if (key == QLatin1String("ms") && (ok = parseNumber(value, 0, 600000, number)))
            fault.delayMs = static_cast<int>(number);
        else if (key == QLatin1String("serial") && (ok = parseNumber(value, 0, 0xFFFFFF, number)))
            fault.serial = static_cast<std::uint32_t>(number);
        else if (ok) {
            error = QStringLiteral("unknown fault key \"%1\" in \"%2\"").arg(key, text);
            return std::nullopt;
        }
        if (!ok) {
            error = QStringLiteral("bad value \"%1\" for %2 in \"%3\"").arg(value, key, text);
            return std::nullopt;
        }
    }
    return fault;
}

void FaultPlan::add(const FaultSpec& fault) {
    m_entries.push_back(Entry{.spec = fault, .skipped = 0, .hits = 0});
}

std::optional<FaultSpec> FaultPlan::take(std::uint8_t function, std::uint16_t reg) {
    for (Entry& entry : m_entries) {
        const FaultSpec& spec = entry.spec;
        if ((spec.reg && *spec.reg != reg) || (spec.function && *spec.function != function))
            continue;
        if (spec.count != 0 && entry.hits >= spec.count)
            continue;
        if (entry.skipped < spec.skip) {
            ++entry.skipped;
            continue;
        }
        ++entry.hits;
        return spec;
    }
    return std::nullopt;
}

} // namespace sim
