/*
 * Tests ParameterPages, the controls it builds on the catalogue's tab pages and binds to a
 * ParameterValues store. Each test gets a fresh tab widget, scripted dialogs, state, store and
 * pages from init, and cleanup fails the test if the scripted dialogs recorded a problem. Values
 * reach the pages either through the store, as files and the device set them, or through the
 * widgets, by keys, clicks and synthetic focus-out events. Results are read back from label texts,
 * store values and a spy on the pages' status signal.
 */
#include "ParameterPages.h"

#include "DarizState.h"
#include "ModelCatalogue.h"
#include "OptionGroup.h"
#include "ParameterCatalogue.h"
#include "ScriptedOperatorDialogs.h"
#include "TypeText.h"

#include <QApplication>
#include <QClipboard>
#include <QDateEdit>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>
#include <memory>

namespace {

// The warning that the tests expect when the operator changes the unit type; each test scripts Yes
// or No for it before the change.
const MessageRequest kConversionQuestion{
    .text = QStringLiteral("Changing the Flowmeter - Unit type setting will reset the Total and Flowrate units to "
                           "their default values. Do you wish to proceed?"),
    .caption = QStringLiteral("Reset to default"),
    .icon = DialogIcon::Warning,
    .buttons = DialogButton::Yes | DialogButton::No};

} // namespace

class ParameterPagesTest : public QObject {
    Q_OBJECT

private:
    // Owned as a raw pointer and deleted in cleanup only after the spy, the pages and the store
    // built on it are gone.
    QTabWidget* m_tabs = nullptr;
    std::unique_ptr<ScriptedOperatorDialogs> m_dialogs;
    std::unique_ptr<TDarizState> m_state;
    std::unique_ptr<ParameterValues> m_store;
    std::unique_ptr<ParameterPages> m_pages;
    // Created after the pages are built, so it starts each test empty and records only emissions
    // caused by the test.
    std::unique_ptr<QSignalSpy> m_status;

    template <typename T>
    T* find(const QString& name) {
        // Searches the whole tab widget tree by object name, so it reaches a control on any page;
        // a missing name is printed before the null result is returned.
        T* widget = m_tabs->findChild<T*>(name);
        if (!widget)
            qWarning("no widget %s", qPrintable(name));
        return widget;
    }
    QLineEdit* edit(const QString& name) { return find<QLineEdit>(name); }
    QString label(const QString& name) { return find<QLabel>(name)->text(); }

    // Unit-type changes made as a file load makes them: without the question.
    void loadConversionWithoutRefresh(int mode) {
        // Kept in a local so the Load batch stays open until this function returns.
        const ParameterStore::BatchScope loading = m_store->beginBatch(ParameterStore::Batch::Load);
        m_store->setOptionIndex(Param::FlowmeterConversionGroup, mode);
    }
    void loadConversion(int mode) {
        // The refresh comes after the batch scope above has closed.
        loadConversionWithoutRefresh(mode);
        // A load ends with a refresh, which applies the mode to the unit boxes even when it did not change.
        m_store->UpdateValues();
    }

    // "Name=value" sets an option index or an edit's text, as files and the device do.
    void apply(const QStringList& assignments) {
        for (const QString& assignment : assignments) {
            // section splits at the first '=' only: "TotalKFactorEdit=" gives an empty value,
            // which is how the rows enter an empty edit.
            const QString name = assignment.section(QLatin1Char('='), 0, 0);
            const QString value = assignment.section(QLatin1Char('='), 1);
            // Routed through a load so the unit-type question is not asked; tests that want the
            // question click the group or call setOptionIndex directly.
            if (name == QStringLiteral("FlowmeterConversionGroup"))
                loadConversion(value.toInt());
            else if (m_tabs->findChild<OptionGroup*>(name))
                m_store->setOptionIndex(ParameterKey::fromName(name), value.toInt());
            else
                m_store->setText(ParameterKey::fromName(name), value);
        }
    }

    static void leave(QWidget* widget, Qt::FocusReason reason = Qt::TabFocusReason) {
        // Sent straight to the widget without moving the real focus; the reason decides whether
        // the leave checks run.
        QFocusEvent focusOut(QEvent::FocusOut, reason);
        QApplication::sendEvent(widget, &focusOut);
    }

private slots:
    void init() {
        // English separators for every label; labelsUseTheLocaleSeparator switches to German, and
        // the next init sets English back.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        m_tabs = new QTabWidget;
        m_tabs->setObjectName(QStringLiteral("PageControl1"));
        for (const PageInfo& info : ModelCatalogue::pages()) {
            auto* sheet = new QWidget;
            sheet->setObjectName(info.objectName);
            // The object names come from the catalogue, and each parameter's page name refers to
            // them.
            m_tabs->addTab(sheet, info.caption);
        }
        // A fixed size, so the layout that the Refresh button's hit test runs against is the same
        // on every run.
        m_tabs->resize(782, 430);
        // The main window's Refresh button, placed before the pages are built as the window does.
        auto* refresh =
            new QPushButton(QStringLiteral("Refresh"), m_tabs->findChild<QWidget*>(QStringLiteral("RuntimeSheet")));
        // The name the tests use to find this button.
        refresh->setObjectName(QStringLiteral("RefeshButton"));
        refresh->setGeometry(600, 20, 140, 32);
        m_dialogs = std::make_unique<ScriptedOperatorDialogs>();
        m_state = std::make_unique<TDarizState>();
        // The store holds references to the state and the dialogs, and the pages hold one to the
        // store, so they are built in this order.
        m_store = std::make_unique<ParameterValues>(*m_state, *m_dialogs);
        m_pages = std::make_unique<ParameterPages>(m_tabs, *m_store);
        m_status = std::make_unique<QSignalSpy>(m_pages.get(), &ParameterPages::statusTextChanged);
    }

