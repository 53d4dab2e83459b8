#include "db/ClausulaIn.h"

#include "platform/app/Ansi.h"
#include "platform/app/Error.h"
#include "platform/data/Connection.h"
#include "platform/data/Query.h"

namespace db {

QString colunaClausulaIn(int tipo)
{
    switch (tipo) {
    case varSmallint: case varInteger: case varSingle: case varDouble: case varCurrency: case varByte:
        return QStringLiteral("NUMERO ) ");
    case varDate:
        return QStringLiteral("DATA )");
    case varString: case varUString:
        return QStringLiteral("CARACTER ) ");
    default:
        return {};
    }
}

void LimpaClausulaIn(data::Connection& conexao, qint32 chave)
{
    data::Query q(&conexao);
    q.setSql(QStringLiteral("DELETE KORVA.CLAUSULA_IN WHERE CHAVE = :Chave"));
    q.paramByName(QStringLiteral("Chave")).setAsInteger(chave);
    q.execSql();
}

void InsereClausulaIn(data::Connection& conexao, qint32 chave, Variante valor)
{
    const QString coluna = colunaClausulaIn(valor.tipo);
    if (coluna.isEmpty())
        throw app::Error(QStringLiteral("Tipo de dado inválido!"));

    data::Query q(&conexao);
    q.setSql(QStringLiteral("INSERT INTO KORVA.CLAUSULA_IN ( CHAVE , \n") + coluna
             + QStringLiteral("\nVALUES ( :CHAVE , :DADOS )"));
    q.paramByName(QStringLiteral("CHAVE")).setAsInteger(chave);
    data::Param& dados = q.paramByName(QStringLiteral("DADOS"));
    switch (valor.tipo) {
    case varSmallint: case varInteger: case varByte:
        dados.setAsInteger(valor.valor.toInt());
        break;
    case varSingle: case varDouble:
        dados.setAsFloat(valor.valor.toDouble());
        break;
    case varCurrency:
        dados.setAsCurrency(static_cast<double>(valor.valor.toLongLong()) / 10000.0);
        break;
    case varDate:
        dados.setAsDateTime(valor.valor.toDateTime());
        break;
    case varString:
        dados.setAsString(app::fromAnsi(valor.valor.toByteArray()));
        break;
    default:
        dados.setAsString(valor.valor.toString());
        break;
    }
    q.execSql();
}

std::vector<ClauseRow> readClauseRows(data::Connection& conexao)
{
    data::Query q(&conexao);
    q.setSql(QStringLiteral("SELECT CHAVE, NUMERO, DATA, CARACTER FROM KORVA.CLAUSULA_IN"));
    q.open();
    std::vector<ClauseRow> rows;
    rows.reserve(q.rows().size());
    for (const auto& r : q.rows())
        rows.push_back(ClauseRow{r[0].toInt(), r[1], r[2], r[3]});
    return rows;
}

void writeClauseRows(data::Connection& conexao, const std::vector<ClauseRow>& rows)
{
    data::Query q(&conexao);
    q.setSql(QStringLiteral("INSERT INTO KORVA.CLAUSULA_IN (CHAVE, NUMERO, DATA, CARACTER) VALUES (:CHAVE, :NUMERO, :DATA, :CARACTER)"));
    const auto bind = [&q](const char* name, const QVariant& v, data::FieldType type) {
        data::Param& p = q.paramByName(QString::fromLatin1(name));
        if (v.isNull())
            p.setNull(type);
        else
            p.setValue(v);
    };
    for (const ClauseRow& r : rows) {
        q.paramByName(QStringLiteral("CHAVE")).setAsInteger(r.chave);
        bind("NUMERO", r.numero, data::FieldType::Double);
        bind("DATA", r.data, data::FieldType::DateTime);
        bind("CARACTER", r.caracter, data::FieldType::String);
        q.execSql();
    }
}

} // namespace db
