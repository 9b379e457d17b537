#pragma once

#include <QList>
#include <chrono>
#include <cstdint>

class TModThread;

// What a bus scan tries: every address of a range at each speed (baud index) and framing.
struct BusScanPlan {
    QList<int> baudIndexes{};
    QList<bool> rtu{};
    int firstAddress = 1;
    int lastAddress = 247;
    // Attempts per address.
    int tries = 1;
    // The response time-out per address; 0: the quick one of the speed and framing (BusScan::quickTimeOutMs).
    int timeOutMs = 0;
};

// One address at one speed and framing.
struct BusScanStep {
    int baudIndex = 3;
    bool rtu = true;
    int address = 1;
};

// A scan of the bus on an open link, one address at a time, for an instrument whose address or line settings are
// unknown. Silent addresses are the common case, so each gets one try with a short time-out: the wire time of the
// request and its reply, the instrument's communication delay and a margin, instead of the half second a configured
// link waits.
// The link's speed, framing, tries and time-out are put back when the scan ends, unless keepFoundLine was called.
class BusScan {
public:
    // The instrument answers this long after a request, as delivered (its "Communication Delay").
    static constexpr int InstrumentDelayMs = 15;
    // Room for the adapter's latency and the operating system's scheduling.
    static constexpr int MarginMs = 20;

    // The response time-out of one probe at a speed and framing with the link's character format.
    static int quickTimeOutMs(int baudIndex, bool rtu, int bitsPerCharacter);
    // Bit times of one character for the link's codes (10 for 8N1), as the link counts them.
    static int bitsPerCharacter(int dataBitsCode, int parityCode, int stopBitsCode);

    BusScan(TModThread& link, BusScanPlan plan);
    ~BusScan();
    BusScan(const BusScan&) = delete;
    BusScan& operator=(const BusScan&) = delete;

    int stepCount() const;
    BusScanStep step(int index) const;
    // The response time-out the probe of a step uses.
    int timeOutMs(const BusScanStep& step) const;
    // About how long the steps from index on take when every address is silent.
    std::chrono::milliseconds estimate(int fromIndex = 0) const;

    // Sets the link to the step's speed and framing with the scan's tries and time-out, and asks its address for the
    // serial number. True when an instrument answered there, even with an exception.
    bool probe(int index);
    // The link's own tries and time-out again, at the speed and framing of the last probe (to identify what answered
    // there with the care of a configured link); the next probe takes the scan's again.
    void restoreTimeOuts();
    // The scan ends with the link at the speed and framing of the last probe, with its own tries and time-out.
    void keepFoundLine() { m_keepLine = true; }

private:
    TModThread& m_link;
    BusScanPlan m_plan;
    int m_bits;
    int m_savedTries;
    std::uint32_t m_savedTimeOut;
    int m_savedBaudIndex;
    std::uint8_t m_savedProtocol;
    bool m_keepLine = false;
};