    void cleanup() {
        // An unanswered or unexpected dialog shows up here, after the test body has run.
        QVERIFY2(m_dialogs->problems().isEmpty(), qPrintable(m_dialogs->problems().join(QLatin1Char('\n'))));
        m_status.reset();
        // The pages go before the store they were built on.
        m_pages.reset();
        m_store.reset();
        delete m_tabs;
        m_tabs = nullptr;
    }

    void everyParameterHasItsControlOnItsPage() {
        for (const ParameterDef& def : ParameterCatalogue::parameters()) {
            // Every catalogue parameter must have a control, and that control must sit under the
            // sheet named by its page.
            QWidget* control = m_pages->control(def.name);
            QVERIFY2(control, qPrintable(def.name));
            QWidget* sheet = m_tabs->findChild<QWidget*>(def.page);
            QVERIFY2(sheet->isAncestorOf(control), qPrintable(def.name));
            switch (def.kind) {
            case ParameterKind::OptionGroup: {
                auto* group = qobject_cast<OptionGroup*>(control);
                QVERIFY2(group, qPrintable(def.name));
                QCOMPARE(group->title(), def.caption);
                QCOMPARE(group->items(), def.items);
                // The store's first refresh moves the total's initial "No unit" to the initial unit type's default.
                QCOMPARE(group->itemIndex(), def.name == QStringLiteral("TotalUnitGroup") ? 1 : def.initial.toInt());
                if (def.hidden)
                    QVERIFY2(group->isHidden(), qPrintable(def.name));
                break;
            }
            case ParameterKind::NumberEdit:
            case ParameterKind::TextEdit:
                // Edits are compared through the store's text, which shows that the store and the
                // control start with the same value.
                QCOMPARE(m_store->text(ParameterKey::fromName(def.name)), def.initial);
                QCOMPARE(qobject_cast<QLineEdit*>(control)->isReadOnly(), def.readOnly);
                break;
            case ParameterKind::TimePicker:
                // Pickers are compared as text in the parameter's own display format, since the
                // catalogue gives the initial value in that form.
                QCOMPARE(m_store->time(ParameterKey::fromName(def.name)).toString(def.displayFormat), def.initial);
                QCOMPARE(control->isEnabled(), def.initiallyEnabled);
                break;
            case ParameterKind::DatePicker:
                QCOMPARE(m_store->date(ParameterKey::fromName(def.name)).toString(def.displayFormat), def.initial);
                break;
            }
        }
        // Boxes, labels and buttons that the pages also register by name, beside the parameter
        // controls.
        for (const char* name :
             {"TotalUnitGroupBox", "FlowrateUnitGroupBox", "FlowmeterUnitGroupBox", "TotalKFactorBox", "ScrollBox1",
              "Label4", "Label32", "Label33", "Label35", "btnUpdateTime", "btnUpdateDate", "CalTuneMin",
              "CalTuneMinEdit", "CalTuneMax", "CalTuneMaxEdit"})
            QVERIFY2(m_pages->control(QString::fromLatin1(name)), name);
        // The labels show the store's displays from the start.
        QCOMPARE(label(QStringLiteral("FreqLabelF")), QStringLiteral("not used"));
        // An empty factor counts as 1, and a factor shows divided by 1000000 with six decimals: 1
        // gives 0.000001.
        QCOMPARE(label(QStringLiteral("MFactorLabel1")), QStringLiteral("0.000001"));
        QCOMPARE(label(QStringLiteral("Label31")), QStringLiteral("F"));
        QCOMPARE(label(QStringLiteral("FlowrateUnitLabel")), QStringLiteral("mL / Min"));
        // Total unit texts carry a trailing blank, which the labels keep.
        QCOMPARE(label(QStringLiteral("TotalUnitLabel")), QStringLiteral("L "));
    }

    // Each unit button's tag points at the item of its hidden group that carries the same unit.
    void unitButtonsMatchTheirGroupItems_data() {
        QTest::addColumn<QString>("group");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::newRow("total") << QStringLiteral("TotalUnitGroup") << 1 << 11;
        QTest::newRow("flow rate") << QStringLiteral("FlowrateUnitGroup") << 12 << 30;
        QTest::newRow("flowmeter") << QStringLiteral("FlowmeterUnitGroup") << 31 << 40;
    }
    // Each button is checked against the item its tag points at, ignoring case.
    void unitButtonsMatchTheirGroupItems() {
        QFETCH(QString, group);
        QFETCH(int, first);
        QFETCH(int, last);
        const QStringList items = find<OptionGroup>(group)->items();
        QSet<int> indexes;
        for (int n = first; n <= last; ++n) {
            auto* button = find<QRadioButton>(QStringLiteral("RadioButton") + QString::number(n));
            QVERIFY(button);
            const int tag = button->property("tag").toInt();
            // QList::value gives an empty string for an index outside the list, so a wrong tag
            // fails this compare instead of crashing.
            QCOMPARE(items.value(tag % 100).toLower(), button->text().toLower());
            indexes.insert(tag % 100);
            // Default units are "L" and "kg"; category 0 holds only units without a quantity.
            if (tag >= 10000)
                QVERIFY(button->text() == QStringLiteral("L") || button->text() == QStringLiteral("kg"));
        }
        // No two buttons may point at the same item: for the total row, buttons 1 to 11 must give
        // 11 different indexes.
        QCOMPARE(indexes.size(), last - first + 1);
    }

