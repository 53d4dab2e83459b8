// Linux: the host's texts are Windows-1252, the code page of the ERP's machines.
#include "platform/app/Ansi.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace app {

QString fromAnsi(const QByteArray& bytes)
{
    QStringDecoder dec("windows-1252");
    if (dec.isValid())
        return dec.decode(bytes);
    return QString::fromLatin1(bytes);
}

QByteArray toAnsi(const QString& text)
{
    QStringEncoder enc("windows-1252");
    if (enc.isValid())
        return enc.encode(text);
    return text.toLatin1();
}

} // namespace app
