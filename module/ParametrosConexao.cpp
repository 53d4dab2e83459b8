#include "module/ParametrosConexao.h"

#include "platform/app/Ansi.h"

#include <QRegularExpression>

namespace conexao {

QStringList linhasParametros(const char* ansiText)
{
    if (!ansiText)
        return {};
    const QString text = app::fromAnsi(QByteArray(ansiText));
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(breaks);
    // A final line break ends the last line; it does not start an empty one.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString valorParametro(const QStringList& linhas, const QString& chave)
{
    for (const QString& l : linhas) {
        const int eq = l.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        if (l.left(eq).compare(chave, Qt::CaseInsensitive) == 0)
            return l.mid(eq + 1);
    }
    return {};
}

} // namespace conexao
