/*
 * Builds the non-modal "Save or export configuration" dialog. A group box holds radio buttons for
 * a qcf save, a csv or txt export and a disabled Print, plus company and location edits, with a
 * button below. Clicking a radio button enables the two edits only when an export is chosen. The
 * button hides the dialog, emits chosen() with choice(), which maps the checked button to an
 * extension, a filter and, for exports, the edit texts, then closes it; WA_DeleteOnClose frees it.
 */
#include "SaveExportForm.h"

#include "NumberInput.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Names the label and underlines a copy of its own font, so the point size and family stay as
// inherited.
QLabel* underlinedLabel(const QString& text, QWidget* parent, const char* name) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    QFont font = label->font();
    font.setUnderline(true);
    label->setFont(font);
    return label;
}

QRadioButton* radio(const QString& text, QWidget* parent, const char* name) {
    auto* button = new QRadioButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

} // namespace

// Fixed size, with only a title and a close button in the frame.
TSaveExportForm::TSaveExportForm(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("SaveExportForm"));
    setWindowTitle(QStringLiteral("Save or export configuration"));
    // close() also deletes the dialog, so its creator does not have to keep or free it.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);

    gbSaveConfig = new QGroupBox(QStringLiteral(" Save configuration "), this);
    gbSaveConfig->setObjectName(QStringLiteral("gbSaveConfig"));
    Label1 = underlinedLabel(QStringLiteral("Save configuration:"), gbSaveConfig, "Label1");
    rbSaveQCF = radio(QStringLiteral("Save to .qcf"), gbSaveConfig, "rbSaveQCF");
    // The qcf save is the initial choice, which is why both edits start disabled.
    rbSaveQCF->setChecked(true);
    lblExport = underlinedLabel(QStringLiteral("Export configuration:"), gbSaveConfig, "lblExport");
    rbExportCSV = radio(QStringLiteral("Export to .csv"), gbSaveConfig, "rbExportCSV");
    rbExportTXT = radio(QStringLiteral("Export to .txt"), gbSaveConfig, "rbExportTXT");
    rbExportPrint = radio(QStringLiteral("Print"), gbSaveConfig, "rbExportPrint");
    rbExportPrint->setEnabled(false);
    Label2 = new QLabel(QStringLiteral("Company name"), gbSaveConfig);
    Label2->setObjectName(QStringLiteral("Label2"));
    tfCompany = new QLineEdit(gbSaveConfig);
    tfCompany->setObjectName(QStringLiteral("tfCompany"));
    tfCompany->setEnabled(false);
    installEditInput(tfCompany, 0, false);
    Label3 = new QLabel(QStringLiteral("Device location"), gbSaveConfig);
    Label3->setObjectName(QStringLiteral("Label3"));
    tfLocation = new QLineEdit(gbSaveConfig);
    tfLocation->setObjectName(QStringLiteral("tfLocation"));
    tfLocation->setEnabled(false);
    installEditInput(tfLocation, 0, false);
    Button1 = new QPushButton(QStringLiteral("Save configuration"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // With auto-default off, Enter in an edit does not press the button and start a save.
    Button1->setAutoDefault(false);

    auto* grid = new QGridLayout(gbSaveConfig);
    // Rows 0 to 5 span both columns. Rows 6 and 7 pair a label with its edit.
    grid->addWidget(Label1, 0, 0, 1, 2);
    grid->addWidget(rbSaveQCF, 1, 0, 1, 2);
    grid->addWidget(lblExport, 2, 0, 1, 2);
    grid->addWidget(rbExportCSV, 3, 0, 1, 2);
    grid->addWidget(rbExportTXT, 4, 0, 1, 2);
    grid->addWidget(rbExportPrint, 5, 0, 1, 2);
    grid->addWidget(Label2, 6, 0);
    grid->addWidget(tfCompany, 6, 1);
    grid->addWidget(Label3, 7, 0);
    grid->addWidget(tfLocation, 7, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(gbSaveConfig);
    layout->addWidget(Button1, 0, Qt::AlignRight);
    // The dialog stays at its size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // clicked fires on operator clicks only, so the setChecked above does not run choiceClick.
    connect(rbSaveQCF, &QRadioButton::clicked, this, &TSaveExportForm::rbSaveQCFClick);
    connect(rbExportCSV, &QRadioButton::clicked, this, &TSaveExportForm::rbExportCSVClick);
    connect(rbExportTXT, &QRadioButton::clicked, this, &TSaveExportForm::rbExportTXTClick);
    connect(Button1, &QPushButton::clicked, this, &TSaveExportForm::Button1Click);

    // adjustSize runs first so rect() already has the final size and the dialog centre lands on
    // the owner's centre.
    if (owner) {
        adjustSize();
        move(owner->geometry().center() - rect().center());
    }
}

void TSaveExportForm::choiceClick() {
    // Any choice other than qcf counts as an export; with Print disabled, that means csv or txt.
    const bool exporting = !rbSaveQCF->isChecked();
    tfCompany->setEnabled(exporting);
    tfLocation->setEnabled(exporting);
}

void TSaveExportForm::rbSaveQCFClick() {
    choiceClick();
}

void TSaveExportForm::rbExportCSVClick() {
    choiceClick();
}

void TSaveExportForm::rbExportTXTClick() {
    choiceClick();
}

SaveExportChoice TSaveExportForm::choice() const {
    // txt is checked first, then csv, and anything else falls to qcf. A csv choice, for example,
    // gives extension "csv", exporting true and the current edit texts.
    if (rbExportTXT->isChecked())
        return SaveExportChoice{.extension = QStringLiteral("txt"),
                                .filter = QStringLiteral("Text files (*.txt)|*.txt|Any file (*.*)|*.*"),
                                .exporting = true,
                                .companyName = tfCompany->text(),
                                .deviceLocation = tfLocation->text()};
    if (rbExportCSV->isChecked())
        return SaveExportChoice{.extension = QStringLiteral("csv"),
                                .filter = QStringLiteral("Comma separated (*.csv)|*.csv|Any file (*.*)|*.*"),
                                .exporting = true,
                                .companyName = tfCompany->text(),
                                .deviceLocation = tfLocation->text()};
    // A qcf choice leaves exporting false and both names empty.
    return SaveExportChoice{.extension = QStringLiteral("qcf"),
                            .filter = QStringLiteral("Rurodar Configuration (*.qcf)|*.qcf|Any file (*.*)|*.*")};
}

void TSaveExportForm::Button1Click() {
    // Hidden before the file dialog opens, as the choice is made; freed once the save is done.
    hide();
    // The receiver runs inside this emit, file dialog and write included, so close() follows only
    // after the save has finished.
    emit chosen(choice());
    close();
}
