#include "SearchStatement.h"

#include "platform/data/Query.h"

namespace search {

QStringList operators()
{
    return {QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
            QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="),
            QStringLiteral(">"), QStringLiteral(">="), QStringLiteral("<>")};
}

QString quoteIdentifier(const QString& name)
{
    QString inner = name;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

namespace {

// Operator text and the value with its wildcards.
std::pair<QString, QString> split(const QString& operador, const QString& valor)
{
    const QString v = valor.trimmed();
    if (operador == QLatin1String("Contendo"))
        return {QStringLiteral("LIKE"), QLatin1Char('%') + v + QLatin1Char('%')};
    if (operador == QLatin1String("Iniciado"))
        return {QStringLiteral("LIKE"), v + QLatin1Char('%')};
    if (operador == QLatin1String("Finalizado"))
        return {QStringLiteral("LIKE"), QLatin1Char('%') + v};
    return {operador, v};
}

} // namespace

Comparison comparison(const QString& operador, const QString& valor)
{
    const auto [op, value] = split(operador, valor);
    return {op + QStringLiteral(" :") + valueParam, value};
}

QString literalComparison(const QString& operador, const QString& valor)
{
    auto [op, value] = split(operador, valor);
    value.replace(QLatin1Char('\''), QStringLiteral("''"));
    return op + QStringLiteral(" '") + value + QLatin1Char('\'');
}

void SearchStatement::setLines(QStringList lines)
{
    m_lines = std::move(lines);
    m_value.reset();
}

// A marker is a line of its own: a field whose name holds the marker's text
// puts that text on the condition's line too, which must not count.
int SearchStatement::lastMarkerLine(const QString& marker) const
{
    for (int i = int(m_lines.size()) - 1; i >= 0; --i) {
        if (m_lines.at(i).trimmed() == marker)
            return i;
    }
    return 0;
}

void SearchStatement::setCondition(const QString& fieldName, CaseOption caseOption,
                                   const QString& operador, const QString& valor)
{
    const int where = lastMarkerLine(whereMarker);
    const int orderBy = lastMarkerLine(orderByMarker);
    if (orderBy > where)
        m_lines.erase(m_lines.begin() + where, m_lines.begin() + orderBy);

    QString column = quoteIdentifier(fieldName);
    QString value = valor;
    switch (caseOption) {
    case CaseOption::Upper:
        column = QStringLiteral("Upper(") + column + QLatin1Char(')');
        value = value.toUpper();
        break;
    case CaseOption::Lower:
        column = QStringLiteral("Lower(") + column + QLatin1Char(')');
        value = value.toLower();
        break;
    case CaseOption::Identical:
        break;
    }
    const Comparison c = comparison(operador, value);
    const int at = std::min(where, int(m_lines.size()));
    m_lines.insert(at, whereMarker);
    m_lines.insert(at + 1, QStringLiteral("WHERE ") + column + QLatin1Char(' ') + c.sql);
    m_value = c.value;
}

void SearchStatement::setOrderBy(const QString& fieldName)
{
    const int orderBy = lastMarkerLine(orderByMarker);
    m_lines.erase(m_lines.begin() + std::min(orderBy, int(m_lines.size())), m_lines.end());
    m_lines << orderByMarker << QStringLiteral("ORDER BY ") + quoteIdentifier(fieldName);
}

void SearchStatement::applyTo(data::Query& query) const
{
    query.setSql(text());
    if (m_value)
        query.paramByName(valueParam).setAsString(*m_value);
}

} // namespace search
