#pragma once

#include <QList>
#include <QString>
#include <QWidget>

// A status bar of text panels drawn side by side (a long text borrows the room a short one leaves), with the mouse
// reported in the bar's own coordinates so the owner can tell which panel the pointer is over. Moves are reported with
// or without a pressed button.
class StatusPanelBar : public QWidget {
    Q_OBJECT

public:
    struct Panel {
        int width = 0;
        Qt::Alignment alignment = Qt::AlignLeft;
        QString text{};
    };

    explicit StatusPanelBar(QWidget* parent = nullptr);

    void setPanels(const QList<Panel>& panels);
    int panelCount() const;
    QString panelText(int index) const;
    // Out-of-range indexes are ignored.
    void setPanelText(int index, const QString& text);
    // Space kept free around the panels.
    void setBorderWidth(int width);
    // The panel under x, or -1.
    int panelAt(int x) const;
    // Whether a panel's text is too long for it: it is then shown shortened, and in full as the panel's tooltip.
    bool isPanelTextCut(int index) const;

signals:
    void mouseDown(int x, int y);
    void mouseMove(int x, int y);
    void mouseUp(int x, int y);
    // A press and release of the left button, the release inside the bar.
    void clicked();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The frame and the space inside it around a panel's text.
    static constexpr int TextMargin = 8;
    // The panels' widths as shown: as set, except where a text needs room that another panel's text leaves free.
    QList<int> panelWidths() const;
    QRect textRect(int index) const;

    QList<Panel> m_panels;
    int m_borderWidth = 0;
    bool m_pressed = false;
};
