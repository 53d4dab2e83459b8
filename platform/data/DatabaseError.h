#pragma once
#include "platform/Export.h"
#include <stdexcept>
#include <string>
#include <QString>

namespace data {

// Every database or driver failure leaves the data layer as this exception,
// carrying the driver's (or the embedded server's) message unchanged.
class R08_EXPORT DatabaseError : public std::runtime_error {
public:
    explicit DatabaseError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

} // namespace data
