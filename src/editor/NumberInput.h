#pragma once

#include <QValidator>

class QLineEdit;

// Limits what the operator can put into an edit: at most maxLength characters (0: no limit), only characters that
// the 8-bit configuration files can hold and, for number edits, digits only. Text set by the program is never cut or
// refused; an over-long or non-numeric text from a file can still be shortened or corrected by the operator.
class EditInputValidator : public QValidator {
    Q_OBJECT

public:
    EditInputValidator(QLineEdit* edit, int maxLength, bool digitsOnly);

    State validate(QString& input, int& pos) const override;

    // Puts a text into the edit as the program does, without any check. Use it rather than setText: a text the
    // validator would refuse, set directly, leaves the edit no longer undoing refused input, so the limits would
    // stop holding for the operator.
    void setProgramText(const QString& text);

private:
    QLineEdit* m_edit = nullptr;
    int m_maxLength = 0;
    bool m_digitsOnly = false;
    bool m_programSetting = false;
    QString m_accepted{};
};

// The number edits' key filter: a typed character passes only if it is a digit or backspace; every other character
// and the clipboard, undo and other control-character keys are discarded. Keys that type nothing (arrows, Home)
// and the editing keys Delete, Return, Escape and Tab pass.
class CheckNumberFilter : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Installs the validator and, for number edits, the key filter on the edit.
void installEditInput(QLineEdit* edit, int maxLength, bool digitsOnly);

// Sets the text of an edit from the program: through its EditInputValidator when it has one, otherwise plainly.
void setProgramText(QLineEdit* edit, const QString& text);
