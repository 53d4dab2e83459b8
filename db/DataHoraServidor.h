#pragma once
#include <QDateTime>

namespace data { class Connection; }

namespace db {

// The server's current date and time (SYSDATE). Database errors propagate.
QDateTime DataHoraServidor(data::Connection& conexao);

// Date-times as day counts since 30/12/1899 with the time of day as fraction.
double paraDiasCorridos(const QDateTime& dt);
QDateTime deDiasCorridos(double dias);

} // namespace db
