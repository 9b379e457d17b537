#pragma once

#include <QString>

// Where the link mirrors its transaction trace: a text control of the user interface. The link keeps no widget
// types; the status-bar component adapts its memo control to this interface. Called on the UI thread only.
class TraceMemo {
public:
    virtual ~TraceMemo() = default;
    virtual QString text() const = 0;
    virtual void setText(const QString& text) = 0;
};
