// An SQL console for the embedded server: connects through the data layer as
// the module does (role, language settings and company prepared), reads
// statements separated by lines holding only ";;", binds :name parameters
// from --param, and prints each result as tab-separated rows under a header,
// or the error, then goes on with the next statement.
//
//   ERP_PASSWORD=... sql-console --server DIR --user NAME [--company N]
//                    [--param NAME=VALUE ...] [FILE]
//   sql-console --admin --server DIR [--param NAME=VALUE ...] [FILE]
//
// --admin is the administrator's session, for the owner of the server's
// files (as a DBA connects as the database's owner): no logon, plain SQLite
// statements on the catalogue and the schema files, every table writable, no
// file outside the server folder. A user's session reads the plant's tables
// and writes only its scratch table.
//
// A parameter's value is a number (12, 3.5), a text in single quotes ('MI'),
// a date (05/03/2026, or with hh:mi:ss), or NULL. Output: NULL as "NULL",
// dates as dd/mm/yyyy hh:mi:ss, numbers without a trailing ".0"; exit status 1
// when any statement failed.

#include "module/R81665_SE16149.h"
#include "global/U_Global_Library.h"
#include "platform/data/Connection.h"
#include "platform/data/DatabaseError.h"
#include "platform/data/Query.h"

#include "embedded/ServerFiles.h"
#include "embedded/SqliteUtil.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTextStream>

#include <cmath>
#include <cstdio>
#include <utility>