    void derivedLabels_data() {
        QTest::addColumn<QStringList>("assignments");
        QTest::addColumn<QString>("labelName");
        QTest::addColumn<QString>("expected");
        const auto row = [](const char* name, std::initializer_list<const char*> assignments, const char* labelName,
                            const char* expected) {
            QStringList texts;
            for (const char* assignment : assignments)
                texts << QString::fromLatin1(assignment);
            // The expected text is read as UTF-8 because one row holds a superscript three.
            QTest::newRow(name) << texts << QString::fromLatin1(labelName) << QString::fromUtf8(expected);
        };
        // A K-factor shows divided by ten to the power of its decimals; empty counts as 1, so with
        // 2 decimals it shows 0.01, and 1234567 with 6 decimals shows 1.234567.
        row("empty K-factor counts as 1", {"TotalKFactorDecimalsGroup=2", "TotalKFactorEdit="},
            "TotalKFactorValueLabel", "0.01");
        row("K-factor 6 decimals", {"TotalKFactorEdit=1234567", "TotalKFactorDecimalsGroup=6"},
            "TotalKFactorValueLabel", "1.234567");
        row("K-factor 0 decimals", {"TotalKFactorEdit=1234567"}, "TotalKFactorValueLabel", "1234567");
        row("flowmeter K-factor", {"FlowmeterKFactorDecimalsGroup=3", "FlowmeterKFactorEdit=10"},
            "FlowmeterKFactorValueLabel", "0.010");
        row("total unit keeps a trailing blank", {"TotalUnitGroup=3"}, "TotalKFactorUnitLabel", "pulses / US GAL ");
        // "US GAL " with its trailing blank, followed by " / pulse", gives the two blanks.
        row("pulse unit with two blanks", {"TotalUnitGroup=3"}, "PulseAmountUnitLabel", "US GAL  / pulse");
        // Mode 0 comes first because in that mode the store keeps any unit, so item 0 with its
        // empty unit text stays; the empty rate unit leaves only the interval, "/ Hr".
        row("no flow unit: rate is the interval",
            {"FlowmeterConversionGroup=0", "FlowrateUnitGroup=0", "FlowrateIntervalGroup=2"},
            "DisplayBargraphUnitLabel", "/ Hr");
        row("no flow unit: K-factor unit", {"FlowmeterConversionGroup=0", "FlowrateUnitGroup=0"},
            "FlowrateKFactorUnitLabel", "pulses / ");
        row("no total unit", {"FlowmeterConversionGroup=0", "TotalUnitGroup=0"}, "PulseAmountUnitLabel", " / pulse");
        row("rate unit", {"FlowrateUnitGroup=3", "FlowrateIntervalGroup=0"}, "AnalogMaxUnitLabel", "m\u00b3 / Sec");
        row("flowmeter unit item", {"FlowmeterUnitGroup=6"}, "FlowmeterKFactorUnitLabel", "pulses / oil bbl");
        // The cut-off shows in tenths with one decimal: 300 gives 30.0.
        row("cut-off tenths", {"FlowrateCutoffEdit=1", "FlowrateCutoffEdit=300"}, "FlowrateCutoffValueLabel", "30.0");
        row("pulses copied", {"FlowratePulsesEdit=42"}, "FlowratePulsesValueLabel", "42");
        // The pulse width shows in thousandths with three decimals: 10 gives 0.010.
        row("pulse width in seconds", {"PulseWidthEdit=1", "PulseWidthEdit=10"}, "PulseWidthValueLabel", "0.010");
        row("pulse amount decimals", {"PulseDecimalsGroup=3", "PulseAmountEdit=5"}, "PulseAmountValueLabel", "0.005");
        row("analog max empty", {"FlowrateDecimalsGroup=2", "AnalogMaxEdit="}, "AnalogMaxValueLabel", "0.01");
        row("analog cut-off", {"AnalogCutoffEdit=5"}, "AnalogCutoffValueLabel", "0.5");
        row("tune max copied", {"AnalogTuneMaxEdit=1234"}, "AnalogTuneMaxValueLabel", "1234");
        // The tag is padded to seven digits, and an empty tag shows as seven zeros.
        row("tag seven digits", {"OthersTagEdit=42"}, "OthersTagLabel", "0000042");
        row("tag largest", {"OthersTagEdit=9999999"}, "OthersTagLabel", "9999999");
        row("tag empty", {"OthersTagEdit=5", "OthersTagEdit="}, "OthersTagLabel", "0000000");
        row("runtime total zero", {"TotalDecimalsGroup=3"}, "TotalValueLabel", "0.000");
        row("runtime acc. total zero", {"TotalDecimalsGroup=1"}, "AccTotalValueLabel", "0.0");
        row("runtime flow rate zero", {"FlowrateDecimalsGroup=2"}, "FlowrateValueLabel", "0.00");
        row("runtime rate unit", {"FlowrateUnitGroup=2"}, "FlowrateUnitLabel", "L / Min");
        row("runtime total unit", {"TotalUnitGroup=1"}, "AccTotalUnitLabel", "L ");
        // The frequency uses the linearisation decimals and a trailing " Hz": 1234 with 2 decimals
        // gives 12.34 Hz, and a later change of the decimals relabels the rows already entered.
        row("frequency with decimals", {"LinearisationDecimalsGroup=2", "FrequencyEdit1=1234"}, "FreqLabel1",
            "12.34 Hz");
        row("small frequency", {"LinearisationDecimalsGroup=3", "FrequencyEditA=5"}, "FreqLabelA", "0.005 Hz");
        row("decimals change relabels", {"FrequencyEdit2=50", "LinearisationDecimalsGroup=2"}, "FreqLabel2", "0.50 Hz");
        // A frequency of 0 shows "not used", while the row's factor label still follows its own
        // edit.
        row("frequency 0 not used", {"FrequencyEdit3=7", "FrequencyEdit3=0", "FactorEdit3=5"}, "FreqLabel3",
            "not used");
        row("unused row still has its factor", {"FrequencyEdit3=0", "FactorEdit3=5"}, "MFactorLabel3", "0.000005");
        row("factor one", {"FactorEditF=1000000"}, "MFactorLabelF", "1.000000");
        row("factor zero", {"FactorEdit4=0"}, "MFactorLabel4", "0.000000");
        row("factor empty counts as 1", {"FactorEdit4="}, "MFactorLabel4", "0.000001");
        // The factor label never goes above 9.999999: 12345678 would be 12.345678.
        row("factor capped", {"FactorEdit9=12345678"}, "MFactorLabel9", "9.999999");
        row("factor header", {"FactorEdit9=2"}, "Label7", "M-Factors");
    }
    void derivedLabels() {
        QFETCH(QStringList, assignments);
        QFETCH(QString, labelName);
        QFETCH(QString, expected);
        // All assignments run before the label is read, so a row's later assignment overrides an
        // earlier one.
        apply(assignments);
        QCOMPARE(label(labelName), expected);
    }

