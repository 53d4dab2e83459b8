#pragma once
// Statements run on the session's SQLite connection itself: prepared once per
// text and kept, values bound by position, each row's values read once into
// the caller's QVariants. Qt's driver would copy each value into a cache of
// its own first and turn every text into UTF-16 through SQLite.

#include "platform/data/Backend.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace embedded::engine {

// A failure of SQLite: its result code and message.
struct SqliteFailure {
    int code = 0;
    QString message;
};

class DirectStatements {
public:
    explicit DirectStatements(sqlite3* db);
    // Finalizes every statement kept: before the connection closes.
    ~DirectStatements();
    DirectStatements(const DirectStatements&) = delete;
    DirectStatements& operator=(const DirectStatements&) = delete;

    // Runs `text` with `values` bound to its "?" in order; the rows go to
    // `sink` (none for a write: the rows changed are returned). A failure is
    // thrown as told by `failed`.
    int run(const QString& text, const std::vector<QVariant>& values, data::RowSink* sink,
            const std::function<std::vector<data::SourceType>(sqlite3_stmt*)>& columnTypes,
            const std::function<void(const SqliteFailure&)>& failed);

private:
    struct Kept;
    sqlite3* m_db;
    std::vector<std::unique_ptr<Kept>> m_kept;   // the most recently used last
    Kept& prepared(const QString& text, const std::function<void(const SqliteFailure&)>& failed);
    void forget(const Kept* entry);
};

} // namespace embedded::engine
