#include "PasswordHash.h"

#include <QRandomGenerator>

#include <sodium.h>
#include <stdexcept>

namespace embedded::password {

namespace {

// OWASP's lowest recommended Argon2id cost (19 MiB, two passes, one lane):
// a few tens of milliseconds per check, where each logon checks the user's
// and the role's password.
constexpr unsigned long long kOpsLimit = 2;
constexpr size_t kMemLimit = 19 * 1024 * 1024;
constexpr int kDigestBytes = 32;

void initSodium()
{
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium could not start");
}

QByteArray argon2id(const QByteArray& password, const QByteArray& salt)
{
    initSodium();
    if (salt.size() != crypto_pwhash_SALTBYTES)
        return {};
    QByteArray key(kDigestBytes, Qt::Uninitialized);
    if (crypto_pwhash(reinterpret_cast<unsigned char*>(key.data()), kDigestBytes, password.constData(), password.size(),
                      reinterpret_cast<const unsigned char*>(salt.constData()), kOpsLimit, kMemLimit, crypto_pwhash_ALG_ARGON2ID13)
        != 0)
        throw std::runtime_error("Argon2id ran out of memory");
    return key;
}

} // namespace

Columns toColumns(const Hash& h)
{
    return {QString::fromLatin1(h.salt.toHex()), QString::fromLatin1(h.digest.toHex()),
            h.scheme == Scheme::Argon2id ? 0 : kPbkdf2Iterations};
}

Hash fromColumns(const QString& salt, const QString& hash, qint64 iterations)
{
    Hash h;
    h.salt = QByteArray::fromHex(salt.toLatin1());
    if (iterations == 0) {
        h.digest = QByteArray::fromHex(hash.toLatin1());
        return h;
    }
    // An old server's hash checks at the count those servers used, whatever the row says.
    h.scheme = Scheme::Pbkdf2Sha256;
    h.digest = QByteArray::fromHex(hash.toLatin1());
    return h;
}

Hash make(const QString& password)
{
    Hash h;
    h.salt.resize(crypto_pwhash_SALTBYTES);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(h.salt.data()), crypto_pwhash_SALTBYTES / 4);
    h.digest = argon2id(password.toUtf8(), h.salt);
    return h;
}

bool constantTimeEqual(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

bool verify(const QString& password, const Hash& stored)
{
    if (stored.salt.isEmpty() || stored.digest.isEmpty())
        return false;
    const QByteArray d = stored.scheme == Scheme::Argon2id
                             ? argon2id(password.toUtf8(), stored.salt)
                             : pbkdf2Sha256(password.toUtf8(), stored.salt, kPbkdf2Iterations, int(stored.digest.size()));
    return constantTimeEqual(d, stored.digest);
}

QString randomToken(int length)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString s;
    s.reserve(length);
    auto* rng = QRandomGenerator::system();
    for (int i = 0; i < length; ++i)
        s += QLatin1Char(alphabet[rng->bounded(36)]);
    return s;
}

} // namespace embedded::password
