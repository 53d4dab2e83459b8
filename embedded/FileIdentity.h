#pragma once
// Which file a path names now: two readings are equal only for the same file,
// so a file put back in its place under the same name reads as another one.

#include <QtGlobal>
#include <array>
#include <optional>

namespace embedded {

// Linux: device and inode. Windows: volume serial number and file index.
std::optional<std::array<quint64, 2>> fileIdentity(const char* path);

} // namespace embedded
