/*
 * Builds the widgets of the parameter pages from the catalogue and keeps them showing the store's
 * values. The constructor runs its steps in a set order. buildControls creates the controls and
 * their boxes, and later steps find them by object name or through the name-keyed hashes.
 * buildLinearisationTable moves the row edits into its grid, buildLayouts places the boxes,
 * showAll fills every control from the store, and connectHandlers wires the controls to the store
 * last. show writes a value into its control while m_showing is set, so the change signals wired
 * in connectHandlers do not hand that value back to the store.
 */
#include "ParameterPages.h"

#include "EditDisplays.h"
#include "FixedPoint.h"
#include "NumberInput.h"
#include "OptionGroup.h"
#include "ParameterCatalogue.h"
#include "ParameterRules.h"
#include "UnitButtons.h"

#include <QDateEdit>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <utility>

namespace {

// Radio-button columns of the groups with long item lists; all others have one column.
int optionColumns(const QString& name) {
    // Built once, on the first call; the names are the object names of the option groups.
    static const QHash<QString, int> columns{
        {QStringLiteral("TotalKFactorDecimalsGroup"), 7},
        {QStringLiteral("FlowrateKFactorDecimalsGroup"), 7},
        {QStringLiteral("FlowmeterKFactorDecimalsGroup"), 7},
        {QStringLiteral("FlowmeterSignalGroup"), 2},
        {QStringLiteral("DataLogIntervalGroup"), 2},
        {QStringLiteral("TotalUnitGroup"), 2},
        {QStringLiteral("FlowrateUnitGroup"), 3},
        {QStringLiteral("FlowmeterUnitGroup"), 2},
    };
    // Any group not listed, including an unknown name, gets a single column.
    return columns.value(name, 1);
}

// The group box around a single control: "TotalKFactorEdit" lives in "TotalKFactorBox".
QString boxNameFor(const QString& controlName) {
    // Example: "TotalKFactorEdit" loses its "Edit" and becomes "TotalKFactorBox"; a name without
    // that suffix keeps all its text, so "X" becomes "XBox".
    QString base = controlName;
    if (base.endsWith(QStringLiteral("Edit")))
        base.chop(4);
    return base + QStringLiteral("Box");
}

// These edits get no group box of their own: buildLinearisationTable places them in its grid. The
// prefix test matches every row suffix.
bool isLinearisationRowEdit(const QString& name) {
    return name.startsWith(QStringLiteral("FrequencyEdit")) || name.startsWith(QStringLiteral("FactorEdit"));
}

// Room for maxLength '0' glyphs of the widget's font, never fewer than six, plus 16 pixels.
// Example: a 7-pixel '0' and maxLength 4 give 7 * 6 + 16 = 58.
int editWidth(const QWidget* edit, int maxLength) {
    const QFontMetrics metrics(edit->font());
    return metrics.horizontalAdvance(QLatin1Char('0')) * std::max(maxLength, 6) + 16;
}

} // namespace

// Order matters: each later step looks up widgets created by the steps before it. connectHandlers
// comes after showAll, so the first filling of the controls reaches no store handler.
ParameterPages::ParameterPages(QTabWidget* PageControl1, ParameterValues& store, QObject* parent)
    : QObject(parent), m_pageControl(PageControl1), m_store(store) {
    buildControls();
    buildUnitBoxes();
    buildLinearisationTable();
    buildRuntimeRows();
    buildLayouts();
    showAll();
    connectHandlers();
}

ParameterPages::~ParameterPages() = default;

QString ParameterPages::modifiedStatusText() {
    return QStringLiteral(" Status: values need to be read from or written to the device");
}

// findChild searches every descendant of the tab widget by object name and returns the first
// match.
QWidget* ParameterPages::page(const QString& name) const {
    auto* sheet = m_pageControl->findChild<QWidget*>(name);
    // Every control is built on its page; a missing page is a programming error, in release builds too.
    if (!sheet)
        throw UnknownParameter(QStringLiteral("page ") + name);
    return sheet;
}

// These lookups return nullptr for a name that is not in the hash.
OptionGroup* ParameterPages::group(const QString& name) const {
    return m_groups.value(name);
}

QLineEdit* ParameterPages::edit(const QString& name) const {
    return m_edits.value(name);
}

QWidget* ParameterPages::box(const QString& name) const {
    return m_boxes.value(name);
}

