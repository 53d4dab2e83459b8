#include "StatementCache.h"

#include "ServerContract.h"

#include "platform/data/Placeholders.h"

#include <QHash>
#include <QMutex>

namespace embedded::engine {

using namespace data::sql;

namespace {
QMutex cacheMutex;
QHash<QString, Rewritten> cache;
constexpr int kMaxEntries = 2000;   // run-time built search statements must not grow it forever
}

const RoutineCatalog& serverRoutineCatalog()
{
    static const RoutineCatalog catalog = [] {
        RoutineCatalog c;
        for (const auto& r : serverRoutines()) c.insert(r.dottedName.toUpper(), r.isProcedure);
        return c;
    }();
    return catalog;
}

Rewritten embeddedStatement(const QString& oracleSql)
{
    {
        QMutexLocker lock(&cacheMutex);
        const auto it = cache.constFind(oracleSql);
        if (it != cache.constEnd()) return *it;
    }
    Rewritten r = rewriteForEmbedded(oracleSql, serverRoutineCatalog());
    if (r.kind != Rewritten::Kind::Statement) return r;
    r.parameterOrder = scanParameters(r.sql).occurrences;
    r.sql = normalisePlaceholders(r.sql, PlaceholderStyle::Positional);
    if (!r.aliasProbe.isEmpty()) r.aliasProbe = normalisePlaceholders(r.aliasProbe, PlaceholderStyle::Positional);
    QMutexLocker lock(&cacheMutex);
    if (cache.size() >= kMaxEntries) cache.clear();
    cache.insert(oracleSql, r);
    return r;
}

int statementCacheSize()
{
    QMutexLocker lock(&cacheMutex);
    return int(cache.size());
}

void clearStatementCache()
{
    QMutexLocker lock(&cacheMutex);
    cache.clear();
}

} // namespace embedded::engine
