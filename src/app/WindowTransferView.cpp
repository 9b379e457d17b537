/*
 * Implements the transfer view on the main form. Most calls go straight to the form; the others
 * look up pages, parameter controls and push buttons by object name and act only when one is
 * found, so an unknown name does nothing. Pages are named by their widgets' object names, which is
 * also what activePage returns, or an empty string when no tab is current. A focus request made
 * while the window is disabled is held in m_focusWhenEnabled and carried out by a later
 * setWindowEnabled(true).
 */
#include "WindowTransferView.h"

#include "DarizForm.h"
#include "ModelCatalogue.h"
#include "ParameterPages.h"

#include <QComboBox>
#include <QPushButton>

bool WindowTransferView::isPageShown(const QString& page) const {
    return m_form.isPageVisible(page);
}

void WindowTransferView::setActivePage(const QString& page) {
    m_form.setActivePage(page);
}

QString WindowTransferView::activePage() const {
    const QWidget* active = m_form.PageControl1->currentWidget();
    return active ? active->objectName() : QString();
}

void WindowTransferView::setPageHighlighted(const QString& page, bool highlighted) {
    m_form.setPageHighlighted(page, highlighted);
}

// Every catalogued page loses its highlight first, then only the current tab gets it back, so
// afterwards at most the active page stands out.
void WindowTransferView::resetPageHighlights() {
    for (const PageInfo& info : ModelCatalogue::pages())
        m_form.setPageHighlighted(info.objectName, false);
    if (QWidget* active = m_form.PageControl1->currentWidget())
        m_form.setPageHighlighted(active->objectName(), true);
}

void WindowTransferView::focusItem(const QString& control) {
    QWidget* widget = m_form.parameterPages().control(control);
    if (widget && widget->isVisible())
        widget->setFocus(Qt::OtherFocusReason);
}

void WindowTransferView::setItemHighlighted(const QString& control, bool highlighted) {
    QWidget* widget = m_form.parameterPages().control(control);
    if (!widget)
        return;
    if (!highlighted) {
        // An empty palette sets no roles of its own, so the widget returns to the colours it
        // inherits instead of keeping an earlier highlight.
        widget->setPalette(QPalette());
        return;
    }
    QPalette palette = widget->palette();
    const QColor highlight = palette.color(QPalette::Highlight);
    // All three text roles are set so labels, edits and buttons alike show the highlight colour,
    // whichever role they draw their text with.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, highlight);
    widget->setPalette(palette);
}

void WindowTransferView::showLinearisationRow(int row) {
    m_form.parameterPages().showLinearisationRow(row);
}

void WindowTransferView::setStatusText(int panel, const QString& text) {
    m_form.setStatusPanelText(panel, text);
}

void WindowTransferView::setWindowEnabled(bool enabled) {
    m_form.setEnabled(enabled);
    // Disabling leaves any pending focus request in place; only an enable with a button waiting
    // goes on.
    if (!enabled || !m_focusWhenEnabled)
        return;
    // The button may have been disabled since it was asked for; the request is dropped either way
    // so a later enable does not refocus it.
    if (m_focusWhenEnabled->isEnabled())
        m_focusWhenEnabled->setFocus(Qt::OtherFocusReason);
    m_focusWhenEnabled = nullptr;
}

void WindowTransferView::focusButton(const QString& button) {
    auto* widget = m_form.findChild<QPushButton*>(button);
    // The button's own state decides, not the window's, which the operation asking for the focus still keeps
    // disabled.
    if (!widget || !widget->isEnabledTo(&m_form))
        return;
    if (m_form.isEnabled())
        widget->setFocus(Qt::OtherFocusReason);
    else
        m_focusWhenEnabled = widget;
}

QString WindowTransferView::buttonCaption(const QString& button) const {
    const auto* widget = m_form.findChild<QPushButton*>(button);
    return widget ? widget->text() : QString();
}

void WindowTransferView::setButtonCaption(const QString& button, const QString& caption) {
    if (auto* widget = m_form.findChild<QPushButton*>(button))
        widget->setText(caption);
}

bool WindowTransferView::SelectModel(const QString& modelText, int firmwareVersion) {
    return m_form.SelectModel(modelText, firmwareVersion);
}

void WindowTransferView::UpdateModeControls() {
    m_form.UpdateModeControls();
}

void WindowTransferView::showModelInList(const QString& modelText) {
    // findText gives -1 for a model not in the list, which leaves the box with no current item.
    m_form.ModelBox->setCurrentIndex(m_form.ModelBox->findText(modelText));
}
