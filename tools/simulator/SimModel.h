#pragma once

#include <QString>
#include <optional>

namespace sim {

/// The simulated instrument's identity as it appears on the bus: "R" + model code + "-" + variant letter, and
/// "-LP" for the data-logging variant. Any code and letter are accepted so that unrecognised models can be served.
struct SimModel {
    int code{410};
    char letter{'A'};
    bool logging{false};

    /// The linearisation table exists on the 412 family only.
    bool hasLinearisation() const { return code == 412; }
    QString name() const;

    /// Parses R<code>-<letter>[-LP] (code 0..65535, letter one character A-Z or 0-9); nullopt when malformed.
    static std::optional<SimModel> parse(const QString& text);
};

} // namespace sim
