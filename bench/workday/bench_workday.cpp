// A working day: many report requests in a row in one session on the demo
// day, as the module lives inside the ERP's process. Prints, after the first
// ten requests and then every twenty, the resident memory, the heap in use,
// the open file descriptors and the rows of KORVA.CLAUSULA_IN, and at the end
// how much each grew after the first ten requests.
// Usage: bench_workday [requests]   (default 200)
//
// A request here: the filters into CLAUSULA_IN (the key cleared first), the
// company logo, the server clock, and an R08-shaped report laid out as the
// preview does and written to a PDF that is then removed.

#include "db/ClausulaIn.h"
#include "db/DataHoraServidor.h"
#include "db/LogotipoEmpresa.h"
#include "module/R81665_SE16149.h"
#include "module/U_Global_Library.h"
#include "platform/data/Connection.h"
#include "platform/data/Query.h"
#include "DemoGenerator.h"
#include "DocumentWriter.h"
#include "SyntheticReport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <malloc.h>
#include <cstdio>

namespace {

struct Figures {
    double residentMb = 0;
    double heapMb = 0;
    int descriptors = 0;
    int clausulaRows = 0;
};

double residentMb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

int openDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size());
}

int clausulaRows(data::Connection& c)
{
    data::Query q(&c);
    q.setSql(QStringLiteral("SELECT COUNT(*) FROM KORVA.CLAUSULA_IN"));
    q.open();
    return q.rows().at(0).at(0).toInt();
}

Figures measure(data::Connection& c)
{
    malloc_trim(0);   // what is still in use, not what the allocator keeps for later
    const struct mallinfo2 m = mallinfo2();
    return {residentMb(), double(m.uordblks) / (1024.0 * 1024.0), openDescriptors(), clausulaRows(c)};
}

// One request of the day; `n` varies the filters from one to the next.
void request(data::Connection& c, int n, const QString& pdf)
{
    constexpr qint32 key = 1;
    db::LimpaClausulaIn(c, key);
    for (int i = 0; i < 5 + n % 7; ++i)
        db::InsereClausulaIn(c, key, db::Variante::integer(100 + i));
    const std::unique_ptr<QImage> logo = db::CarregaLogotipoEmpresa(c);
    (void)db::DataHoraServidor(c);
    auto rep = bench::makeSyntheticR08({400, 6, 4});
    auto doc = rep->generate();
    report::writePdf(*doc, pdf);
    QFile::remove(pdf);
}

void print(const char* when, const Figures& f)
{
    std::printf("%-16s %10.1f %10.2f %8d %12d\n", when, f.residentMb, f.heapMb, f.descriptors, f.clausulaRows);
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int requests = argc > 1 ? QByteArray(argv[1]).toInt() : 200;
    if (requests < 11) {
        std::fprintf(stderr, "bench_workday: give more than ten requests\n");
        return 1;
    }

    QTemporaryDir dir;
    const QString server = dir.filePath(QStringLiteral("demo"));
    embedded::demo::DemoOptions options;
    options.outDir = server;
    const embedded::demo::DemoSummary demo = embedded::demo::generate(options);
    qputenv("R08_SETTINGS", dir.filePath(QStringLiteral("none.ini")).toLocal8Bit());
    qputenv("R08_DRIVER", "EMBEDDED");
    qputenv("R08_SENHA_ROLE", demo.rolePassword.toUtf8());

    R81665_SE16149::startUp();
    const QByteArray text = "SERVER NAME=" + server.toLocal8Bit() + "\r\nUSER NAME=DEMO\r\nPASSWORD=demo\r\nDEFAULT COMPANY=1\r\n";
    DBSyncXE(nullptr, nullptr, text.constData());
    data::Connection& c = conexaoGlobal();
    const QString pdf = dir.filePath(QStringLiteral("r08.pdf"));

    std::printf("%-16s %10s %10s %8s %12s\n", "after request", "RSS MB", "heap MB", "fds", "CLAUSULA_IN");
    print("connected", measure(c));
    Figures first;
    for (int n = 1; n <= requests; ++n) {
        request(c, n, pdf);
        if (n == 10 || n % 20 == 0 || n == requests) {
            const Figures f = measure(c);
            print(QByteArray::number(n).constData(), f);
            if (n == 10)
                first = f;
            if (n == requests) {
                std::printf("\ngrowth after the first ten: RSS %+.1f MB, heap %+.2f MB, fds %+d; "
                            "CLAUSULA_IN holds %d rows, the last request put %d\n",
                            f.residentMb - first.residentMb, f.heapMb - first.heapMb, f.descriptors - first.descriptors,
                            f.clausulaRows, 5 + n % 7);
            }
        }
    }
    LibExit();
    return 0;
}
