#pragma once

#include <QString>

// What a device operation shows while it runs, and the few window actions it needs. The main window implements it
// over its pages, tabs and status bar; the command-line tool and the tests implement it without widgets (the tests
// record every call). Pages and controls are named by object name (TotalSheet, TotalUnitGroup, ...).
class TransferView {
public:
    virtual ~TransferView() = default;

    // Whether the page belongs to the page set of the selected model.
    virtual bool isPageShown(const QString& page) const = 0;
    // Makes a shown page the active one, as a transfer visits it (the operator's tab handlers do not run).
    virtual void setActivePage(const QString& page) = 0;
    virtual QString activePage() const = 0;
    // Tab highlights mark the active page and, during a transfer, the pages already visited.
    virtual void setPageHighlighted(const QString& page, bool highlighted) = 0;
    // Removes every tab highlight, then highlights the active page.
    virtual void resetPageHighlights() = 0;

    // The item being transferred: its control gets the focus when it is visible, and its caption the highlight
    // colour while highlighted (a box name such as LinearisationBox1 for the linearisation entries).
    virtual void focusItem(const QString& control) = 0;
    virtual void setItemHighlighted(const QString& control, bool highlighted) = 0;
    // Brings a row of the linearisation table (0 for row 1) into view.
    virtual void showLinearisationRow(int row) = 0;

    // Panels of the status bar: 0 the current instrument, 1 the operation status.
    virtual void setStatusText(int panel, const QString& text) = 0;
    // The window is disabled while an operation talks to the instrument; message boxes stay usable.
    virtual void setWindowEnabled(bool enabled) = 0;
    // Gives a button of the window the focus if the button is enabled (ConnectButton, DownloadButton); asked while
    // the window is disabled for the operation, once the window is enabled again.
    virtual void focusButton(const QString& button) = 0;
    // The caption of a button that shows a state of its own (btnUpdateTime: "Reset time" or "Use local time").
    virtual QString buttonCaption(const QString& button) const = 0;
    virtual void setButtonCaption(const QString& button, const QString& caption) = 0;

    // Model selection as the operator's choice does it: the model's page set, DefaultConfigName and its default
    // configuration; false for a text that is no known model (no page set then).
    virtual bool SelectModel(const QString& modelText, int firmwareVersion) = 0;
    // Button captions and enabled states from DeviceMode and LogCapable.
    virtual void UpdateModeControls() = 0;
    // Selects the item of the model list equal to the text (none when no item matches).
    virtual void showModelInList(const QString& modelText) = 0;
};
