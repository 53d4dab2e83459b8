#pragma once
// The "ANSI" code page of the host's texts and logs: on Windows the system's
// ANSI code page; on Linux Windows-1252 where the system's converter knows
// it, Latin-1 otherwise.

#include <QByteArray>
#include <QString>

namespace app {

QString fromAnsi(const QByteArray& bytes);
QByteArray toAnsi(const QString& text);

} // namespace app
