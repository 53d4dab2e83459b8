#pragma once
// The default error display that forms call around their event handlers:
// an exception's message in a modal error box; a silent abort shows nothing.

#include <exception>
#include <functional>

class QWidget;

namespace app {

void showException(const std::exception& e, QWidget* parent = nullptr);

// Runs the handler; returns false when it ended with an exception (shown, or
// swallowed when it was a silent abort).
bool runGuarded(const std::function<void()>& handler, QWidget* parent = nullptr);

} // namespace app
