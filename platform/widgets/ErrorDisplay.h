#pragma once
// The forms' view of the application's default error display and silent
// abort: what a click handler's error turns into once it leaves the handler.

#include "platform/app/ErrorDisplay.h"
#include "platform/app/SilentAbort.h"

namespace widgets {

using SilentAbort = app::SilentAbort;

inline void showException(const std::exception& error, QWidget* parent = nullptr)
{
    app::showException(error, parent);
}

// Runs an event handler at the boundary to the event loop: a silent abort is
// swallowed, any other error goes to the default error display.
inline void runHandler(const std::function<void()>& handler, QWidget* parent = nullptr)
{
    app::runGuarded(handler, parent);
}

} // namespace widgets
