#pragma once

#include "NetworkAddress.h"
#include "PollWakeUp.h"
#include "SerialLine.h"

#include <mutex>
#include <vector>

// SerialLine over a TCP connection (POSIX sockets, poll() for the time-outs as the serial line has them), for a
// NetworkAddress:
// - socket://: the link's frames go out and come back byte for byte; a reply ends by its length, never by silence.
// - tcp:// (Modbus TCP): the link hands over RTU frames; each goes out as its address and PDU behind an MBAP header
//   (a new transaction id, protocol 0, the length, the address as unit id), without the CRC. A reply is taken only
//   when it echoes the id of the last request sent; others (late replies to earlier attempts) are discarded. The
//   reply is handed back as the RTU frame the instrument would have sent, CRC included, so the link checks it as
//   ever.
// Line settings, RTS and time-out intervals mean nothing on a stream and are accepted as they come. The peer closing
// the connection reads as ECONNRESET, a line that is gone.
class NetworkLine : public SerialLine {
public:
    NetworkLine() = default;
    ~NetworkLine() override;
    NetworkLine(const NetworkLine&) = delete;
    NetworkLine& operator=(const NetworkLine&) = delete;

    // How long a connection may take to be made before the open gives up (ETIMEDOUT).
    static constexpr int ConnectTimeoutMs = 3000;

    // devicePath: a NetworkAddress text. Resolves the host and connects, trying each of its addresses in turn.
    int open(const std::string& devicePath) override;
    bool isOpen() const override { return m_fd >= 0; }
    void close() override;
    int configure(const SerialLineSettings&) override { return 0; }
    int enableDriverRts() override { return 0; }
    int setRts(bool) override { return 0; }
    bool hasModemLines() const override { return false; }
    int setTimeouts(const SerialTimeouts& timeouts) override;
    SerialTimeouts timeouts() const override;
    int read(std::uint8_t* buffer, int capacity, int& received) override;
    int readUntil(std::uint8_t* buffer, int capacity, int& received, const ReplyCompleteTest& complete) override;
    void cancelRead() override;
    void discardCancel() override;
    int write(const std::uint8_t* data, int length, int& written) override;
    void purgeReceive() override;

    bool opensSlowly(const std::string&) const override { return true; }
    bool endsFramesByLength() const override { return true; }
    bool takesRtuFramesOnly() const override { return modbusTcp(); }
    bool closedByPeer() const override;
    // "tcp://HOST:PORT: " and the reason.
    std::string errorText(int error) const override;

private:
    bool modbusTcp() const { return m_address.transport == NetworkAddress::Transport::ModbusTcp; }
    int connectTo(const void* socketAddress, unsigned length, int family);
    // Waits for bytes until the deadline (none: wait without end) or a cancel, and appends them to m_stream. 0 when
    // bytes came; ETIMEDOUT when the time ran out, ECANCELED when cancelled; otherwise the error of the connection.
    int receiveMore(int waitMs);
    // Modbus TCP: takes the first whole MBAP reply off m_stream; true and the RTU frame in buffer when its id is the
    // last request's, otherwise it is discarded. False with nothing stored when no whole reply is there.
    bool takeReply(std::uint8_t* buffer, int capacity, int& received);
    int readStream(std::uint8_t* buffer, int capacity, int& received, const ReplyCompleteTest& complete);
    int readModbusTcp(std::uint8_t* buffer, int capacity, int& received);
    int sendAll(const std::uint8_t* data, int length);

    NetworkAddress m_address{};
    // The reason text of a name that would not resolve, given for the error open returned for it.
    std::string m_resolveFailure{};
    int m_fd = -1;
    // Wakes a blocked poll() in read().
    PollWakeUp m_cancel;
    mutable std::mutex m_timeoutsMutex;
    SerialTimeouts m_timeouts{};
    // Bytes received and not yet handed over (Modbus TCP gathers whole replies here).
    std::vector<std::uint8_t> m_stream;
    std::uint16_t m_transactionId = 0;
};
