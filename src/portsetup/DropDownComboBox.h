#pragma once

#include <QComboBox>

// A drop-down list that announces each opening of its list before the list is shown, so the owner can refill it.
class DropDownComboBox : public QComboBox {
    Q_OBJECT

public:
    using QComboBox::QComboBox;

    void showPopup() override {
        emit droppedDown();
        QComboBox::showPopup();
    }

signals:
    void droppedDown();
};
