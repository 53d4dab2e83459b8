// The catalogue side of the server: folders, users, the role, settings.
#include "ServerContract.h"
#include "PasswordHash.h"
#include "Privileges.h"
#include "Schema.h"
#include "ServerChecks.h"
#include "ServerFiles.h"
#include "SqliteUtil.h"

#include "platform/files/FileAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace embedded {

namespace {

const QString kRole = QStringLiteral("KORVA_USER");

[[noreturn]] void fail(const QString& msg) { throw ServerError(msg.toStdString()); }

QString oracleName(const QString& name) { return name.trimmed().toUpper(); }

password::Hash readHash(const sql::Stmt& st, int first)
{
    return password::fromColumns(st.text(first), st.text(first + 1), st.int64(first + 2));
}

// An old server's hash, just checked, is replaced by the server's own scheme.
// A catalogue that cannot be written now keeps the old hash, which still checks.
void rehashIfOld(sqlite3* db, const password::Hash& stored, const char* update, const QString& name, const QString& password)
{
    if (stored.scheme == password::Scheme::Argon2id)
        return;
    const password::Columns c = password::toColumns(password::make(password));
    try {
        sql::Stmt st(db, update);
        st.bind(1, c.salt).bind(2, c.hash).bind(3, c.iterations).bind(4, name).run();
    } catch (const ServerError&) {
    }
}

// Spends the same work as a real check, so a missing user answers as slowly as a wrong password.
void burnCheck(const QString& password)
{
    static const password::Hash dummy = password::make(QStringLiteral("x"));
    password::verify(password, dummy);
}

double readClockOffset(sqlite3* db)
{
    sql::Stmt st(db, "SELECT SETTING_VALUE FROM main.SRV_SETTING WHERE SETTING_KEY = 'CLOCK_OFFSET_DAYS'");
    if (!st.step())
        return 0;
    bool ok = false;
    const double v = st.text(0).trimmed().toDouble(&ok);
    return ok ? v : 0;
}

} // namespace

QStringList schemaNames()
{
    return {QStringLiteral("KORVA_PEC"), QStringLiteral("KORVA_MAT"), QStringLiteral("KORVA_FIS"), QStringLiteral("KORVA_PCP")};
}

QString schemaFilePath(const QString& dir, const QString& schemaName)
{
    return QDir(dir).filePath(schemaName + QStringLiteral(".db"));
}

QString catalogueFilePath(const QString& dir)
{
    return QDir(dir).filePath(catalogueFileName());
}

bool holdsServer(const QString& dir)
{
    if (QFileInfo::exists(catalogueFilePath(dir)))
        return true;
    for (const QString& s : schemaNames())
        if (QFileInfo::exists(schemaFilePath(dir, s)))
            return true;
    return false;
}

QStringList serverFilePaths(const QString& dir)
{
    QStringList files{catalogueFilePath(dir)};
    for (const QString& s : schemaNames())
        files << schemaFilePath(dir, s);
    return files;
}

void restrictServerFiles(const QString& dir)
{
    for (const QString& path : QStringList{dir} + serverFilePaths(dir)) {
        const QString problem = files::restrictToOwner(path);
        if (!problem.isEmpty())
            fail(QStringLiteral("cannot restrict \"%1\" to its owner: %2").arg(path, problem));
    }
}

void removeServerFiles(const QString& dir)
{
    for (const QString& f : serverFilePaths(dir)) {
        QFile::remove(f);
        QFile::remove(f + QStringLiteral("-journal"));
    }
}

std::unique_ptr<sql::Db> openServerFiles(const QString& dir)
{
    const QString cat = catalogueFilePath(dir);
    if (!QFileInfo(cat).isFile())
        fail(QStringLiteral("no embedded server in %1 (%2 missing)").arg(dir, catalogueFileName()));
    for (const QString& s : schemaNames())
        if (!QFileInfo(schemaFilePath(dir, s)).isFile())
            fail(QStringLiteral("no embedded server in %1 (%2.db missing)").arg(dir, s));
    // As a DBA connects as the database's owner: the owner of the files.
    for (const QString& path : serverFilePaths(dir))
        if (!files::ownedByCurrentUser(path))
            fail(QStringLiteral("The server file \"%1\" belongs to another user: only the owner of the server's files administers it")
                     .arg(path));
    auto db = std::make_unique<sql::Db>(cat, SQLITE_OPEN_READWRITE);
    {
        sql::Stmt attach(db->handle(), "ATTACH DATABASE ?1 AS ?2");
        for (const QString& s : schemaNames())
            attach.reset().bind(1, schemaFilePath(dir, s)).bind(2, s).run();
    }
    db->session().administrator = true;
    enforcePrivileges(db->handle(), &db->session());
    return db;
}

