#pragma once

#include "ModThread.h"

#include <functional>
#include <memory>
#include <utility>

// Runs action once, on the UI thread, when the link starts waiting for a reply: its request is out, and the worker
// reads only once the action has run, since it waits for every status change it reports. The action takes the link's
// status callback; clear it (SetOnStatusChange({})) once the transaction is over.
inline void onceReceiving(TModThread& link, std::function<void()> action) {
    // The link calls a copy of the callback each time, and again from within an action that changes the state: the
    // flag is shared by every copy.
    auto done = std::make_shared<bool>(false);
    link.SetOnStatusChange([&link, action = std::move(action), done] {
        if (*done || link.linkState() != lsReceiving)
            return;
        *done = true;
        action();
    });
}
