#include "FormFont.h"

#include <QStringList>

namespace widgets {

QFont formFont(bool bold)
{
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    f.setPixelSize(11);
    f.setBold(bold);
    return f;
}

} // namespace widgets
