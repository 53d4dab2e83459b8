// Figures of a logon to the embedded server: the password checks alone (the
// user's and the role's), in the old servers' scheme (PBKDF2-HMAC-SHA-256,
// 20,000 iterations) and in Argon2id, the first check of a hash and the
// remembered one a second session makes; and a whole connect as the module
// makes it (files checked and attached, logon, SET ROLE): the process's first,
// which pays both Argon2id checks, and the later ones, median of 20 each.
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

double elapsedMs(const std::function<void()>& f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

// `prepare` runs before each timed run, untimed.
double medianMs(int runs, const std::function<void()>& f, const std::function<void()>& prepare = {})
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        if (prepare)
            prepare();
        ms.push_back(elapsedMs(f));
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
    // A process remembers a check that succeeded: fresh hashes for each run
    // give the first check's cost, the one a process's first logon pays.
    password::Hash user, rolePassword;
    std::printf("  Argon2id, 19 MiB, 2 passes, first check %8.1f ms\n",
                medianMs(
                    runs, [&] { password::verify(QStringLiteral("demo"), user); password::verify(QStringLiteral("demo"), rolePassword); },
                    [&] { user = password::make(QStringLiteral("demo")); rolePassword = password::make(QStringLiteral("demo")); }));
    password::verify(QStringLiteral("demo"), current);
    std::printf("  Argon2id, remembered (second session)   %8.1f ms\n",
                medianMs(runs, [&] { password::verify(QStringLiteral("demo"), current); password::verify(QStringLiteral("demo"), current); }));

    registerEngine();
    const auto connect = [&] {
        data::Connection c(QStringLiteral("bench"));
        c.setParam(QStringLiteral("Database"), dir);
        c.setParam(QStringLiteral("User_Name"), QStringLiteral("DEMO"));
        c.setParam(QStringLiteral("Password"), QStringLiteral("demo"));
        c.open();
        data::Query q(&c);
        q.setSql(QStringLiteral("SET ROLE KORVA_USER IDENTIFIED BY ") + role);
        q.execSql();
    };
    std::printf("Connect as the module does (files, logon, SET ROLE):\n");
    std::printf("  the process's first                     %8.1f ms\n", elapsedMs(connect));
    std::printf("  later ones, median of %-3d               %8.1f ms\n", runs, medianMs(runs, connect));
    return 0;
}
