#pragma once

#include "TransferView.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <functional>

class ParameterFiles;
struct TDarizState;

// The view of device operations without a window, for the command-line tool and the tests: it keeps the model's
// page set, the active page, the highlights and the status texts as plain values, selects models as the window does
// (page set, DefaultConfigName, default configuration through the file code), and records every call as one line.
class HeadlessTransferView : public TransferView {
public:
    HeadlessTransferView(TDarizState& state, ParameterFiles& files);

    bool isPageShown(const QString& page) const override;
    void setActivePage(const QString& page) override;
    QString activePage() const override { return m_activePage; }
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

    // Every call so far, one line each ("active TotalSheet", "highlight TotalUnitGroup on", ...).
    const QStringList& calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }
    // Called with each new operation-status text (panel 1), for progress output.
    void setOnStatus(std::function<void(const QString&)> onStatus) { m_onStatus = std::move(onStatus); }

    const QSet<QString>& highlightedPages() const { return m_highlighted; }
    QString statusText(int panel) const { return m_status[panel == 0 ? 0 : 1]; }
    bool windowEnabled() const { return m_windowEnabled; }
    const QString& modelInList() const { return m_modelInList; }

private:
    void record(const QString& call);

    TDarizState& m_state;
    ParameterFiles& m_files;
    QStringList m_shownPages;
    QString m_activePage;
    QSet<QString> m_highlighted;
    QString m_status[2];
    bool m_windowEnabled = true;
    QString m_modelInList;
    QHash<QString, QString> m_captions;
    QStringList m_calls;
    std::function<void(const QString&)> m_onStatus;
};
