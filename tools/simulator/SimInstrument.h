#pragma once

#include "SimLogLists.h"
#include "SimModel.h"
#include "SimRegisterMap.h"
#include "SimRequest.h"

#include <QDateTime>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace sim {

/// Milliseconds of a monotonic clock; injectable so that tests can move time on.
using MonotonicClock = std::function<qint64()>;
MonotonicClock steadyClock();

/// The instrument's own line: address, framing and serial settings as its registers hold them.
struct LineSettings {
    std::uint8_t address{1};
    int mode{1}; // 0 Modbus off, 1 RTU, 2 ASCII
    int speedIndex{3};
    int parity{0};   // 0 none, 1 even, 2 odd
    int databits{0}; // 0 eight, 1 seven (ASCII only; RTU always uses eight)

    int baud() const { return baudOfSpeedIndex(speedIndex); }
    int dataBitCount() const { return mode == 2 && databits == 1 ? 7 : 8; }
    /// Bits of one character on the wire: start, data, parity, one stop bit.
    int characterBits() const { return 1 + dataBitCount() + (parity != 0 ? 1 : 0) + 1; }
    bool operator==(const LineSettings&) const = default;
};

/// One step of a flow-rate profile: the flow rate register value held for a while.
struct FlowStep {
    std::int32_t flowRate{0};
    qint64 ms{1000};
    bool operator==(const FlowStep&) const = default;
};

/// Parses "RATE:SECONDS,RATE:SECONDS,..." (seconds may have decimals; at least 0.001 each); none with `error` set.
std::optional<std::vector<FlowStep>> parseFlowProfile(const QString& text, QString& error);

/// How the instrument starts.
struct InstrumentConfig {
    SimModel model;
    std::uint32_t serial{1234};
    std::uint32_t version{30105};
    LineSettings line;
    std::int32_t flowRate{600}; // flow rate register value; both totals gain this many counts per minute
    /// When not empty, the flow rate follows these steps from the start, over and over, instead of flowRate; the
    /// totals count what each step's rate gives for its time.
    std::vector<FlowStep> flowProfile{};
    std::vector<LogList> logLists{defaultLogLists()};
};

/// Side effects of a request that take hold only after the reply has gone out.
struct Effects {
    bool restart{false};
    bool lineChanged{false};
};

/// The simulated instrument behind the line: its registers, runtime values, clock and data logs. Not
/// thread-safe; the server serialises access.
class Instrument {
public:
    explicit Instrument(const InstrumentConfig& config, MonotonicClock clock = steadyClock(),
                        const QDateTime& clockStart = QDateTime::currentDateTime());

    /// Carries out a decoded request (function 3 or 16) and returns the reply; `effects` says what must happen
    /// after it has been sent.
    Reply execute(const Request& request, Effects& effects);

    /// Current value of the field starting at `reg` (0 when there is none), as a read would see it.
    std::uint64_t value(std::uint16_t reg);
    /// The line settings as the registers now hold them (the server switches to them after a reply).
    LineSettings configuredLine() const;
    const SimModel& model() const { return m_model; }
    std::uint32_t serial() const { return m_serial; }
    void setSerial(std::uint32_t serial) { m_serial = serial; }
    /// A fixed flow rate from now on; a profile ends.
    void setFlowRate(std::int32_t flowRate);

private:
    std::int32_t profileRateAt(qint64 at) const;
    qint64 profileStepEndAfter(qint64 at) const;
    bool available(const RegisterField& field) const;
    bool isLogRegister(std::uint16_t reg) const;
    Reply readLog(const Request& request);
    Reply writeLog(const Request& request);
    Reply readFields(const Request& request);
    Reply writeFields(const Request& request, Effects& effects);
    std::uint64_t fieldValue(const RegisterField& field);
    void storeField(const RegisterField& field, std::uint64_t value, Effects& effects);
    bool acceptable(const RegisterField& field, std::uint64_t value) const;
    void advanceTotals();
    QDateTime clockNow() const;
    void setClock(const QDateTime& at);

    SimModel m_model;
    std::uint32_t m_serial;
    std::uint32_t m_version;
    std::int32_t m_flowRate;
    std::vector<FlowStep> m_flowProfile;
    qint64 m_profileCycleMs{0};
    MonotonicClock m_clock;
    std::map<std::uint16_t, std::uint64_t> m_settings;
    std::array<std::uint64_t, LinearisationEntries> m_linearisation{};
    std::uint64_t m_total{0};
    std::uint64_t m_accumulatedTotal{0};
    qint64 m_totalsAt{0};
    qint64 m_profileStart{0};
    qint64 m_totalsRemainder{0};
    QDateTime m_clockBase;
    qint64 m_clockBaseAt{0};
    LogCursor m_logs;
};

} // namespace sim
