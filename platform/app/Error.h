#pragma once
// An ordinary error of the module, carrying a message meant for the user.

#include "platform/Export.h"

#include <QString>
#include <stdexcept>

namespace app {

class R08_EXPORT Error : public std::runtime_error {
public:
    explicit Error(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// The request was sound but found nothing to report (a day with no map):
// a headless caller tells it apart from a refusal.
class R08_EXPORT NothingToReport : public Error {
public:
    using Error::Error;
};

// A user action dropped on purpose: handlers throw it, the error display swallows it.
class R08_EXPORT SilentAbort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

} // namespace app
