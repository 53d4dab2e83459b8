// PBKDF2 with HMAC-SHA-256 from OpenSSL's libcrypto (Linux).
#include "PasswordHash.h"

#include <openssl/evp.h>
#include <stdexcept>

namespace embedded::password {

QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int length)
{
    if (iterations <= 0 || length <= 0)
        return {};
    QByteArray key(length, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()),
                          iterations, EVP_sha256(), length, reinterpret_cast<unsigned char*>(key.data())) != 1)
        throw std::runtime_error("PBKDF2 key derivation failed");
    return key;
}

} // namespace embedded::password