    void labelsUseTheLocaleSeparator() {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // With a German default locale the decimal separator is a comma: K-factor 5 with 2
        // decimals shows 0,05.
        apply({QStringLiteral("TotalKFactorDecimalsGroup=2"), QStringLiteral("TotalKFactorEdit=5"),
               QStringLiteral("FactorEdit1=1000000"), QStringLiteral("TotalDecimalsGroup=1")});
        QCOMPARE(label(QStringLiteral("TotalKFactorValueLabel")), QStringLiteral("0,05"));
        QCOMPARE(label(QStringLiteral("MFactorLabel1")), QStringLiteral("1,000000"));
        QCOMPARE(label(QStringLiteral("TotalValueLabel")), QStringLiteral("0,0"));
    }

    void leaveChecks_data() {
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QString>("editName");
        QTest::addColumn<QString>("entered");
        QTest::addColumn<QString>("afterLeaving");
        const auto row = [](const char* name, std::initializer_list<const char*> setup, const char* editName,
                            const char* entered, const char* afterLeaving) {
            QStringList texts;
            for (const char* assignment : setup)
                texts << QString::fromLatin1(assignment);
            QTest::newRow(name) << texts << QString::fromLatin1(editName) << QString::fromLatin1(entered)
                                << QString::fromLatin1(afterLeaving);
        };
        // Pulses are limited to 1 to 255 on leaving, and empty or 0 becomes 1.
        row("pulses above 255", {}, "FlowratePulsesEdit", "300", "255");
        row("pulses 255 stays", {}, "FlowratePulsesEdit", "255", "255");
        row("pulses 0", {}, "FlowratePulsesEdit", "0", "1");
        row("pulses empty", {}, "FlowratePulsesEdit", "", "1");
        row("pulse width above 255", {}, "PulseWidthEdit", "256", "255");
        row("cut-off empty", {}, "FlowrateCutoffEdit", "", "1");
        // The check goes by value, so "000" is replaced like 0.
        row("pulse amount 0", {}, "PulseAmountEdit", "000", "1");
        row("pulse amount 7 stays", {}, "PulseAmountEdit", "7", "7");
        // Frequency, factor and tag only fill an empty edit with "0"; a text that reads as zero,
        // such as "00", stays.
        row("frequency empty", {}, "FrequencyEdit3", "", "0");
        row("frequency 00 stays", {}, "FrequencyEdit3", "00", "00");
        row("factor empty", {}, "FactorEdit5", "", "0");
        row("tag empty", {}, "OthersTagEdit", "", "0");
        row("K-factor 0", {}, "TotalKFactorEdit", "0", "1");
        // The lowest K-factor rises with its decimals: 1 up to 4 decimals, 10 with 5, 100 with 6.
        // So 5 with 6 decimals, which is 0.000005, becomes 100, while 150 is already high enough.
        row("K-factor 5 with 6 decimals", {"TotalKFactorDecimalsGroup=6"}, "TotalKFactorEdit", "5", "100");
        row("K-factor 150 with 6 decimals", {"TotalKFactorDecimalsGroup=6"}, "TotalKFactorEdit", "150", "150");
        row("K-factor 5 with 5 decimals", {"FlowrateKFactorDecimalsGroup=5"}, "FlowrateKFactorEdit", "5", "10");
        row("K-factor 5 with 4 decimals", {"FlowrateKFactorDecimalsGroup=4"}, "FlowrateKFactorEdit", "5", "5");
        row("K-factor empty with 4 decimals", {"FlowmeterKFactorDecimalsGroup=4"}, "FlowmeterKFactorEdit", "", "1");
        row("flowmeter K-factor 0", {}, "FlowmeterKFactorEdit", "0", "1");
        // Some number edits keep whatever is left in them, including an empty text.
        row("analog max has no check", {}, "AnalogMaxEdit", "", "");
        row("bargraph has no check", {}, "DisplayBargraphEdit", "0", "0");
    }
    void leaveChecks() {
        QFETCH(QStringList, setup);
        QFETCH(QString, editName);
        QFETCH(QString, entered);
        QFETCH(QString, afterLeaving);
        apply(setup);
        // The text is set on the widget without typing, so only the leave check can change it.
        edit(editName)->setText(entered);
        leave(edit(editName));
        QCOMPARE(edit(editName)->text(), afterLeaving);
    }

    void leavingRefreshesTheValueLabel() {
        edit(QStringLiteral("FlowrateCutoffEdit"))->setText(QString());
        leave(edit(QStringLiteral("FlowrateCutoffEdit")));
        // The empty cut-off becomes "1" on leaving, and its label follows at once: 1 tenth shows
        // 0.1.
        QCOMPARE(label(QStringLiteral("FlowrateCutoffValueLabel")), QStringLiteral("0.1"));
        edit(QStringLiteral("FactorEdit2"))->setText(QString());
        // Before leaving, the empty factor still counts as 1; once leaving puts in "0", the label
        // shows 0.000000.
        QCOMPARE(label(QStringLiteral("MFactorLabel2")), QStringLiteral("0.000001"));
        leave(edit(QStringLiteral("FactorEdit2")));
        QCOMPARE(label(QStringLiteral("MFactorLabel2")), QStringLiteral("0.000000"));
    }