ServerSession logOn(sqlite3* db, const QString& user, const QString& password)
{
    const QString name = oracleName(user);
    if (password.isEmpty())
        fail(QStringLiteral("ORA-01005: null password given; logon denied"));
    sql::Stmt st(db, "SELECT PASSWORD_SALT, PASSWORD_HASH, PASSWORD_ITERATIONS, LOCKED "
                     "FROM main.SRV_USER WHERE USER_NAME = ?1");
    st.bind(1, name);
    if (name.isEmpty() || !st.step()) {
        burnCheck(password);
        fail(QStringLiteral("ORA-01017: invalid username/password; logon denied"));
    }
    const password::Hash stored = readHash(st, 0);
    const bool locked = st.int64(3) != 0;
    st = sql::Stmt();
    if (!password::verify(password, stored))
        fail(QStringLiteral("ORA-01017: invalid username/password; logon denied"));
    if (locked)
        fail(QStringLiteral("ORA-28000: the account is locked"));
    rehashIfOld(db, stored, "UPDATE main.SRV_USER SET PASSWORD_SALT = ?1, PASSWORD_HASH = ?2, PASSWORD_ITERATIONS = ?3 "
                            "WHERE USER_NAME = ?4", name, password);

    ServerSession session;
    session.user = name;
    session.clockOffsetDays = readClockOffset(db);
    return session;
}

void setRole(sqlite3* db, ServerSession& session, const QString& role, const QString& password)
{
    if (session.user.isEmpty())
        fail(QStringLiteral("ORA-01012: not logged on"));
    const QString name = oracleName(role);
    sql::Stmt st(db, "SELECT R.PASSWORD_SALT, R.PASSWORD_HASH, R.PASSWORD_ITERATIONS "
                     "FROM main.SRV_ROLE R JOIN main.SRV_ROLE_GRANT G ON G.ROLE_NAME = R.ROLE_NAME "
                     "WHERE R.ROLE_NAME = ?1 AND G.USER_NAME = ?2");
    st.bind(1, name).bind(2, session.user);
    if (!st.step()) {
        burnCheck(password);
        fail(QStringLiteral("ORA-01924: role '%1' not granted or does not exist").arg(name));
    }
    const password::Hash stored = readHash(st, 0);
    st = sql::Stmt();
    if (password.isEmpty() || !password::verify(password, stored))
        fail(QStringLiteral("ORA-01979: missing or invalid password for role '%1'").arg(name));
    rehashIfOld(db, stored, "UPDATE main.SRV_ROLE SET PASSWORD_SALT = ?1, PASSWORD_HASH = ?2, PASSWORD_ITERATIONS = ?3 "
                            "WHERE ROLE_NAME = ?4", name, password);
    session.roleEnabled = true;
}

std::future<void> checkRoleAhead(sqlite3* db, const QString& user, const QString& role, const QString& password)
{
    if (password.isEmpty() || role.isEmpty())
        return {};
    sql::Stmt st(db, "SELECT R.PASSWORD_SALT, R.PASSWORD_HASH, R.PASSWORD_ITERATIONS "
                     "FROM main.SRV_ROLE R JOIN main.SRV_ROLE_GRANT G ON G.ROLE_NAME = R.ROLE_NAME "
                     "WHERE R.ROLE_NAME = ?1 AND G.USER_NAME = ?2");
    st.bind(1, oracleName(role)).bind(2, oracleName(user));
    if (!st.step())
        return {};
    const password::Hash stored = readHash(st, 0);
    if (stored.scheme != password::Scheme::Argon2id)
        return {};   // an old server's hash is replaced by SET ROLE, which must see it
    return std::async(std::launch::async, [password, stored] { password::verify(password, stored); });
}

