/*
 * Keeps the view's state in plain members and appends one text line per call to m_calls through
 * record, so a caller can check afterwards which calls came and in what order. Whether a page is
 * shown depends on the page list that SelectModel stores, except for the home page, which counts
 * as shown whatever that list holds. SelectModel is the only method that reaches other code: it
 * writes DefaultConfigName into the shared state and has the file code load that default, so the
 * state and files given to the constructor must outlive the view.
 */
#include "HeadlessTransferView.h"

#include "DarizState.h"
#include "ModelCatalogue.h"
#include "ParameterFiles.h"

// Starts on the home page with an empty page list, so only the home page is shown until a model is
// selected; the one caption preset is the time button's.
HeadlessTransferView::HeadlessTransferView(TDarizState& state, ParameterFiles& files)
    : m_state(state), m_files(files),
      m_activePage(QString::fromLatin1(ModelCatalogue::homePage)), m_captions{{QStringLiteral("btnUpdateTime"),
                                                                               QStringLiteral("Reset time")}} {}

void HeadlessTransferView::record(const QString& call) {
    m_calls.append(call);
}

bool HeadlessTransferView::isPageShown(const QString& page) const {
    // True for the home page even before any model is selected, or after an unknown model has
    // emptied the page list.
    return page == QString::fromLatin1(ModelCatalogue::homePage) || m_shownPages.contains(page);
}

void HeadlessTransferView::setActivePage(const QString& page) {
    m_activePage = page;
    record(QStringLiteral("active ") + page);
}

void HeadlessTransferView::setPageHighlighted(const QString& page, bool highlighted) {
    if (highlighted)
        m_highlighted.insert(page);
    else
        m_highlighted.remove(page);
    record(QStringLiteral("tab ") + page + (highlighted ? QStringLiteral(" on") : QStringLiteral(" off")));
}

void HeadlessTransferView::resetPageHighlights() {
    // Highlights collapse to the active page alone, the same set that SelectModel leaves.
    m_highlighted = {m_activePage};
    record(QStringLiteral("tabs reset"));
}

void HeadlessTransferView::focusItem(const QString& control) {
    record(QStringLiteral("focus ") + control);
}

void HeadlessTransferView::setItemHighlighted(const QString& control, bool highlighted) {
    record(QStringLiteral("highlight ") + control + (highlighted ? QStringLiteral(" on") : QStringLiteral(" off")));
}

void HeadlessTransferView::showLinearisationRow(int row) {
    record(QStringLiteral("row ") + QString::number(row));
}

void HeadlessTransferView::setStatusText(int panel, const QString& text) {
    // Any panel other than 0 lands in the second slot, so panel 5 overwrites panel 1's text, while
    // the recorded line still shows the number as given.
    m_status[panel == 0 ? 0 : 1] = text;
    record(QStringLiteral("status ") + QString::number(panel) + QLatin1Char(' ') + text);
    if (panel == 1 && m_onStatus)
        m_onStatus(text);
}

void HeadlessTransferView::setWindowEnabled(bool enabled) {
    m_windowEnabled = enabled;
    record(enabled ? QStringLiteral("window enabled") : QStringLiteral("window disabled"));
}

void HeadlessTransferView::focusButton(const QString& button) {
    record(QStringLiteral("focus ") + button);
}

QString HeadlessTransferView::buttonCaption(const QString& button) const {
    // QHash::value gives an empty string for a button whose caption was never set.
    return m_captions.value(button);
}

void HeadlessTransferView::setButtonCaption(const QString& button, const QString& caption) {
    m_captions.insert(button, caption);
    record(QStringLiteral("caption ") + button + QStringLiteral(" '") + caption + QLatin1Char('\''));
}

bool HeadlessTransferView::SelectModel(const QString& modelText, int firmwareVersion) {
    record(QStringLiteral("select model '") + modelText + QStringLiteral("' ") + QString::number(firmwareVersion));
    const std::optional<ModelInfo> model = ModelCatalogue::find(modelText);
    // An unknown or empty model text leaves no page but the home page shown;
    // SelectModel(QString(), 0) is how the device code clears the model.
    m_shownPages = model ? ModelCatalogue::pagesShown(*model) : QStringList();
    m_state.DefaultConfigName = model ? ModelCatalogue::defaultConfigName(model->text, firmwareVersion) : QString();
    // With no default name nothing is loaded, so the store keeps its current values.
    if (!m_state.DefaultConfigName.isEmpty())
        m_files.loadDefault(m_state.DefaultConfigName);
    // Whatever model was chosen, the view returns to the home page with only that page
    // highlighted.
    m_activePage = QString::fromLatin1(ModelCatalogue::homePage);
    m_highlighted = {m_activePage};
    return model.has_value();
}

void HeadlessTransferView::UpdateModeControls() {
    record(QStringLiteral("mode controls"));
}

void HeadlessTransferView::showModelInList(const QString& modelText) {
    m_modelInList = modelText;
    record(QStringLiteral("model list '") + modelText + QLatin1Char('\''));
}
