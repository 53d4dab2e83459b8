#pragma once
// The default error display of the forms and the silent abort: what a click
// handler's error turns into once it leaves the handler. The application
// layer owns both; the fallback keeps these widgets usable without it.

#include <exception>
#include <functional>

class QWidget;

#if defined(R08_HAVE_APP)
#include "platform/app/ErrorDisplay.h"
#include "platform/app/SilentAbort.h"

namespace widgets {
using SilentAbort = app::SilentAbort;
inline void showException(const std::exception& error, QWidget* parent = nullptr) { app::showException(error, parent); }
inline void runHandler(const std::function<void()>& handler, QWidget* parent = nullptr) { app::runGuarded(handler, parent); }
} // namespace widgets

#else
namespace widgets {

// A user action dropped on purpose: never shown.
class __attribute__((visibility("default"))) SilentAbort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

// Shows the error's own message in a modal box with an OK button.
void showException(const std::exception& error, QWidget* parent = nullptr);

// Runs an event handler at the boundary to the event loop: a silent abort is
// swallowed, any other error goes to the default error display.
void runHandler(const std::function<void()>& handler, QWidget* parent = nullptr);

} // namespace widgets
#endif