namespace {

struct ParamValue {
    enum Kind { Null, Number, Text, Date } kind = Null;
    double number = 0;
    QString text;
    QDateTime date;
};

// Reads one --param value; false with a message when it is none of the forms.
bool parseValue(const QString& raw, ParamValue* out, QString* error)
{
    const QString v = raw.trimmed();
    if (v.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0) {
        out->kind = ParamValue::Null;
        return true;
    }
    if (v.size() >= 2 && v.startsWith(u'\'') && v.endsWith(u'\'')) {
        out->kind = ParamValue::Text;
        out->text = v.mid(1, v.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
        return true;
    }
    for (const char* format : {"dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy"}) {
        const QDateTime d = QDateTime::fromString(v, QLatin1String(format));
        if (d.isValid()) {
            out->kind = ParamValue::Date;
            out->date = d;
            return true;
        }
    }
    bool ok = false;
    const double n = v.toDouble(&ok);
    if (ok && std::isfinite(n)) {
        out->kind = ParamValue::Number;
        out->number = n;
        return true;
    }
    *error = QStringLiteral("'%1' is not a number, a text in single quotes, a date dd/mm/yyyy or NULL").arg(raw);
    return false;
}

void bind(data::Param& p, const ParamValue& v)
{
    switch (v.kind) {
    case ParamValue::Null: p.setNull(data::FieldType::String); break;
    case ParamValue::Number: p.setAsFloat(v.number); break;
    case ParamValue::Text: p.setAsString(v.text); break;
    case ParamValue::Date: p.setAsDateTime(v.date); break;
    }
}

QString numberText(double v)
{
    if (v == std::floor(v) && std::fabs(v) < 1e15)
        return QString::number(qint64(v));
    QString s = QString::number(v, 'f', 10);
    while (s.endsWith(u'0'))
        s.chop(1);
    if (s.endsWith(u'.'))
        s.chop(1);
    return s == u"-0" ? QStringLiteral("0") : s;
}

QString cellText(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return QStringLiteral("NULL");
    switch (v.metaType().id()) {
    case QMetaType::QDateTime: return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    case QMetaType::QDate: return v.toDate().startOfDay().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    case QMetaType::Double:
    case QMetaType::Float: return numberText(v.toDouble());
    default: break;
    }
    // Tabs and line breaks inside a value would break the rows apart.
    QString s = v.toString();
    s.replace(u'\t', u' ').replace(u'\n', u' ').replace(u'\r', u' ');
    return s;
}

// The statements of the input: the text between lines holding only ";;".
QStringList splitStatements(const QString& input)
{
    QStringList out;
    QString current;
    for (const QString& line : input.split(u'\n')) {
        if (line.trimmed() == u";;") {
            if (!current.trimmed().isEmpty())
                out << current.trimmed();
            current.clear();
        } else {
            current += line + u'\n';
        }
    }
    if (!current.trimmed().isEmpty())
        out << current.trimmed();
    return out;
}

bool returnsRows(const QString& sql)
{
    static const QRegularExpression head(QStringLiteral("^(\\s|--[^\\n]*\\n|/\\*.*?\\*/)*(SELECT|WITH)\\b"),
                                         QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    return head.match(sql).hasMatch();
}

// Runs one statement and prints its result; false when it failed.
bool run(data::Connection& connection, const QString& sql, const QHash<QString, ParamValue>& params, QTextStream& out)
{
    try {
        data::Query q(&connection);
        q.setSql(sql);
        for (data::Param& p : q.params()) {
            const auto it = params.constFind(p.name().toUpper());
            if (it == params.constEnd())
                throw data::DatabaseError(QStringLiteral("ORA-01008: not all variables bound (:%1 has no --param)").arg(p.name()));
            bind(p, *it);
        }
        if (!returnsRows(sql)) {
            q.execSql();
            out << QStringLiteral("OK (%1 rows)\n\n").arg(q.rowsAffected());
            return true;
        }
        q.open();
        QStringList header;
        for (const data::FieldDef& f : q.fieldDefs())
            header << f.name;
        out << header.join(u'\t') << u'\n';
        for (const std::vector<QVariant>& row : q.rows()) {
            QStringList cells;
            for (const QVariant& v : row)
                cells << cellText(v);
            out << cells.join(u'\t') << u'\n';
        }
        out << u'\n';
        return true;
    } catch (const data::DatabaseError& e) {
        out << QStringLiteral("ERROR: ") << e.message() << QStringLiteral("\n\n");
    } catch (const std::exception& e) {
        out << QStringLiteral("ERROR: ") << QString::fromLocal8Bit(e.what()) << QStringLiteral("\n\n");
    }
    return false;
}

// Binds a parameter of the administrator's plain SQLite statement.
void bindAdmin(sqlite3_stmt* st, int i, const ParamValue& v)
{
    switch (v.kind) {
    case ParamValue::Null: sqlite3_bind_null(st, i); break;
    case ParamValue::Number: sqlite3_bind_double(st, i, v.number); break;
    case ParamValue::Text: {
        const QByteArray t = v.text.toUtf8();
        sqlite3_bind_text(st, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        break;
    }
    case ParamValue::Date: {
        const QByteArray t = v.date.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
        sqlite3_bind_text(st, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        break;
    }
    }
}

QVariant adminCell(sqlite3_stmt* st, int c)
{
    switch (sqlite3_column_type(st, c)) {
    case SQLITE_NULL: return {};
    case SQLITE_INTEGER: return double(sqlite3_column_int64(st, c));
    case SQLITE_FLOAT: return sqlite3_column_double(st, c);
    case SQLITE_BLOB: return QStringLiteral("<%1 bytes>").arg(sqlite3_column_bytes(st, c));
    default:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c));
    }
}

// One statement of the administrator's session; false when it failed.
bool runAdmin(embedded::sql::Db& db, const QString& sql, const QHash<QString, ParamValue>& params, QTextStream& out)
{
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* st = nullptr;
    QString error;
    if (sqlite3_prepare_v2(db.handle(), text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK) {
        error = QString::fromUtf8(sqlite3_errmsg(db.handle()));
    } else if (st) {
        for (int i = 1; i <= sqlite3_bind_parameter_count(st) && error.isEmpty(); ++i) {
            const QString name = QString::fromUtf8(sqlite3_bind_parameter_name(st, i)).mid(1).toUpper();
            const auto it = params.constFind(name);
            if (it == params.constEnd())
                error = QStringLiteral("ORA-01008: not all variables bound (:%1 has no --param)").arg(name);
            else
                bindAdmin(st, i, *it);
        }
        const int columns = sqlite3_column_count(st);
        QStringList header;
        for (int c = 0; c < columns; ++c)
            header << QString::fromUtf8(sqlite3_column_name(st, c));
        QString rows;
        int rc = SQLITE_DONE;
        while (error.isEmpty() && (rc = sqlite3_step(st)) == SQLITE_ROW) {
            QStringList cells;
            for (int c = 0; c < columns; ++c)
                cells << cellText(adminCell(st, c));
            rows += cells.join(u'\t') + u'\n';
        }
        if (error.isEmpty() && rc != SQLITE_DONE)
            error = QString::fromUtf8(sqlite3_errmsg(db.handle()));
        if (error.isEmpty()) {
            if (columns > 0)
                out << header.join(u'\t') << u'\n' << rows << u'\n';
            else
                out << QStringLiteral("OK (%1 rows)\n\n").arg(sqlite3_changes(db.handle()));
        }
    }
    sqlite3_finalize(st);
    if (error.isEmpty())
        return true;
    const QString refusal = std::exchange(db.session().refusal, QString());
    out << QStringLiteral("ERROR: ") << (refusal.isEmpty() ? error : refusal) << QStringLiteral("\n\n");
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    // No window is ever shown; the module's start-up wants an application object.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setApplicationName(QStringLiteral("sql-console"));
    R81665_SE16149::startUp();

    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Runs statements on the embedded server as the module would (password in ERP_PASSWORD)."));
    p.addHelpOption();
    p.addOption({QStringLiteral("server"), QStringLiteral("Server folder."), QStringLiteral("DIR")});
    p.addOption({QStringLiteral("admin"), QStringLiteral("The administrator's session (owner of the server's files): plain SQLite, no logon.")});
    p.addOption({QStringLiteral("user"), QStringLiteral("User name."), QStringLiteral("NAME")});
    p.addOption({QStringLiteral("company"), QStringLiteral("Company of the session."), QStringLiteral("N")});
    p.addOption({QStringLiteral("param"), QStringLiteral("A parameter's value: number, 'text', dd/mm/yyyy or NULL (repeatable)."),
                 QStringLiteral("NAME=VALUE")});
    p.addPositionalArgument(QStringLiteral("file"), QStringLiteral("Statements separated by lines holding only ;; (standard input if none)."));
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    p.process(arguments);

    QTextStream err(stderr);
    const bool admin = p.isSet(QStringLiteral("admin"));
    if (!p.isSet(QStringLiteral("server")) || admin == p.isSet(QStringLiteral("user"))) {
        err << "sql-console: --server with either --user or --admin is needed (see --help)\n";
        return 2;
    }
    QHash<QString, ParamValue> params;
    for (const QString& item : p.values(QStringLiteral("param"))) {
        const qsizetype eq = item.indexOf(u'=');
        ParamValue v;
        QString problem;
        if (eq <= 0) {
            err << "sql-console: --param wants NAME=VALUE, not '" << item << "'\n";
            return 2;
        }
        if (!parseValue(item.mid(eq + 1), &v, &problem)) {
            err << "sql-console: --param " << item.left(eq) << ": " << problem << '\n';
            return 2;
        }
        params.insert(item.left(eq).trimmed().toUpper().remove(u':'), v);
    }

    QString input;
    if (p.positionalArguments().isEmpty()) {
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly)) {
            err << "sql-console: cannot read standard input\n";
            return 2;
        }
        input = QString::fromUtf8(in.readAll());
    } else {
        QFile in(p.positionalArguments().first());
        if (!in.open(QIODevice::ReadOnly)) {
            err << "sql-console: cannot read " << in.fileName() << ": " << in.errorString() << '\n';
            return 2;
        }
        input = QString::fromUtf8(in.readAll());
    }

    if (admin) {
        QTextStream out(stdout);
        bool allOk = true;
        try {
            const auto db = embedded::openServerFiles(p.value(QStringLiteral("server")));
            for (const QString& sql : splitStatements(input))
                allOk = runAdmin(*db, sql, params, out) && allOk;
        } catch (const std::exception& e) {
            err << "sql-console: " << QString::fromLocal8Bit(e.what()) << '\n';
            LibExit();
            return 2;
        }
        out.flush();
        LibExit();
        return allOk ? 0 : 1;
    }

    data::Connection& connection = conexaoGlobal();
    connection.setParam(QStringLiteral("Database"), p.value(QStringLiteral("server")));
    connection.setParam(QStringLiteral("User_Name"), p.value(QStringLiteral("user")));
    connection.setParam(QStringLiteral("Password"), qEnvironmentVariable("ERP_PASSWORD"));
    if (p.isSet(QStringLiteral("company")))
        connection.setParam(QStringLiteral("DEFAULT COMPANY"), p.value(QStringLiteral("company")));
    try {
        connection.open();
    } catch (const data::DatabaseError& e) {
        err << "sql-console: " << e.message() << '\n';
        LibExit();
        return 2;
    } catch (const std::exception& e) {
        err << "sql-console: " << QString::fromLocal8Bit(e.what()) << '\n';
        LibExit();
        return 2;
    }

    QTextStream out(stdout);
    bool allOk = true;
    for (const QString& sql : splitStatements(input))
        allOk = run(connection, sql, params, out) && allOk;
    out.flush();
    LibExit();
    return allOk ? 0 : 1;
}