void createServer(const QString& dir, const QList<UserSpec>& users, const QString& rolePassword)
{
    static const QRegularExpression validName(QStringLiteral("^[A-Z][A-Z0-9_$#]{0,29}$"));
    if (rolePassword.isEmpty())
        fail(QStringLiteral("the role %1 needs a password").arg(kRole));
    for (const UserSpec& u : users) {
        if (!validName.match(oracleName(u.name)).hasMatch())
            fail(QStringLiteral("invalid user name: '%1'").arg(u.name));
        if (u.password.isEmpty())
            fail(QStringLiteral("user %1 needs a password").arg(oracleName(u.name)));
    }
    if (holdsServer(dir))
        fail(QStringLiteral("%1 already holds an embedded server").arg(dir));
    if (!QDir().mkpath(dir))
        fail(QStringLiteral("cannot create the folder %1").arg(dir));
    // Closed to others before any file is in it.
    if (const QString problem = files::restrictToOwner(dir); !problem.isEmpty())
        fail(QStringLiteral("cannot restrict the folder %1 to its owner: %2").arg(dir, problem));

    const QString versionStamp = QStringLiteral("PRAGMA user_version = %1;").arg(kSchemaVersion);
    try {
        for (const QString& s : schemaNames()) {
            sql::Db db(schemaFilePath(dir, s), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
            db.exec(QStringLiteral("BEGIN;") + schema::ddl(s) + schema::plannerStatistics(s) + versionStamp + QStringLiteral("COMMIT;"));
        }
        // The catalogue comes last: its presence marks a complete server.
        sql::Db cat(catalogueFilePath(dir), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        cat.exec(QStringLiteral("BEGIN;") + schema::catalogueDdl() + versionStamp);
        sql::Stmt addUser(cat.handle(), "INSERT INTO SRV_USER(USER_NAME, PASSWORD_SALT, PASSWORD_HASH, PASSWORD_ITERATIONS) VALUES (?1, ?2, ?3, ?4)");
        sql::Stmt addCompany(cat.handle(), "INSERT OR IGNORE INTO SRV_USER_COMPANY(USER_NAME, CODIGO_EMPRESA) VALUES (?1, ?2)");
        sql::Stmt addGrant(cat.handle(), "INSERT OR IGNORE INTO SRV_ROLE_GRANT(ROLE_NAME, USER_NAME) VALUES (?1, ?2)");
        const password::Columns role = password::toColumns(password::make(rolePassword));
        sql::Stmt addRole(cat.handle(), "INSERT INTO SRV_ROLE(ROLE_NAME, PASSWORD_SALT, PASSWORD_HASH, PASSWORD_ITERATIONS) VALUES (?1, ?2, ?3, ?4)");
        addRole.bind(1, kRole).bind(2, role.salt).bind(3, role.hash).bind(4, role.iterations).run();
        for (const UserSpec& u : users) {
            const QString name = oracleName(u.name);
            const password::Columns h = password::toColumns(password::make(u.password));
            addUser.reset().bind(1, name).bind(2, h.salt).bind(3, h.hash).bind(4, h.iterations).run();
            for (int c : u.companies)
                addCompany.reset().bind(1, name).bind(2, c).run();
            addGrant.reset().bind(1, kRole).bind(2, name).run();
        }
        addUser = {}; addCompany = {}; addGrant = {}; addRole = {};
        cat.exec(QStringLiteral("COMMIT;"));
        restrictServerFiles(dir);
    } catch (...) {
        removeServerFiles(dir);
        throw;
    }
}

void setServerSetting(const QString& dir, const QString& key, const QString& value)
{
    const QString k = key.trimmed().toUpper();
    if (k.isEmpty())
        fail(QStringLiteral("a server setting needs a name"));
    if (k == QLatin1String("CLOCK_OFFSET_DAYS")) {
        bool ok = false;
        value.trimmed().toDouble(&ok);
        if (!ok)
            fail(QStringLiteral("CLOCK_OFFSET_DAYS must be a number of days, not '%1'").arg(value));
    }
    const QString cat = catalogueFilePath(dir);
    if (!QFileInfo(cat).isFile())
        fail(QStringLiteral("no embedded server in %1 (%2 missing)").arg(dir, catalogueFileName()));
    sql::Db db(cat, SQLITE_OPEN_READWRITE);
    sql::Stmt st(db.handle(), "INSERT INTO SRV_SETTING(SETTING_KEY, SETTING_VALUE) VALUES (?1, ?2) "
                              "ON CONFLICT(SETTING_KEY) DO UPDATE SET SETTING_VALUE = excluded.SETTING_VALUE");
    st.bind(1, k).bind(2, value.trimmed()).run();
}

} // namespace embedded
