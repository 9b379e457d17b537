/*
 * Holds the link's port and line settings, bus address and lock, and reports each change through
 * one changed signal that carries the differing fields. Every per-setting setter funnels into
 * setLine, which first passes the line through valid, so a rejected value raises no flag and no
 * signal. readFile and saveFile move the line settings and the COM port mappings between this
 * object and the settings file. saveFile refuses to overwrite a file that either read could not
 * parse.
 */
#include "LinkSettings.h"

#include "ProfileFile.h"

LinkSettings::LinkSettings(QObject* parent) : QObject(parent) {}

PortSettings LinkSettings::valid(const PortSettings& line) const {
    // Both bounds are inclusive; anything outside them yields current, the value already held.
    const auto within = [](int value, int low, int high, int current) {
        return value >= low && value <= high ? value : current;
    };
    PortSettings result = line;
    // 0 is in range and means no port.
    result.port = within(line.port, 0, ComPortMap::MaxComNumber, m_line.port);
    // The limits come from the choice lists' sizes: with nine speed texts, baudIndex must be 0..8,
    // and 9 keeps the current index.
    result.baudIndex =
        within(line.baudIndex, 0, static_cast<int>(PortSettings::speedTexts().size()) - 1, m_line.baudIndex);
    result.dataBits =
        within(line.dataBits, 0, static_cast<int>(PortSettings::dataBitsTexts().size()) - 1, m_line.dataBits);
    result.parity = within(line.parity, 0, static_cast<int>(PortSettings::parityTexts().size()) - 1, m_line.parity);
    result.stopBits =
        within(line.stopBits, 0, static_cast<int>(PortSettings::stopBitsTexts().size()) - 1, m_line.stopBits);
    result.tries = within(line.tries, PortSettings::MinTries, PortSettings::MaxTries, m_line.tries);
    result.responseTimeOut = within(line.responseTimeOut, PortSettings::MinResponseTimeOut,
                                    PortSettings::MaxResponseTimeOut, m_line.responseTimeOut);
    result.rtuTimeOut =
        within(line.rtuTimeOut, PortSettings::MinRtuTimeOut, PortSettings::MaxRtuTimeOut, m_line.rtuTimeOut);
    return result;
}

void LinkSettings::setLine(const PortSettings& line) {
    const PortSettings taken = valid(line);
    // Each differing field sets its own bit, so one call that touches several settings emits a
    // single notification naming all of them.
    Fields fields;
    const auto differs = [&fields](bool differ, Field field) {
        if (differ)
            fields |= field;
    };
    differs(taken.port != m_line.port, Field::Port);
    differs(taken.rtu != m_line.rtu, Field::Framing);
    differs(taken.baudIndex != m_line.baudIndex, Field::Speed);
    differs(taken.dataBits != m_line.dataBits, Field::DataBits);
    differs(taken.parity != m_line.parity, Field::Parity);
    differs(taken.stopBits != m_line.stopBits, Field::StopBits);
    differs(taken.tries != m_line.tries, Field::Tries);
    differs(taken.responseTimeOut != m_line.responseTimeOut, Field::ResponseTimeOut);
    differs(taken.rtuTimeOut != m_line.rtuTimeOut, Field::RtuTimeOut);
    differs(taken.fastReplies != m_line.fastReplies, Field::FastReplies);
    // An identical or wholly rejected line emits nothing, so LinkBinding neither reopens the port
    // nor touches the link.
    if (!fields)
        return;
    // m_line is replaced before the emit, so handlers that read line() see the new values.
    m_line = taken;
    emit changed(fields);
}

void LinkSettings::setPort(int number) {
    // This and the setters below go through setLine, so they get the same range check and the same
    // one-signal notification as a whole line.
    setLine(m_line.with(&PortSettings::port, number));
}

void LinkSettings::setRtu(bool rtu) {
    setLine(m_line.with(&PortSettings::rtu, rtu));
}

void LinkSettings::setBaudIndex(int index) {
    setLine(m_line.with(&PortSettings::baudIndex, index));
}

void LinkSettings::setDataBits(int code) {
    setLine(m_line.with(&PortSettings::dataBits, code));
}

void LinkSettings::setParity(int code) {
    setLine(m_line.with(&PortSettings::parity, code));
}

void LinkSettings::setStopBits(int code) {
    setLine(m_line.with(&PortSettings::stopBits, code));
}

void LinkSettings::setTries(int tries) {
    setLine(m_line.with(&PortSettings::tries, tries));
}

void LinkSettings::setResponseTimeOut(int ms) {
    setLine(m_line.with(&PortSettings::responseTimeOut, ms));
}

void LinkSettings::setRtuTimeOut(int ms) {
    setLine(m_line.with(&PortSettings::rtuTimeOut, ms));
}

void LinkSettings::setFastReplies(bool on) {
    setLine(m_line.with(&PortSettings::fastReplies, on));
}

void LinkSettings::setBusAddress(int address) {
    if (address < MinBusAddress || address > MaxBusAddress || address == m_busAddress)
        return;
    m_busAddress = address;
    emit changed(Field::BusAddress);
}

void LinkSettings::setLocked(bool locked) {
    if (locked == m_locked)
        return;
    m_locked = locked;
    emit changed(Field::Lock);
}

void LinkSettings::propose(const PortSettings& line) {
    // While locked, the whole proposal is dropped; unlocking later does not bring it back.
    if (!m_locked)
        setLine(line);
}

PortSettings LinkSettings::readFile(const QString& path) {
    const SettingsFile file = SettingsFile::read(path);
    m_fileState = file.state;
    // A file that cannot be saved keeps its error here, and saveFile refuses on it later.
    m_fileProblem = file.canBeSaved() ? QString() : file.error;
    m_portMap.loadAssignments(file.profile);
    // Cleared first, so the warnings describe only the file read last.
    m_fileWarnings.clear();
    m_fileNamesPort = file.profile.contains(PortSettings::SectionName, QStringLiteral("Port"));
    return PortSettings::read(file.profile, m_line, &m_fileWarnings);
}

bool LinkSettings::saveFile(const QString& path, QString* errorText) const {
    // A file that could not be read is kept as it is: written over, it would lose whatever else it held.
    SettingsFile file = SettingsFile::read(path);
    // Both the error kept from readFile and the fresh read's error are checked. A file broken at
    // readFile stays protected even if it reads now, and one that broke since is protected too.
    if (!m_fileProblem.isEmpty() || !file.canBeSaved()) {
        if (errorText)
            *errorText = QStringLiteral("%1 could not be read (%2) and is kept as it is")
                             .arg(path, m_fileProblem.isEmpty() ? file.error : m_fileProblem);
        return false;
    }
    // Only section Modbus and then [Ports] are rewritten in the freshly read profile, so the other
    // sections and keys survive the single save.
    m_line.write(file.profile);
    m_portMap.storeAssignments(file.profile);
    return file.profile.save(path, errorText);
}
