/*
 * Simulates the instrument's register file. execute sends each decoded read-holding-registers
 * request, or any other function as a write, either to the data-log cursor or to the register map,
 * whose fields take their values from stored settings, fixed identity data, a settable clock and
 * two flow totals. Every entry point that reads or writes first calls advanceTotals, which adds up
 * the flow rate (fixed, or from a repeating profile) over the injected monotonic clock since the
 * last call, so totals are only brought up to date when they are asked for. A write is stored only
 * when every field it touches passes its check, and line or restart changes are only flagged in
 * Effects for the caller.
 */
#include "SimInstrument.h"

#include "ModbusTypes.h"

#include <algorithm>
#include <chrono>

namespace sim {

namespace {

// Both totals are masked to 48 bits after each addition, so they wrap: 2^48-1 plus 2 gives 1.
constexpr std::uint64_t TotalMask = (std::uint64_t{1} << 48) - 1;
// The factor sits in the bits above the low 24, so the default shifts it there and leaves the low
// 24 bits zero.
constexpr std::uint64_t DefaultLinearisationEntry = std::uint64_t{1000000} << 24; // M-factor 1.000000, 0 Hz

// Largest unsigned value that fits in `bytes` bytes, e.g. 2 gives 65535; acceptable uses it as the
// first bound on any written value.
std::uint64_t maxOfBytes(int bytes) {
    return (std::uint64_t{1} << (8 * bytes)) - 1;
}

// Texts of the log interface go out most significant byte first, zero-padded to the registers asked for.
std::vector<std::uint16_t> textWords(const QByteArray& text, int count) {
    // Words start at zero, so registers past the text read as 0, and text longer than 2*count
    // bytes is cut off; bytes 0x41,0x42,0x43 with count 2 give 0x4142, 0x4300.
    std::vector<std::uint16_t> words(static_cast<std::size_t>(count), 0);
    const int bytes = std::min(static_cast<int>(text.size()), 2 * count);
    for (int i = 0; i < bytes; ++i) {
        const auto byte = static_cast<std::uint8_t>(text[i]);
        words[static_cast<std::size_t>(i / 2)] |= static_cast<std::uint16_t>(i % 2 == 0 ? byte << 8 : byte);
    }
    return words;
}

// An exception reply carries no register words.
Reply exception(int code) {
    return Reply{.exception = code, .words = {}};
}

} // namespace

// Only differences between readings are used (totals, profile position, clock offset), so the
// epoch of steady_clock does not matter.
MonotonicClock steadyClock() {
    return [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
}

// Settings are filled from the register map first, and then the five line registers are
// overwritten from config, so the config wins over the map's initial values. Totals, profile start
// and clock base all take one clock reading, so they start at the same instant. With a profile,
// the first step's rate replaces config.flowRate.
Instrument::Instrument(const InstrumentConfig& config, MonotonicClock clock, const QDateTime& clockStart)
    : m_model(config.model), m_serial(config.serial), m_version(config.version), m_flowRate(config.flowRate),
      m_flowProfile(config.flowProfile), m_clock(std::move(clock)), m_logs(config.logLists) {
    // The cycle length is the sum of the step times; profileRateAt and profileStepEndAfter take
    // elapsed time modulo it.
    for (const FlowStep& step : m_flowProfile)
        m_profileCycleMs += step.ms;
    for (const RegisterField& field : registerMap()) {
        if (field.role == FieldRole::Setting)
            m_settings[field.reg] = field.initial;
    }
    m_settings[RegBusAddress] = config.line.address;
    m_settings[RegLineMode] = static_cast<std::uint64_t>(config.line.mode);
    m_settings[RegLineSpeed] = static_cast<std::uint64_t>(config.line.speedIndex);
    m_settings[RegLineParity] = static_cast<std::uint64_t>(config.line.parity);
    m_settings[RegLineDatabits] = static_cast<std::uint64_t>(config.line.databits);
    // Every entry holds the default until a LinearisationEntry write stores into the entry chosen
    // by the selector setting.
    m_linearisation.fill(DefaultLinearisationEntry);
    m_totalsAt = m_clock();
    m_profileStart = m_totalsAt;
    if (!m_flowProfile.empty())
        m_flowRate = m_flowProfile.front().flowRate;
    m_clockBase = clockStart;
    m_clockBaseAt = m_totalsAt;
}

// at() finds all five registers because the constructor always sets them; the address keeps only
// its low 8 bits.
LineSettings Instrument::configuredLine() const {
    return LineSettings{.address = static_cast<std::uint8_t>(m_settings.at(RegBusAddress)),
                        .mode = static_cast<int>(m_settings.at(RegLineMode)),
                        .speedIndex = static_cast<int>(m_settings.at(RegLineSpeed)),
                        .parity = static_cast<int>(m_settings.at(RegLineParity)),
                        .databits = static_cast<int>(m_settings.at(RegLineDatabits))};
}

// Totals are brought up to the moment of change first, so time already past counts at the old rate
// or profile. Emptying the profile makes advanceTotals use m_flowRate alone from here on.
void Instrument::setFlowRate(std::int32_t flowRate) {
    advanceTotals();
    m_flowProfile.clear();
    m_profileCycleMs = 0;
    m_flowRate = flowRate;
}

// Called only while a profile is set. Example: steps of 500 ms at 10 and 1500 ms at 20 (cycle
// 2000); at start+2600 the offset is 600, past the first step by 100, so the rate is 20.
std::int32_t Instrument::profileRateAt(qint64 at) const {
    qint64 offset = (at - m_profileStart) % m_profileCycleMs;
    for (const FlowStep& step : m_flowProfile) {
        if (offset < step.ms)
            return step.flowRate;
        offset -= step.ms;
    }
    // Not reached while the offset lies within one cycle.
    return m_flowProfile.back().flowRate;
}

// Gives the absolute time at which the step running at `at` ends. Same example: offset 600 passes
// the end at 500 and stops at 2000, so it returns at+1400, i.e. start+4000.
qint64 Instrument::profileStepEndAfter(qint64 at) const {
    const qint64 offset = (at - m_profileStart) % m_profileCycleMs;
    qint64 stepEnd = 0;
    for (const FlowStep& step : m_flowProfile) {
        stepEnd += step.ms;
        if (offset < stepEnd)
            break;
    }
    return at + (stepEnd - offset);
}

// Totals are advanced before dispatch so that both reads and writes (a total reset, for one) act
// on current counts. Log registers only exist on models with logging; on others those addresses
// fall through to the register map.
Reply Instrument::execute(const Request& request, Effects& effects) {
    advanceTotals();
    const bool read = request.function == ModbusReadHoldingRegisters;
    if (isLogRegister(request.reg))
        return read ? readLog(request) : writeLog(request);
    return read ? readFields(request) : writeFields(request, effects);
}

// Returns 0 both for an address with no field and for one inside a multi-register field but not at
// its start.
std::uint64_t Instrument::value(std::uint16_t reg) {
    advanceTotals();
    const RegisterField* field = fieldAt(reg);
    return field && field->reg == reg ? fieldValue(*field) : 0;
}

// The final false covers a value outside the listed enumerators.
bool Instrument::available(const RegisterField& field) const {
    switch (field.availability) {
    case Availability::All:
        return true;
    case Availability::Linearisation:
        return m_model.hasLinearisation();
    case Availability::Logging:
        return m_model.logging;
    }
    return false;
}

bool Instrument::isLogRegister(std::uint16_t reg) const {
    if (!m_model.logging)
        return false;
    switch (reg) {
    case RegLogListCount:
    case RegLogSelect:
    case RegLogRecordCount:
    case RegLogDescriptor:
    case RegLogHeader:
    case RegLogCurrent:
    case RegLogFirst:
    case RegLogUp:
        return true;
    default:
        return false;
    }
}

// The three counters take exactly one-register reads, and the record count is capped at 0xFFFF to
// fit one register. Text registers accept any count up to LogTextRegisters; a shorter read gets
// the text's first bytes.
Reply Instrument::readLog(const Request& request) {
    const int count = request.count;
    if (request.reg == RegLogListCount || request.reg == RegLogSelect || request.reg == RegLogRecordCount) {
        if (count != 1)
            return exception(ExceptionIllegalAddress);
        const int value = request.reg == RegLogListCount ? m_logs.listCount()
                          : request.reg == RegLogSelect  ? m_logs.selected()
                                                         : std::min(m_logs.recordCount(), 0xFFFF);
        return Reply{.exception = 0, .words = {static_cast<std::uint16_t>(value)}};
    }
    if (count > LogTextRegisters)
        return exception(ExceptionIllegalAddress);
    QByteArray text;
    switch (request.reg) {
    case RegLogDescriptor:
        text = m_logs.descriptor();
        break;
    case RegLogHeader:
        text = m_logs.header();
        break;
    case RegLogCurrent:
        text = m_logs.current();
        break;
    case RegLogFirst:
        text = m_logs.first();
        break;
    // RegLogUp is the only other register isLogRegister passes.
    default:
        text = m_logs.up();
        break;
    }
    return Reply{.exception = 0, .words = textWords(text, count)};
}

// Only the selection register, one register at a time, is writable; a selection the cursor refuses
// gives an illegal-value exception. The empty Reply is also what writeFields returns after a
// successful write.
Reply Instrument::writeLog(const Request& request) {
    if (request.reg != RegLogSelect || request.count != 1)
        return exception(ExceptionIllegalAddress);
    return m_logs.select(request.data[0]) ? Reply{} : exception(ExceptionIllegalValue);
}

// Each value is right-aligned in the registers the read asks of it: a read that asks for fewer registers than the
// value holds gets its low-order registers (a one-register read of the version at 162 gives its low 16 bits), as a
// master that reads a parameter by fewer bytes expects.
Reply Instrument::readFields(const Request& request) {
    // Any gap or unavailable field rejects the whole read. Example: reading 3 registers from 162,
    // where a two-register field starts at 162 and another at 164, gives the first field's high
    // and low words, then the high word of the second field's value as it fits.
    Reply reply;
    const int end = request.reg + request.count;
    for (int reg = request.reg; reg < end;) {
        const RegisterField* field = fieldAt(static_cast<std::uint16_t>(reg));
        if (!field || !available(*field))
            return exception(ExceptionIllegalAddress);
        // Starting inside a field, asked counts only up to its end; the shift loop below then
        // emits its low-order registers.
        const int asked = std::min(end, field->reg + field->registers()) - reg;
        const std::uint64_t value = fieldValue(*field);
        for (int i = asked - 1; i >= 0; --i)
            reply.words.push_back(static_cast<std::uint16_t>((value >> (16 * i)) & 0xFFFF));
        reg += asked;
    }
    return reply;
}

// Each field must start exactly at the current register, be writable and end within the request.
// Words are joined high word first: 0x000F,0x4240 give 1000000.
Reply Instrument::writeFields(const Request& request, Effects& effects) {
    // Every field touched must be written whole and pass its check before any of them is stored.
    std::vector<std::pair<const RegisterField*, std::uint64_t>> values;
    const int end = request.reg + request.count;
    for (int reg = request.reg; reg < end;) {
        const RegisterField* field = fieldAt(static_cast<std::uint16_t>(reg));
        if (!field || !available(*field) || !field->writable || field->reg != reg || reg + field->registers() > end)
            return exception(ExceptionIllegalAddress);
        std::uint64_t value = 0;
        for (int i = 0; i < field->registers(); ++i)
            value = (value << 16) | request.data[static_cast<std::size_t>(reg - request.reg + i)];
        if (!acceptable(*field, value))
            return exception(ExceptionIllegalValue);
        values.emplace_back(field, value);
        reg += field->registers();
    }
    // Stores happen only after every field has passed, so a refused write leaves all state as it
    // was.
    for (const auto& [field, value] : values)
        storeField(*field, value, effects);
    return Reply{};
}

// The value must first fit the field's byte width. The decimal split feeds the time and date
// checks: 235959 gives 23, 59, 59; 250230 makes a 30 February, which QDate rejects. Range bounds
// are inclusive, and an HHMM time takes its hours from value/100, so 2359 passes.
bool Instrument::acceptable(const RegisterField& field, std::uint64_t value) const {
    if (value > maxOfBytes(field.bytes))
        return false;
    const std::uint64_t high = value / 10000;
    const std::uint64_t middle = value / 100 % 100;
    const std::uint64_t low = value % 100;
    switch (field.check) {
    case FieldCheck::Range:
        return value >= field.minimum && value <= field.maximum;
    case FieldCheck::TimeHhmm:
        return value / 100 < 24 && low < 60;
    case FieldCheck::TimeHhmmss:
        return high < 24 && middle < 60 && low < 60;
    case FieldCheck::DateYymmdd:
        return high < 100 &&
               QDate(2000 + static_cast<int>(high), static_cast<int>(middle), static_cast<int>(low)).isValid();
    case FieldCheck::ZeroOnly:
        return value == 0;
    case FieldCheck::RestartKey:
        return value == RestartKey;
    }
    return false;
}

// Clock fields read as decimal digits of the running simulated clock: 14:05:09 reads as 140509. A
// negative flow rate goes through uint32, so -1 reads as 0xFFFFFFFF rather than a 64-bit pattern.
std::uint64_t Instrument::fieldValue(const RegisterField& field) {
    switch (field.role) {
    case FieldRole::Setting:
        return m_settings.at(field.reg);
    case FieldRole::SerialNumber:
        return m_serial;
    case FieldRole::ModelCode:
        return static_cast<std::uint64_t>(m_model.code);
    case FieldRole::FirmwareVersion:
        return m_version;
    case FieldRole::VariantLetter:
        return static_cast<std::uint8_t>(m_model.letter);
    case FieldRole::ClockTime: {
        const QTime time = clockNow().time();
        return static_cast<std::uint64_t>(time.hour() * 10000 + time.minute() * 100 + time.second());
    }
    case FieldRole::ClockDate: {
        const QDate date = clockNow().date();
        return static_cast<std::uint64_t>(date.year() % 100 * 10000 + date.month() * 100 + date.day());
    }
    case FieldRole::FlowRate:
        return static_cast<std::uint32_t>(m_flowRate);
    case FieldRole::Total:
        return m_total;
    case FieldRole::AccumulatedTotal:
        return m_accumulatedTotal;
    case FieldRole::LinearisationEntry:
        // The selector setting picks which table entry the single register window shows.
        return m_linearisation[static_cast<std::size_t>(m_settings.at(RegLinearisationSelector))];
    case FieldRole::RestartCommand:
        return 0;
    }
    return 0;
}

// Writing a total clears it whatever value passed the check; the accumulated total keeps running.
// A time write keeps the current simulated date and a date write keeps the current time. A restart
// is only flagged, to be carried out once the reply is out.
void Instrument::storeField(const RegisterField& field, std::uint64_t value, Effects& effects) {
    switch (field.role) {
    case FieldRole::Setting:
        m_settings[field.reg] = value;
        if (field.reg == RegBusAddress || field.reg == RegLineMode || field.reg == RegLineSpeed ||
            field.reg == RegLineParity || field.reg == RegLineDatabits)
            effects.lineChanged = true;
        break;
    case FieldRole::ClockTime:
        setClock(
            QDateTime(clockNow().date(), QTime(static_cast<int>(value / 10000), static_cast<int>(value / 100 % 100),
                                               static_cast<int>(value % 100))));
        break;
    case FieldRole::ClockDate:
        setClock(QDateTime(QDate(2000 + static_cast<int>(value / 10000), static_cast<int>(value / 100 % 100),
                                 static_cast<int>(value % 100)),
                           clockNow().time()));
        break;
    case FieldRole::Total:
        m_total = 0;
        break;
    case FieldRole::LinearisationEntry:
        m_linearisation[static_cast<std::size_t>(m_settings.at(RegLinearisationSelector))] = value;
        break;
    case FieldRole::RestartCommand:
        effects.restart = true;
        break;
    case FieldRole::SerialNumber:
    case FieldRole::ModelCode:
    case FieldRole::FirmwareVersion:
    case FieldRole::VariantLetter:
    case FieldRole::FlowRate:
    case FieldRole::AccumulatedTotal:
        break;
    }
}

// Counts accrue at m_flowRate per minute: counted = rate*ms + carried remainder, and each 60000
// gives one count. Rate 600 over 150 ms gives 90000, so 1 count with 30000 left; 50 ms more makes
// 60000, so another count. With a profile the loop stops at each step boundary, so each slice uses
// its own step's rate; without one it runs once up to now.
void Instrument::advanceTotals() {
    const qint64 now = m_clock();
    // With a profile, step by step: each step's time counts at its own rate.
    while (m_totalsAt < now) {
        const qint64 end = m_flowProfile.empty() ? now : std::min(now, profileStepEndAfter(m_totalsAt));
        if (!m_flowProfile.empty())
            m_flowRate = profileRateAt(m_totalsAt);
        const qint64 elapsed = end - m_totalsAt;
        m_totalsAt = end;
        // Zero or negative rates add nothing and leave the remainder unchanged.
        if (m_flowRate <= 0)
            continue;
        const qint64 counted = static_cast<qint64>(m_flowRate) * elapsed + m_totalsRemainder;
        const auto gained = static_cast<std::uint64_t>(counted / 60000);
        m_totalsRemainder = counted % 60000;
        m_total = (m_total + gained) & TotalMask;
        m_accumulatedTotal = (m_accumulatedTotal + gained) & TotalMask;
    }
    // The rate register then shows the step running at the moment of the call.
    if (!m_flowProfile.empty())
        m_flowRate = profileRateAt(now);
}

// Splits on commas, then each item on ':'; any bad item fails the whole text, and empty text fails
// because it splits into one empty item. The negated range test also rejects a NaN seconds value.
std::optional<std::vector<FlowStep>> parseFlowProfile(const QString& text, QString& error) {
    std::vector<FlowStep> steps;
    for (const QString& item : text.split(u',')) {
        const QStringList parts = item.split(u':');
        bool rateOk = false;
        bool secondsOk = false;
        const int rate = parts.value(0).trimmed().toInt(&rateOk);
        const double seconds = parts.value(1).trimmed().toDouble(&secondsOk);
        if (parts.size() != 2 || !rateOk || !secondsOk || !(seconds >= 0.001 && seconds <= 86400)) {
            error = QStringLiteral("bad flow profile step \"%1\"; expected RATE:SECONDS").arg(item);
            return std::nullopt;
        }
        // Rounds to the nearest millisecond: 0.0015 s becomes 2 ms, and the lower bound keeps
        // every step at 1 ms or more, so the cycle length is never zero.
        steps.push_back(FlowStep{.flowRate = rate, .ms = static_cast<qint64>(seconds * 1000 + 0.5)});
    }
    return steps;
}

// Simulated wall time is the base plus monotonic time since the base was set, so host clock
// changes after the start do not move it.
QDateTime Instrument::clockNow() const {
    return m_clockBase.addMSecs(m_clock() - m_clockBaseAt);
}

// Rebasing on the current reading makes the written time hold from this moment on.
void Instrument::setClock(const QDateTime& at) {
    m_clockBase = at;
    m_clockBaseAt = m_clock();
}

} // namespace sim
