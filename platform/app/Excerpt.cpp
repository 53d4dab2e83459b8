#include "platform/app/Excerpt.h"

namespace app {

QString excerpt(const QString& input, int limit)
{
    QString out;
    int taken = 0;
    for (; taken < input.size() && taken < limit; ++taken) {
        const QChar c = input.at(taken);
        if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else if (c == u'\t')
            out += QStringLiteral("\\t");
        else if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            out += QStringLiteral("\\x") + QString::number(c.unicode(), 16).toUpper().rightJustified(2, u'0');
        else
            out += c;
    }
    if (taken < input.size())
        out += QStringLiteral("...");
    return out;
}

} // namespace app
