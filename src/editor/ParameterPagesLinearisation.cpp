// The linearisation table: fifteen rows of frequency and M-factor with their labels.
#include "ParameterCatalogue.h"
#include "ParameterPages.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>

// Builds a scroll area holding a grid: headings in row 0, column captions in row 1, then one row
// per catalogue linearisation row, from grid row 2 on.
void ParameterPages::buildLinearisationTable() {
    m_scrollBox = new QScrollArea(page(QStringLiteral("LinearisationSheet")));
    m_scrollBox->setObjectName(QStringLiteral("ScrollBox1"));
    m_scrollBox->setWidgetResizable(true);
    // Created without a parent; setWidget at the end hands it to the scroll area.
    auto* table = new QWidget;
    table->setObjectName(QStringLiteral("LinearisationTable"));
    auto* grid = new QGridLayout(table);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(3);
    const auto addLabel = [&](const QString& name, const QString& caption, int row, int column, int span = 1) {
        auto* text = new QLabel(caption, table);
        text->setObjectName(name);
        grid->addWidget(text, row, column, 1, span);
        // Every label here is registered, so show can set its text from the store, including the
        // ones created empty.
        m_labels.insert(name, text);
        return text;
    };
    QFont bold = table->font();
    bold.setBold(true);
    addLabel(QStringLiteral("Label33"), QStringLiteral("Frequencies"), 0, 1, 2)->setFont(bold);
    addLabel(QStringLiteral("Label7"), QString(), 0, 3, 2)->setFont(bold);
    addLabel(QStringLiteral("Label32"), QStringLiteral("#"), 1, 0);
    addLabel(QStringLiteral("Label35"), QStringLiteral("Frequency"), 1, 1);
    addLabel(QStringLiteral("Label4"), QStringLiteral("M-Factor"), 1, 3);

    const QStringList& rows = ParameterCatalogue::linearisationRows();
    for (int i = 0; i < rows.size(); ++i) {
        const QString& row = rows[i];
        const int gridRow = i + 2;
        // Row labels are numbered from Label17: i = 0 gives Label17 and i = 14 gives Label31.
        addLabel(QStringLiteral("Label") + QString::number(17 + i), row, gridRow, 0);
        // The row edits created without a box in buildControls get their parent here.
        grid->addWidget(edit(QStringLiteral("FrequencyEdit") + row), gridRow, 1);
        addLabel(QStringLiteral("FreqLabel") + row, QString(), gridRow, 2)->setMinimumWidth(100);
        grid->addWidget(edit(QStringLiteral("FactorEdit") + row), gridRow, 3);
        addLabel(QStringLiteral("MFactorLabel") + row, QString(), gridRow, 4)->setMinimumWidth(80);
    }
    grid->setColumnStretch(5, 1);
    // The stretch column and the stretch row after the last row keep the table packed to the top
    // left.
    grid->setRowStretch(rows.size() + 2, 1);
    m_scrollBox->setWidget(table);
}
