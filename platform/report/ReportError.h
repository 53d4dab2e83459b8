#pragma once
// The failure every part of the report engine throws: a message for the user,
// in the user's language, ready to be shown as it stands.

#include "platform/Export.h"

#include <QString>
#include <stdexcept>

namespace report {

class R08_EXPORT ReportError : public std::runtime_error {
public:
    explicit ReportError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

} // namespace report
