#pragma once

#include "ModbusTypes.h"

#include <QByteArray>
#include <cstdint>

// What became of one attempt's request, as the line showed it.
enum class LinkFrameResult {
    // A request that went out; its attempt's outcome follows as a reply, a time-out or an abort.
    Sent,
    Ok,
    // An exception reply; the code is in LinkFrame::exceptionCode.
    Exception,
    // No reply within the response time-out.
    TimeOut,
    // A reply whose CRC or LRC did not match.
    ChecksumError,
    // A reply that was not a frame at all: an ASCII framing or character error, or an impossible length.
    FramingError,
    // A well-formed reply that did not answer the request: LinkFrame::lastResult says how.
    WrongReply,
    // The attempt was given up while waiting (a port setting changed, the line stayed busy too long).
    Aborted,
    // The request could not be written.
    NotSent,
};

// One frame on the line, or the end of an attempt without one (time-out, abort).
struct LinkFrame {
    // Milliseconds since the epoch, on the local clock.
    qint64 time = 0;
    bool request = true;
    // Attempt of the transaction, 1 for the first; retries count on from 2.
    int attempt = 1;
    std::uint8_t protocol = ModbusProtocolRtu;
    // From the frame itself (a reply may name another slave or function); -1 when it carries none.
    int slave = -1;
    int function = -1;
    // The frame as it went over the line: binary for RTU, the characters for ASCII. Empty without a frame.
    QByteArray bytes{};
    LinkFrameResult result = LinkFrameResult::Sent;
    LastResultCode lastResult = lrSuccess;
    std::uint32_t exceptionCode = 0;
    // The holding registers of the transaction (a reply names none of its own): the first, and how many.
    int firstRegister = -1;
    int registerCount = 0;
    // Set by a watcher that keeps the register data out of bytes: they end before the data.
    bool dataHidden = false;
};

// What became of a link's attempts, counted by outcome.
struct LinkAttemptTally {
    int attempts = 0;
    int answered = 0;
    int timeOuts = 0;
    int checksumErrors = 0;
    int framingErrors = 0;
    // Well-formed replies from another bus address than the one asked, and the latest such address.
    int otherAddressReplies = 0;
    int otherAddress = -1;
    // Other well-formed replies that did not answer the request (wrong function, count or length).
    int wrongReplies = 0;
};

// Watches the frames of the link's transactions, for a bus monitor. The link calls it on the UI thread, in the order
// the frames passed, and only while one is set, so a link nobody watches does no work for it.
class LinkFrameObserver {
public:
    virtual ~LinkFrameObserver() = default;
    virtual void frameSeen(const LinkFrame& frame) = 0;
};
