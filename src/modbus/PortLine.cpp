/*
 * Builds both lines up front and switches between them at each open: a path
 * NetworkAddress::isNetworkName accepts goes to the network line, any other path to the serial
 * line.
 */
#include "PortLine.h"

#include "NetworkAddress.h"
#include "NetworkLine.h"
#include "PosixSerialLine.h"

namespace {

bool isNetworkPath(const std::string& devicePath) {
    return NetworkAddress::isNetworkName(QString::fromStdString(devicePath));
}

} // namespace

PortLine::PortLine()
    : m_serial(std::make_unique<PosixSerialLine>()), m_network(std::make_unique<NetworkLine>()),
      m_current(m_serial.get()) {}

PortLine::~PortLine() = default;

int PortLine::open(const std::string& devicePath) {
    // The old line is closed before the switch, so changing from serial to network does not leave
    // the earlier port open.
    m_current->close();
    m_current = isNetworkPath(devicePath) ? m_network.get() : m_serial.get();
    return m_current->open(devicePath);
}

bool PortLine::opensSlowly(const std::string& devicePath) const {
    return isNetworkPath(devicePath);
}
