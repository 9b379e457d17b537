/*
 * Converts PortSettings to and from its section of the settings file. Each line setting is stored
 * as the text the port setup lists, and that text's position in its list is the code PortSettings
 * keeps. read starts from the current settings, so a missing key keeps its value. A value it
 * cannot take falls back and adds a warning naming the key as the file spells it, and keys unknown
 * to the section are warned about and ignored. write puts every key back in the same spellings.
 */
#include "PortSettings.h"

#include "ComPortMap.h"
#include "ProfileFile.h"

namespace {

// Index of text among choices, ignoring case; notFound when none matches.
int findChoice(const QStringList& choices, const QString& text, int notFound) {
    // A linear, case-insensitive search; the first match wins.
    for (int i = 0; i < choices.size(); ++i) {
        if (choices.at(i).compare(text, Qt::CaseInsensitive) == 0)
            return i;
    }
    return notFound;
}

QString comName(int number) {
    return QStringLiteral("COM%1").arg(number);
}

} // namespace

const QStringList& PortSettings::speedTexts() {
    static const QStringList texts{QStringLiteral("1200"),  QStringLiteral("2400"),  QStringLiteral("4800"),
                                   QStringLiteral("9600"),  QStringLiteral("14400"), QStringLiteral("19200"),
                                   QStringLiteral("38400"), QStringLiteral("57600"), QStringLiteral("115200")};
    return texts;
}

const QStringList& PortSettings::dataBitsTexts() {
    static const QStringList texts{QStringLiteral("8 bits"), QStringLiteral("7 bits")};
    return texts;
}

const QStringList& PortSettings::parityTexts() {
    static const QStringList texts{QStringLiteral("None"), QStringLiteral("Even"), QStringLiteral("Odd")};
    return texts;
}

const QStringList& PortSettings::stopBitsTexts() {
    static const QStringList texts{QStringLiteral("1 bit"), QStringLiteral("2 bits")};
    return texts;
}

