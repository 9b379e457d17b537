#pragma once

#include <QTabWidget>

// The main window's page control: a tab widget whose tabs leave less space around their captions than the platform
// style does, so that all twelve pages fit the fixed window width without scroll arrows.
class PageControl : public QTabWidget {
    Q_OBJECT

public:
    explicit PageControl(QWidget* parent = nullptr);
};
