/*
 * A comparison window that shows how the pages' store differs from another store. Each refresh
 * runs the comparison, turns it into rows and fills the table, summary and button states from
 * them. A burst of changes to the pages triggers a single deferred refresh. Go to emits the chosen
 * row's page and control, Export writes the rows as delimited text, and Take copies the differing
 * settings into the pages after the operator confirms.
 */
#include "CompareForm.h"

#include "AtomicFileSave.h"
#include "OperatorDialogs.h"
#include "ParameterValues.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The same header text is used for the table and for the export.
const QString kPagesColumn = QStringLiteral("Pages");

QPushButton* makeButton(QWidget* parent, const char* name, const char* caption) {
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    // With auto-default off, a focused button does not become the default button that Enter
    // presses.
    button->setAutoDefault(false);
    return button;
}

// A field of a CSV line: quoted when it holds the separator, a quote or a line break.
QString field(const QString& text, QChar separator) {
    if (!text.contains(separator) && !text.contains(u'"') && !text.contains(u'\n'))
        return text;
    return u'"' + QString(text).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
}

} // namespace

TCompareForm::TCompareForm(ParameterValues& pages, QString pagesModel, OtherSide other, OperatorDialogs& dialogs,
                           QWidget* parent)
    : QWidget(parent, Qt::Window), m_pages(pages), m_pagesModel(std::move(pagesModel)), m_other(std::move(other)),
      m_dialogs(dialogs) {
    setObjectName(QStringLiteral("CompareForm"));
    // The other side's name appears both in the title and as the last column's header.
    setWindowTitle(QStringLiteral("Compare with %1").arg(m_other.name));
    resize(760, 480);

    SummaryLabel = new QLabel(this);
    SummaryLabel->setObjectName(QStringLiteral("SummaryLabel"));
    SummaryLabel->setWordWrap(true);
    DifferencesTable = new QTableWidget(0, 4, this);
    DifferencesTable->setObjectName(QStringLiteral("DifferencesTable"));
    DifferencesTable->setHorizontalHeaderLabels(
        {QStringLiteral("Page"), QStringLiteral("Item"), kPagesColumn, m_other.name});
    // The table is read-only and selects one whole row, since a row stands for one item.
    DifferencesTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DifferencesTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    DifferencesTable->setSelectionMode(QAbstractItemView::SingleSelection);
    DifferencesTable->verticalHeader()->hide();
    DifferencesTable->horizontalHeader()->setStretchLastSection(true);

    GoToButton = makeButton(this, "GoToButton", "&Go to item");
    ExportButton = makeButton(this, "ExportButton", "&Export…");
    TakeButton = makeButton(this, "TakeButton", "&Take values");
    CloseButton = makeButton(this, "CloseButton", "&Close");
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {GoToButton, ExportButton, TakeButton})
        buttons->addWidget(button);
    buttons->addStretch(1);
    buttons->addWidget(CloseButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(SummaryLabel);
    layout->addWidget(DifferencesTable, 1);
    layout->addLayout(buttons);

    connect(GoToButton, &QPushButton::clicked, this, &TCompareForm::GoToButtonClick);
    // A double-click acts like Go to item; the row and column it passes are dropped, and
    // currentRow is read instead.
    connect(DifferencesTable, &QTableWidget::cellDoubleClicked, this, &TCompareForm::GoToButtonClick);
    connect(ExportButton, &QPushButton::clicked, this, &TCompareForm::ExportButtonClick);
    connect(TakeButton, &QPushButton::clicked, this, &TCompareForm::TakeButtonClick);
    connect(CloseButton, &QPushButton::clicked, this, &QWidget::close);
    // A read or a load changes hundreds of values in a row: one comparison after them is enough.
    connect(&m_pages, &ParameterValues::changed, this, [this] {
        if (m_refreshQueued)
            return;
        m_refreshQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_refreshQueued = false;
            refresh();
        });
    });
    // The first comparison runs here, so the table is filled before the window is first shown.
    refresh();
}

// Rows come in this order: identity differences, then settings, then one-sided pages, each with
// four fields in the table's column order.
QList<TCompareForm::Row> TCompareForm::rows() const {
    QList<Row> rows;
    const auto addDifferences = [&rows](const QList<ItemDifference>& differences) {
        for (const ItemDifference& d : differences)
            rows.append({.page = d.page,
                         .control = d.control,
                         .fields = {d.pageCaption, d.label, d.first.shown, d.second.shown}});
    };
    addDifferences(m_comparison.identity);
    addDifferences(m_comparison.settings);
    for (const OneSidedPage& page : m_comparison.oneSidedPages) {
        // refresh passes the pages as the first side, so First means the page exists on the pages'
        // model.
        const bool inPages = page.side == OneSidedPage::Side::First;
        const QString shown = QStringLiteral("page shown (%1 items)").arg(page.labels.size());
        // The missing column names the model that lacks the page. For a page only the pages show,
        // this gives "page shown (12 items)" in Pages and "no such page (other model)" in the
        // other column.
        const QString missing = QStringLiteral("no such page (%1)").arg(inPages ? m_other.model : m_pagesModel);
        rows.append({.page = page.page,
                     .control = QString(),
                     .fields = {page.pageCaption, QStringLiteral("the whole page"), inPages ? shown : missing,
                                inPages ? missing : shown}});
    }
    return rows;
}

