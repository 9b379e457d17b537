#include "ProbeOptions.h"

#include <QMap>

namespace {

constexpr int BaudRates[] = {1200, 2400, 4800, 9600, 14400, 19200, 38400, 57600, 115200};

bool parseNumber(const QString& text, std::uint64_t low, std::uint64_t high, std::uint64_t& result) {
    bool ok = false;
    const std::uint64_t number = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)
                                     ? text.mid(2).toULongLong(&ok, 16)
                                     : text.toULongLong(&ok, 10);
    if (!ok || number < low || number > high)
        return false;
    result = number;
    return true;
}

} // namespace

QString probeUsage() {
    return QStringLiteral(
        "usage: duzozar-cli read|write --port COMn|/dev/path --register R --bytes N [--value V]\n"
        "                   [--protocol rtu|ascii] [--baud B] [--parity none|even|odd] [--data-bits 7|8]\n"
        "                   [--stop-bits 1|2] [--address A] [--tries T] [--timeout MS] [--rtu-timeout MS] [--trace]\n"
        "                   [--fast]\n"
        "Reads or writes N bytes (least significant first) at holding register R of slave A and prints the value\n"
        "and the link's last result. Exit code 0 on success, 2 when the link fails, 64 on bad arguments.\n"
        "Defaults: --protocol rtu --baud 9600 --parity none --data-bits 8 --stop-bits 1 --address 1 --tries 3\n"
        "          --timeout 500 --rtu-timeout 0 (0: the character gap that suits the baud rate).\n"
        "--fast takes a reply as complete once the length its header announces has arrived with a correct checksum,\n"
        "instead of waiting for the line to fall silent.\n");
}

std::optional<ProbeOptions> parseProbeOptions(const QStringList& arguments, QString& error) {
    ProbeOptions options;
    if (arguments.isEmpty() || (arguments[0] != QLatin1String("read") && arguments[0] != QLatin1String("write"))) {
        error = QStringLiteral("the first argument must be read or write");
        return std::nullopt;
    }
    options.write = arguments[0] == QLatin1String("write");
    QMap<QString, QString> given;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& name = arguments[i];
        if (name == QLatin1String("--trace")) {
            options.trace = true;
            continue;
        }
        if (name == QLatin1String("--fast")) {
            options.fast = true;
            continue;
        }
        static const QStringList valued = {
            QStringLiteral("--port"),       QStringLiteral("--register"),  QStringLiteral("--bytes"),
            QStringLiteral("--value"),      QStringLiteral("--protocol"),  QStringLiteral("--baud"),
            QStringLiteral("--parity"),     QStringLiteral("--data-bits"), QStringLiteral("--stop-bits"),
            QStringLiteral("--address"),    QStringLiteral("--tries"),     QStringLiteral("--timeout"),
            QStringLiteral("--rtu-timeout")};
        if (!valued.contains(name)) {
            error = QStringLiteral("unknown option %1").arg(name);
            return std::nullopt;
        }
        if (i + 1 >= arguments.size()) {
            error = QStringLiteral("%1 needs a value").arg(name);
            return std::nullopt;
        }
        given.insert(name, arguments[++i]);
    }
    for (const char* required : {"--port", "--register", "--bytes"}) {
        if (!given.contains(QLatin1String(required))) {
            error = QStringLiteral("%1 is required").arg(QLatin1String(required));
            return std::nullopt;
        }
    }
    std::uint64_t number = 0;
    const auto numeric = [&](const char* name, std::uint64_t low, std::uint64_t high) {
        if (parseNumber(given.value(QLatin1String(name)), low, high, number))
            return true;
        error = QStringLiteral("%1 must be a number from %2 to %3").arg(QLatin1String(name)).arg(low).arg(high);
        return false;
    };
    options.port = given.value(QStringLiteral("--port"));
    if (!options.port.startsWith(QLatin1Char('/'))) {
        bool ok = false;
        const int com =
            options.port.startsWith(QLatin1String("COM"), Qt::CaseInsensitive) ? options.port.mid(3).toInt(&ok) : 0;
        if (!ok || com < 1 || com > 255) {
            error = QStringLiteral("--port must be COM1..COM255 or a device path");
            return std::nullopt;
        }
    }
    if (!numeric("--register", 0, 65535))
        return std::nullopt;
    options.reg = static_cast<std::uint16_t>(number);
    // A written value is given as one number, so it fits in at most eight bytes.
    if (!numeric("--bytes", 1, options.write ? 8 : 254))
        return std::nullopt;
    options.byteCount = static_cast<int>(number);
    if (options.write) {
        if (!given.contains(QStringLiteral("--value"))) {
            error = QStringLiteral("write needs --value");
            return std::nullopt;
        }
        const std::uint64_t largest =
            options.byteCount == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * options.byteCount)) - 1;
        if (!numeric("--value", 0, largest))
            return std::nullopt;
        options.value = number;
    } else if (given.contains(QStringLiteral("--value"))) {
        error = QStringLiteral("--value is only for write");
        return std::nullopt;
    }
    const QMap<QString, int> choices[] = {
        {{QStringLiteral("ascii"), 0}, {QStringLiteral("rtu"), 1}},
        {{QStringLiteral("none"), 0}, {QStringLiteral("even"), 1}, {QStringLiteral("odd"), 2}},
        {{QStringLiteral("8"), 0}, {QStringLiteral("7"), 1}},
        {{QStringLiteral("1"), 0}, {QStringLiteral("2"), 1}},
    };
    const char* choiceNames[] = {"--protocol", "--parity", "--data-bits", "--stop-bits"};
    int* choiceTargets[] = {nullptr, &options.parityCode, &options.dataBitsCode, &options.stopBitsCode};
    for (int c = 0; c < 4; ++c) {
        const QString name = QLatin1String(choiceNames[c]);
        if (!given.contains(name))
            continue;
        const QString text = given.value(name).toLower();
        if (!choices[c].contains(text)) {
            error = QStringLiteral("%1 must be one of %2").arg(name, choices[c].keys().join(QLatin1Char('|')));
            return std::nullopt;
        }
        if (choiceTargets[c])
            *choiceTargets[c] = choices[c].value(text);
        else
            options.protocol = static_cast<std::uint8_t>(choices[c].value(text));
    }
    if (given.contains(QStringLiteral("--baud"))) {
        const int baud = given.value(QStringLiteral("--baud")).toInt();
        const auto* found = std::find(std::begin(BaudRates), std::end(BaudRates), baud);
        if (found == std::end(BaudRates)) {
            error = QStringLiteral("--baud must be one of 1200 2400 4800 9600 14400 19200 38400 57600 115200");
            return std::nullopt;
        }
        options.baudIndex = static_cast<int>(found - std::begin(BaudRates));
    }
    if (given.contains(QStringLiteral("--address"))) {
        if (!numeric("--address", 1, 255))
            return std::nullopt;
        options.address = static_cast<std::uint8_t>(number);
    }
    if (given.contains(QStringLiteral("--tries"))) {
        if (!numeric("--tries", 1, 10))
            return std::nullopt;
        options.tries = static_cast<int>(number);
    }
    if (given.contains(QStringLiteral("--timeout"))) {
        if (!numeric("--timeout", 1, 9999))
            return std::nullopt;
        options.timeoutMs = static_cast<std::uint32_t>(number);
    }
    if (given.contains(QStringLiteral("--rtu-timeout"))) {
        if (!numeric("--rtu-timeout", 0, 9999))
            return std::nullopt;
        options.rtuTimeoutMs = static_cast<std::uint32_t>(number);
    }
    return options;
}
