// PBKDF2 with HMAC-SHA-256 from the system's CNG provider (Windows), the
// same derivation as libcrypto's on Linux.
#include "PasswordHash.h"

#include <stdexcept>
#include <windows.h>
#include <bcrypt.h>

namespace embedded::password {

QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int length)
{
    if (iterations <= 0 || length <= 0)
        return {};
    BCRYPT_ALG_HANDLE alg = nullptr;
    if (BCryptOpenAlgorithmProvider(&alg, BCRYPT_SHA256_ALGORITHM, nullptr, BCRYPT_ALG_HANDLE_HMAC_FLAG) != 0)
        throw std::runtime_error("PBKDF2 key derivation failed: no HMAC-SHA-256 provider");
    QByteArray key(length, Qt::Uninitialized);
    const LONG status = BCryptDeriveKeyPBKDF2(
        alg, reinterpret_cast<PUCHAR>(const_cast<char*>(password.constData())), ULONG(password.size()),
        reinterpret_cast<PUCHAR>(const_cast<char*>(salt.constData())), ULONG(salt.size()), ULONGLONG(iterations),
        reinterpret_cast<PUCHAR>(key.data()), ULONG(length), 0);
    BCryptCloseAlgorithmProvider(alg, 0);
    if (status != 0)
        throw std::runtime_error("PBKDF2 key derivation failed");
    return key;
}

} // namespace embedded::password
