#pragma once

#include "LinkFrameObserver.h"
#include "LinkFrameText.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <deque>

// What a bus monitor keeps: the last frames the link passed, as many as its capacity, and counters of everything it
// saw since it was last cleared. The counters go on when old frames fall out of the ring.
class BusMonitorLog {
public:
    struct Counters {
        // Transactions started (their first attempts) and the attempts after a first.
        int requests = 0;
        int retries = 0;
        int timeOuts = 0;
        // Every other failed attempt: exception, checksum or framing error, wrong reply, abort, request not sent.
        int errors = 0;

        bool operator==(const Counters&) const = default;
    };

    // The ring's size when the settings file names none, and the sizes it may name.
    static constexpr int DefaultCapacity = 1000;
    static constexpr int MinimumCapacity = 10;
    static constexpr int MaximumCapacity = 100000;

    // capacity is brought into MinimumCapacity..MaximumCapacity.
    explicit BusMonitorLog(int capacity = DefaultCapacity);

    // Keeps frame, and counts it; the data of a frame that carries a hidden register's value are left out of it.
    void add(const LinkFrame& frame);
    void clear();

    // Registers whose values the monitor keeps out of its lines and files, unless revealed: the instrument's
    // password, which the operator shows on request only. A frame keeps its data when it passed while revealed.
    void setHiddenRegisters(QList<int> registers) { m_hiddenRegisters = std::move(registers); }
    void setHiddenRevealed(bool revealed) { m_hiddenRevealed = revealed; }

    // The labels of the parameters at the registers, for the decoded frames (none unless set).
    void setRegisterLabels(RegisterLabels labels) { m_labels = std::move(labels); }

    int capacity() const { return m_capacity; }
    const std::deque<LinkFrame>& frames() const { return m_frames; }
    const Counters& counters() const { return m_counters; }

    // "Requests: 3   Retries: 1   Time-outs: 1   Errors: 1".
    QString countersText() const;
    // The kept frames with the column header and the counters, as saved to a file.
    QStringList text() const;

    // The column header of the lines.
    static QString headerText();
    // One frame as a line: local time with milliseconds, direction, slave, function, result, what the frame asks or
    // answers (linkFrameDecodedText, labelled by labels), bytes (and "<hidden>" where its data were left out).
    static QString lineText(const LinkFrame& frame, const RegisterLabels& labels = {});
    // The frame's line with this log's labels.
    QString line(const LinkFrame& frame) const { return lineText(frame, m_labels); }
    // "ok", "exception 2", "time-out", "checksum error", ...; empty for a request that went out.
    static QString resultText(const LinkFrame& frame) { return linkFrameResultText(frame); }

private:
    // frame with its bytes cut before the data when the data carry a hidden register's value.
    LinkFrame kept(const LinkFrame& frame) const;

    int m_capacity;
    std::deque<LinkFrame> m_frames;
    Counters m_counters;
    QList<int> m_hiddenRegisters{};
    bool m_hiddenRevealed = false;
    RegisterLabels m_labels{};
};