PortSettings PortSettings::read(const ProfileFile& file, const PortSettings& current, QList<Warning>* warnings) {
    // The current value's text is the default, so a key missing from the file reads back as the
    // current setting and raises no warning.
    const auto text = [&file](const char* key, const QString& currentText) {
        return file.readString(SectionName, QString::fromLatin1(key), currentText);
    };
    // A value the file holds but that is not taken as it stands: the operator learns which value is used instead.
    const auto warn = [&file, warnings](const char* key, const QString& problem, const QString& used) {
        if (!warnings)
            return;
        // As the file spells it.
        QString name = QString::fromLatin1(key);
        // When the file spells the key in several cases, the last spelling found is used.
        for (const QString& spelled : file.keys(SectionName)) {
            if (spelled.compare(name, Qt::CaseInsensitive) == 0)
                name = spelled;
        }
        // Example: "Protocol=Modbus is neither RTU nor ASCII; ASCII is used".
        warnings->append({name, QStringLiteral("%1=%2 %3; %4 is used")
                                    .arg(name, file.readString(SectionName, name, QString()), problem, used)});
    };
    PortSettings settings = current;

    bool ok = false;
    // Port text: upper-cased, the first three characters dropped, the rest read as an integer, so
    // "com7" gives 7. A missing key keeps the current port, or yields COM1 when there is none.
    // Text that leaves no integer, such as "COM", makes port 0, no port, with a warning.
    const int port = text("Port", comName(current.port == 0 ? 1 : current.port)).toUpper().mid(3).toInt(&ok);
    settings.port = ok ? port : 0;
    if (!ok || port < 1 || port > ComPortMap::MaxComNumber)
        warn("Port", QStringLiteral("names no port COM1..COM%1").arg(ComPortMap::MaxComNumber),
             QStringLiteral("no port"));

    const QString protocol = text("Protocol", current.rtu ? QStringLiteral("RTU") : QStringLiteral("ASCII"));
    // Any text other than RTU, in any case, becomes ASCII; a warning is added only when the text
    // is not ASCII either.
    settings.rtu = protocol.compare(QStringLiteral("RTU"), Qt::CaseInsensitive) == 0;
    if (!settings.rtu && protocol.compare(QStringLiteral("ASCII"), Qt::CaseInsensitive) != 0)
        warn("Protocol", QStringLiteral("is neither RTU nor ASCII"), QStringLiteral("ASCII"));

    const auto choice = [&](const char* key, const QStringList& choices, int currentCode, int notFound) {
        // A text not in the list falls back to notFound, not to the current code. Example:
        // Parity=Mark gives 0, with "Parity=Mark is none of None, Even, Odd; None is used".
        const int found = findChoice(choices, text(key, choices.value(currentCode)), -1);
        if (found >= 0)
            return found;
        warn(key, QStringLiteral("is none of %1").arg(choices.join(QStringLiteral(", "))), choices.value(notFound));
        return notFound;
    };
    // An unknown speed falls back to DefaultBaudIndex, while the framing codes fall back to their
    // first entries.
    settings.baudIndex = choice("Speed", speedTexts(), current.baudIndex, DefaultBaudIndex);
    settings.dataBits = choice("Databits", dataBitsTexts(), current.dataBits, 0);
    settings.parity = choice("Parity", parityTexts(), current.parity, 0);
    settings.stopBits = choice("Stopbits", stopBitsTexts(), current.stopBits, 0);

    const auto number = [&](const char* key, int currentValue, int low, int high) {
        // Unlike the choices, a numeric value that cannot be parsed or lies outside low..high
        // keeps the current value.
        const std::optional<int> value = parseProfileInteger(text(key, QString::number(currentValue)));
        if (value && *value >= low && *value <= high)
            return *value;
        warn(key, QStringLiteral("is not a number from %1 to %2").arg(low).arg(high), QString::number(currentValue));
        return currentValue;
    };
    settings.tries = number("Retries", current.tries, MinTries, MaxTries);
    settings.responseTimeOut = number("TimeOut", current.responseTimeOut, MinResponseTimeOut, MaxResponseTimeOut);
    settings.rtuTimeOut = number("RTUTimeOut", current.rtuTimeOut, MinRtuTimeOut, MaxRtuTimeOut);
    // Read as a number limited to 0..1, so FastReplies=2 is warned about and the current flag is
    // kept.
    settings.fastReplies = number("FastReplies", current.fastReplies ? 1 : 0, 0, 1) == 1;

    if (warnings) {
        // Key names are matched case-insensitively, so "timeout" counts as TimeOut and is not
        // reported.
        for (const QString& key : file.keys(SectionName)) {
            if (!keyNames().contains(key, Qt::CaseInsensitive))
                warnings->append({key, QStringLiteral("%1=%2 is no setting of [%3] (%4) and is ignored")
                                           .arg(key, file.readString(SectionName, key, QString()), SectionName,
                                                keyNames().join(QStringLiteral(", ")))});
        }
    }
    return settings;
}

const QStringList& PortSettings::keyNames() {
    static const QStringList names{QStringLiteral("Port"),       QStringLiteral("Protocol"),
                                   QStringLiteral("Speed"),      QStringLiteral("Databits"),
                                   QStringLiteral("Parity"),     QStringLiteral("Stopbits"),
                                   QStringLiteral("Retries"),    QStringLiteral("TimeOut"),
                                   QStringLiteral("RTUTimeOut"), QStringLiteral("FastReplies")};
    return names;
}

void PortSettings::write(ProfileFile& file) const {
    const auto put = [&file](const char* key, const QString& value) {
        file.writeString(SectionName, QString::fromLatin1(key), value);
    };
    // Port 0 is written as COM1, the same fallback read uses when the key is missing and there is
    // no port.
    put("Port", comName(port == 0 ? 1 : port));
    put("Protocol", rtu ? QStringLiteral("RTU") : QStringLiteral("ASCII"));
    // value() gives an empty text, rather than failing, for a code outside its list.
    put("Speed", speedTexts().value(baudIndex));
    put("Databits", dataBitsTexts().value(dataBits));
    put("Parity", parityTexts().value(parity));
    put("Stopbits", stopBitsTexts().value(stopBits));
    put("Retries", QString::number(tries));
    put("TimeOut", QString::number(responseTimeOut));
    put("RTUTimeOut", QString::number(rtuTimeOut));
    put("FastReplies", fastReplies ? QStringLiteral("1") : QStringLiteral("0"));
}