void TCompareForm::refresh() {
    // The current locale's decimal point is the separator for the shown values.
    m_comparison =
        ConfigurationCompare::compare({.store = m_pages, .model = m_pagesModel},
                                      {.store = *m_other.store, .model = m_other.model}, QLocale().decimalPoint());
    m_rows = rows();
    DifferencesTable->setRowCount(static_cast<int>(m_rows.size()));
    for (int row = 0; row < m_rows.size(); ++row)
        for (int column = 0; column < 4; ++column)
            DifferencesTable->setItem(row, column, new QTableWidgetItem(m_rows[row].fields.value(column)));
    DifferencesTable->resizeColumnsToContents();
    // The count covers every row, one-sided pages included.
    SummaryLabel->setText(m_comparison.equal() ? QStringLiteral("The pages hold what %1 holds.").arg(m_other.name)
                                               : QStringLiteral("%1 differences between the pages (%2) and %3 (%4).")
                                                     .arg(m_rows.size())
                                                     .arg(m_pagesModel, m_other.name, m_other.model));
    // Values go from one model into another only where both have the item; a model apart is compared, not taken.
    TakeButton->setEnabled(!m_comparison.settings.isEmpty() && m_pagesModel == m_other.model);
    ExportButton->setEnabled(!m_rows.isEmpty());
    GoToButton->setEnabled(!m_rows.isEmpty());
}

QString TCompareForm::tableText(QChar separator) const {
    QStringList lines;
    // The header goes through field too, since the other side's name may contain the separator.
    QStringList header{QStringLiteral("Page"), QStringLiteral("Item"), kPagesColumn, m_other.name};
    for (QString& text : header)
        text = field(text, separator);
    lines << header.join(separator);
    for (const Row& row : m_rows) {
        QStringList fields;
        for (const QString& text : row.fields)
            fields << field(text, separator);
        lines << fields.join(separator);
    }
    // Lines end in CRLF, the last one as well.
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

void TCompareForm::GoToButtonClick() {
    const int row = DifferencesTable->currentRow();
    // With no current row, currentRow is -1 and nothing is emitted.
    if (row < 0 || row >= m_rows.size())
        return;
    emit itemChosen(m_rows[row].page, m_rows[row].control);
}

void TCompareForm::ExportButtonClick() {
    const FileDialogAnswer answer = m_dialogs.chooseFile(FileDialogRequest{
        .kind = FileDialogKind::Save,
        .title = QStringLiteral("Export comparison..."),
        .filter = QStringLiteral("Text file (tab separated)|*.txt|CSV file (semicolon separated)|*.csv"),
        .defaultExtension = QStringLiteral("txt"),
        .initialName = QStringLiteral("comparison.txt"),
        .confirmOverwrite = true});
    if (!answer.accepted)
        return;
    // Only a .csv ending, in any case, selects semicolons; any other name is written
    // tab-separated.
    const QChar separator = answer.path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive) ? u';' : u'\t';
    QString reason;
    // A successful save returns quietly; only a failure is shown, with the reason
    // saveFileAtomically gave.
    if (saveFileAtomically(answer.path, tableText(separator).toUtf8(), &reason, {}, LockedFolder::WriteInPlace))
        return;
    m_dialogs.showMessage(MessageRequest{.text = QStringLiteral("Cannot write %1: %2").arg(answer.path, reason),
                                         .caption = QCoreApplication::applicationName(),
                                         .icon = DialogIcon::Error,
                                         .buttons = DialogButton::Ok});
}

void TCompareForm::TakeButtonClick() {
    // The count is of settings only, since identity items are never taken.
    const QString statement = QStringLiteral("The pages take the values of %1 for %2 settings.")
                                  .arg(m_other.name)
                                  .arg(m_comparison.settings.size());
    const DialogButton answer =
        m_dialogs.showMessage(MessageRequest{.text = statement + QStringLiteral("\r\n\r\nDo you want to continue?"),
                                             .caption = windowTitle(),
                                             .icon = DialogIcon::Question,
                                             .buttons = DialogButton::Yes | DialogButton::No,
                                             .id = MessageId::TakeComparedValues,
                                             .statement = statement});
    if (answer != DialogButton::Yes)
        return;
    ConfigurationCompare::takeSettings(m_comparison, *m_other.store, m_pages);
    // The comparison is refreshed right away rather than waiting for a queued refresh.
    refresh();
}
