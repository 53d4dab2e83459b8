// Windows: who may use a file is its access-control list, not a mode. "Others"
// are the groups every account of the machine belongs to (Everyone, Users,
// Authenticated Users); "the owner" is the account the program runs as.
#include "FileAccess.h"

#include <QDir>
#include <QFileInfo>

#include <aclapi.h>
#include <fcntl.h>
#include <io.h>
#include <memory>
#include <sddl.h>
#include <windows.h>

namespace files {

namespace {

std::wstring wide(const QString& path) { return QDir::toNativeSeparators(path).toStdWString(); }

QString systemMessage(DWORD code)
{
    wchar_t* text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    QString s = text ? QString::fromWCharArray(text).trimmed() : QStringLiteral("error %1").arg(code);
    LocalFree(text);
    return s;
}

// The SID of the account this program runs as.
std::unique_ptr<char[]> currentUserSid()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return nullptr;
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::unique_ptr<char[]> buffer(new char[size]);
    const bool ok = GetTokenInformation(token, TokenUser, buffer.get(), size, &size);
    CloseHandle(token);
    if (!ok)
        return nullptr;
    const auto* user = reinterpret_cast<TOKEN_USER*>(buffer.get());
    const DWORD length = GetLengthSid(user->User.Sid);
    std::unique_ptr<char[]> sid(new char[length]);
    CopySid(length, sid.get(), user->User.Sid);
    return sid;
}

// The rights the list gives the groups every account belongs to, with their names.
QString othersWith(const QString& path, ACCESS_MASK rights)
{
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR sd = nullptr;
    if (GetNamedSecurityInfoW(wide(path).c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                              nullptr, &sd) != ERROR_SUCCESS)
        return {};
    QStringList who;
    if (!dacl) {
        who << QStringLiteral("everyone (no access list)");
    } else {
        const struct { const wchar_t* sid; const char* name; } groups[] = {
            {L"S-1-1-0", "Everyone"}, {L"S-1-5-32-545", "Users"}, {L"S-1-5-11", "Authenticated Users"}};
        for (const auto& g : groups) {
            PSID sid = nullptr;
            if (!ConvertStringSidToSidW(g.sid, &sid))
                continue;
            TRUSTEE_W trustee{};
            BuildTrusteeWithSidW(&trustee, sid);
            ACCESS_MASK granted = 0;
            if (GetEffectiveRightsFromAclW(dacl, &trustee, &granted) == ERROR_SUCCESS && (granted & rights))
                who << QLatin1String(g.name);
            LocalFree(sid);
        }
    }
    LocalFree(sd);
    return who.join(QStringLiteral(", "));
}

} // namespace

QString restrictToOwner(const QString& path)
{
    const auto user = currentUserSid();
    if (!user)
        return systemMessage(GetLastError());
    // One entry: the owner, full control, inherited by what a folder holds;
    // nothing inherited from above.
    EXPLICIT_ACCESS_W access{};
    access.grfAccessPermissions = GENERIC_ALL;
    access.grfAccessMode = SET_ACCESS;
    access.grfInheritance = QFileInfo(path).isDir() ? SUB_CONTAINERS_AND_OBJECTS_INHERIT : NO_INHERITANCE;
    access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    access.Trustee.TrusteeType = TRUSTEE_IS_USER;
    access.Trustee.ptstrName = reinterpret_cast<LPWSTR>(user.get());
    PACL acl = nullptr;
    DWORD rc = SetEntriesInAclW(1, &access, nullptr, &acl);
    if (rc != ERROR_SUCCESS)
        return systemMessage(rc);
    std::wstring name = wide(path);
    rc = SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT,
                               DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr, acl,
                               nullptr);
    LocalFree(acl);
    return rc == ERROR_SUCCESS ? QString() : systemMessage(rc);
}

QString writableByOthers(const QString& path)
{
    const QString who = othersWith(path, FILE_WRITE_DATA | FILE_APPEND_DATA | WRITE_DAC | WRITE_OWNER);
    return who.isEmpty() ? QString() : QStringLiteral("%1 may write (access list)").arg(who);
}

QString readableByOthers(const QString& path)
{
    const QString who = othersWith(path, FILE_READ_DATA);
    return who.isEmpty() ? QString() : QStringLiteral("%1 may read (access list)").arg(who);
}

bool ownedByCurrentUser(const QString& path)
{
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR sd = nullptr;
    if (GetNamedSecurityInfoW(wide(path).c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                              nullptr, &sd) != ERROR_SUCCESS)
        return false;
    const auto user = currentUserSid();
    const bool same = user && owner && EqualSid(owner, user.get());
    LocalFree(sd);
    return same;
}

// Windows has no unnamed files, and a file opened to be deleted on close
// cannot be opened again by name (as the libraries do): a named file in the
// temporary folder, removed when closed. A killed program leaves it there.
AnonymousFile::AnonymousFile()
{
    wchar_t folder[MAX_PATH + 1];
    wchar_t name[MAX_PATH + 1];
    if (!GetTempPathW(MAX_PATH + 1, folder) || !GetTempFileNameW(folder, L"r08", 0, name)) {
        m_error = systemMessage(GetLastError());
        return;
    }
    m_handle = _wopen(name, _O_RDWR | _O_BINARY);
    if (m_handle < 0) {
        m_error = systemMessage(GetLastError());
        DeleteFileW(name);
        return;
    }
    m_path = QDir::fromNativeSeparators(QString::fromWCharArray(name));
}

AnonymousFile::~AnonymousFile()
{
    if (m_handle >= 0) {
        _close(m_handle);
        DeleteFileW(wide(m_path).c_str());
    }
}

FileKind fileKind(const QString& path)
{
    const std::wstring name = wide(path);
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return FileKind::Folder;
    // Opened (links followed) to ask what it is: devices such as NUL and
    // named pipes have no attributes of a file.
    const HANDLE h = CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return attributes == INVALID_FILE_ATTRIBUTES ? FileKind::Missing : FileKind::Other;
    const DWORD type = GetFileType(h);
    CloseHandle(h);
    switch (type) {
    case FILE_TYPE_DISK:
        return FileKind::Regular;
    case FILE_TYPE_CHAR:
        return FileKind::Device;
    case FILE_TYPE_PIPE:
        return FileKind::Fifo;
    default:
        return FileKind::Other;
    }
}

} // namespace files
