#pragma once

#include <QList>
#include <QString>

// The order in which "Read device" visits the pages and reads their items. An item's label is its catalogue read
// label unless given here. Some controls stand for more than one request, and the walker knows them by name:
// LinearisationTable (the fifteen entries), OthersModelEdit (model code, then variant letter).
struct ReadItem {
    QString control{};
    QString label{};
};

struct ReadPage {
    // Page object name; the page's block runs only when the page is shown for the model.
    QString page{};
    // Whether the read makes the page the active one and highlights its tab.
    bool visit = true;
    QList<ReadItem> items{};
};

namespace ReadOrder {

// The pseudo-control of the fifteen linearisation entries.
inline constexpr char linearisationTable[] = "LinearisationTable";

const QList<ReadPage>& pages();

} // namespace ReadOrder
