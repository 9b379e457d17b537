/*
 * Holds the fixed page and model tables as function-local statics, built on first use, and derives
 * two things from them: the pages a model shows and a default configuration name. pagesShown walks
 * pages() in tab order, so its result keeps that order. find returns a copy of the matching
 * ModelInfo, so the caller owns the value it gets.
 */
#include "ModelCatalogue.h"

namespace ModelCatalogue {

namespace {

// pagesShown compares against these names, and pages() builds its entries from the same constants,
// so the two always agree.
constexpr char linearisationPage[] = "LinearisationSheet";
constexpr char dataloggingPage[] = "LogParamSheet";

} // namespace

const QList<PageInfo>& pages() {
    // Built once, on the first call. Callers keep a reference into this static list, which lives
    // until the program ends.
    static const QList<PageInfo> list{
        {.objectName = QString::fromLatin1(homePage), .caption = QStringLiteral("HOME")},
        {.objectName = QStringLiteral("RuntimeSheet"), .caption = QStringLiteral("Runtime Values")},
        {.objectName = QStringLiteral("TotalSheet"), .caption = QStringLiteral("Total")},
        {.objectName = QStringLiteral("FlowrateSheet"), .caption = QStringLiteral("Flow Rate")},
        {.objectName = QStringLiteral("DisplaySheet"), .caption = QStringLiteral("Display")},
        {.objectName = QStringLiteral("FlowmeterSheet"), .caption = QStringLiteral("Flowmeter")},
        {.objectName = QString::fromLatin1(linearisationPage), .caption = QStringLiteral("Linearization")},
        {.objectName = QStringLiteral("AnalogSheet"), .caption = QStringLiteral("Analog Output")},
        {.objectName = QStringLiteral("PulseSheet"), .caption = QStringLiteral("Pulse Output")},
        {.objectName = QStringLiteral("CommunicationSheet"), .caption = QStringLiteral("Modbus")},
        {.objectName = QString::fromLatin1(dataloggingPage), .caption = QStringLiteral("Datalogging")},
        {.objectName = QStringLiteral("OthersSheet"), .caption = QStringLiteral("Others")},
    };
    return list;
}

const QList<ModelInfo>& models() {
    // The order here is the order callers see. Each model's two flags decide which optional pages
    // pagesShown keeps.
    static const QList<ModelInfo> list{
        {.text = QStringLiteral("R410-A"),
         .family = ModelFamily::R410,
         .hasLinearisation = false,
         .hasDatalogging = false},
        {.text = QStringLiteral("R410-A-LP"),
         .family = ModelFamily::R410,
         .hasLinearisation = false,
         .hasDatalogging = true},
        {.text = QStringLiteral("R412-A"),
         .family = ModelFamily::R412,
         .hasLinearisation = true,
         .hasDatalogging = false},
        {.text = QStringLiteral("R412-A-LP"),
         .family = ModelFamily::R412,
         .hasLinearisation = true,
         .hasDatalogging = true},
    };
    return list;
}

// Linear scan over the four models, where the first exact match wins. A text that differs only in
// case or spacing gives nullopt.
std::optional<ModelInfo> find(const QString& modelText) {
    for (const ModelInfo& model : models()) {
        if (model.text == modelText)
            return model;
    }
    return std::nullopt;
}

QStringList pagesShown(const ModelInfo& model) {
    QStringList shown;
    for (const PageInfo& page : pages()) {
        // HOME is skipped because every model shows it. A model without linearisation or
        // datalogging also loses that page, so R410-A gives nine of the twelve names and R412-A-LP
        // gives all eleven non-HOME pages.
        if (page.objectName == QLatin1String(homePage))
            continue;
        if (page.objectName == QLatin1String(linearisationPage) && !model.hasLinearisation)
            continue;
        if (page.objectName == QLatin1String(dataloggingPage) && !model.hasDatalogging)
            continue;
        shown.append(page.objectName);
    }
    return shown;
}

QString defaultConfigName(const QString& modelText, int firmwareVersion) {
    // The sum is computed in qint64, so adding 1000000 cannot overflow int even for the largest
    // firmware versions.
    const QString sixDigits = QString::number(qint64{firmwareVersion} + 1000000).mid(1);
    return modelText + QLatin1Char('_') + sixDigits;
}

} // namespace ModelCatalogue
