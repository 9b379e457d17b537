/*
 * Builds a spin control from two auto-repeating arrow buttons, stacked with no margins, that keeps
 * an integer position clamped to its range and mirrored into the edit's text. The arrows and the
 * edit's Up and Down keys all go through step, which emits clicked only when the position really
 * moved; setPosition from code stays silent.
 */
#include "UpDownControl.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

UpDownControl::UpDownControl(QLineEdit* associate, int minimum, int maximum, int position, QWidget* parent)
    : QWidget(parent), m_associate(associate), m_up(new QToolButton(this)), m_down(new QToolButton(this)),
      m_minimum(minimum), m_maximum(maximum), m_position(std::clamp(position, minimum, maximum)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QToolButton* button : {m_up, m_down}) {
        button->setArrowType(button == m_up ? Qt::UpArrow : Qt::DownArrow);
        button->setAutoRepeat(true);
        // NoFocus keeps keyboard focus in the edit, where the event filter catches the arrow keys.
        button->setFocusPolicy(Qt::NoFocus);
        button->setFixedSize(17, 11);
        layout->addWidget(button);
    }
    connect(m_up, &QToolButton::clicked, this, [this] { step(1); });
    connect(m_down, &QToolButton::clicked, this, [this] { step(-1); });
    m_associate->setText(QString::number(m_position));
    m_associate->installEventFilter(this);
}

void UpDownControl::setPosition(int value) {
    const int clamped = std::clamp(value, m_minimum, m_maximum);
    if (clamped == m_position)
        return;
    m_position = clamped;
    m_associate->setText(QString::number(m_position));
}

void UpDownControl::step(int delta) {
    const int before = m_position;
    setPosition(m_position + delta);
    // At either end of the range the step clamps away, so holding an arrow there emits nothing: at
    // 10 in 0..10, step(1) leaves 10.
    if (m_position != before)
        emit clicked();
}

bool UpDownControl::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_associate && event->type() == QEvent::KeyPress && isEnabled()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only plain or keypad arrows step; with Shift or Ctrl held the key reaches the edit
        // unchanged.
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
            if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
                step(key->key() == Qt::Key_Up ? 1 : -1);
                // Returning true consumes the key, so the edit does not also act on it.
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}
