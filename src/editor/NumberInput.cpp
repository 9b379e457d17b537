/*
 * Keeps operator input in line edits within limits by comparing each proposed text with the last
 * accepted one and, for number edits, by eating keys that would type anything but digits. The
 * validator refuses only a change that adds non-digits, characters the profile files cannot hold,
 * or length past the limit, so a bad text from the program can still be worked down.
 * setProgramText bypasses the checks; the free setProgramText finds the validator among the edit's
 * direct children, where its constructor puts it.
 */
#include "NumberInput.h"

#include "ProfileFile.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>

namespace {

qsizetype nonDigits(const QString& text) {
    return std::count_if(text.begin(), text.end(),
                         [](QChar c) { return c < QLatin1Char('0') || c > QLatin1Char('9'); });
}

qsizetype unstorable(const QString& text) {
    return std::count_if(text.begin(), text.end(), [](QChar c) { return !profileCanHold(c); });
}

} // namespace

EditInputValidator::EditInputValidator(QLineEdit* edit, int maxLength, bool digitsOnly)
    : QValidator(edit), m_edit(edit), m_maxLength(maxLength), m_digitsOnly(digitsOnly), m_accepted(edit->text()) {
    // The line edit asks the validator after it has changed its text, so the last accepted text is kept here.
    connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) { m_accepted = text; });
}

QValidator::State EditInputValidator::validate(QString& input, int&) const {
    if (m_programSetting)
        return Acceptable;
    // Counts are compared, not texts: with "12a" accepted, deleting "1" keeps one non-digit and
    // passes, while typing "b" makes two and is refused.
    if (m_digitsOnly && nonDigits(input) > nonDigits(m_accepted))
        return Invalid;
    // Every edit ends up in 8-bit files; a character they cannot hold would come back as another one.
    if (unstorable(input) > unstorable(m_accepted))
        return Invalid;
    // With a limit of 4 and "123456" set by the program, shortening to "12345" passes; only
    // growing beyond the accepted length past the limit is refused.
    if (m_maxLength > 0 && input.size() > m_maxLength && input.size() > m_accepted.size())
        return Invalid;
    return Acceptable;
}

void EditInputValidator::setProgramText(const QString& text) {
    // setText emits textChanged, which makes this text the accepted one for later comparisons.
    m_programSetting = true;
    m_edit->setText(text);
    m_programSetting = false;
}

bool CheckNumberFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Backspace passes even when its text is a control character.
    if (key->key() == Qt::Key_Backspace)
        return false;
    // These shortcuts are eaten whole; a paste from the context menu still meets the validator's
    // digit check.
    for (QKeySequence::StandardKey refused : {QKeySequence::Paste, QKeySequence::Copy, QKeySequence::Cut,
                                              QKeySequence::Undo, QKeySequence::Redo, QKeySequence::SelectAll})
        if (key->matches(refused))
            return true;
    const QString text = key->text();
    // Keys with no text, such as arrows and Home, pass.
    if (text.isEmpty())
        return false;
    // Editing and navigation keys that some platforms send with a control character still pass.
    if (text.size() == 1 && !text[0].isPrint())
        return !(key->key() == Qt::Key_Delete || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
                 key->key() == Qt::Key_Escape || key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab);
    // Any other text passes only as a single digit; a letter, or several characters at once, is
    // eaten.
    return !(text.size() == 1 && text[0] >= QLatin1Char('0') && text[0] <= QLatin1Char('9'));
}

void installEditInput(QLineEdit* edit, int maxLength, bool digitsOnly) {
    edit->setValidator(new EditInputValidator(edit, maxLength, digitsOnly));
    if (digitsOnly)
        edit->installEventFilter(new CheckNumberFilter(edit));
}

void setProgramText(QLineEdit* edit, const QString& text) {
    if (auto* validator = edit->findChild<EditInputValidator*>(QString(), Qt::FindDirectChildrenOnly))
        validator->setProgramText(text);
    else
        edit->setText(text);
}
