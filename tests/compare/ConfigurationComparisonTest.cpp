// Two configurations side by side: the golden file against copies of it with one thing changed, loaded as any file is
// loaded for a comparison. What the operator is shown (label, values with decimals and units) and what counts as the
// same value for the instrument.
#include "ConfigurationComparison.h"

#include "ComparedFile.h"
#include "ParameterKeys.h"
#include "ScriptedOperatorDialogs.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The file is read as Latin-1. An empty string on a failed open lets ASSERT_FALSE(text.isEmpty())
// in the first test catch a missing file.
QString golden() {
    QFile file(QStringLiteral(DUZOZAR_GOLDEN_FILE));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
}

// The file's text with "KEY=value" in section (the same key stands in several sections).
QString withValue(const QString& text, const QString& section, const QString& key, const QString& value) {
    // The search starts at the section header, so the first line with the key at or after it is
    // replaced. That line can lie in a later section when this one lacks the key. A missing header
    // or key throws, so a mistyped case fails instead of silently comparing the golden file with
    // itself.
    const qsizetype start = text.indexOf(QStringLiteral("[%1]").arg(section));
    const QRegularExpression line(QStringLiteral("^%1 *=[^\r]*").arg(key), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(text, start);
    if (start < 0 || !match.hasMatch())
        throw std::runtime_error("no such key");
    // Only the matched span is replaced. With MultilineOption, ^ anchors at each line start, and
    // [^\r]* stops before the CRLF. For example, "CUTOFF=150" under [FLOWRATE] becomes
    // "CUTOFF=275", while CUTOFF in the other section keeps its value.
    QString changed = text;
    return changed.replace(match.capturedStart(), match.capturedLength(), QStringLiteral("%1=%2").arg(key, value));
}

// A file of the text loaded for comparing.
class Loaded {
public:
    // Members initialise in declaration order (dir, dialogs, file, error), so dialogs is built
    // before file is given it, and dir exists before the body writes into it. Reordering the
    // members would hand file an unconstructed dialogs.
    explicit Loaded(const QString& text) : file(dialogs) {
        QFile out(dir.filePath(QStringLiteral("config.qcf")));
        if (!dir.isValid() || !out.open(QIODevice::WriteOnly) || out.write(text.toLatin1()) < 0)
            throw std::runtime_error("cannot write the file");
        // Closing flushes the written bytes before load reads the same path. A failed load does
        // not throw; its reason is kept in error, which is empty on success.
        out.close();
        error = file.load(out.fileName());
    }

    QTemporaryDir dir;
    ScriptedOperatorDialogs dialogs;
    ComparedFile file;
    QString error;
};

// The differences a line each: "label: first shown | second shown (first raw | second raw)".
std::string described(const QList<ItemDifference>& differences) {
    QStringList lines;
    for (const ItemDifference& d : differences)
        lines << QStringLiteral("%1: %2 | %3 (%4 | %5)")
                     .arg(d.label, d.first.shown, d.second.shown, d.first.raw, d.second.raw);
    return lines.join(u'\n').toStdString();
}

// An empty list joins to "", the same as described() of no differences, so expected and actual
// empty lists compare equal.
std::string lines(const QStringList& list) {
    return list.join(u'\n').toStdString();
}

using Edit = std::function<QString(const QString&)>;
using StoreEdit = std::function<void(ParameterStore&)>;

// The lambda captures the three pointers by copy. Callers pass string literals, which outlive the
// Edit.
Edit set(const char* section, const char* key, const char* value) {
    return [=](const QString& text) {
        return withValue(text, QLatin1String(section), QLatin1String(key), QLatin1String(value));
    };
}

} // namespace