void ParameterPages::buildControls() {
    for (const ParameterDef& def : ParameterCatalogue::parameters()) {
        QWidget* sheet = page(def.page);
        if (def.kind == ParameterKind::OptionGroup) {
            auto* g = new OptionGroup(def.caption, def.items, optionColumns(def.name), sheet);
            g->setObjectName(def.name);
            // Set quietly, so no itemIndexChanged is raised. A non-numeric initial text converts
            // to 0.
            g->setItemIndexQuietly(def.initial.toInt());
            g->setHidden(def.hidden);
            m_groups.insert(def.name, g);
            continue;
        }
        // A row edit is created without a parent here and only gets one when the linearisation
        // grid takes it.
        QWidget* holder = isLinearisationRowEdit(def.name) ? nullptr : new QGroupBox(def.caption, sheet);
        QWidget* control = nullptr;
        if (def.kind == ParameterKind::TimePicker || def.kind == ParameterKind::DatePicker) {
            if (def.kind == ParameterKind::TimePicker) {
                // The initial text is parsed with the same format the picker displays; a text that
                // does not fit it gives an invalid time.
                auto* picker = new QTimeEdit(QTime::fromString(def.initial, def.displayFormat), holder);
                m_times.insert(def.name, picker);
                control = picker;
            } else {
                auto* picker = new QDateEdit(QDate::fromString(def.initial, def.displayFormat), holder);
                picker->setCalendarPopup(true);
                m_dates.insert(def.name, picker);
                control = picker;
            }
            // QTimeEdit and QDateEdit both derive from QDateTimeEdit, so one call sets the format
            // for either.
            static_cast<QDateTimeEdit*>(control)->setDisplayFormat(def.displayFormat);
            // The width allows four characters beyond the length of the format string.
            control->setMinimumWidth(editWidth(control, static_cast<int>(def.displayFormat.size()) + 4));
        } else {
            auto* line = new QLineEdit(def.initial, holder);
            line->setReadOnly(def.readOnly);
            installEditInput(line, def.maxLength, def.kind == ParameterKind::NumberEdit);
            // A maxLength of zero or less is sized as ten characters.
            line->setFixedWidth(editWidth(line, def.maxLength > 0 ? def.maxLength : 10));
            m_edits.insert(def.name, line);
            control = line;
        }
        control->setObjectName(def.name);
        // The catalogue's enabled state holds until show applies the store's.
        control->setEnabled(def.initiallyEnabled);
        if (!holder)
            continue;
        holder->setObjectName(boxNameFor(def.name));
        // Keyed by the derived box name, so box(boxNameFor(edit name)) finds it later.
        m_boxes.insert(holder->objectName(), holder);
        // Each box row holds the control followed by a stretch. The inserts below count on that
        // stretch being the last item.
        auto* row = new QHBoxLayout(holder);
        row->setContentsMargins(8, 4, 8, 6);
        row->addWidget(control);
        row->addStretch(1);
    }

    // Adds each display's value and unit labels to the row of its edit, after the control and
    // before the stretch.
    for (const EditDisplay& extras : EditDisplays::all()) {
        QWidget* holder = box(boxNameFor(QString::fromLatin1(extras.edit)));
        auto* row = static_cast<QHBoxLayout*>(holder->layout());
        // Inserting at the stretch's index, and moving one place on after each insert, keeps the
        // order control, value label, unit label, stretch.
        const int stretchAt = row->count() - 1;
        int position = stretchAt;
        for (const char* name : {extras.valueLabel, extras.unitLabel}) {
            if (!name)
                continue;
            auto* text = new QLabel(holder);
            text->setObjectName(QString::fromLatin1(name));
            // Compared by pointer: only the unit label gets the fixed unit text.
            if (name == extras.unitLabel && extras.fixedUnit)
                text->setText(QString::fromUtf8(extras.fixedUnit));
            // Registered so that show sets the label's text from the store.
            m_labels.insert(text->objectName(), text);
            row->insertWidget(position++, text);
        }
    }

    // The clock and calibration buttons: their handlers belong to the device commands.
    const auto addButton = [this](const QString& boxName, const QString& name, const QString& caption) {
        // Index 1 puts the button directly after the box's control.
        auto* button = new QPushButton(caption, box(boxName));
        button->setObjectName(name);
        static_cast<QHBoxLayout*>(box(boxName)->layout())->insertWidget(1, button);
        return button;
    };
    addButton(QStringLiteral("pickTimeBox"), QStringLiteral("btnUpdateTime"), QStringLiteral("Reset time"));
    addButton(QStringLiteral("pickDateBox"), QStringLiteral("btnUpdateDate"), QStringLiteral("Use current date"));
    // Builds CalTuneMinEdit with button CalTuneMin, then the same pair for Max, in the
    // AnalogTuneMinBox and AnalogTuneMaxBox rows.
    for (const QString& which : {QStringLiteral("Min"), QStringLiteral("Max")}) {
        const QString boxName = QStringLiteral("AnalogTune") + which + QStringLiteral("Box");
        auto* row = static_cast<QHBoxLayout*>(box(boxName)->layout());
        auto* calibration = new QLineEdit(box(boxName));
        calibration->setObjectName(QStringLiteral("CalTune") + which + QStringLiteral("Edit"));
        // Digits only: the tune value is written as a number.
        installEditInput(calibration, 4, true);
        calibration->setFixedWidth(editWidth(calibration, 4));
        // Registered with the edits, so connectHandlers routes its text to the store and show
        // fills it.
        m_edits.insert(calibration->objectName(), calibration);
        // Inserted before the trailing stretch; the button below goes after the edit, also before
        // the stretch.
        row->insertWidget(row->count() - 1, calibration);
        auto* button = new QPushButton(QStringLiteral("Calibrate"), box(boxName));
        button->setObjectName(QStringLiteral("CalTune") + which);
        row->insertWidget(row->count() - 1, button);
    }

    // The password is a secret: masked, with a toggle that shows it while pressed in.
    QLineEdit* password = edit(QStringLiteral("OthersPasswordEdit"));
    password->setEchoMode(QLineEdit::Password);
    // The toggle sits in the password's group box, right after the edit.
    auto* reveal = new QToolButton(password->parentWidget());
    reveal->setObjectName(QStringLiteral("OthersPasswordRevealButton"));
    reveal->setText(QStringLiteral("Show"));
    reveal->setCheckable(true);
    reveal->setToolTip(QStringLiteral("Show or hide the password"));
    static_cast<QHBoxLayout*>(password->parentWidget()->layout())->insertWidget(1, reveal);
    connect(reveal, &QToolButton::toggled, this, [this, password, reveal](bool shown) {
        password->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
        reveal->setText(shown ? QStringLiteral("Hide") : QStringLiteral("Show"));
        emit passwordRevealToggled(shown);
    });
}