    // A context menu or a switch to another window interrupts an entry without ending it: the checks wait until the
    // operator moves on to another control.
    void checksRunOnlyWhenFocusMovesOn_data() {
        QTest::addColumn<Qt::FocusReason>("reason");
        QTest::addColumn<bool>("checked");
        QTest::newRow("tab") << Qt::TabFocusReason << true;
        QTest::newRow("mouse") << Qt::MouseFocusReason << true;
        QTest::newRow("context menu") << Qt::PopupFocusReason << false;
        QTest::newRow("other window") << Qt::ActiveWindowFocusReason << false;
    }
    void checksRunOnlyWhenFocusMovesOn() {
        QFETCH(Qt::FocusReason, reason);
        QFETCH(bool, checked);
        QLineEdit* pulses = edit(QStringLiteral("FlowratePulsesEdit"));
        pulses->setText(QString());
        leave(pulses, reason);
        // Only tab and mouse moves replace the empty pulses with "1".
        QCOMPARE(pulses->text(), checked ? QStringLiteral("1") : QString());

        // The store takes 7 without any check, so the K-factor stays below the lowest value for 6
        // decimals until a check runs.
        apply({QStringLiteral("TotalKFactorDecimalsGroup=6"), QStringLiteral("TotalKFactorEdit=7")});
        m_status->clear();
        // Leaving one of the decimals group's buttons also runs the K-factor check, and the status
        // signal is emitted only when that check runs.
        leave(find<OptionGroup>(QStringLiteral("TotalKFactorDecimalsGroup"))->button(6), reason);
        QCOMPARE(m_store->text(Param::TotalKFactorEdit), checked ? QStringLiteral("100") : QStringLiteral("7"));
        QCOMPARE(m_status->isEmpty(), !checked);
    }

    // Both K-factors hold 0, but leaving the flowmeter edit raises only the flowmeter's.
    void eachKFactorCheckTouchesOnlyItsOwnEdit() {
        apply({QStringLiteral("FlowrateKFactorEdit=0"), QStringLiteral("FlowmeterKFactorEdit=0")});
        leave(edit(QStringLiteral("FlowmeterKFactorEdit")));
        QCOMPARE(m_store->text(Param::FlowmeterKFactorEdit), QStringLiteral("1"));
        QCOMPARE(m_store->text(Param::FlowrateKFactorEdit), QStringLiteral("0"));
    }

    void choosingKFactorDecimalsRaisesTheKFactor() {
        apply({QStringLiteral("TotalKFactorEdit=5")});
        m_status->clear();
        // A click on 6 decimals raises K-factor 5 to 100, which shows as 0.000100, and marks the
        // pages modified.
        find<OptionGroup>(QStringLiteral("TotalKFactorDecimalsGroup"))->button(6)->click();
        QCOMPARE(m_store->text(Param::TotalKFactorEdit), QStringLiteral("100"));
        QCOMPARE(label(QStringLiteral("TotalKFactorValueLabel")), QStringLiteral("0.000100"));
        QVERIFY(!m_status->isEmpty());
        QCOMPARE(m_status->last().first().toString(), ParameterPages::modifiedStatusText());
        // Leaving the group runs the check again.
        edit(QStringLiteral("TotalKFactorEdit"))->setText(QStringLiteral("7"));
        leave(find<OptionGroup>(QStringLiteral("TotalKFactorDecimalsGroup"))->button(6));
        QCOMPARE(m_store->text(Param::TotalKFactorEdit), QStringLiteral("100"));
    }

