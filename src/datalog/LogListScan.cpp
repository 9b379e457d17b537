/*
 * Reads the instrument's list count, then for each list number selects that list and reads its
 * descriptor to name it. One entry is appended per number, whether or not that list answered, so
 * an entry's position stays equal to the number that selects its list.
 */
#include "LogListScan.h"

#include "LogListReader.h"
#include "RegisterAccess.h"

namespace {

constexpr int NameLength = 16;

} // namespace

QString logListName(const QByteArray& descriptor) {
    QByteArray name = descriptor.left(NameLength);
    // Every trailing byte at or below the space character is chopped, which removes zeros and
    // control bytes as well as blanks.
    while (!name.isEmpty() && static_cast<unsigned char>(name.back()) <= ' ')
        name.chop(1);
    return QString::fromLatin1(name);
}

QString placeholderListName(int list) {
    return QStringLiteral("List %1").arg(list);
}

QStringList scanLogLists(DeviceContext& context) {
    std::uint64_t count = 0;
    // count starts at 0, so a read that leaves it untouched gives an empty list.
    RegisterAccess::read(context, LogInterface::ListCountRegister, 1, count);
    QStringList names;
    // The descriptor is read only after a successful select. Otherwise it would name whichever
    // list was selected before.
    for (int list = 0; list < static_cast<int>(count); ++list) {
        if (!RegisterAccess::write(context, LogInterface::SelectRegister, 1, static_cast<std::uint64_t>(list))) {
            names << placeholderListName(list);
            continue;
        }
        const LogRead descriptor =
            LogListReader(context, LogInterface::DescriptorRegister, LogInterface::TextRegisters);
        names << (descriptor.ok ? logListName(descriptor.text) : placeholderListName(list));
    }
    return names;
}
