#include "db/DataHoraServidor.h"

#include "platform/data/Connection.h"
#include "platform/data/DatabaseError.h"
#include "platform/data/Query.h"

#include <cmath>

namespace db {
namespace {
const QDate kEpoch(1899, 12, 30);
}

QDateTime DataHoraServidor(data::Connection& conexao)
{
    data::Query q(&conexao);
    q.setSql(QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL"));
    q.open();
    int col = -1;
    for (std::size_t i = 0; i < q.fieldDefs().size(); ++i)
        if (q.fieldDefs()[i].name == QLatin1String("Data"))
            col = static_cast<int>(i);
    if (col < 0 || q.rows().empty())
        throw data::DatabaseError(QStringLiteral("Field 'Data' not found"));
    const QDateTime v = q.rows().front().at(col).toDateTime();
    q.close();
    return v;
}

double paraDiasCorridos(const QDateTime& dt)
{
    return static_cast<double>(kEpoch.daysTo(dt.date())) + dt.time().msecsSinceStartOfDay() / 86400000.0;
}

QDateTime deDiasCorridos(double dias)
{
    const double whole = std::floor(dias);
    const qint64 ms = std::llround((dias - whole) * 86400000.0);
    return QDateTime(kEpoch.addDays(static_cast<qint64>(whole)), QTime(0, 0)).addMSecs(ms);
}

} // namespace db
