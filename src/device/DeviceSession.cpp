/*
 * Builds a session: a follow object on the link settings, a context that wires the surroundings to
 * it, and the operations on that context. Without a bus address source of its own, the context
 * asks the link settings on every request.
 */
#include "DeviceSession.h"

#include "LinkSettings.h"

namespace {

std::function<std::uint8_t()> addressOf(const LinkSettings& settings) {
    // The settings are captured by reference, so they must outlive every use of the context.
    return [&settings] {
        return static_cast<std::uint8_t>(settings.busAddress());
    };
}

} // namespace

DeviceSession::DeviceSession(Surroundings surroundings, ReportEnvironment reports)
    : follow(surroundings.linkSettings), context{.bus = surroundings.bus,
                                                 .busAddress = surroundings.busAddress
                                                                   ? std::move(surroundings.busAddress)
                                                                   : addressOf(surroundings.linkSettings),
                                                 .state = surroundings.state,
                                                 .store = surroundings.store,
                                                 .dialogs = surroundings.dialogs,
                                                 .view = surroundings.view,
                                                 .follow = follow},
      operations(context, std::move(reports)) {}
