#pragma once

#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

// Line settings of a serial port: 8 or 7 data bits, parity 'N', 'E' or 'O', 1 or 2 stop bits. The line always runs
// raw, without flow control, with DTR raised.
struct SerialLineSettings {
    int baudRate = 9600;
    int dataBits = 8;
    char parity = 'N';
    int stopBits = 1;

    bool operator==(const SerialLineSettings&) const = default;
};

// Read and write time-outs in milliseconds, with the meaning the link's time-out record gives them: a read ends
// when the read total (multiplier per byte plus constant; both 0 means no limit) runs out, or when the line stays
// silent for longer than the read interval after a received byte (0 means no interval limit).
struct SerialTimeouts {
    std::uint32_t readInterval = 0;
    std::uint32_t readTotalMultiplier = 0;
    std::uint32_t readTotalConstant = 0;
    std::uint32_t writeTotalMultiplier = 0;
    std::uint32_t writeTotalConstant = 0;

    bool operator==(const SerialTimeouts&) const = default;
};

// The narrow serial interface the Modbus link talks to. Every operation that can fail returns 0 or an errno value
// that the caller shows to the operator with its strerror text. One thread may block in read() while another calls
// cancelRead(); all other calls come from one thread.
class SerialLine {
public:
    virtual ~SerialLine() = default;

    // Opens the device for reading and writing, exclusively: a port held by another process is refused (EBUSY).
    virtual int open(const std::string& devicePath) = 0;
    virtual bool isOpen() const = 0;
    // Ends a pending read, discards unread input and closes the device. Harmless when nothing is open.
    virtual void close() = 0;

    // Applies the line settings. Settings a pseudo-terminal cannot carry (parity, special baud rates) are accepted
    // and ignored there; on a real device every failure is reported.
    virtual int configure(const SerialLineSettings& settings) = 0;

    // Asks the driver to switch RTS around each transmission itself (RS-485 direction control). Returns 0 when the
    // driver does it; otherwise the link must raise and drop RTS itself with setRts().
    virtual int enableDriverRts() = 0;
    // Raises or drops RTS. On a pseudo-terminal, which has no modem lines, this succeeds and does nothing.
    virtual int setRts(bool raised) = 0;
    // False where the line has no modem lines (a pseudo-terminal): no transceiver waits for RTS to drop.
    virtual bool hasModemLines() const { return true; }

    virtual int setTimeouts(const SerialTimeouts& timeouts) = 0;
    virtual SerialTimeouts timeouts() const = 0;

    // Blocks until capacity bytes came, the line went silent for the read interval after a byte, the read total ran
    // out, or cancelRead() was called. received counts the bytes stored; a time-out is not an error.
    virtual int read(std::uint8_t* buffer, int capacity, int& received) = 0;
    // As read(), and also ends as soon as complete(buffer, received) holds after bytes came in. A line that cannot
    // tell reads as read() does, so the reply ends by silence.
    using ReplyCompleteTest = std::function<bool(const std::uint8_t* data, int length)>;
    virtual int readUntil(std::uint8_t* buffer, int capacity, int& received, const ReplyCompleteTest& /*complete*/) {
        return read(buffer, capacity, received);
    }
    // Ends the read in progress at once; when none is in progress, the next read ends at once instead.
    virtual void cancelRead() = 0;
    // Forgets a cancelRead() that came after the read it was meant for had already ended, so that it cannot end the
    // next read. Called by the reading thread between reads. Lines whose cancel never outlives a read keep this.
    virtual void discardCancel() {}

    // Writes all bytes and returns only when they have left the transmitter, so delays after a write count from
    // the real end of transmission.
    virtual int write(const std::uint8_t* data, int length, int& written) = 0;

    // Discards bytes received and not yet read.
    virtual void purgeReceive() = 0;

    // When the line last carried a byte: the read of the last byte received or the end of the last write, whichever
    // came later. Safe to call while another thread reads. A line that cannot tell gives the clock's epoch, a time
    // long past.
    virtual std::chrono::steady_clock::time_point lastTraffic() const { return {}; }

    // Lines that carry the frames over a network stream instead of a wire. The defaults are a serial line's.
    // Whether opening devicePath may take long (a connection being made): the link then opens on another thread and
    // keeps the window's events running meanwhile.
    virtual bool opensSlowly(const std::string& /*devicePath*/) const { return false; }
    // A stream has no line silence: every reply ends by the length its header announces, and no request waits for
    // the line to turn around.
    virtual bool endsFramesByLength() const { return false; }
    // The line takes RTU frames only (it sends their contents in a framing of its own, as Modbus TCP does).
    virtual bool takesRtuFramesOnly() const { return false; }
    // The other end has closed the connection while nothing was being read; the link opens the line again.
    virtual bool closedByPeer() const { return false; }
    // The operator's text for an error this line returned: the system's text, and what the line knows besides (the
    // address it connects to, a name that did not resolve).
    virtual std::string errorText(int error) const { return std::strerror(error); }
};
