/*
 * Declares a SerialLine that owns one serial and one network line and forwards every call to the
 * one m_current points at. Only open() changes m_current. Until the first open it points at the
 * serial line, so calls made before any open reach that line. opensSlowly() is not forwarded: it
 * judges the path it is given rather than the current line.
 */
#pragma once

#include "SerialLine.h"

#include <memory>

// The line the link opens by default: a network line for a tcp:// or socket:// address, the serial line for any
// other path. Every call goes to the line the last open chose.
class PortLine : public SerialLine {
public:
    PortLine();
    ~PortLine() override;
    // m_current points into this object's own lines, so copying and assignment are not allowed.
    PortLine(const PortLine&) = delete;
    PortLine& operator=(const PortLine&) = delete;

    int open(const std::string& devicePath) override;
    bool isOpen() const override { return m_current->isOpen(); }
    void close() override { m_current->close(); }
    int configure(const SerialLineSettings& settings) override { return m_current->configure(settings); }
    int enableDriverRts() override { return m_current->enableDriverRts(); }
    int setRts(bool raised) override { return m_current->setRts(raised); }
    bool hasModemLines() const override { return m_current->hasModemLines(); }
    int setTimeouts(const SerialTimeouts& timeouts) override { return m_current->setTimeouts(timeouts); }
    SerialTimeouts timeouts() const override { return m_current->timeouts(); }
    int read(std::uint8_t* buffer, int capacity, int& received) override {
        return m_current->read(buffer, capacity, received);
    }
    int readUntil(std::uint8_t* buffer, int capacity, int& received, const ReplyCompleteTest& complete) override {
        return m_current->readUntil(buffer, capacity, received, complete);
    }
    void cancelRead() override { m_current->cancelRead(); }
    void discardCancel() override { m_current->discardCancel(); }
    int write(const std::uint8_t* data, int length, int& written) override {
        return m_current->write(data, length, written);
    }
    void purgeReceive() override { m_current->purgeReceive(); }
    std::chrono::steady_clock::time_point lastTraffic() const override { return m_current->lastTraffic(); }
    // Answers for the path asked about, so it works before any open has picked a line.
    bool opensSlowly(const std::string& devicePath) const override;
    bool endsFramesByLength() const override { return m_current->endsFramesByLength(); }
    bool takesRtuFramesOnly() const override { return m_current->takesRtuFramesOnly(); }
    bool closedByPeer() const override { return m_current->closedByPeer(); }
    std::string errorText(int error) const override { return m_current->errorText(error); }

private:
    std::unique_ptr<SerialLine> m_serial;
    std::unique_ptr<SerialLine> m_network;
    // Does not own its target and is never null: it is always either m_serial or m_network.
    SerialLine* m_current;
};
