// InsereClausulaIn of n values into one key, then LimpaClausulaIn of it, on
// an embedded server made for the run. Prints time per value.
// Usage: bench_db [n]   (default 10000)

#include "db/ClausulaIn.h"
#include "module/R81665_SE16149.h"
#include "global/U_Global_Library.h"
#include "platform/data/Connection.h"
#include "platform/data/Query.h"
#include "embedded/ServerContract.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int n = argc > 1 ? QByteArray(argv[1]).toInt() : 10000;
    if (n <= 0) {
        std::fprintf(stderr, "bench_db: the count must be a positive whole number\n");
        return 1;
    }

    QTemporaryDir dir;
    const QString server = dir.filePath(QStringLiteral("server"));
    embedded::createServer(server, {{QStringLiteral("BENCH"), QStringLiteral("bench"), {1}}}, QStringLiteral("BENCHROLE"));
    qputenv("R08_SETTINGS", dir.filePath(QStringLiteral("none.ini")).toLocal8Bit());
    qputenv("R08_DRIVER", "EMBEDDED");
    qputenv("R08_SENHA_ROLE", "BENCHROLE");

    R81665_SE16149::startUp();
    const QByteArray text = "SERVER NAME=" + server.toLocal8Bit() + "\r\nUSER NAME=BENCH\r\nPASSWORD=bench\r\nDEFAULT COMPANY=1\r\n";
    DBSyncXE(nullptr, nullptr, text.constData());

    QElapsedTimer t;
    t.start();
    for (int i = 0; i < n; ++i)
        db::InsereClausulaIn(conexaoGlobal(), 4, db::Variante::integer(i));
    const qint64 insertNs = t.nsecsElapsed();

    data::Query count(Global_Library->DBXConnection.get());
    count.setSql(QStringLiteral("SELECT COUNT(*) FROM KORVA.CLAUSULA_IN WHERE CHAVE = 4"));
    count.open();
    const int rows = count.rows().at(0).at(0).toInt();
    count.close();

    t.restart();
    db::LimpaClausulaIn(conexaoGlobal(), 4);
    const qint64 deleteNs = t.nsecsElapsed();

    std::printf("InsereClausulaIn: %d values (%d rows) in %.1f ms, %.1f us per value\n",
                n, rows, insertNs / 1e6, insertNs / 1e3 / n);
    std::printf("LimpaClausulaIn:  %d rows in %.2f ms, %.3f us per value\n",
                rows, deleteNs / 1e6, deleteNs / 1e3 / n);
    LibExit();
    return rows == n ? 0 : 2;
}
