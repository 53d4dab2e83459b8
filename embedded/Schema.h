#pragma once
// Table, view and index definitions of each schema file and of the catalogue.

#include <QString>
#include <QStringList>

namespace embedded::schema {

// DDL of one schema file ("KORVA_PEC", ...), run inside that file (unqualified names).
QString ddl(const QString& schemaName);

// DDL of the catalogue SERVER.db.
QString catalogueDdl();

} // namespace embedded::schema
