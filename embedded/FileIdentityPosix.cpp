#include "FileIdentity.h"

#include <sys/stat.h>

namespace embedded {

std::optional<std::array<quint64, 2>> fileIdentity(const char* path)
{
    struct stat st {};
    if (!path || !*path || ::stat(path, &st) != 0)
        return std::nullopt;
    return std::array<quint64, 2>{quint64(st.st_dev), quint64(st.st_ino)};
}

} // namespace embedded
