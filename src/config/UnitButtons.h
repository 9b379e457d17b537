#pragma once

#include <QList>
#include <QString>

// The visible unit radio buttons of the three unit boxes. Each carries a tag: default flag × 10000 + category × 100
// + internal unit index. Category 0 is no category (no unit, revolutions, pulses), 1 volume, 2 mass; the default flag
// marks the unit chosen when a conversion mode forces a change.
struct UnitButtonDef {
    QString name{};
    QString caption{};
    int tag = 0;
};

struct UnitBoxDef {
    // The visible box, and the hidden option group that stores its index.
    QString boxName{};
    QString groupName{};
    QString page{};
    int columns = 1;
    QList<UnitButtonDef> buttons{};
};

namespace UnitButtons {

// Total, flow-rate and flowmeter boxes, in that order.
const QList<UnitBoxDef>& boxes();

inline int unitIndex(int tag) {
    return tag % 100;
}
inline int category(int tag) {
    return (tag / 100) % 100;
}

} // namespace UnitButtons
