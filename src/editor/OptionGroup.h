#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

// A captioned radio group with a fixed item list; its value is the selected item's 0-based index (-1: none).
// itemIndexChanged is raised whenever the index changes, by the operator's click or by setItemIndex, so code that
// fills the group runs the same handling as an operator's choice.
class OptionGroup : public QGroupBox {
    Q_OBJECT

public:
    OptionGroup(const QString& caption, const QStringList& items, int columns, QWidget* parent = nullptr);

    int itemIndex() const { return m_index; }
    // An index past the last item selects the last item; a negative one clears the selection.
    void setItemIndex(int index);
    // As setItemIndex, without raising itemIndexChanged.
    void setItemIndexQuietly(int index);
    // The selected item's text, empty when nothing is selected.
    QString itemText() const;
    const QStringList& items() const { return m_items; }
    QRadioButton* button(int index) const;

signals:
    void itemIndexChanged(int index);
    // Focus moved from the group's buttons to a widget outside the group (a popup or another window does not count).
    void focusLeft();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buttonToggled(int id, bool checked);

    QStringList m_items;
    QButtonGroup* m_buttons = nullptr;
    int m_index = -1;
    bool m_quiet = false;
};
