#pragma once
// The search statement of the lookup dialogs: the caller's SELECT wrapped in
// a derived table, followed by two marker lines. A search replaces what lies
// between the markers with one condition; the ordering follows the second.
// The typed value never enters the text: it is bound as :VALOR_PESQUISA.

#include <QString>
#include <QStringList>
#include <optional>

namespace data { class Query; }

namespace search {

inline const QString whereMarker = QStringLiteral("/* Clausula WHERE */");
inline const QString orderByMarker = QStringLiteral("/* Clausula ORDER BY */");
inline const QString valueParam = QStringLiteral("VALOR_PESQUISA");

// The operators offered, in the order of the operator list.
QStringList operators();

enum class CaseOption { Upper, Lower, Identical };

// "name" with every inner double quote doubled.
QString quoteIdentifier(const QString& name);

// The comparison after the column expression, for a bound value: the SQL
// ("LIKE :VALOR_PESQUISA", "= :VALOR_PESQUISA") and the text to bind, trimmed,
// with the LIKE wildcards of the operator joined to it.
struct Comparison {
    QString sql;
    QString value;
};
Comparison comparison(const QString& operador, const QString& valor);

// The same comparison with the value written as a text literal, every single
// quote doubled ("LIKE '%D''AVILA%'").
QString literalComparison(const QString& operador, const QString& valor);

class SearchStatement {
public:
    void setLines(QStringList lines);
    const QStringList& lines() const { return m_lines; }
    QString text() const { return m_lines.join(QLatin1Char('\n')); }

    // Replaces the lines from the WHERE marker up to the ORDER BY marker by
    // the marker and "WHERE <column expression> <comparison>".
    void setCondition(const QString& fieldName, CaseOption caseOption,
                      const QString& operador, const QString& valor);
    // Replaces the ORDER BY marker and every line after it by the marker and
    // an ordering on the field, ascending.
    void setOrderBy(const QString& fieldName);
    void appendLine(const QString& line) { m_lines << line; }

    // Gives the query the text and binds the search value when there is one.
    void applyTo(data::Query& query) const;

    std::optional<QString> boundValue() const { return m_value; }

private:
    int lastMarkerLine(const QString& marker) const;

    QStringList m_lines;
    std::optional<QString> m_value;
};

} // namespace search
