#pragma once
// Salted password hashes for the catalogue: Argon2id (libsodium), memory-hard,
// with a cost fixed by the server. Hashes written by older servers
// (PBKDF2-HMAC-SHA-256 at 20,000 iterations, derived by the system's library:
// Pbkdf2OpenSsl.cpp, Pbkdf2Windows.cpp) still verify, at that fixed count whatever the row says, and are replaced by
// Argon2id at the next successful logon.

#include <QByteArray>
#include <QString>

namespace embedded::password {

enum class Scheme { Argon2id, Pbkdf2Sha256 };

// The old servers' iteration count; the only one a PBKDF2 hash is checked with.
constexpr int kPbkdf2Iterations = 20000;

struct Hash {
    Scheme scheme = Scheme::Argon2id;
    QByteArray salt;      // raw bytes, 16
    QByteArray digest;    // raw bytes, 32
};

// The catalogue's columns PASSWORD_SALT, PASSWORD_HASH (hex) and
// PASSWORD_ITERATIONS, which tells the scheme: 0 for Argon2id (whose cost is
// the server's), the iteration count of an old server's PBKDF2 hash.
struct Columns { QString salt; QString hash; qint64 iterations = 0; };
Columns toColumns(const Hash& h);
Hash fromColumns(const QString& salt, const QString& hash, qint64 iterations);

// One file per platform (libcrypto on Linux, CNG on Windows).
QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int length = 32);

// A fresh Argon2id hash with a random salt from the system generator.
Hash make(const QString& password);

// Recomputes and compares in constant time. A password that already passed
// against this very hash in this process is told by a keyed tag instead.
bool verify(const QString& password, const Hash& stored);

bool constantTimeEqual(const QByteArray& a, const QByteArray& b);

// Random text of upper-case letters and digits from the system generator.
QString randomToken(int length);

} // namespace embedded::password
