#include "PasswordHash.h"

#include <QRandomGenerator>

#include <stdexcept>

namespace embedded::password {

Hash make(const QString& password, int iterations)
{
    Hash h;
    h.iterations = iterations;
    h.salt.resize(16);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(h.salt.data()), 4);
    h.digest = pbkdf2Sha256(password.toUtf8(), h.salt, iterations);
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
    if (stored.iterations <= 0 || stored.salt.isEmpty() || stored.digest.isEmpty())
        return false;
    const QByteArray d = pbkdf2Sha256(password.toUtf8(), stored.salt, stored.iterations, int(stored.digest.size()));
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
