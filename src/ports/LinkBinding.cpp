/*
 * Connects a LinkSettings to a TModThread link. The constructor subscribes to the settings'
 * changed signal, and apply copies only the flagged fields into whatever link is bound at that
 * moment. configure and lineOf convert a whole PortSettings into the link and back out of it,
 * apart from any binding.
 */
#include "LinkBinding.h"

#include "ModThread.h"

LinkBinding::LinkBinding(LinkSettings& settings, TModThread* link) : m_settings(settings), m_link(link) {
    // The settings object is the connection's context, and the destructor disconnects, so the
    // lambda capturing this never runs after the binding is gone.
    m_connection = QObject::connect(&settings, &LinkSettings::changed, &settings,
                                    [this](LinkSettings::Fields fields) { apply(fields); });
}

LinkBinding::~LinkBinding() {
    QObject::disconnect(m_connection);
}

void LinkBinding::configure(TModThread& link, const PortSettings& line) {
    link.Protocol = line.rtu ? ModbusProtocolRtu : ModbusProtocolAscii;
    link.Tries = line.tries;
    link.FastReplies = line.fastReplies;
    link.SetResponseTimeOut(static_cast<std::uint32_t>(line.responseTimeOut));
    link.SetRtuTimeOut(static_cast<std::uint32_t>(line.rtuTimeOut));
    link.SetBaudIndex(line.baudIndex);
    link.SetDataBits(line.dataBits);
    link.SetParity(line.parity);
    link.SetStopBits(line.stopBits);
}

PortSettings LinkBinding::lineOf(const TModThread& link) {
    return PortSettings{.port = link.portNumber(),
                        .rtu = link.Protocol == ModbusProtocolRtu,
                        .baudIndex = link.baudIndex(),
                        .dataBits = link.dataBitsCode(),
                        .parity = link.parityCode(),
                        .stopBits = link.stopBitsCode(),
                        .tries = link.Tries,
                        .responseTimeOut = static_cast<int>(link.responseTimeOut()),
                        .rtuTimeOut = static_cast<int>(link.rtuTimeOut()),
                        .fastReplies = link.FastReplies};
}

void LinkBinding::apply(LinkSettings::Fields fields) {
    using Field = LinkSettings::Field;
    // With no link bound, changes are dropped, and setLink does not replay them later.
    if (!m_link)
        return;
    TModThread& link = *m_link;
    const PortSettings& line = m_settings.line();
    if (fields & Field::Framing)
        link.Protocol = line.rtu ? ModbusProtocolRtu : ModbusProtocolAscii;
    if (fields & Field::Tries)
        link.Tries = line.tries;
    if (fields & Field::ResponseTimeOut)
        link.SetResponseTimeOut(static_cast<std::uint32_t>(line.responseTimeOut));
    if (fields & Field::RtuTimeOut)
        link.SetRtuTimeOut(static_cast<std::uint32_t>(line.rtuTimeOut));
    if (fields & Field::FastReplies)
        link.FastReplies = line.fastReplies;
    // A new port opens with the line settings, so the one it replaces is not set up first; no port only closes.
    if (fields & Field::Port) {
        // OpenPort takes the line settings as arguments, so for a real port the speed and framing
        // in the same change already hold, and the return skips setting them twice. Example:
        // Port|Speed to COM3 at index 5 opens COM3 at index 5 and stops. With port 0 it falls
        // through, so any line change in the same notification still reaches the closed link.
        link.OpenPort(line.port, line.baudIndex, line.dataBits, line.parity, line.stopBits);
        if (line.port != 0)
            return;
    }
    if (fields & Field::Speed)
        link.SetBaudIndex(line.baudIndex);
    if (fields & Field::DataBits)
        link.SetDataBits(line.dataBits);
    if (fields & Field::Parity)
        link.SetParity(line.parity);
    if (fields & Field::StopBits)
        link.SetStopBits(line.stopBits);
}