    void numberEditsTakeOnlyDigits() {
        QLineEdit* kFactor = edit(QStringLiteral("TotalKFactorEdit"));
        kFactor->clear();
        // Letters, signs, the point and the blank are all dropped: only the digits 1, 2 and 3
        // reach the edit.
        QTest::keyClicks(kFactor, QStringLiteral("1a-2.3 "));
        QCOMPARE(kFactor->text(), QStringLiteral("123"));
        QTest::keyClick(kFactor, Qt::Key_Backspace);
        QCOMPARE(kFactor->text(), QStringLiteral("12"));
        kFactor->home(false);
        QTest::keyClick(kFactor, Qt::Key_Delete);
        // After Delete takes the leading 1, Ctrl+K leaves the remaining 2 as it is.
        QTest::keyClick(kFactor, Qt::Key_K, Qt::ControlModifier);
        QCOMPARE(kFactor->text(), QStringLiteral("2"));
        kFactor->setText(QStringLiteral("12"));
        kFactor->end(false);
        QTest::keyClicks(kFactor, QStringLiteral("3456789"));
        // Typing stops at seven digits: "12" followed by "3456789" keeps only "1234567".
        QCOMPARE(kFactor->text(), QStringLiteral("1234567"));

        // Pasting is refused by key and refused for non-digits from the context menu.
        QApplication::clipboard()->setText(QStringLiteral("4x"));
        kFactor->clear();
        // A context-menu paste with any non-digit is refused as a whole, and Ctrl+V is refused
        // even for digits.
        kFactor->paste();
        QCOMPARE(kFactor->text(), QString());
        QApplication::clipboard()->setText(QStringLiteral("45"));
        QTest::keyClick(kFactor, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(kFactor->text(), QString());
        kFactor->paste();
        QCOMPARE(kFactor->text(), QStringLiteral("45"));

        // A longer value from a file is kept, and can still be shortened.
        m_store->setText(Param::FactorEdit1, QStringLiteral("12345678"));
        // The store keeps the eight-digit value instead of cutting it to the typing limit.
        QCOMPARE(m_store->text(Param::FactorEdit1), QStringLiteral("12345678"));
        QLineEdit* factor = edit(QStringLiteral("FactorEdit1"));
        factor->end(false);
        QTest::keyClick(factor, Qt::Key_Backspace);
        QCOMPARE(factor->text(), QStringLiteral("1234567"));
        // Typing stays limited after the program put in a text that the operator could not have typed.
        m_store->setText(Param::FactorEdit2, QStringLiteral("12345678"));
        QLineEdit* longer = edit(QStringLiteral("FactorEdit2"));
        longer->end(false);
        QTest::keyClicks(longer, QStringLiteral("9"));
        QApplication::clipboard()->setText(QStringLiteral("x"));
        longer->paste();
        // Neither the typed 9 nor the pasted x is taken, so the eight digits stay as they are.
        QCOMPARE(longer->text(), QStringLiteral("12345678"));

        // Text edits take any character.
        QLineEdit* address = edit(QStringLiteral("CommunicAddressEdit"));
        // Text edits take letters as well as digits.
        QTest::keyClicks(address, QStringLiteral("a1"));
        QCOMPARE(address->text(), QStringLiteral("a1"));
    }

    // Files are 8-bit: a character they cannot hold is refused as it is typed or pasted, never replaced when saved.
    void editsRefuseCharactersTheFilesCannotHold_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("kept");
        // "€" is refused and "ä" kept; in "Łódź" only "ó" and "d" remain.
        QTest::newRow("password") << "OthersPasswordEdit" << QStringLiteral("€ä1") << QString() << QStringLiteral("ä1");
        QTest::newRow("address") << "CommunicAddressEdit" << QStringLiteral("Łódź") << QString()
                                 << QStringLiteral("ód");
        // A paste holding even one refused character adds nothing, while "µ" and "³" fit in 8 bits
        // and are pasted.
        QTest::newRow("paste with one such character")
            << "CommDelayEdit" << QStringLiteral("1") << QStringLiteral("5€") << QStringLiteral("1");
        QTest::newRow("paste of 8-bit text")
            << "CommDelayEdit" << QStringLiteral("1") << QStringLiteral("5µ³") << QStringLiteral("15µ³");
    }
    void editsRefuseCharactersTheFilesCannotHold() {
        QFETCH(QString, name);
        QFETCH(QString, typed);
        QFETCH(QString, pasted);
        QFETCH(QString, kept);
        QLineEdit* target = edit(name);
        target->clear();
        typeText(target, typed);
        if (!pasted.isEmpty()) {
            QApplication::clipboard()->setText(pasted);
            target->paste();
        }
        // The check reads the store, which shows that typing reaches the store without a leave.
        QCOMPARE(m_store->text(ParameterKey::fromName(name)), kept);
    }

    void passwordIsMaskedUntilRevealed() {
        QLineEdit* password = edit(QStringLiteral("OthersPasswordEdit"));
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        QTest::keyClicks(password, QStringLiteral("73159"));
        // The password takes four characters: "73159" keeps "7315".
        QCOMPARE(m_store->text(Param::OthersPasswordEdit), QStringLiteral("7315"));
        auto* reveal = find<QToolButton>(QStringLiteral("OthersPasswordRevealButton"));
        reveal->click();
        // The reveal button switches the echo mode back and forth without touching the text.
        QCOMPARE(password->echoMode(), QLineEdit::Normal);
        reveal->click();
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        QCOMPARE(password->text(), QStringLiteral("7315"));
    }

    void rtuForcesEightDatabits() {
        OptionGroup* databits = find<OptionGroup>(QStringLiteral("CommunicDatabitsGroup"));
        apply({QStringLiteral("CommunicProtocolGroup=2"), QStringLiteral("CommunicDatabitsGroup=1")});
        QVERIFY(databits->isEnabled());
        // Protocol 2 leaves the databits group enabled with any index.
        QCOMPARE(databits->itemIndex(), 1);
        apply({QStringLiteral("CommunicProtocolGroup=1")});
        // Protocol 1 sets index 0 and disables the group; going back to protocol 2 enables it
        // again but keeps index 0.
        QCOMPARE(databits->itemIndex(), 0);
        QVERIFY(!databits->isEnabled());
        apply({QStringLiteral("CommunicProtocolGroup=2")});
        QVERIFY(databits->isEnabled());
        QCOMPARE(databits->itemIndex(), 0);
    }

    void analogFilterZeroBecomesOne() {
        apply({QStringLiteral("AnalogFilterEdit=0")});
        // The zero is replaced as soon as the store takes it, with no leave needed, and the label
        // follows.
        QCOMPARE(m_store->text(Param::AnalogFilterEdit), QStringLiteral("1"));
        QCOMPARE(label(QStringLiteral("AnalogFilterValueLabel")), QStringLiteral("1"));
        apply({QStringLiteral("AnalogFilterEdit=00")});
        // Only the text "0" is replaced; "00" stays in both the store and the label.
        QCOMPARE(m_store->text(Param::AnalogFilterEdit), QStringLiteral("00"));
        QCOMPARE(label(QStringLiteral("AnalogFilterValueLabel")), QStringLiteral("00"));
    }

