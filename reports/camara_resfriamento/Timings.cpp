#include "reports/camara_resfriamento/Timings.h"

#include <QFile>
#include <QTextStream>

namespace camara {

void Timings::writeIfAsked() const
{
    const QString path = qEnvironmentVariable("R08_TIMINGS");
    if (path.isEmpty())
        return;
    QFile f(path);
    if (!f.open(QIODevice::Append | QIODevice::Text))
        return;
    QTextStream out(&f);
    for (auto it = m_entries.constBegin(); it != m_entries.constEnd(); ++it)
        out << it.key() << '\t' << it.value().count << '\t' << QString::number(it.value().nanoseconds / 1e9, 'f', 4) << '\n';
}

} // namespace camara
