#pragma once
// Outside input quoted in a message: short, and unable to drive a terminal.

#include <QString>

namespace app {

// At most `limit` characters of `input`, control characters written as
// \n, \r, \t or \xNN, and "..." where it was cut.
QString excerpt(const QString& input, int limit = 40);

} // namespace app
