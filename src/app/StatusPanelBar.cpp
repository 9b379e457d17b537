#include "StatusPanelBar.h"

#include <QMouseEvent>
#include <QPainter>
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

void StatusPanelBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int top = m_borderWidth;
    const int height = this->height() - 2 * m_borderWidth;
    int left = 0;
    for (const Panel& panel : m_panels) {
        const QRect frame(left, top, panel.width - 2, height);
        qDrawShadePanel(&painter, frame, palette(), true, 1);
        painter.drawText(frame.adjusted(3, 0, -3, 0), int(panel.alignment | Qt::AlignVCenter), panel.text);
        left += panel.width;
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
