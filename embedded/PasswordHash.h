#pragma once
// Salted, iterated password hashes for the catalogue (PBKDF2 with HMAC-SHA-256,
// derived by OpenSSL's libcrypto).

#include <QByteArray>
#include <QString>

namespace embedded::password {

constexpr int kDefaultIterations = 20000;

struct Hash {
    QByteArray salt;      // raw bytes
    QByteArray digest;    // raw bytes, 32
    int iterations = kDefaultIterations;
};

QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int length = 32);

// A fresh random salt from the system generator.
Hash make(const QString& password, int iterations = kDefaultIterations);

// Recomputes and compares in constant time.
bool verify(const QString& password, const Hash& stored);

bool constantTimeEqual(const QByteArray& a, const QByteArray& b);

// Random text of upper-case letters and digits from the system generator.
QString randomToken(int length);

} // namespace embedded::password
