// The operator's edits, handed to the store, and the leave checks that run when the focus moves on.
#include "FocusLeave.h"
#include "OptionGroup.h"
#include "ParameterCatalogue.h"
#include "ParameterPages.h"
#include "ParameterRules.h"

#include <QDateEdit>
#include <QFocusEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimeEdit>

// Store changes refresh the matching control through show. Every control's change signal goes to
// the store's setter, except while m_showing is set.
void ParameterPages::connectHandlers() {
    connect(&m_store, &ParameterValues::changed, this, &ParameterPages::show);
    connect(&m_store, &ParameterValues::modified, this, [this] { emit statusTextChanged(modifiedStatusText()); });
    connect(&m_store, &ParameterValues::pendingEditCommitRequested, this, &ParameterPages::commitPendingEdit);

    for (auto it = m_groups.cbegin(); it != m_groups.cend(); ++it) {
        // The key is worked out once, when connecting, and held by the lambda.
        const ParameterKey key = ParameterKey::fromName(it.key());
        connect(it.value(), &OptionGroup::itemIndexChanged, this, [this, key](int index) {
            if (!m_showing)
                m_store.setOptionIndex(key, index);
        });
    }
    for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it) {
        const ParameterKey key = ParameterKey::fromName(it.key());
        QLineEdit* line = it.value();
        connect(line, &QLineEdit::textChanged, this, [this, key](const QString& text) {
            if (!m_showing)
                m_store.setText(key, text);
        });
    }
    for (auto it = m_times.cbegin(); it != m_times.cend(); ++it) {
        const ParameterKey key = ParameterKey::fromName(it.key());
        connect(it.value(), &QTimeEdit::timeChanged, this, [this, key](QTime time) {
            if (!m_showing)
                m_store.setTime(key, time);
        });
    }
    for (auto it = m_dates.cbegin(); it != m_dates.cend(); ++it) {
        const ParameterKey key = ParameterKey::fromName(it.key());
        connect(it.value(), &QDateEdit::dateChanged, this, [this, key](QDate date) {
            if (!m_showing)
                m_store.setDate(key, date);
        });
    }

    // Only the edits that ParameterRules names for a leave check get the event filter;
    // m_leaveChecks maps each such edit back to its parameter name.
    for (const ParameterDef& def : ParameterCatalogue::parameters()) {
        if (ParameterRules::leaveCheck(def.name)) {
            m_leaveChecks.insert(edit(def.name), def.name);
            edit(def.name)->installEventFilter(this);
        }
        // For a parameter with a K-factor edit, focus leaving its option group ends the entry
        // under the group's name.
        if (!def.kFactorEdit.isEmpty()) {
            const QString name = def.name;
            connect(group(name), &OptionGroup::focusLeft, this, [this, name] { m_store.leaveEntry(name); });
        }
    }

    for (UnitBox& unitBox : m_unitBoxes) {
        for (QRadioButton* button : unitBox.buttons)
            connect(button, &QRadioButton::toggled, this,
                    [this, &unitBox, button](bool checked) { unitButtonToggled(unitBox, button, checked); });
    }
}

bool ParameterPages::eventFilter(QObject* watched, QEvent* event) {
    // Only a focus-out that focusLeavesControl accepts ends the entry, and only for a filtered
    // edit.
    if (event->type() == QEvent::FocusOut && focusLeavesControl(static_cast<QFocusEvent*>(event))) {
        const auto check = m_leaveChecks.constFind(watched);
        if (check != m_leaveChecks.constEnd())
            m_store.leaveEntry(check.value());
    }
    // The event is always passed on, so the edit still handles its own focus-out.
    return QObject::eventFilter(watched, event);
}

// At the store's request, runs the leave check of the edit that holds the window's focus, as if
// the focus had left it. If the focus is on no checked edit, nothing happens.
void ParameterPages::commitPendingEdit() {
    const auto check = m_leaveChecks.constFind(m_pageControl->window()->focusWidget());
    if (check != m_leaveChecks.constEnd())
        m_store.leaveEntry(check.value());
}
