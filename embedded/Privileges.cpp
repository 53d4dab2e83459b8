#include "Privileges.h"

#include <sqlite3.h>

#include <utility>

namespace embedded {

namespace {

QString text(const char* s) { return s ? QString::fromUtf8(s) : QString(); }

QString insufficient(const QString& what)
{
    return QStringLiteral("ORA-01031: insufficient privileges (%1)").arg(what);
}

QString notFound(const QString& object)
{
    return QStringLiteral("ORA-00942: table or view does not exist (%1)").arg(object);
}

QString qualified(const QString& db, const QString& object)
{
    return db.isEmpty() ? object : db + u'.' + object;
}

// The catalogue (users, hashes, grants, the role) is the main database; a
// session does not see it at all.
bool isCatalogue(const QString& db) { return db.compare(QLatin1String("main"), Qt::CaseInsensitive) == 0; }

bool isScratchTable(const QString& db, const QString& table)
{
    return db.compare(QLatin1String("KORVA"), Qt::CaseInsensitive) == 0
        && table.compare(QLatin1String("CLAUSULA_IN"), Qt::CaseInsensitive) == 0;
}

// SQLite's own record of a database's tables; writing it directly is refused
// by SQLite in defensive mode.
bool isSchemaTable(const QString& table)
{
    return table.compare(QLatin1String("sqlite_master"), Qt::CaseInsensitive) == 0
        || table.compare(QLatin1String("sqlite_temp_master"), Qt::CaseInsensitive) == 0
        || table.compare(QLatin1String("sqlite_schema"), Qt::CaseInsensitive) == 0
        || table.compare(QLatin1String("sqlite_temp_schema"), Qt::CaseInsensitive) == 0;
}

// What a statement of the definition language does, for the message.
QString definition(int action)
{
    switch (action) {
    case SQLITE_CREATE_INDEX: case SQLITE_CREATE_TEMP_INDEX: return QStringLiteral("CREATE INDEX");
    case SQLITE_CREATE_TABLE: case SQLITE_CREATE_TEMP_TABLE: return QStringLiteral("CREATE TABLE");
    case SQLITE_CREATE_TRIGGER: case SQLITE_CREATE_TEMP_TRIGGER: return QStringLiteral("CREATE TRIGGER");
    case SQLITE_CREATE_VIEW: case SQLITE_CREATE_TEMP_VIEW: return QStringLiteral("CREATE VIEW");
    case SQLITE_CREATE_VTABLE: return QStringLiteral("CREATE VIRTUAL TABLE");
    case SQLITE_DROP_INDEX: case SQLITE_DROP_TEMP_INDEX: return QStringLiteral("DROP INDEX");
    case SQLITE_DROP_TABLE: case SQLITE_DROP_TEMP_TABLE: return QStringLiteral("DROP TABLE");
    case SQLITE_DROP_TRIGGER: case SQLITE_DROP_TEMP_TRIGGER: return QStringLiteral("DROP TRIGGER");
    case SQLITE_DROP_VIEW: case SQLITE_DROP_TEMP_VIEW: return QStringLiteral("DROP VIEW");
    case SQLITE_DROP_VTABLE: return QStringLiteral("DROP VIRTUAL TABLE");
    case SQLITE_ALTER_TABLE: return QStringLiteral("ALTER TABLE");
    case SQLITE_ANALYZE: return QStringLiteral("ANALYZE");
    case SQLITE_REINDEX: return QStringLiteral("REINDEX");
    default: return QStringLiteral("statement");
    }
}

// The module's role: read the plant's tables, write the scratch table, nothing else.
QString sessionVerdict(int action, const QString& a1, const QString& a2, const QString& db)
{
    switch (action) {
    case SQLITE_SELECT: case SQLITE_FUNCTION: case SQLITE_RECURSIVE:
    case SQLITE_TRANSACTION: case SQLITE_SAVEPOINT:
        return {};
    case SQLITE_READ:
        // A table read for no column (count(*)) comes without its database
        // when unqualified: the catalogue's names resolve to the catalogue.
        return isCatalogue(db) || (db.isEmpty() && (a1.startsWith(QLatin1String("SRV_"), Qt::CaseInsensitive)
                                                    || a1.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive)))
                   ? notFound(a1) : QString();
    case SQLITE_INSERT: case SQLITE_UPDATE: case SQLITE_DELETE:
        // A definition writes the schema table first; the definition itself is judged next.
        if (isScratchTable(db, a1) || isSchemaTable(a1))
            return {};
        return isCatalogue(db) ? notFound(a1) : insufficient(qualified(db, a1));
    case SQLITE_PRAGMA:
        return insufficient(QStringLiteral("PRAGMA %1").arg(a1));
    case SQLITE_ATTACH:
        // VACUUM attaches its copy under an empty name.
        return insufficient(a1.isEmpty() ? QStringLiteral("VACUUM") : QStringLiteral("ATTACH DATABASE or VACUUM INTO '%1'").arg(a1));
    case SQLITE_DETACH:
        return insufficient(QStringLiteral("DETACH DATABASE %1").arg(a1));
    case SQLITE_ANALYZE: case SQLITE_REINDEX:
        return insufficient(definition(action));
    case SQLITE_ALTER_TABLE:
        return insufficient(QStringLiteral("ALTER TABLE %1").arg(qualified(a1, a2)));
    default:
        // ANALYZE first creates its statistics table.
        if (a1.startsWith(QLatin1String("sqlite_stat"), Qt::CaseInsensitive))
            return insufficient(definition(SQLITE_ANALYZE));
        return insufficient(QStringLiteral("%1 %2").arg(definition(action), qualified(db, a1)).trimmed());
    }
}

// The server's own tools: everything inside the server folder.
QString administratorVerdict(int action, const QString& a1)
{
    if (action == SQLITE_ATTACH && !a1.isEmpty() && a1 != QLatin1String(":memory:"))
        return insufficient(QStringLiteral("ATTACH DATABASE or VACUUM INTO '%1': "
                                           "the administrator's session reaches no file outside the server's own").arg(a1));
    return {};
}

int authorize(void* p, int action, const char* a1, const char* a2, const char* db, const char*)
{
    auto* session = static_cast<ServerSession*>(p);
    if (session->serverWork > 0)
        return SQLITE_OK;
    const QString verdict = session->administrator ? administratorVerdict(action, text(a1))
                                                   : sessionVerdict(action, text(a1), text(a2), text(db));
    if (verdict.isEmpty())
        return SQLITE_OK;
    // A statement is told by its first refusal.
    if (session->refusal.isEmpty())
        session->refusal = verdict;
    return SQLITE_DENY;
}

} // namespace

void enforcePrivileges(sqlite3* db, ServerSession* session)
{
    if (!db || !session)
        throw ServerError("enforcePrivileges needs a connection and a session");
    int defensive = 0;
    if (sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, &defensive) != SQLITE_OK || !defensive
        || sqlite3_set_authorizer(db, authorize, session) != SQLITE_OK)
        throw ServerError(QStringLiteral("cannot restrict the connection: %1").arg(QString::fromUtf8(sqlite3_errmsg(db))).toStdString());
}

QString systemPrivilegeRefusal(const ServerSession& session, const QString& statement)
{
    return session.administrator ? QString() : insufficient(statement);
}

QString takeRefusal(ServerSession* session)
{
    return session ? std::exchange(session->refusal, QString()) : QString();
}

} // namespace embedded
