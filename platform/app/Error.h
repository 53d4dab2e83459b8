#pragma once
// An ordinary error of the module, carrying a message meant for the user.
// Default visibility: it crosses the module's boundary to the host.

#include <QString>
#include <stdexcept>

namespace app {

class __attribute__((visibility("default"))) Error : public std::runtime_error {
public:
    explicit Error(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// A user action dropped on purpose: handlers throw it, the error display swallows it.
class __attribute__((visibility("default"))) SilentAbort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

} // namespace app
