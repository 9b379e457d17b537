#pragma once

#include "NetworkAddress.h"
#include "SimLineServer.h"
#include "SimSlave.h"

#include <QString>
#include <cstdint>
#include <mutex>
#include <vector>

namespace sim {

/// Serves a Slave on a TCP port with poll(), to any number of masters at once, one request at a time:
/// - Modbus TCP: each request is an MBAP header and a PDU; it reaches the slave framed as the instrument's framing
///   wants, and the reply goes back with the request's transaction id, without its checksum. A reply the checksum
///   fault spoilt is dropped, as a gateway drops a damaged frame from its line.
/// - frames over TCP: the master's RTU or ASCII frames as they are. An RTU request ends by the length its function
///   gives (a stream has no silence; a function the instrument does not know ends with what one read brought), an
///   ASCII request at CR LF. Replies go back as they are.
/// The hang-up fault closes the connection of the master that asked. Line speeds and pacing do not apply.
class NetServer : public Server {
public:
    /// `mutex` guards the slave and its instrument; it is held while a frame is handled.
    NetServer(Slave& slave, std::mutex& mutex, NetworkAddress listenOn);
    ~NetServer() override;
    NetServer(const NetServer&) = delete;
    NetServer& operator=(const NetServer&) = delete;

    bool open(QString& error) override;
    /// The address masters connect to, with the port the system chose: "tcp://127.0.0.1:40123".
    QString portPath() const override;
    bool run(QString& error) override;
    void requestStop() override;
    void close() override;

private:
    struct Client {
        int fd{-1};
        std::vector<std::uint8_t> rx;
    };
    struct Pending {
        int fd{-1};
        std::vector<std::uint8_t> bytes;
        std::uint16_t transactionId{0};
        qint64 dueNs{0};
        Effects effects;
        bool active{false};
    };

    bool modbusTcp() const { return m_address.transport == NetworkAddress::Transport::ModbusTcp; }
    void acceptClient();
    /// Takes the whole requests off the client's bytes; false when the client is to be dropped.
    bool takeRequests(Client& client);
    void handleFrame(int fd, const std::uint8_t* frame, int length, std::uint16_t transactionId);
    void sendPending();
    void dropClient(int fd);

    Slave& m_slave;
    std::mutex& m_mutex;
    NetworkAddress m_address;
    int m_listen{-1};
    int m_wake[2]{-1, -1};
    std::vector<Client> m_clients;
    std::vector<int> m_dropped;
    Pending m_pending;
};

} // namespace sim
