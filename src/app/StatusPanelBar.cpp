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

int StatusPanelBar::panelAt(int x) const {
    int left = 0;
    for (int i = 0; i < m_panels.size(); ++i) {
        if (x >= left && x < left + m_panels.at(i).width)
            return i;
        left += m_panels.at(i).width;
    }
    return -1;
}

QRect StatusPanelBar::textRect(int index) const {
    int left = 0;
    for (int i = 0; i < index; ++i)
        left += m_panels.at(i).width;
    return QRect(left, m_borderWidth, m_panels.at(index).width - 2, height() - 2 * m_borderWidth).adjusted(3, 0, -3, 0);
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
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(at);
    if (event->button() == Qt::LeftButton)
        m_pressed = false;
    if (click)
        emit clicked();
}
