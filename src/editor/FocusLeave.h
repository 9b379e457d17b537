#pragma once

#include <QFocusEvent>

// Whether losing the focus ends the operator's entry in a control. A context menu or a switch to another window only
// interrupts it and the focus comes back to the same control, so the checks run on leaving wait for a real move;
// correcting a half-typed value there would mix the correction into what is typed next.
inline bool focusLeavesControl(const QFocusEvent* event) {
    return event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason;
}
