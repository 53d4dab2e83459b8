#include "PasswordHash.h"

#include <QRandomGenerator>

#include <sodium.h>

#include <array>
#include <deque>
#include <mutex>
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

// A process checks the same password against the same hash again when it
// opens a second session (a report reading ahead). A check that succeeded is
// remembered as a BLAKE2b tag of hash and password under a key drawn when the
// process starts, so the next one is a tag instead of Argon2id's tens of
// milliseconds and 19 MiB. The tag reveals nothing without the key, and a
// failure is never remembered: a wrong guess always costs the full check.
class Verified {
public:
    bool contains(const QByteArray& password, const Hash& stored)
    {
        const Tag t = tag(password, stored);
        std::lock_guard lock(m_mutex);
        bool found = false;
        for (const Tag& known : m_tags)
            found |= sodium_memcmp(known.data(), t.data(), t.size()) == 0;
        return found;
    }

    void add(const QByteArray& password, const Hash& stored)
    {
        const Tag t = tag(password, stored);
        std::lock_guard lock(m_mutex);
        m_tags.push_back(t);
        if (m_tags.size() > kKept)
            m_tags.pop_front();
    }

    static Verified& instance()
    {
        static Verified v;
        return v;
    }

private:
    using Tag = std::array<unsigned char, crypto_generichash_BYTES>;
    static constexpr size_t kKept = 16;

    Verified()
    {
        initSodium();
        randombytes_buf(m_key.data(), m_key.size());
    }

    Tag tag(const QByteArray& password, const Hash& stored) const
    {
        // Each part's length first: no two (hash, password) pairs read alike.
        crypto_generichash_state state;
        crypto_generichash_init(&state, m_key.data(), m_key.size(), crypto_generichash_BYTES);
        for (const QByteArray* part : {&stored.salt, &stored.digest, &password}) {
            const quint64 size = quint64(part->size());
            crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(&size), sizeof size);
            crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(part->constData()), size_t(size));
        }
        Tag t;
        crypto_generichash_final(&state, t.data(), t.size());
        return t;
    }

    std::array<unsigned char, crypto_generichash_KEYBYTES> m_key{};
    std::mutex m_mutex;
    std::deque<Tag> m_tags;
};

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
    const QByteArray utf8 = password.toUtf8();
    if (stored.scheme == Scheme::Pbkdf2Sha256)
        return constantTimeEqual(pbkdf2Sha256(utf8, stored.salt, kPbkdf2Iterations, int(stored.digest.size())), stored.digest);
    Verified& verified = Verified::instance();
    if (verified.contains(utf8, stored))
        return true;
    if (!constantTimeEqual(argon2id(utf8, stored.salt), stored.digest))
        return false;
    verified.add(utf8, stored);
    return true;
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
