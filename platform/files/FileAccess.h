#pragma once
// Questions about files that each system answers its own way (modes and
// owners on Linux). Callers ask here, never the system directly.

#include <QString>

namespace files {

// Leaves the file readable and writable only by its owner, or the folder
// usable only by its owner (0600 / 0700). Returns the system's reason on failure.
QString restrictToOwner(const QString& path);

// Why users other than the owner may write to the file or into the folder
// ("group and others may write (mode 0777)"), or empty when they may not.
QString writableByOthers(const QString& path);

// Why users other than the owner may read the file, or empty when they may not.
QString readableByOthers(const QString& path);

// True when the file belongs to the user this program runs as.
bool ownedByCurrentUser(const QString& path);

// A file without a name in any folder, in the temporary folder's file system:
// the system removes it when it is closed or the program ends, killed or
// not. Libraries that open files by name reach it through path() while it is open.
class AnonymousFile {
public:
    AnonymousFile();
    ~AnonymousFile();
    AnonymousFile(const AnonymousFile&) = delete;
    AnonymousFile& operator=(const AnonymousFile&) = delete;
    bool isOpen() const { return m_handle >= 0; }
    QString path() const { return m_path; }
    QString errorString() const { return m_error; }
private:
    int m_handle = -1;
    QString m_path, m_error;
};

// What stands at the path, following symbolic links.
enum class FileKind { Missing, Regular, Folder, Device, Fifo, Socket, Other };
FileKind fileKind(const QString& path);

} // namespace files
