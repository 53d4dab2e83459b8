// Figures of a logon to the embedded server: the password checks alone (the
// user's and the role's), in the old servers' scheme (PBKDF2-HMAC-SHA-256,
// 20,000 iterations) and in Argon2id, and a whole connect as the module makes
// it (files checked and attached, logon, SET ROLE), median of 20 each.
//
//   build/bench/embedded/bench_logon [connects]
#include "Connection.h"
#include "EngineBackend.h"
#include "PasswordHash.h"
#include "Query.h"
#include "ServerContract.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace embedded;

namespace {

double medianMs(int runs, const std::function<void()>& f)
{
    std::vector<double> ms;
    QElapsedTimer t;
    for (int i = 0; i < runs; ++i) {
        t.start();
        f();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 20;
    const QString role = QStringLiteral("ROLEPASSWORD29CHARACTERSXYZ12");
    QTemporaryDir tmp;
    const QString dir = tmp.filePath(QStringLiteral("server"));
    createServer(dir, {{QStringLiteral("DEMO"), QStringLiteral("demo"), {1}}}, role);

    const QByteArray salt("0123456789abcdef");
    const password::Hash old{password::Scheme::Pbkdf2Sha256, salt, password::pbkdf2Sha256("demo", salt, password::kPbkdf2Iterations)};
    const password::Hash current = password::make(QStringLiteral("demo"));
    std::printf("Password checks per logon (user and role), median of %d:\n", runs);
    std::printf("  PBKDF2-HMAC-SHA-256, 20,000 iterations  %8.1f ms\n",
                medianMs(runs, [&] { password::verify(QStringLiteral("demo"), old); password::verify(QStringLiteral("demo"), old); }));
    std::printf("  Argon2id, 19 MiB, 2 passes              %8.1f ms\n",
                medianMs(runs, [&] { password::verify(QStringLiteral("demo"), current); password::verify(QStringLiteral("demo"), current); }));

    registerEngine();
    std::printf("Connect as the module does (files, logon, SET ROLE), median of %d: %.1f ms\n", runs, medianMs(runs, [&] {
        data::Connection c(QStringLiteral("bench"));
        c.setParam(QStringLiteral("Database"), dir);
        c.setParam(QStringLiteral("User_Name"), QStringLiteral("DEMO"));
        c.setParam(QStringLiteral("Password"), QStringLiteral("demo"));
        c.open();
        data::Query q(&c);
        q.setSql(QStringLiteral("SET ROLE KORVA_USER IDENTIFIED BY ") + role);
        q.execSql();
    }));
    return 0;
}
