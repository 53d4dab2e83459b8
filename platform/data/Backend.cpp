#include "Backend.h"

#include "DatabaseError.h"
#include "QtSqlBackend.h"

#include <QMutex>
#include <array>

namespace data {

int ConnectionParams::indexOf(const QString& name) const
{
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].first.compare(name, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

QString ConnectionParams::value(const QString& name) const
{
    const int i = indexOf(name);
    return i < 0 ? QString() : m_entries[i].second;
}

bool ConnectionParams::set(const QString& name, const QString& value)
{
    const int i = indexOf(name);
    if (i >= 0 && m_entries[i].second == value) return false;
    if (i >= 0) m_entries[i].second = value;
    else m_entries.emplace_back(name, value);
    return true;
}

bool ConnectionParams::remove(const QString& name)
{
    const int i = indexOf(name);
    if (i < 0) return false;
    m_entries.erase(m_entries.begin() + i);
    return true;
}

namespace {

QMutex factoriesMutex;

// By Driver's value.
std::array<BackendFactory, 3>& factories()
{
    static std::array<BackendFactory, 3> f{BackendFactory(), makeOciBackend, makeOdbcBackend};
    return f;
}

} // namespace

void registerBackend(Driver driver, BackendFactory factory)
{
    QMutexLocker lock(&factoriesMutex);
    factories()[size_t(driver)] = std::move(factory);
}

std::unique_ptr<Backend> createBackend(Driver driver)
{
    BackendFactory factory;
    {
        QMutexLocker lock(&factoriesMutex);
        factory = factories()[size_t(driver)];
    }
    if (!factory)
        throw DatabaseError(QStringLiteral("This program holds no embedded database engine; use QOCI or QODBC"));
    return factory();
}

} // namespace data