// Builds one group box of radio buttons per unit box definition. Each button keeps its tag both as
// a property and in the tags list at the same index as the button.
void ParameterPages::buildUnitBoxes() {
    for (const UnitBoxDef& def : UnitButtons::boxes()) {
        // The unit boxes are only appended here. connectHandlers later holds references into this
        // list, so it must not grow after construction.
        UnitBox& unitBox = m_unitBoxes.emplace_back();
        unitBox.groupName = def.groupName;
        unitBox.box = new QGroupBox(QStringLiteral(" Unit "), page(def.page));
        unitBox.box->setObjectName(def.boxName);
        // Registered so that buildLayouts can place the box by name.
        m_boxes.insert(def.boxName, unitBox.box);
        auto* grid = new QGridLayout(unitBox.box);
        grid->setContentsMargins(8, 4, 8, 4);
        grid->setHorizontalSpacing(12);
        grid->setVerticalSpacing(2);
        // Rows are the button count divided by the columns, rounded up, and buttons fill column by
        // column. Example: 5 buttons in 2 columns give 3 rows; buttons 0 to 2 go in column 0 and
        // buttons 3 and 4 in column 1.
        const int rows = (static_cast<int>(def.buttons.size()) + def.columns - 1) / def.columns;
        for (int i = 0; i < def.buttons.size(); ++i) {
            auto* button = new QRadioButton(def.buttons[i].caption, unitBox.box);
            button->setObjectName(def.buttons[i].name);
            button->setProperty("tag", def.buttons[i].tag);
            grid->addWidget(button, i % rows, i / rows);
            unitBox.buttons.append(button);
            unitBox.tags.append(def.buttons[i].tag);
        }
    }
}

