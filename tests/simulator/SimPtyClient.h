#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace simtest {

/// A bare master on a serial path: raw mode at a given speed, writes bytes and collects what comes back.
class PtyClient {
public:
    explicit PtyClient(const QString& path, int baud = 9600);
    ~PtyClient();
    PtyClient(const PtyClient&) = delete;
    PtyClient& operator=(const PtyClient&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    bool setBaud(int baud);
    void send(const std::vector<std::uint8_t>& bytes);
    /// Bytes received until `expected` have come or `timeoutMs` ran out.
    std::vector<std::uint8_t> receive(std::size_t expected, int timeoutMs);
    /// A request and its reply of `expected` bytes.
    std::vector<std::uint8_t> transact(const std::vector<std::uint8_t>& request, std::size_t expected,
                                       int timeoutMs = 5000);

private:
    int m_fd{-1};
};

} // namespace simtest
