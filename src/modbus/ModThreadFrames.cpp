/*
 * Turns each request, end of attempt and reply into a LinkFrame record for the optional frame
 * observer, and keeps the link's counts in m_tally. The counts are updated before the observer is
 * checked, so they are kept even when no observer is set. Each record carries the current
 * m_attemptCounter and the register range from m_frameFirstRegister and m_frameRegisterCount, so
 * all three must be set before the report calls. reportReply reads the reply's address and
 * function from m_receiveBuffer.
 */
#include "ModThread.h"

#include <QDateTime>

namespace {

// ValidateResponse's code for a checksum that did not match.
constexpr int ChecksumMismatch = 2;

// The validation code is tested before the check result, so a checksum mismatch (validation 2)
// gives ChecksumError whatever check says. Any other nonzero code gives FramingError.
LinkFrameResult replyResult(int validation, LastResultCode check) {
    if (validation == ChecksumMismatch)
        return LinkFrameResult::ChecksumError;
    if (validation != 0)
        return LinkFrameResult::FramingError;
    switch (check) {
    case lrSuccess:
        return LinkFrameResult::Ok;
    case lrReadException:
    case lrWriteException:
        return LinkFrameResult::Exception;
    default:
        return LinkFrameResult::WrongReply;
    }
}

} // namespace

// Exception replies count as answered, because the slave did reply.
void TModThread::tallyReply(LinkFrameResult result, LastResultCode check, int slave) {
    switch (result) {
    case LinkFrameResult::Ok:
    case LinkFrameResult::Exception:
        ++m_tally.answered;
        break;
    case LinkFrameResult::ChecksumError:
        ++m_tally.checksumErrors;
        break;
    case LinkFrameResult::FramingError:
        ++m_tally.framingErrors;
        break;
    default:
        // Only WrongReply and any other result reach this branch. The address kept is the one
        // passed in, which reportReply gives as -1 when the reply was shorter than two bytes.
        if (check == lrWrongAddress) {
            ++m_tally.otherAddressReplies;
            m_tally.otherAddress = slave;
        } else {
            ++m_tally.wrongReplies;
        }
        break;
    }
}

void TModThread::reportRequest(std::uint8_t protocol, int slave, int function, const std::uint8_t* frame, int length,
                               bool sent) {
    // Only frames that actually went out count as attempts, while the observer still sees frames
    // that were not sent.
    if (sent)
        ++m_tally.attempts;
    if (!m_frameObserver)
        return;
    m_frameObserver->frameSeen(LinkFrame{.time = QDateTime::currentMSecsSinceEpoch(),
                                         .request = true,
                                         .attempt = m_attemptCounter,
                                         .protocol = protocol,
                                         .slave = slave,
                                         .function = function,
                                         .bytes = QByteArray(reinterpret_cast<const char*>(frame), length),
                                         .result = sent ? LinkFrameResult::Sent : LinkFrameResult::NotSent,
                                         .firstRegister = m_frameFirstRegister,
                                         .registerCount = m_frameRegisterCount});
}

void TModThread::reportAttemptEnd(std::uint8_t protocol, int slave, int function, LinkFrameResult result) {
    // This record carries no bytes. Its lastResult is lrTimedOut for a time-out and lrAborted for
    // any other result.
    if (result == LinkFrameResult::TimeOut)
        ++m_tally.timeOuts;
    if (!m_frameObserver)
        return;
    m_frameObserver->frameSeen(LinkFrame{.time = QDateTime::currentMSecsSinceEpoch(),
                                         .request = false,
                                         .attempt = m_attemptCounter,
                                         .protocol = protocol,
                                         .slave = slave,
                                         .function = function,
                                         .result = result,
                                         .lastResult = result == LinkFrameResult::TimeOut ? lrTimedOut : lrAborted,
                                         .firstRegister = m_frameFirstRegister,
                                         .registerCount = m_frameRegisterCount});
}

void TModThread::reportReply(std::uint8_t protocol, const QByteArray& reply, int validation, int decodedLength,
                             LastResultCode check, std::uint32_t exceptionCode) {
    // The reply's own address and function, where its bytes could be read at all.
    const bool readable = (validation == 0 || validation == ChecksumMismatch) && decodedLength >= 2;
    const LinkFrameResult result = replyResult(validation, check);
    // A reply that failed only its checksum still counts as readable. With validation 2 and 8
    // decoded bytes, the first buffer byte is taken as its address.
    tallyReply(result, check, readable ? m_receiveBuffer[0] : -1);
    if (!m_frameObserver)
        return;
    // The record's exceptionCode is nonzero only for Exception results. For any other result it is
    // reported as 0.
    m_frameObserver->frameSeen(LinkFrame{.time = QDateTime::currentMSecsSinceEpoch(),
                                         .request = false,
                                         .attempt = m_attemptCounter,
                                         .protocol = protocol,
                                         .slave = readable ? m_receiveBuffer[0] : -1,
                                         .function = readable ? m_receiveBuffer[1] : -1,
                                         .bytes = reply,
                                         .result = result,
                                         .lastResult = check,
                                         .exceptionCode = result == LinkFrameResult::Exception ? exceptionCode : 0,
                                         .firstRegister = m_frameFirstRegister,
                                         .registerCount = m_frameRegisterCount});
}
