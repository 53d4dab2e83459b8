#include "platform/app/ReportFonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>

namespace app {

void registerReportFonts()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    for (const char* face : {"Regular", "Bold", "Italic", "BoldItalic"})
        QFontDatabase::addApplicationFont(QStringLiteral(":/r08/fonts/LiberationSans-%1.ttf").arg(QLatin1String(face)));
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
}

} // namespace app
