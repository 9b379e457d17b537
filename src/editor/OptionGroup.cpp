/*
 * Shows a list of texts as radio buttons in a group box and tracks the checked one as an index, -1
 * for none. Button ids are item indices, and every selection, from a click or from setItemIndex,
 * reaches m_index through buttonToggled, which emits itemIndexChanged unless the quiet flag is
 * set. The box filters its buttons' focus events and emits focusLeft once the focus moves outside
 * the box.
 */
#include "OptionGroup.h"

#include "FocusLeave.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFocusEvent>
#include <QGridLayout>
#include <QRadioButton>

OptionGroup::OptionGroup(const QString& caption, const QStringList& items, int columns, QWidget* parent)
    : QGroupBox(caption, parent), m_items(items), m_buttons(new QButtonGroup(this)) {
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setHorizontalSpacing(12);
    layout->setVerticalSpacing(2);
    // Buttons fill columns top to bottom: 5 items in 2 columns give 3 rows, items 0 to 2 in column
    // 0 and 3 and 4 in column 1; no column count puts all of them in one row.
    const int rows = columns > 0 ? (static_cast<int>(items.size()) + columns - 1) / columns : 1;
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        button->installEventFilter(this);
        m_buttons->addButton(button, i);
        layout->addWidget(button, i % rows, i / rows);
    }
    connect(m_buttons, &QButtonGroup::idToggled, this, &OptionGroup::buttonToggled);
}

void OptionGroup::setItemIndex(int index) {
    // An index above the range clamps to the last item and any negative means none; with no items
    // it is always -1.
    index = std::min(index, static_cast<int>(m_items.size()) - 1);
    if (index < 0)
        index = -1;
    if (index == m_index)
        return;
    if (index >= 0) {
        // Checking fires idToggled, so buttonToggled updates m_index and emits; nothing more is
        // needed here.
        m_buttons->button(index)->setChecked(true);
        return;
    }
    // An exclusive group refuses to uncheck its last checked button.
    m_buttons->setExclusive(false);
    m_buttons->button(m_index)->setChecked(false);
    m_buttons->setExclusive(true);
    m_index = -1;
    if (!m_quiet)
        emit itemIndexChanged(m_index);
}

void OptionGroup::setItemIndexQuietly(int index) {
    m_quiet = true;
    setItemIndex(index);
    m_quiet = false;
}

QString OptionGroup::itemText() const {
    return m_index >= 0 ? m_items[m_index] : QString();
}

QRadioButton* OptionGroup::button(int index) const {
    return qobject_cast<QRadioButton*>(m_buttons->button(index));
}

void OptionGroup::buttonToggled(int id, bool checked) {
    // The toggle of the button losing its check is ignored.
    if (!checked || id == m_index)
        return;
    m_index = id;
    if (!m_quiet)
        emit itemIndexChanged(m_index);
}

bool OptionGroup::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && focusLeavesControl(static_cast<QFocusEvent*>(event))) {
        const QWidget* now = QApplication::focusWidget();
        // A move between buttons of the same box is no leaving.
        if (!now || !isAncestorOf(now))
            emit focusLeft();
    }
    return QGroupBox::eventFilter(watched, event);
}
