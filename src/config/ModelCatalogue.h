#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The instrument models the program knows, and the parameter pages each one shows.

enum class ModelFamily { R410, R412 };

// One page of PageControl1: its object name and tab caption.
struct PageInfo {
    QString objectName{};
    QString caption{};
};

struct ModelInfo {
    QString text{};
    ModelFamily family = ModelFamily::R410;
    // The R412 family has the linearisation table; the -LP variants have data logging.
    bool hasLinearisation = false;
    bool hasDatalogging = false;
};

namespace ModelCatalogue {

// Object name of the HOME page, which every model shows.
inline constexpr char homePage[] = "ConfigurationSheet";

// All twelve pages in tab order, HOME first.
const QList<PageInfo>& pages();

// The known models in the order ModelBox lists them.
const QList<ModelInfo>& models();

// Exact, case-sensitive match of the whole text; anything else (the empty text included) is no model.
std::optional<ModelInfo> find(const QString& modelText);

// Object names of the pages the model shows besides HOME, in tab order.
QStringList pagesShown(const ModelInfo& model);

// Model text, "_" and the firmware version as six digits: the decimal text of version + 1000000 without its first
// character, which is the zero-padded version for 0 to 999999 (R412-A and 42 give R412-A_000042).
QString defaultConfigName(const QString& modelText, int firmwareVersion);

} // namespace ModelCatalogue
