#pragma once
// ":name" parameters of a statement, found by the tokenizer, and the
// statement text handed to Qt with its placeholders normalised: Qt matches
// names case-sensitively and reads ":word" inside comments as a placeholder.

#include <QString>
#include <QStringList>

namespace data::sql {

struct ParameterScan {
    QStringList names;        // distinct, as first written, in order of appearance
    QStringList occurrences;  // every use, upper case, in order
};

// Throws DatabaseError when a PL/SQL block uses one name twice (Oracle binds
// each name of a block once, so such a block would not run there).
ParameterScan scanParameters(const QString& sql);
// The same, kept by the statement's text so that a statement is scanned once
// per process (a SET ROLE, which carries a password, is never kept).
ParameterScan cachedParameterScan(const QString& sql);

enum class PlaceholderStyle {
    Positional,   // every use becomes "?", bound in order (SQLite, ODBC)
    NamedUpper    // every use becomes ":NAME", bound once by name (Oracle)
};

// Also defuses ":word" inside comments so that Qt cannot take it for a placeholder.
QString normalisePlaceholders(const QString& sql, PlaceholderStyle style);

// The password of a "SET ROLE r IDENTIFIED BY p" statement, empty for any
// other statement; kept out of error messages on every backend.
QString setRolePassword(const QString& sql);

} // namespace data::sql
