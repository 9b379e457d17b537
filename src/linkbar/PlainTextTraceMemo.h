#pragma once

#include "TraceMemo.h"

#include <QPlainTextEdit>
#include <QPointer>

// Shows the link's transaction trace in a plain-text control; a control that has been destroyed is simply skipped.
class PlainTextTraceMemo : public TraceMemo {
public:
    explicit PlainTextTraceMemo(QPlainTextEdit* edit) : m_edit(edit) {}

    QPlainTextEdit* edit() const { return m_edit; }
    QString text() const override { return m_edit ? m_edit->toPlainText() : QString(); }
    void setText(const QString& text) override {
        if (m_edit)
            m_edit->setPlainText(text);
    }

private:
    QPointer<QPlainTextEdit> m_edit;
};
