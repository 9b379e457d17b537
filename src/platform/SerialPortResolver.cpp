/*
 * standard() maps COM1–4 to /dev/ttyS0–3, COM5–12 to /dev/ttyUSB0–7 and COM13–20 to
 * /dev/ttyACM0–7; all other numbers stay unmapped.
 */
#include "SerialPortResolver.h"

SerialPortResolver SerialPortResolver::standard() {
    QMap<int, QString> table;
    for (int i = 0; i < 4; ++i)
        table.insert(1 + i, QStringLiteral("/dev/ttyS%1").arg(i));
    for (int i = 0; i < 8; ++i) {
        table.insert(5 + i, QStringLiteral("/dev/ttyUSB%1").arg(i));
        table.insert(13 + i, QStringLiteral("/dev/ttyACM%1").arg(i));
    }
    return SerialPortResolver(std::move(table));
}
