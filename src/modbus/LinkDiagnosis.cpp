/*
 * Builds the report shown when an instrument gives no usable answer. The report lists what was
 * tried, hints drawn from the link's tally of stray replies, and a command to scan for the
 * instrument. diagnoseNoAnswer reads the link's settings and tally, and takes the scan speeds from
 * suggestedScanBaudIndexes. TModThread::noAnswerDiagnosis turns the result into lines only after
 * at least one request went out.
 */
#include "LinkDiagnosis.h"

#include "ModThread.h"

#include <QRegularExpression>

namespace {

// 9600, 19200 and 38400: the speeds instruments of the family are set to, nearly always.
const QList<int> UsualBaudIndexes = {3, 5, 6};

// plural(1, "try", "tries") gives "1 try"; 0 and 3 take the plural, as in "3 tries".
QString plural(int count, const char* one, const char* many) {
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? one : many));
}

// A device path as a shell takes it whole.
QString shellWord(const QString& text) {
    // A path made only of these characters is returned as it is; anything else is wrapped in
    // single quotes.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./:=+-]+$"));
    if (plain.match(text).hasMatch())
        return text;
    QString quoted = text;
    // Each quote inside becomes '\'' (close, escaped quote, reopen), so a'b comes out as 'a'\''b'.
    return u'\'' + quoted.replace(u'\'', QStringLiteral("'\\''")) + u'\'';
}

} // namespace

QStringList NoAnswerDiagnosis::lines() const {
    // The tried line first, then every hint, then the next step. diagnoseNoAnswer always leaves at
    // least one hint.
    return QStringList{QStringLiteral("tried: ") + tried} + hints + QStringList{nextStep};
}

// A speed outside the usual three goes first, so index 4 gives 4, 3, 5, 6; a usual one leaves the
// list unchanged.
QList<int> suggestedScanBaudIndexes(int triedBaudIndex) {
    QList<int> speeds = UsualBaudIndexes;
    if (!speeds.contains(triedBaudIndex))
        speeds.prepend(triedBaudIndex);
    return speeds;
}

NoAnswerDiagnosis diagnoseNoAnswer(const TModThread& link, int busAddress, const DiagnosisPort& port) {
    const QString com = QStringLiteral("COM%1").arg(link.portNumber());
    const QString device = link.devicePath();
    // A name from the caller wins. Otherwise the name is COMn, with the device path in parentheses
    // when the link has one.
    const QString shownName = !port.shownName.isEmpty() ? port.shownName
                              : device.isEmpty()        ? com
                                                        : QStringLiteral("%1 (%2)").arg(com, device);
    // The scan command takes the caller's argument, shell-quoted, or else the COM name.
    const QString argument = port.argument.isEmpty() ? com : shellWord(port.argument);
    const bool rtu = link.Protocol == ModbusProtocolRtu;
    NoAnswerDiagnosis diagnosis;
    // The three-string arg fills %1 to %3 at once, and the later calls fill %4 to %6 in turn.
    diagnosis.tried = QStringLiteral("%1, %2 %3, bus address %4, %5 with a time-out of %6 ms each")
                          .arg(shownName, link.GetSettingsText(), rtu ? QStringLiteral("RTU") : QStringLiteral("ASCII"))
                          .arg(busAddress)
                          .arg(plural(link.Tries, "try", "tries"))
                          .arg(link.responseTimeOut());

    const LinkAttemptTally tally = link.attemptTally();
    const auto replies = [](int count) {
        return plural(count, "reply", "replies");
    };
    // Each non-zero count adds its own hint, so several can appear together; the fallback below
    // appears only when none did.
    if (tally.otherAddressReplies > 0)
        diagnosis.hints << QStringLiteral("%1 from bus address %2 instead: the instrument may be set to address %2")
                               .arg(replies(tally.otherAddressReplies))
                               .arg(tally.otherAddress);
    if (tally.checksumErrors > 0)
        diagnosis.hints << QStringLiteral("%1 with a bad checksum: often a wrong speed or parity")
                               .arg(replies(tally.checksumErrors));
    if (tally.framingErrors > 0)
        diagnosis.hints << QStringLiteral("%1 not a whole frame: often the wrong framing (RTU or ASCII) or speed")
                               .arg(replies(tally.framingErrors));
    if (tally.wrongReplies > 0)
        diagnosis.hints << QStringLiteral("%1 not answering the request (function, count or length)")
                               .arg(replies(tally.wrongReplies));
    if (diagnosis.hints.isEmpty())
        diagnosis.hints << QStringLiteral("no reply within the time-out: the instrument heard nothing it understood");

    QStringList speeds;
    // Baud rates in the suggested order, joined by commas for the --bauds option.
    for (const int index : suggestedScanBaudIndexes(link.baudIndex()))
        speeds << QString::number(TModThread::baudRate(index));
    diagnosis.nextStep = QStringLiteral("check the wiring and the instrument's Modbus settings, or find it with "
                                        "`duzozar-cli scan --port %1 --bauds %2 --protocols rtu,ascii`")
                             .arg(argument, speeds.join(u','));
    return diagnosis;
}

QStringList TModThread::noAnswerDiagnosis(std::uint8_t slave) const {
    // Without a request on the line (the port would not open, the write failed) the system's error has said why.
    if (m_tally.attempts == 0)
        return {};
    return diagnoseNoAnswer(*this, slave).lines();
}
