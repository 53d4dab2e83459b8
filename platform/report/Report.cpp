#include "Report.h"

#include "ReportError.h"

#include <utility>

namespace report {

void Report::setDeviceType(const QString& name)
{
    static const std::pair<QLatin1String, Device> names[] = {
        {QLatin1String("Screen"), Device::Screen},
        {QLatin1String("Printer"), Device::Printer},
        {QLatin1String("PDF"), Device::Pdf},
        {QLatin1String("XLSX"), Device::Xlsx}};
    for (const auto& [deviceName, device] : names)
        if (name.compare(deviceName, Qt::CaseInsensitive) == 0) {
            setDevice(device);
            return;
        }
    throw ReportError(QStringLiteral("Dispositivo de saída desconhecido: \"%1\".").arg(name));
}

} // namespace report