// Each case edits the file text of either side, or the second side's loaded store, then compares.
// The store cases expect no difference, so a leading zero in "01000000" or "0042" does not count.
// UNIT=1 against UNIT=7 also counts as the same value.
TEST(ConfigurationComparison, ListsWhatDiffersAsThePagesShowIt) {
    const QString text = golden();
    ASSERT_FALSE(text.isEmpty());
    const struct {
        const char* name;
        Edit first;
        Edit second;
        StoreEdit secondStore;
        QStringList settings;
        QStringList identity;
    } cases[] = {
        {"the same file", nullptr, nullptr, nullptr, {}, {}},
        {"an option",
         nullptr,
         set("DISPLAY", "BRIGHTNESS", "5"),
         nullptr,
         {QStringLiteral("Display - Brightness: 60% | 100% (3 | 5)")},
         {}},
        {"a number with decimals and a fixed unit (the key is in two sections)",
         nullptr,
         set("FLOWRATE", "CUTOFF", "275"),
         nullptr,
         {QStringLiteral("Flowrate - Cut-Off: 15.0 sec | 27.5 sec (150 | 275)")},
         {}},
        {"a K-factor and its decimals",
         nullptr,
         [](const QString& t) {
             return withValue(
                 withValue(t, QStringLiteral("TOTAL"), QStringLiteral("KFACTORDECIMALS"), QStringLiteral("3")),
                 QStringLiteral("TOTAL"), QStringLiteral("KFACTOR"), QStringLiteral("1500"));
         },
         nullptr,
         {QStringLiteral("Total - K-Factor: 1 pulses / US GAL | 1.500 pulses / US GAL (1 | 1500)"),
          QStringLiteral("Total - K-Factor Decimals: 0 | 3 (0 | 3)")},
         {}},
        {"an M-factor",
         nullptr,
         set("LINEARISATION", "FACT3", "1234567"),
         nullptr,
         {QStringLiteral("Linearization - M-Factor 3: 1.000000 | 1.234567 (1000000 | 1234567)")},
         {}},
        {"a daily log time",
         nullptr,
         set("DATALOGGING", "DAILY1", "07:45:00"),
         nullptr,
         {QStringLiteral("Datalogging - Daily 1: 06:30 | 07:45 (06:30 | 07:45)")},
         {}},
        {"the password, never shown",
         nullptr,
         set("OTHERS", "PASSWORD", "1111"),
         nullptr,
         {QStringLiteral("Others - Password: **** | **** (**** | ****)")},
         {}},
        {"the serial number, apart from the settings",
         nullptr,
         set("OTHERS", "SERIAL", "0005678"),
         nullptr,
         {},
         {QStringLiteral("Others - Serial Number: 0001234 | 0005678 (0001234 | 0005678)")}},
        {"an M-factor the instrument stores alike",
         nullptr,
         nullptr,
         [](ParameterStore& store) { store.setText(Param::FactorEdit2, QStringLiteral("01000000")); },
         {},
         {}},
        {"a tag number the instrument stores alike",
         nullptr,
         nullptr,
         [](ParameterStore& store) { store.setText(Param::OthersTagEdit, QStringLiteral("0042")); },
         {},
         {}},
        {"a unit the conversion mode implies", set("TOTAL", "UNIT", "1"), set("TOTAL", "UNIT", "7"), nullptr, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A null Edit leaves the golden text unchanged for that side.
        Loaded first(c.first ? c.first(text) : text);
        Loaded second(c.second ? c.second(text) : text);
        ASSERT_EQ(first.error, QString());
        ASSERT_EQ(second.error, QString());
        // This edits the loaded store directly, as the pages would, rather than the file text.
        if (c.secondStore)
            c.secondStore(second.file.store);
        const ConfigurationComparison result =
            ConfigurationCompare::compare(first.file.side(), second.file.side(), QStringLiteral("."));
        EXPECT_EQ(described(result.settings), lines(c.settings));
        EXPECT_EQ(described(result.identity), lines(c.identity));
        EXPECT_TRUE(result.oneSidedPages.isEmpty());
        // The files share a model, so no page is one-sided, and equal() follows the two lists
        // alone.
        EXPECT_EQ(result.equal(), c.settings.isEmpty() && c.identity.isEmpty());

        // Taking the second side's settings leaves only the identity different.
        ConfigurationCompare::takeSettings(result, second.file.store, first.file.store);
        const ConfigurationComparison taken =
            ConfigurationCompare::compare(first.file.side(), second.file.side(), QStringLiteral("."));
        EXPECT_EQ(described(taken.settings), "");
        EXPECT_EQ(described(taken.identity), lines(c.identity));
        // Neither load may raise a dialog the scripted dialogs did not expect.
        EXPECT_EQ(lines(first.dialogs.problems()), "");
        EXPECT_EQ(lines(second.dialogs.problems()), "");
    }
}

// The R410-A copy is the golden file with its model string and MODEL key renamed. Its
// Linearization and Datalogging pages are expected to show up as one-sided, not as item
// differences.
TEST(ConfigurationComparison, AnotherModelsFileNamesThePagesOnlyOneSideHas) {
    QString r410 = golden();
    r410.replace(QStringLiteral("R412-A-LP_030105"), QStringLiteral("R410-A_030105"));
    r410 = withValue(r410, QStringLiteral("OTHERS"), QStringLiteral("MODEL"), QStringLiteral("R410-A"));
    Loaded first(golden());
    Loaded second(r410);
    ASSERT_EQ(second.error, QString());
    EXPECT_EQ(second.file.model(), QStringLiteral("R410-A"));

    // Both argument orders are run. The page order stays Linearization then Datalogging, while the
    // side and the identity line follow the order of the arguments.
    for (const bool swapped : {false, true}) {
        SCOPED_TRACE(swapped ? "R410-A first" : "R412-A-LP first");
        const ConfigurationComparison result =
            swapped ? ConfigurationCompare::compare(second.file.side(), first.file.side(), QStringLiteral("."))
                    : ConfigurationCompare::compare(first.file.side(), second.file.side(), QStringLiteral("."));
        EXPECT_FALSE(result.equal());
        const OneSidedPage::Side r412Side = swapped ? OneSidedPage::Side::Second : OneSidedPage::Side::First;
        ASSERT_EQ(result.oneSidedPages.size(), 2);
        EXPECT_EQ(result.oneSidedPages[0].pageCaption, QStringLiteral("Linearization"));
        EXPECT_EQ(result.oneSidedPages[1].pageCaption, QStringLiteral("Datalogging"));
        for (const OneSidedPage& page : result.oneSidedPages)
            EXPECT_EQ(page.side, r412Side);
        // The Linearization page lists 32 labels, including Frequency F, all reported as present
        // only on the R412-A-LP side.
        EXPECT_EQ(result.oneSidedPages[0].labels.size(), 2 + 30);
        EXPECT_TRUE(result.oneSidedPages[0].labels.contains(QStringLiteral("Linearization - Frequency F")));
        EXPECT_TRUE(result.oneSidedPages[1].labels.contains(QStringLiteral("Datalogging - Daily 2")));
        // The identity tells the models apart; the settings both have are the same.
        EXPECT_EQ(described(result.identity), swapped ? "Others - Model: R410-A | R412-A-LP (R410-A | R412-A-LP)"
                                                      : "Others - Model: R412-A-LP | R410-A (R412-A-LP | R410-A)");
        EXPECT_EQ(described(result.settings), "");
    }
}

// Loading fails with a reason: a file with no model, and a model name the program does not know.
// The unknown name is quoted in the reason, and model() stays empty in both cases.
TEST(ConfigurationComparison, AFileThatIsNoConfigurationIsRefusedWithItsReason) {
    const struct {
        const char* name;
        QString text;
        QString reason;
    } cases[] = {
        {"no model", QStringLiteral("[TOTAL]\r\nUNIT=1\r\n"), QStringLiteral("not a configuration file")},
        {"an unknown model", QString(golden()).replace(QStringLiteral("R412-A-LP_030105"), QStringLiteral("X9_000001")),
         QStringLiteral("a configuration file of an unknown model (X9_000001)")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Loaded throws only when it cannot write the file. A refused load leaves its reason in
        // error for the checks below.
        Loaded loaded(c.text);
        EXPECT_EQ(loaded.error, c.reason);
        EXPECT_EQ(loaded.file.model(), QString());
    }
}
