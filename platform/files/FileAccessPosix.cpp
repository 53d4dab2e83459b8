#include "FileAccess.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

namespace {

bool statOf(const QString& path, struct stat* st)
{
    return ::stat(QFile::encodeName(path).constData(), st) == 0;
}

QString mode(const struct stat& st)
{
    return QStringLiteral("mode %1").arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'));
}

// "group", "others" or "group and others" for the bits given per class.
QString who(const struct stat& st, mode_t groupBit, mode_t otherBit)
{
    const bool group = st.st_mode & groupBit, other = st.st_mode & otherBit;
    if (!group && !other)
        return {};
    return group && other ? QStringLiteral("group and others") : group ? QStringLiteral("group") : QStringLiteral("others");
}

} // namespace

QString restrictToOwner(const QString& path)
{
    struct stat st {};
    if (!statOf(path, &st))
        return QString::fromLocal8Bit(std::strerror(errno));
    const mode_t wanted = S_ISDIR(st.st_mode) ? 0700 : 0600;
    if (::chmod(QFile::encodeName(path).constData(), wanted) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    return {};
}

QString writableByOthers(const QString& path)
{
    struct stat st {};
    if (!statOf(path, &st))
        return {};
    const QString w = who(st, S_IWGRP, S_IWOTH);
    return w.isEmpty() ? QString() : QStringLiteral("%1 may write (%2)").arg(w, mode(st));
}

QString readableByOthers(const QString& path)
{
    struct stat st {};
    if (!statOf(path, &st))
        return {};
    const QString r = who(st, S_IRGRP, S_IROTH);
    return r.isEmpty() ? QString() : QStringLiteral("%1 may read (%2)").arg(r, mode(st));
}

bool ownedByCurrentUser(const QString& path)
{
    struct stat st {};
    return statOf(path, &st) && st.st_uid == ::geteuid();
}

AnonymousFile::AnonymousFile()
{
    const QByteArray folder = QFile::encodeName(QDir::tempPath());
    m_handle = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (m_handle < 0) {
        // A file system without unnamed files: a named one, unlinked at once.
        QByteArray name = folder + "/r08-XXXXXX";
        m_handle = ::mkostemp(name.data(), O_CLOEXEC);
        if (m_handle >= 0)
            ::unlink(name.constData());
    }
    if (m_handle < 0)
        m_error = QString::fromLocal8Bit(std::strerror(errno));
    else
        m_path = QStringLiteral("/proc/self/fd/%1").arg(m_handle);
}

AnonymousFile::~AnonymousFile()
{
    if (m_handle >= 0)
        ::close(m_handle);
}

FileKind fileKind(const QString& path)
{
    struct stat st {};
    if (!statOf(path, &st))
        return FileKind::Missing;
    if (S_ISREG(st.st_mode))
        return FileKind::Regular;
    if (S_ISDIR(st.st_mode))
        return FileKind::Folder;
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return FileKind::Device;
    if (S_ISFIFO(st.st_mode))
        return FileKind::Fifo;
    if (S_ISSOCK(st.st_mode))
        return FileKind::Socket;
    return FileKind::Other;
}

} // namespace files
