#include "FileIdentity.h"

#include <QString>
#include <windows.h>

namespace embedded {

std::optional<std::array<quint64, 2>> fileIdentity(const char* path)
{
    if (!path || !*path)
        return std::nullopt;
    const std::wstring wide = QString::fromUtf8(path).toStdWString();
    const HANDLE h = CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool ok = GetFileInformationByHandle(h, &info);
    CloseHandle(h);
    if (!ok)
        return std::nullopt;
    return std::array<quint64, 2>{quint64(info.dwVolumeSerialNumber),
                                  quint64(info.nFileIndexHigh) << 32 | info.nFileIndexLow};
}

} // namespace embedded
