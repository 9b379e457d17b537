/*
 * Draws a row of status panels, each with a designed width, alignment and text, and lets panels
 * whose text is too long borrow width from panels with room to spare. Layout, hit testing,
 * cut-text tool tips and painting all go through panelWidths, which is recomputed on each call
 * from the current texts and font. Mouse presses, moves and releases are forwarded as signals with
 * their coordinates, and a left press followed by a left release inside the bar emits clicked.
 */
#include "StatusPanelBar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <qdrawutil.h>

StatusPanelBar::StatusPanelBar(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
}

void StatusPanelBar::setPanels(const QList<Panel>& panels) {
    m_panels = panels;
    update();
}

int StatusPanelBar::panelCount() const {
    return int(m_panels.size());
}

QString StatusPanelBar::panelText(int index) const {
    return index >= 0 && index < m_panels.size() ? m_panels.at(index).text : QString();
}

void StatusPanelBar::setPanelText(int index, const QString& text) {
    if (index < 0 || index >= m_panels.size())
        return;
    m_panels[index].text = text;
    update();
}

void StatusPanelBar::setBorderWidth(int width) {
    m_borderWidth = width;
    update();
}

QList<int> StatusPanelBar::panelWidths() const {
    // A text longer than its panel takes the room a shorter text leaves in its neighbours, so that whole texts show
    // wherever the bar as a whole has the room; the bar's width stays as designed.
    QList<int> widths;
    QList<int> needs;
    int slack = 0;
    int deficit = 0;
    for (const Panel& panel : m_panels) {
        widths << panel.width;
        const int need = fontMetrics().horizontalAdvance(panel.text) + TextMargin;
        needs << need;
        slack += std::max(0, panel.width - need);
        deficit += std::max(0, need - panel.width);
    }
    // Only as much moves as both sides allow. With widths 100 and 100 and needs 150 and 60, slack
    // is 40 and deficit 50, so 40 moves and the widths become 140 and 60.
    const int moved = std::min(slack, deficit);
    if (moved == 0)
        return widths;
    int given = 0;
    int taken = 0;
    for (qsizetype i = 0; i < widths.size(); ++i) {
        const int width = m_panels.at(i).width;
        if (needs.at(i) > width) {
            // Each short panel gets its part of moved in proportion to its own deficit, rounded
            // down; the product is taken in 64 bits.
            const int share = static_cast<int>(static_cast<qint64>(needs.at(i) - width) * moved / deficit);
            widths[i] += share;
            given += share;
        } else {
            const int share = static_cast<int>(static_cast<qint64>(width - needs.at(i)) * moved / slack);
            widths[i] -= share;
            taken += share;
        }
    }
    // What the rounding left over stays with the first panel that gave room.
    for (qsizetype i = 0; i < widths.size() && given != taken; ++i) {
        if (needs.at(i) < m_panels.at(i).width) {
            widths[i] += taken - given;
            break;
        }
    }
    return widths;
}

int StatusPanelBar::panelAt(int x) const {
    const QList<int> widths = panelWidths();
    int left = 0;
    for (int i = 0; i < widths.size(); ++i) {
        if (x >= left && x < left + widths.at(i))
            return i;
        left += widths.at(i);
    }
    // The result is -1 for an x left of the bar or past its last panel.
    return -1;
}

QRect StatusPanelBar::textRect(int index) const {
    const QList<int> widths = panelWidths();
    int left = 0;
    for (int i = 0; i < index; ++i)
        left += widths.at(i);
    // Each panel is drawn 2 pixels narrower than its width, leaving a gap before the next; the
    // text sits 3 pixels inside on each side, which paintEvent widens back out for the frame.
    return QRect(left, m_borderWidth, widths.at(index) - 2, height() - 2 * m_borderWidth).adjusted(3, 0, -3, 0);
}

bool StatusPanelBar::isPanelTextCut(int index) const {
    if (index < 0 || index >= m_panels.size())
        return false;
    return fontMetrics().horizontalAdvance(m_panels.at(index).text) > textRect(index).width();
}

bool StatusPanelBar::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const int index = panelAt(help->pos().x());
        // isPanelTextCut returns false for -1, so a tool tip shows only over a panel whose text
        // does not fit, and the event is always taken.
        if (isPanelTextCut(index))
            QToolTip::showText(help->globalPos(), m_panels.at(index).text, this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void StatusPanelBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    for (int i = 0; i < m_panels.size(); ++i) {
        const Panel& panel = m_panels.at(i);
        const QRect text = textRect(i);
        qDrawShadePanel(&painter, text.adjusted(-3, 0, 3, 0), palette(), true, 1);
        painter.drawText(text, int(panel.alignment | Qt::AlignVCenter),
                         fontMetrics().elidedText(panel.text, Qt::ElideRight, text.width()));
    }
}

void StatusPanelBar::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton)
        m_pressed = true;
    emit mouseDown(at.x(), at.y());
}

void StatusPanelBar::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    emit mouseMove(at.x(), at.y());
}

void StatusPanelBar::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    emit mouseUp(at.x(), at.y());
    // A click needs a left press and a left release, with the release inside the bar.
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(at);
    if (event->button() == Qt::LeftButton)
        m_pressed = false;
    if (click)
        emit clicked();
}
