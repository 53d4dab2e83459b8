#pragma once
// KORVA.CLAUSULA_IN: how lists of values reach the report's statements as
// "IN (SELECT ... FROM KORVA.CLAUSULA_IN WHERE CHAVE = n)". Rows belong to the
// database session and stay until their key is cleared.

#include "db/Variante.h"

#include <QVariant>
#include <vector>

namespace data { class Connection; }

namespace db {

// Deletes every row of the key.
void LimpaClausulaIn(data::Connection& conexao, qint32 chave);

// Inserts one row under the key, into the column the value's kind calls for.
// A kind outside the accepted ones raises "Tipo de dado inválido!" and runs nothing.
void InsereClausulaIn(data::Connection& conexao, qint32 chave, Variante valor);

// Every row of the session's table, and the same rows written into another
// session: a second session reading ahead for a report sees the same lists.
struct ClauseRow {
    qint32 chave = 0;
    QVariant numero, data, caracter;
};
std::vector<ClauseRow> readClauseRows(data::Connection& conexao);
void writeClauseRows(data::Connection& conexao, const std::vector<ClauseRow>& rows);

// The column line of the insert for a type code; empty when the kind is refused.
QString colunaClausulaIn(int tipo);

} // namespace db
