#pragma once

#include <QString>
#include <optional>

// A port reached over the network, as the operator writes it where a serial port would go:
// - "tcp://HOST[:PORT]": Modbus TCP (a gateway or an instrument with Ethernet), port 502 unless given;
// - "socket://HOST:PORT": the serial frames as they are over a raw TCP stream (a serial device server).
// HOST is a name, an IPv4 address or an IPv6 address in brackets.
struct NetworkAddress {
    enum class Transport { ModbusTcp, SerialOverTcp };

    Transport transport = Transport::ModbusTcp;
    QString host{};
    int port = 0;

    static constexpr int ModbusTcpDefaultPort = 502;

    // The address a text names, or none when it is no well-formed network address.
    static std::optional<NetworkAddress> parse(const QString& text);
    // Whether a port text is meant as a network address (its scheme is tcp:// or socket://), well formed or not.
    static bool isNetworkName(const QString& text);
    // The address as the operator writes it, the port always given: "tcp://10.0.0.5:502".
    QString text() const;

    bool operator==(const NetworkAddress&) const = default;
};
