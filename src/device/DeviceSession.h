#pragma once

#include "DarizState.h"
#include "DeviceContext.h"
#include "DeviceOperations.h"
#include "HeadlessTransferView.h"
#include "LinkFollow.h"
#include "ParameterFiles.h"
#include "ParameterValues.h"
#include "TransferReport.h"

#include <cstdint>
#include <functional>
#include <utility>

class LinkSettings;
class OperatorDialogs;
class ParameterStore;
class RegisterBus;
class TransferView;

// The device operations wired to their surroundings, once for every front end: the register bus, the link's settings
// (where the bus address comes from, and what the link follows while a write changes the instrument's bus settings),
// the window's state, the configuration store, the operator's answers and the view of the running operation. Whoever
// binds the settings to a link (LinkBinding) does so beside it: the session never names a link.
class DeviceSession {
public:
    // What the front end brings. The window brings its own state, store and view; HeadlessSession brings widget-free
    // ones.
    struct Surroundings {
        RegisterBus& bus;
        LinkSettings& linkSettings;
        TDarizState& state;
        ParameterStore& store;
        OperatorDialogs& dialogs;
        TransferView& view;
        // The bus address the operations send to, asked before every request; the link settings' when not given.
        std::function<std::uint8_t()> busAddress{};
    };

    DeviceSession(Surroundings surroundings, ReportEnvironment reports);
    DeviceSession(const DeviceSession&) = delete;
    DeviceSession& operator=(const DeviceSession&) = delete;

    // Changes the link settings as the instrument's bus settings change; every change is recorded in its calls.
    LinkFollow follow;
    DeviceContext context;
    DeviceOperations operations;
};

// The configuration and its files without a window: the state, the widget-free store, the file formats on it and a
// headless view (View, built from the state, the files and any further arguments). A base of HeadlessSession, so
// that they exist before the operations are wired to them.
template <class View>
struct HeadlessParts {
    template <class... ViewArguments>
    HeadlessParts(OperatorDialogs& dialogs, ParameterFiles::Environment files, ViewArguments&&... viewArguments)
        : store(state, dialogs), files(state, store, dialogs, std::move(files)),
          view(state, this->files, std::forward<ViewArguments>(viewArguments)...) {}

    TDarizState state;
    ParameterValues store;
    ParameterFiles files;
    View view;
};

// The window's device code without a window, for duzozar-cli and the tests: the headless parts wired to the bus and
// the link settings.
template <class View = HeadlessTransferView>
class HeadlessSession : public HeadlessParts<View>, public DeviceSession {
public:
    // Where default files and reports go, their version text and clock.
    struct Environment {
        ParameterFiles::Environment files{};
        ReportEnvironment reports{};
    };

    template <class... ViewArguments>
    HeadlessSession(RegisterBus& bus, LinkSettings& linkSettings, OperatorDialogs& dialogs, Environment environment,
                    ViewArguments&&... viewArguments)
        : HeadlessParts<View>(dialogs, std::move(environment.files), std::forward<ViewArguments>(viewArguments)...),
          DeviceSession({.bus = bus,
                         .linkSettings = linkSettings,
                         .state = this->state,
                         .store = this->store,
                         .dialogs = dialogs,
                         .view = this->view},
                        std::move(environment.reports)) {}
};
