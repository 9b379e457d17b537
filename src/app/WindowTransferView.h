#pragma once

#include "TransferView.h"

#include <QPointer>

class QPushButton;

class TDarizForm;

// The main window as the view of a device operation: its tabs, parameter controls, status bar and buttons.
class WindowTransferView final : public TransferView {
public:
    explicit WindowTransferView(TDarizForm& form) : m_form(form) {}

    bool isPageShown(const QString& page) const override;
    void setActivePage(const QString& page) override;
    QString activePage() const override;
    void setPageHighlighted(const QString& page, bool highlighted) override;
    void resetPageHighlights() override;
    void focusItem(const QString& control) override;
    void setItemHighlighted(const QString& control, bool highlighted) override;
    void showLinearisationRow(int row) override;
    void setStatusText(int panel, const QString& text) override;
    void setWindowEnabled(bool enabled) override;
    void focusButton(const QString& button) override;
    QString buttonCaption(const QString& button) const override;
    void setButtonCaption(const QString& button, const QString& caption) override;
    bool SelectModel(const QString& modelText, int firmwareVersion) override;
    void UpdateModeControls() override;
    void showModelInList(const QString& modelText) override;

private:
    TDarizForm& m_form;
    // The button an operation asked to focus while the window was disabled for it: a disabled window takes no focus,
    // so the button gets it when the window is enabled again.
    QPointer<QPushButton> m_focusWhenEnabled;
};
