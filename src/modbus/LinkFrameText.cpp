/*
 * Turns a LinkFrame into the short texts shown for it: the outcome of its attempt, and a summary
 * of what a request asks or a reply answers. For the summary, payload() strips the frame to
 * address, function and data, and big-endian words are then read at fixed offsets chosen by the
 * function code. Register labels come from an optional callback and are added in parentheses only
 * when it returns a non-empty text. Replies that failed the link's checks, and exception replies,
 * get no summary.
 */
#include "LinkFrameText.h"

#include <QByteArray>
#include <QStringList>

namespace {

// Names the check that made a well-formed reply wrong; any code other than these five gets the
// generic text.
QString wrongReplyText(LastResultCode check) {
    switch (check) {
    case lrWrongAddress:
        return QStringLiteral("wrong address");
    case lrWrongFunction:
        return QStringLiteral("wrong function");
    case lrWrongVariable:
        return QStringLiteral("wrong register");
    case lrWrongNumberOfBytes:
        return QStringLiteral("wrong byte count");
    case lrWrongLength:
        return QStringLiteral("wrong length");
    default:
        return QStringLiteral("wrong reply");
    }
}

// The frame's bytes from the address on, without the checksum: an ASCII frame's hex pairs decoded, its colon, LRC and
// CR LF dropped; an RTU frame without its CRC. A frame cut short by a watcher (hidden data) has no checksum left.
QByteArray payload(const LinkFrame& frame) {
    QByteArray bytes = frame.bytes;
    if (frame.protocol == ModbusProtocolAscii) {
        bytes = bytes.trimmed();
        if (bytes.startsWith(':'))
            bytes.remove(0, 1);
        bytes = QByteArray::fromHex(bytes);
        // The decoded ASCII frame ends in a one-byte LRC; an empty decode is returned as it is.
        return frame.dataHidden || bytes.isEmpty() ? bytes : bytes.chopped(1);
    }
    // The RTU CRC is two bytes; a frame shorter than that is returned whole.
    return frame.dataHidden || bytes.size() < 2 ? bytes : bytes.chopped(2);
}

// Big-endian: bytes 0x01, 0x02 give 258. The caller keeps at + 1 inside the array.
int word(const QByteArray& bytes, qsizetype at) {
    return (static_cast<std::uint8_t>(bytes.at(at)) << 8) | static_cast<std::uint8_t>(bytes.at(at + 1));
}

QString wordsFrom(const QByteArray& bytes, qsizetype at, qsizetype end) {
    QStringList words;
    // Stops at end or at the array's end, whichever comes first, so a byte count larger than the
    // bytes present yields fewer words; an odd trailing byte is skipped.
    for (qsizetype i = at; i + 1 < end && i + 1 < bytes.size(); i += 2)
        words << QString::number(word(bytes, i));
    return words.join(QStringLiteral(", "));
}

QString labelled(const QString& text, int reg, const RegisterLabels& labels) {
    const QString label = labels ? labels(reg) : QString();
    return label.isEmpty() ? text : QStringLiteral("%1 (%2)").arg(text, label);
}

} // namespace

QString linkFrameResultText(const LinkFrame& frame) {
    switch (frame.result) {
    case LinkFrameResult::Sent:
        return QString();
    case LinkFrameResult::Ok:
        return QStringLiteral("ok");
    case LinkFrameResult::Exception:
        return QStringLiteral("exception %1").arg(frame.exceptionCode);
    case LinkFrameResult::TimeOut:
        return QStringLiteral("time-out");
    case LinkFrameResult::ChecksumError:
        return QStringLiteral("checksum error");
    case LinkFrameResult::FramingError:
        return QStringLiteral("framing error");
    case LinkFrameResult::WrongReply:
        return wrongReplyText(frame.lastResult);
    case LinkFrameResult::Aborted:
        return QStringLiteral("aborted");
    case LinkFrameResult::NotSent:
        return QStringLiteral("not sent");
    }
    // Reached only by a value outside the enum.
    return QString();
}

QString linkFrameDecodedText(const LinkFrame& frame, const RegisterLabels& labels) {
    // Only what the link's checks let through is decoded: a reply that failed them may say anything.
    if (!frame.request && frame.result != LinkFrameResult::Ok && frame.result != LinkFrameResult::Exception)
        return QString();
    const QByteArray bytes = payload(frame);
    if (bytes.size() < 2)
        return QString();
    // Byte 0 is the slave address, byte 1 the function.
    const int function = static_cast<std::uint8_t>(bytes.at(1));
    const QString hidden = QStringLiteral("<hidden>");
    // An exception reply carries only its code, which the result names.
    if ((function & 0x80) != 0)
        return QString();
    // A request carries start register and count at bytes 2..5; a write adds a byte count at 6 and
    // the data from 7. Example: 05 10 00 22 00 02 04 00 0F 42 40 gives "write 34 count 2 = 15,
    // 16960".
    if (frame.request && bytes.size() >= 6) {
        const int reg = word(bytes, 2);
        const int count = word(bytes, 4);
        const QString head = labelled(
            QStringLiteral("%1 %2 count %3")
                .arg(function == ModbusWriteMultipleRegisters ? QStringLiteral("write") : QStringLiteral("read"))
                .arg(reg)
                .arg(count),
            reg, labels);
        if (function != ModbusWriteMultipleRegisters)
            return head;
        return head + QStringLiteral(" = ") + (frame.dataHidden ? hidden : wordsFrom(bytes, 7, bytes.size()));
    }
    // A request shorter than six bytes is not decoded.
    if (frame.request)
        return QString();
    // The reply to a write echoes its start register and count.
    if (function == ModbusWriteMultipleRegisters)
        return bytes.size() >= 6
                   ? labelled(QStringLiteral("written %1 count %2").arg(word(bytes, 2)).arg(word(bytes, 4)),
                              word(bytes, 2), labels)
                   : QString();
    if (bytes.size() < 3)
        return QString();
    // Byte 2 of a read reply is its data byte count; the data follow from byte 3, so a count of 4
    // gives two words.
    const QString values = frame.dataHidden ? hidden : wordsFrom(bytes, 3, 3 + static_cast<std::uint8_t>(bytes.at(2)));
    // A reply names no register of its own: the transaction's.
    const QString head =
        frame.firstRegister < 0
            ? QStringLiteral("registers")
            : labelled(QStringLiteral("registers from %1").arg(frame.firstRegister), frame.firstRegister, labels);
    return head + QStringLiteral(" = ") + values;
}