void ParameterPages::buildRuntimeRows() {
    QWidget* sheet = page(QStringLiteral("RuntimeSheet"));
    // The page's Refresh and Clear Total buttons stand to the right of these rows; the rows only show values, so
    // clicks pass through them to whatever lies beneath.
    auto* rows = new QWidget(sheet);
    rows->setObjectName(QStringLiteral("RuntimeValuesPanel"));
    rows->setAttribute(Qt::WA_TransparentForMouseEvents);
    // RuntimeSheet has no entry in the page layouts, so the panel keeps this fixed position and
    // size.
    rows->setGeometry(20, 20, 560, 180);
    auto* grid = new QGridLayout(rows);
    // The empty fourth column takes the spare width, keeping the three label columns at their
    // natural width on the left.
    grid->setColumnStretch(3, 1);
    grid->setHorizontalSpacing(16);
    // The captions, values and units are drawn 1.6 times the panel's font size.
    QFont large = rows->font();
    // The window may size its font in pixels or in points.
    if (large.pixelSize() > 0)
        large.setPixelSize(large.pixelSize() * 8 / 5);
    else
        large.setPointSizeF(large.pointSizeF() * 1.6);
    // The values and units are displays of the store.
    const struct {
        const char* caption;
        const char* valueLabel;
        const char* unitLabel;
    } runtime[] = {{"Flow rate =", "FlowrateValueLabel", "FlowrateUnitLabel"},
                   {"Total =", "TotalValueLabel", "TotalUnitLabel"},
                   {"Acc. Total =", "AccTotalValueLabel", "AccTotalUnitLabel"}};
    int row = 0;
    for (const auto& r : runtime) {
        auto* caption = new QLabel(QString::fromLatin1(r.caption), rows);
        auto* value = new QLabel(rows);
        value->setObjectName(QString::fromLatin1(r.valueLabel));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setMinimumWidth(220);
        auto* unit = new QLabel(rows);
        unit->setObjectName(QString::fromLatin1(r.unitLabel));
        for (QLabel* text : {caption, value, unit})
            text->setFont(large);
        grid->addWidget(caption, row, 0);
        grid->addWidget(value, row, 1);
        grid->addWidget(unit, row, 2);
        // Only the value and unit labels are registered; the captions keep their fixed text.
        m_labels.insert(value->objectName(), value);
        m_labels.insert(unit->objectName(), unit);
        ++row;
    }
}

// Unlike page, a name that is not found gives nullptr and throws nothing.
QWidget* ParameterPages::control(const QString& name) const {
    return m_pageControl->findChild<QWidget*>(name);
}

void ParameterPages::scrollLinearisationToTop() {
    // m_scrollBox is set by buildLinearisationTable, so this is valid only after construction.
    m_scrollBox->verticalScrollBar()->setValue(0);
}

void ParameterPages::showLinearisationRow(int row) {
    const QStringList& rows = ParameterCatalogue::linearisationRows();
    // Rows outside the catalogue's range are ignored.
    if (row >= 0 && row < rows.size())
        m_scrollBox->ensureWidgetVisible(edit(QStringLiteral("FrequencyEdit") + rows[row]));
}

// Fills every catalogue parameter, calibration edit and display from the store, then brings each
// unit box up to date.
void ParameterPages::showAll() {
    for (const ParameterDef& def : ParameterCatalogue::parameters())
        show(def.name);
    for (const QString& name : ParameterRules::calibrationEdits())
        show(name);
    for (const QString& name : ParameterRules::displayNames())
        show(name);
    for (UnitBox& unitBox : m_unitBoxes)
        showUnitBox(unitBox);
}

void ParameterPages::show(const QString& name) {
    // The earlier value is restored on exit, so a show reached from within another show leaves
    // m_showing set for the outer one.
    const bool wasShowing = std::exchange(m_showing, true);
    // Cleared on every exit: a failure inside must not leave the pages deaf to the operator.
    struct Restore {
        bool& flag;
        bool value;
        ~Restore() { flag = value; }
    } restore{m_showing, wasShowing};
    const ParameterKey key = ParameterKey::fromName(name);

    // A display name only gets its text; labels are neither enabled nor disabled.
    if (QLabel* display = m_labels.value(name)) {
        display->setText(m_store.text(key));
        return;
    }
    QWidget* control = nullptr;
    if (OptionGroup* g = group(name)) {
        // Quiet, and m_showing is set as well, so the store's own value is not handed back to it.
        g->setItemIndexQuietly(m_store.optionIndex(key));
        control = g;
        // The conversion mode decides which K-factor boxes are visible and which units are
        // allowed.
        if (key == Param::FlowmeterConversionGroup)
            showConversion(g->itemIndex());
        // Unit boxes that stand for this hidden index group follow its new value.
        for (UnitBox& unitBox : m_unitBoxes)
            if (unitBox.groupName == name)
                showUnitBox(unitBox);
    } else if (QLineEdit* e = edit(name)) {
        // The text is only written when it differs, so an edit that already matches the store is
        // left as it is.
        if (e->text() != m_store.text(key))
            setProgramText(e, m_store.text(key));
        control = e;
    } else if (QTimeEdit* t = m_times.value(name)) {
        t->setTime(m_store.time(key));
        control = t;
    } else if (QDateEdit* d = m_dates.value(name)) {
        d->setDate(m_store.date(key));
        control = d;
    }
    // A name that matches no control changes nothing.
    if (control)
        control->setEnabled(m_store.isEnabled(key));
}
