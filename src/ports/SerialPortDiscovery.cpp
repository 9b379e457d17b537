/*
 * Lists the system's serial ports by walking the tty class folder. Each entry that has a device
 * link, a UART type other than the placeholder and a device node of the same name becomes a
 * SystemSerialPort. The by-id folder is read once before the walk into a map from resolved device
 * node to link, so each port finds its stable name by its node's canonical path. The description
 * comes from product and manufacturer attributes found by climbing up from the tty's device
 * folder. The result is sorted by kernel name, with the trailing number compared as a number.
 */
#include "SerialPortDiscovery.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>

namespace {

// How far above the tty's device the adapter's descriptors may sit: an interface of a USB device (ttyACM) or a
// port of an interface (ttyUSB).
constexpr int descriptorSearchDepth = 3;

// A file that cannot be opened gives an empty string, which the callers treat as an absent
// attribute. At most 256 bytes are read, and surrounding whitespace such as the trailing newline
// is trimmed.
QString readAttribute(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.read(256)).trimmed();
}

// Only the exact text "0" marks a placeholder; a missing type file reads as empty, so the tty is
// kept.
bool isPlaceholderUart(const QString& ttyDir) {
    const QString type = readAttribute(ttyDir + QStringLiteral("/type"));
    return type == QStringLiteral("0");
}

QString adapterDescription(const QString& devicePath) {
    QDir dir(devicePath);
    // Levels 0 to descriptorSearchDepth, so at most four folders are tried: the device's own
    // folder and three above it. The first with a non-empty product wins. A product P with
    // manufacturer M gives "M P", and without a manufacturer just "P". A failed cdUp at the root
    // ends the climb early.
    for (int level = 0; level <= descriptorSearchDepth; ++level) {
        const QString product = readAttribute(dir.filePath(QStringLiteral("product")));
        if (!product.isEmpty()) {
            const QString manufacturer = readAttribute(dir.filePath(QStringLiteral("manufacturer")));
            return manufacturer.isEmpty() ? product : manufacturer + u' ' + product;
        }
        if (!dir.cdUp())
            break;
    }
    return {};
}

QHash<QString, QString> stableLinksByTarget(const QString& byIdDir) {
    QHash<QString, QString> links;
    // QDir::System lists the symbolic links themselves, so links whose targets are device nodes
    // rather than regular files are not dropped.
    const QFileInfoList entries = QDir(byIdDir).entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        const QString target = entry.canonicalFilePath();
        // A broken link has an empty canonical path and is skipped. When two links resolve to the
        // same node, the one listed first is kept.
        if (!target.isEmpty() && !links.contains(target))
            links.insert(target, entry.absoluteFilePath());
    }
    return links;
}

// ttyS2 before ttyS10: the text part first, then the trailing number.
bool kernelNameLess(const SystemSerialPort& a, const SystemSerialPort& b) {
    // "ttyS10" splits into ("ttyS", 10) and "ttyS2" into ("ttyS", 2), so the pair comparison puts
    // ttyS2 first. A name without trailing digits gets the number 0.
    const auto split = [](const QString& name) {
        qsizetype digits = name.size();
        while (digits > 0 && name.at(digits - 1).isDigit())
            --digits;
        return std::pair{name.left(digits), name.mid(digits).toInt()};
    };
    return split(a.name) < split(b.name);
}

} // namespace

QList<SystemSerialPort> scanSystemSerialPorts(const SerialPortRoots& roots, bool* ok) {
    QList<SystemSerialPort> ports;
    const QDir ttyClass(roots.ttyClassDir);
    // ok speaks only of the class folder; an empty list with ok true means the system has no ports
    // that count.
    if (ok)
        *ok = ttyClass.exists() && ttyClass.isReadable();
    const QHash<QString, QString> stableLinks = stableLinksByTarget(roots.byIdDir);
    const QStringList names = ttyClass.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const QString ttyDir = ttyClass.filePath(name);
        const QFileInfo device(ttyDir + QStringLiteral("/device"));
        if (!device.exists() || isPlaceholderUart(ttyDir))
            continue;
        const QFileInfo node(QDir(roots.deviceDir).filePath(name));
        if (!node.exists())
            continue;
        // The node's canonical path is the key into the by-id map, so a link matches even when the
        // node is reached through other links. Without a match the node's own path is the stable
        // name. The description starts from the canonical device path so the climb follows the
        // real device tree.
        SystemSerialPort port{.name = name,
                              .devicePath = node.absoluteFilePath(),
                              .stablePath = stableLinks.value(node.canonicalFilePath(), node.absoluteFilePath()),
                              .description = adapterDescription(device.canonicalFilePath())};
        ports << port;
    }
    // The directory listing orders names as text, which would put ttyS10 before ttyS2.
    std::sort(ports.begin(), ports.end(), kernelNameLess);
    return ports;
}