    void statusTextFollowsChangeHandlers_data() {
        QTest::addColumn<QString>("assignment");
        QTest::addColumn<bool>("marksModified");
        QTest::newRow("decimals group") << QStringLiteral("TotalDecimalsGroup=2") << true;
        QTest::newRow("keylock group") << QStringLiteral("OthersKeylockGroup=1") << true;
        QTest::newRow("tag edit") << QStringLiteral("OthersTagEdit=5") << true;
        QTest::newRow("frequency row") << QStringLiteral("FrequencyEditC=5") << true;
        QTest::newRow("tune min") << QStringLiteral("AnalogTuneMinEdit=12") << true;
        QTest::newRow("unit group") << QStringLiteral("FlowrateUnitGroup=3") << true;
        // Changes to these parameters never emit the status signal; the spy starts empty, so any
        // emission would fail the row.
        QTest::newRow("log interval") << QStringLiteral("DataLogIntervalGroup=2") << false;
        QTest::newRow("daily log") << QStringLiteral("DataLogDailyGroup=1") << false;
        QTest::newRow("bus address") << QStringLiteral("CommunicAddressEdit=7") << false;
        QTest::newRow("delay") << QStringLiteral("CommDelayEdit=20") << false;
        QTest::newRow("password") << QStringLiteral("OthersPasswordEdit=1234") << false;
    }
    void statusTextFollowsChangeHandlers() {
        QFETCH(QString, assignment);
        QFETCH(bool, marksModified);
        apply({assignment});
        QCOMPARE(!m_status->isEmpty(), marksModified);
        if (marksModified)
            QCOMPARE(m_status->last().first().toString(), ParameterPages::modifiedStatusText());
    }

    void runtimeRowsLeaveThePageButtonsClickable() {
        auto* refresh = find<QPushButton>(QStringLiteral("RefeshButton"));
        m_tabs->setCurrentWidget(refresh->parentWidget());
        // Shown so that the layout has run before the button's centre is hit-tested.
        m_tabs->show();
        // The runtime rows must not cover the Refresh button: the child at its centre has to be
        // the button itself.
        QCOMPARE(refresh->parentWidget()->childAt(refresh->geometry().center()), refresh);
    }

    void pickersHaveNoChangeHandler() {
        m_store->setTime(Param::DataLogDaily1, QTime(9, 30));
        m_store->setDate(Param::pickDate, QDate(2020, 1, 2));
        QCOMPARE(m_store->time(Param::DataLogDaily1), QTime(9, 30));
        QCOMPARE(m_store->date(Param::pickDate), QDate(2020, 1, 2));
        // Setting a picker's time or date through the store emits no status.
        QVERIFY(m_status->isEmpty());
    }

    void updatingValuesSuppressesStatusAndRefresh() {
        m_store->UpdateValues();
        {
            const ParameterStore::BatchScope transfer = m_store->beginBatch(ParameterStore::Batch::Update);
            // Inside the Update batch the store takes the value but emits no status and builds no
            // label, so the label still shows the initial empty K-factor as 1.
            apply({QStringLiteral("TotalKFactorEdit=77")});
            QVERIFY(m_status->isEmpty());
            QCOMPARE(label(QStringLiteral("TotalKFactorValueLabel")), QStringLiteral("1"));
        }
        m_store->UpdateValues();
        // The refresh after the batch builds the label with 77 and clears the updating flag.
        QCOMPARE(label(QStringLiteral("TotalKFactorValueLabel")), QStringLiteral("77"));
        QVERIFY(!m_state->UpdatingValues);
    }

    void unitButtonsAndGroupsFollowEachOther() {
        // Hand mode, so every unit button is enabled and takes a click.
        loadConversion(0);
        find<QRadioButton>(QStringLiteral("RadioButton16"))->click();
        // A button sets its group to its tag's item: RadioButton16 sets flow rate unit 4.
        QCOMPARE(m_store->optionIndex(Param::FlowrateUnitGroup), 4);
        apply({QStringLiteral("FlowrateUnitGroup=13")});
        // A group change checks the button that matches it: item 13 checks RadioButton24 and item
        // 12 checks RadioButton25.
        QVERIFY(find<QRadioButton>(QStringLiteral("RadioButton24"))->isChecked());
        apply({QStringLiteral("FlowrateUnitGroup=12")});
        QVERIFY(find<QRadioButton>(QStringLiteral("RadioButton25"))->isChecked());
        // The flowmeter box has no "No unit" button: the previous unit stays checked.
        apply({QStringLiteral("FlowmeterUnitGroup=8"), QStringLiteral("FlowmeterUnitGroup=0")});
        QVERIFY(find<QRadioButton>(QStringLiteral("RadioButton38"))->isChecked());
        QCOMPARE(m_store->optionIndex(Param::FlowmeterUnitGroup), 0);
    }

