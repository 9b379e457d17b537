#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

// A pair of arrow buttons bound to an edit, holding a position within a range: setting the position, from code or
// with the arrows, keeps it in range and writes it into the edit as decimal text. The Up and Down keys in the edit
// step like the arrows, so the value can be changed without a mouse, read-only edits included.
class UpDownControl : public QWidget {
    Q_OBJECT

public:
    UpDownControl(QLineEdit* associate, int minimum, int maximum, int position, QWidget* parent = nullptr);

    int position() const { return m_position; }
    // Clamps value to the range; a changed position is written into the edit.
    void setPosition(int value);
    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }

signals:
    // An arrow was pressed and the position stepped (after the edit was updated).
    void clicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void step(int delta);

    QLineEdit* m_associate;
    QToolButton* m_up;
    QToolButton* m_down;
    int m_minimum;
    int m_maximum;
    int m_position;
};
