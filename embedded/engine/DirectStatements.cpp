#include "DirectStatements.h"

#include "platform/data/KeptStatements.h"
#include "platform/data/TypeMap.h"

#include <sqlite3.h>

#include <QDateTime>
#include <QTime>

#include <cstring>
#include <stdexcept>

namespace embedded::engine {

namespace {

// Enough for every statement of a report; the oldest not in use goes first.
constexpr size_t kKept = 16;

SqliteFailure failureOf(sqlite3* db, int code)
{
    return SqliteFailure{code, QString::fromUtf8(sqlite3_errmsg(db))};
}

// A value bound as Qt's SQLite driver binds it.
int bind(sqlite3_stmt* st, int i, const QVariant& v)
{
    if (v.isNull())
        return sqlite3_bind_null(st, i);
    switch (v.metaType().id()) {
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        return sqlite3_bind_blob(st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    }
    case QMetaType::Bool: case QMetaType::Int: case QMetaType::UInt: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar: case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::LongLong: case QMetaType::ULongLong:
        return sqlite3_bind_int64(st, i, v.toLongLong());
    case QMetaType::Double: case QMetaType::Float:
        return sqlite3_bind_double(st, i, v.toDouble());
    case QMetaType::QDateTime:
        return sqlite3_bind_text16(st, i, v.toDateTime().toString(Qt::ISODateWithMs).utf16(), -1, SQLITE_TRANSIENT);
    case QMetaType::QTime:
        return sqlite3_bind_text16(st, i, v.toTime().toString(QStringLiteral("hh:mm:ss.zzz")).utf16(), -1, SQLITE_TRANSIENT);
    default: {
        const QString s = v.toString();
        return sqlite3_bind_text16(st, i, s.utf16(), int(s.size() * sizeof(char16_t)), SQLITE_TRANSIENT);
    }
    }
}

// A column's texts: one that repeats the row before's is shared, not made again.
struct LastText {
    QByteArray bytes;
    QString text;

    QString read(const char* p, int n)
    {
        if (n == bytes.size() && std::memcmp(p, bytes.constData(), size_t(n)) == 0)
            return text;
        bytes = QByteArray(p, n);
        text = QString::fromUtf8(bytes);
        return text;
    }
};

} // namespace

struct DirectStatements::Kept {
    QString text;
    sqlite3_stmt* statement = nullptr;
    bool busy = false;
    ~Kept() { sqlite3_finalize(statement); }
};

DirectStatements::DirectStatements(sqlite3* db) : m_db(db) {}

DirectStatements::~DirectStatements() = default;

DirectStatements::Kept& DirectStatements::prepared(const QString& text, const std::function<void(const SqliteFailure&)>& failed)
{
    return data::keptOrMade(m_kept, kKept, text, [&] {
        auto fresh = std::make_unique<Kept>();
        fresh->text = text;
        const void* tail = nullptr;
        const int rc = sqlite3_prepare16_v3(m_db, text.utf16(), int(text.size() * sizeof(char16_t)), SQLITE_PREPARE_PERSISTENT,
                                            &fresh->statement, &tail);
        SqliteFailure f;
        if (rc != SQLITE_OK) {
            f = failureOf(m_db, rc);
        } else if (!fresh->statement) {
            f = SqliteFailure{SQLITE_MISUSE, QStringLiteral("No statement to run")};
        } else {
            // One statement a run: what follows the first would silently not run.
            const auto* rest = static_cast<const char16_t*>(tail);
            const auto* end = reinterpret_cast<const char16_t*>(text.utf16()) + text.size();
            if (rest && !QStringView(rest, end).trimmed().isEmpty())
                f = SqliteFailure{SQLITE_MISUSE, QStringLiteral("ORA-00911: invalid character (a second statement after \";\")")};
        }
        if (f.code != 0) {
            fresh.reset();
            failed(f);
            throw std::logic_error("a failure handler returned");
        }
        return fresh;
    });
}

void DirectStatements::forget(const Kept* entry)
{
    data::forgetKept(m_kept, entry);
}

int DirectStatements::run(const QString& text, const std::vector<QVariant>& values, data::RowSink* sink,
                          const std::function<std::vector<data::SourceType>(sqlite3_stmt*)>& columnTypes,
                          const std::function<void(const SqliteFailure&)>& failed)
{
    Kept& entry = prepared(text, failed);
    sqlite3_stmt* st = entry.statement;
    // Reset and unbound when done; one that failed or was cut short is not kept.
    struct InUse {
        DirectStatements& owner;
        Kept& entry;
        bool done = false;
        ~InUse()
        {
            sqlite3_reset(entry.statement);
            sqlite3_clear_bindings(entry.statement);
            entry.busy = false;
            if (!done)
                owner.forget(&entry);
        }
    } inUse{*this, entry};
    entry.busy = true;
    const auto fail = [&](int rc) {
        failed(failureOf(m_db, rc));
        throw std::logic_error("a failure handler returned");
    };

    for (size_t i = 0; i < values.size(); ++i) {
        const int rc = bind(st, int(i) + 1, values[i]);
        if (rc != SQLITE_OK) fail(rc);
    }
    int rc = sqlite3_step(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) fail(rc);
    const int rowsAffected = sqlite3_changes(m_db);
    if (!sink) {
        inUse.done = true;
        return rowsAffected;
    }

    const int columns = sqlite3_column_count(st);
    std::vector<QString> names(static_cast<size_t>(columns));
    for (int c = 0; c < columns; ++c)
        names[size_t(c)] = QString::fromUtf8(sqlite3_column_name(st, c)).remove(u'"');
    std::vector<data::SourceType> types = columnTypes(st);
    // The columns whose type the values tell, each read as it passes.
    std::vector<std::pair<int, data::TypeFromValues>> byValues;
    for (int c = 0; c < columns; ++c)
        if (types[size_t(c)].type == data::FieldType::Unknown) byValues.emplace_back(c, data::TypeFromValues());
    sink->columns(names, types);
    std::vector<LastText> lastTexts(static_cast<size_t>(columns));
    for (; rc == SQLITE_ROW; rc = sqlite3_step(st)) {
        std::vector<QVariant> row(static_cast<size_t>(columns));
        for (int c = 0; c < columns; ++c) {
            QVariant& v = row[size_t(c)];
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER: v = QVariant(qlonglong(sqlite3_column_int64(st, c))); break;
            case SQLITE_FLOAT: v = QVariant(sqlite3_column_double(st, c)); break;
            case SQLITE_TEXT: {
                const char* p = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                v = QVariant(lastTexts[size_t(c)].read(p, sqlite3_column_bytes(st, c)));
                break;
            }
            case SQLITE_BLOB: {
                const void* p = sqlite3_column_blob(st, c);
                v = QVariant(QByteArray(static_cast<const char*>(p), sqlite3_column_bytes(st, c)));
                break;
            }
            default: v = QVariant(QMetaType::fromType<QString>()); break;
            }
        }
        for (auto& [c, seen] : byValues) seen.add(row[size_t(c)]);
        sink->row(std::move(row));
    }
    if (rc != SQLITE_DONE) fail(rc);
    for (const auto& [c, seen] : byValues) types[size_t(c)] = seen.type();
    inUse.done = true;
    sink->finish(types);
    return rowsAffected;
}

} // namespace embedded::engine
