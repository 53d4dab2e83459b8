/*
 * Remembers the rewritten form and the parameter scan of statements, keyed by their exact text.
 * Both lookups copy a hit out under the mutex and do the work for a miss without it, so a slow
 * rewrite holds up no other thread. Two threads may then compute the same entry, and the later
 * insert replaces the earlier.
 */
#include "StatementCache.h"

#include "Placeholders.h"
#include "../../embedded/ServerContract.h"

#include <QHash>
#include <QMutex>

namespace data::sql {

namespace {
QMutex cacheMutex;
QHash<QString, Rewritten> cache;
QHash<QString, ParameterScan> scans;
constexpr int kMaxEntries = 2000;   // run-time built search statements must not grow it forever
}

const RoutineCatalog& serverRoutineCatalog()
{
    static const RoutineCatalog catalog = [] {
        RoutineCatalog c;
        for (const auto& r : embedded::serverRoutines()) c.insert(r.dottedName.toUpper(), r.isProcedure);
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
    // Other kinds go back as they are, neither normalised nor cached.
    if (r.kind != Rewritten::Kind::Statement) return r;
    r.sql = normalisePlaceholders(r.sql, PlaceholderStyle::Positional);
    QMutexLocker lock(&cacheMutex);
    // A full cache is emptied whole: with 2000 entries held, the next insert leaves one.
    if (cache.size() >= kMaxEntries) cache.clear();
    cache.insert(oracleSql, r);
    return r;
}

ParameterScan cachedParameterScan(const QString& sql)
{
    {
        QMutexLocker lock(&cacheMutex);
        const auto it = scans.constFind(sql);
        if (it != scans.constEnd()) return *it;
    }
    ParameterScan scan = scanParameters(sql);
    // A SET ROLE carries a password: it is not kept.
    if (QStringView(sql).trimmed().startsWith(QLatin1String("SET"), Qt::CaseInsensitive)) return scan;
    QMutexLocker lock(&cacheMutex);
    if (scans.size() >= kMaxEntries) scans.clear();
    scans.insert(sql, scan);
    return scan;
}

int statementCacheSize()
{
    QMutexLocker lock(&cacheMutex);
    // Counts the rewritten statements, not the scans.
    return int(cache.size());
}

void clearStatementCache()
{
    QMutexLocker lock(&cacheMutex);
    cache.clear();
    scans.clear();
}

} // namespace data::sql