    void unitButtonsEnabledByMode_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QList<int>>("disabled");
        QTest::newRow("hand") << 0 << QList<int>{};
        QTest::newRow("auto volume") << 1
                                     << QList<int>{1, 8, 9, 10, 11, 12, 23, 24, 25, 26, 27, 28, 29, 30, 37, 38, 39, 40};
        // Auto mass disables total buttons 1 to 7, rate buttons 12 to 22, 29 and 30, and flowmeter
        // buttons 31 to 36.
        QTest::newRow("auto mass") << 2 << QList<int>{1,  2,  3,  4,  5,  6,  7,  12, 13, 14, 15, 16, 17,
                                                      18, 19, 20, 21, 22, 29, 30, 31, 32, 33, 34, 35, 36};
    }
    void unitButtonsEnabledByMode() {
        QFETCH(int, mode);
        QFETCH(QList<int>, disabled);
        loadConversion(mode);
        for (int n = 1; n <= 40; ++n) {
            auto* button = find<QRadioButton>(QStringLiteral("RadioButton") + QString::number(n));
            QVERIFY2(button->isEnabled() == !disabled.contains(n), qPrintable(button->objectName()));
        }
        // The K-factors are entered per total and flow rate only in "Hand".
        const bool hand = mode == 0;
        for (const char* name :
             {"TotalKFactorBox", "TotalKFactorDecimalsGroup", "FlowrateKFactorBox", "FlowrateKFactorDecimalsGroup"})
            QCOMPARE(m_pages->control(QString::fromLatin1(name))->isHidden(), !hand);
        for (const char* name : {"FlowmeterUnitGroupBox", "FlowmeterKFactorBox", "FlowmeterKFactorDecimalsGroup"})
            QCOMPARE(m_pages->control(QString::fromLatin1(name))->isHidden(), hand);
    }

    void conversionQuestion_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void conversionQuestion() {
        QFETCH(bool, yes);
        loadConversion(0);
        apply({QStringLiteral("TotalUnitGroup=7"), QStringLiteral("FlowrateUnitGroup=16")});
        // Total unit 7 checks RadioButton8, before the mode change under test.
        QVERIFY(find<QRadioButton>(QStringLiteral("RadioButton8"))->isChecked());
        m_status->clear();

        m_dialogs->expectMessage(kConversionQuestion, yes ? DialogButton::Yes : DialogButton::No);
        // A click, unlike a load, asks the question.
        find<OptionGroup>(QStringLiteral("FlowmeterConversionGroup"))->button(1)->click();

        if (yes) {
            // Yes takes mode 1, records it as confirmed, resets total to 1 and flow rate to 2, and
            // hides the hand-only K-factor box.
            QCOMPARE(m_store->optionIndex(Param::FlowmeterConversionGroup), 1);
            QCOMPARE(m_state->ConfirmedConversion, 1);
            QVERIFY(find<QRadioButton>(QStringLiteral("RadioButton2"))->isChecked());
            QCOMPARE(m_store->optionIndex(Param::TotalUnitGroup), 1);
            QCOMPARE(m_store->optionIndex(Param::FlowrateUnitGroup), 2);
            QVERIFY(m_pages->control(QStringLiteral("TotalKFactorBox"))->isHidden());
            QVERIFY(!m_status->isEmpty());
        } else {
            // No keeps the mode, the confirmed mode, both units, the checked button and the
            // K-factor box as they were.
            QCOMPARE(m_store->optionIndex(Param::FlowmeterConversionGroup), 0);
            QCOMPARE(m_state->ConfirmedConversion, 0);
            QVERIFY(find<QRadioButton>(QStringLiteral("RadioButton8"))->isChecked());
            QCOMPARE(m_store->optionIndex(Param::TotalUnitGroup), 7);
            QCOMPARE(m_store->optionIndex(Param::FlowrateUnitGroup), 16);
            QVERIFY(!m_pages->control(QStringLiteral("TotalKFactorBox"))->isHidden());
        }
    }

    void handKeepsEveryUnit() {
        apply({QStringLiteral("TotalUnitGroup=4")});
        // The question is still asked here, and Yes is answered; going to hand leaves total unit 4
        // in place, with RadioButton5 checked.
        m_dialogs->expectMessage(kConversionQuestion, DialogButton::Yes);
        m_store->setOptionIndex(Param::FlowmeterConversionGroup, 0);
        QCOMPARE(m_store->optionIndex(Param::TotalUnitGroup), 4);
        QVERIFY(find<QRadioButton>(QStringLiteral("RadioButton5"))->isChecked());
    }

    void loadedModeIsTakenWithoutQuestionAndRestoredOnNo() {
        loadConversion(2);
        // A loaded mode counts as confirmed without any question.
        QCOMPARE(m_state->ConfirmedConversion, 2);
        QVERIFY(find<QRadioButton>(QStringLiteral("RadioButton8"))->isChecked());
        m_dialogs->expectMessage(kConversionQuestion, DialogButton::No);
        m_store->setOptionIndex(Param::FlowmeterConversionGroup, 1);
        // No puts back the loaded mode 2, and the boxes stay as mode 2 shows them.
        QCOMPARE(m_store->optionIndex(Param::FlowmeterConversionGroup), 2);
        QVERIFY(m_pages->control(QStringLiteral("TotalKFactorBox"))->isHidden());
        QVERIFY(!m_pages->control(QStringLiteral("FlowmeterUnitGroupBox"))->isHidden());
    }

    // A loaded unit outside the mode's category is replaced inside the refresh, after the unit texts were built: the
    // labels show the replaced unit until the next refresh.
    void replacedUnitShowsAtTheNextRefresh() {
        loadConversion(0);
        apply({QStringLiteral("TotalUnitGroup=7")});
        loadConversionWithoutRefresh(1);
        // Total 7 is outside mode 1 and is replaced by 1 at once, but the labels still show item
        // 7's "kg " until UpdateValues rebuilds them with "L ".
        QCOMPARE(m_store->optionIndex(Param::TotalUnitGroup), 1);
        QCOMPARE(label(QStringLiteral("TotalKFactorUnitLabel")), QStringLiteral("pulses / kg "));
        QCOMPARE(label(QStringLiteral("PulseAmountUnitLabel")), QStringLiteral("kg  / pulse"));
        m_store->UpdateValues();
        QCOMPARE(label(QStringLiteral("TotalKFactorUnitLabel")), QStringLiteral("pulses / L "));
        QCOMPARE(label(QStringLiteral("PulseAmountUnitLabel")), QStringLiteral("L  / pulse"));
    }

    void optionIndexesAreLimitedToTheItemList() {
        apply({QStringLiteral("TotalDecimalsGroup=99"), QStringLiteral("LinearisationFactorGroup=1"),
               QStringLiteral("PulseDecimalsGroup=-5")});
        // An index is limited to the group's items: 99 becomes the last index, 3, a negative index
        // becomes 0, and LinearisationFactorGroup's last index is 0.
        QCOMPARE(m_store->optionIndex(Param::TotalDecimalsGroup), 3);
        QCOMPARE(m_store->optionIndex(Param::LinearisationFactorGroup), 0);
        QCOMPARE(m_store->optionIndex(Param::PulseDecimalsGroup), 0);
    }
};

// Creates the QApplication that the widgets and the clipboard need; the moc include follows
// because the Q_OBJECT class is declared in this file.
QTEST_MAIN(ParameterPagesTest)
#include "ParameterPagesTest.moc"
