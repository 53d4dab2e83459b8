#include "reports/camara_resfriamento/ValueLists.h"

#include "platform/app/Error.h"
#include "platform/app/Excerpt.h"

#include <QRegularExpression>
#include <limits>

namespace camara {

namespace {

bool converte(const QString& texto, qint32& valor)
{
    int i = 0;
    while (i < texto.size() && texto[i] == QLatin1Char(' '))
        ++i;
    bool negativo = false;
    if (i < texto.size() && (texto[i] == QLatin1Char('-') || texto[i] == QLatin1Char('+')))
        negativo = texto[i++] == QLatin1Char('-');
    if (i == texto.size())
        return false;
    qint64 v = 0;
    for (; i < texto.size(); ++i) {
        const QChar c = texto[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        v = v * 10 + (c.unicode() - '0');
        if (v > qint64(std::numeric_limits<qint32>::max()) + 1)
            return false;
    }
    v = negativo ? -v : v;
    if (v > std::numeric_limits<qint32>::max() || v < std::numeric_limits<qint32>::min())
        return false;
    valor = qint32(v);
    return true;
}

} // namespace

QStringList linhasDaLista(const QString& textoMemo)
{
    QStringList linhas;
    const QStringList todas = textoMemo.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    for (const QString& linha : todas)
        if (!linha.trimmed().isEmpty())
            linhas << linha;
    return linhas;
}

qint32 inteiroEstrito(const QString& linha)
{
    qint32 valor = 0;
    if (!converte(linha, valor))
        throw app::Error(QStringLiteral("'%1' is not a valid integer value").arg(app::excerpt(linha)));
    return valor;
}

QString textoDoFiltro(const QStringList& valores)
{
    QString texto;
    for (const QString& v : valores)
        texto = texto.trimmed().isEmpty() ? v : texto + QStringLiteral(", ") + v;
    return texto.trimmed().isEmpty() ? QStringLiteral("<Todas>") : texto;
}

QList<qint32> codigosDeAnomalia(const QString& anomalias)
{
    QList<qint32> codigos;
    // Compiled once: the summary asks this of each of its thousands of rows.
    static const QRegularExpression separadores(QStringLiteral("[,\\s]+"));
    const QStringList pedacos = anomalias.split(separadores, Qt::SkipEmptyParts);
    for (const QString& p : pedacos) {
        qint32 v = 0;
        if (converte(p, v))
            codigos << v;
    }
    return codigos;
}

} // namespace camara
