/*
 * Reads and writes the two network forms a port text can take. parse matches the whole text
 * against one pattern, with the scheme case-insensitive, takes the brackets off an IPv6 host and
 * fills in port 502 for a Modbus TCP address given without a port; text puts the brackets back and
 * always writes the port. isNetworkName looks only at the scheme.
 */
#include "NetworkAddress.h"

#include <QRegularExpression>

namespace {

const QString ModbusTcpScheme = QStringLiteral("tcp://");
const QString SerialOverTcpScheme = QStringLiteral("socket://");

} // namespace

bool NetworkAddress::isNetworkName(const QString& text) {
    return text.startsWith(ModbusTcpScheme, Qt::CaseInsensitive) ||
           text.startsWith(SerialOverTcpScheme, Qt::CaseInsensitive);
}

std::optional<NetworkAddress> NetworkAddress::parse(const QString& text) {
    // The host is either a bracketed run of hex digits, colons and dots, or a run of letters,
    // digits, '.', '_' and '-'; the port may have at most five digits. The pattern is static, so
    // it is compiled once.
    static const QRegularExpression form(
        QStringLiteral("^(tcp|socket)://(\\[[0-9A-Fa-f:.]+\\]|[A-Za-z0-9._-]+)(?::([0-9]{1,5}))?$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    NetworkAddress address;
    address.transport = match.captured(1).compare(QLatin1String("tcp"), Qt::CaseInsensitive) == 0
                            ? Transport::ModbusTcp
                            : Transport::SerialOverTcp;
    address.host = match.captured(2);
    if (address.host.startsWith(QLatin1Char('[')))
        address.host = address.host.mid(1, address.host.size() - 2);
    const QString port = match.captured(3);
    // A serial device server has no usual port: its port is always given.
    if (port.isEmpty() && address.transport == Transport::SerialOverTcp)
        return std::nullopt;
    address.port = port.isEmpty() ? ModbusTcpDefaultPort : port.toInt();
    // Five digits let "99999" or "0" past the pattern; the range check refuses them.
    if (address.port < 1 || address.port > 65535)
        return std::nullopt;
    return address;
}

QString NetworkAddress::text() const {
    // Only an IPv6 host can contain ':', so it gets its brackets back and the ':' before the port
    // stays unambiguous.
    const QString shownHost = host.contains(QLatin1Char(':')) ? QStringLiteral("[%1]").arg(host) : host;
    return QStringLiteral("%1%2:%3")
        .arg(transport == Transport::ModbusTcp ? ModbusTcpScheme : SerialOverTcpScheme, shownHost)
        .arg(port);
}
