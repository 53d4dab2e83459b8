// A working day: many report requests in a row in one session on the demo
// day, as the module lives inside the ERP's process. Prints, after the first
// request, the tenth and then every twenty, the resident memory, the heap in use,
// the open file descriptors and the rows of KORVA.CLAUSULA_IN, and at the end
// how much each grew after the first ten requests, and whether CLAUSULA_IN
// holds only what the last request put there.
// Usage: bench_workday [requests]   (default 200)
//
// A request here: the report form opened as the ERP opens it, on the demo
// day's first line, with a destination list that changes from one request to
// the next; "&Visualiza" with the preview generated to its last page and
// closed; then the export to a PDF that is then removed; the form closed.

#include "forms/U_Preview7.h"
#include "module/R81665_SE16149.h"
#include "global/U_Global_Library.h"
#include "platform/data/Connection.h"
#include "platform/data/Query.h"
#include "platform/report/BandedReport.h"
#include "platform/report/PageModel.h"
#include "platform/widgets/DateEdit.h"
#include "reports/camara_resfriamento/U_RMapeamentoCamaraResfriamentoV7.h"
#include "tests/support/ModalDriver.h"
#include "DemoGenerator.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QTemporaryDir>

#include <malloc.h>
#include <cstdio>
#include <stdexcept>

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

// CLAUSULA_IN as "key: values" lines, in order.
QStringList clausulaIn(data::Connection& c)
{
    data::Query q(&c);
    q.setSql(QStringLiteral("SELECT CHAVE, NVL(CARACTER, TO_CHAR(NUMERO)) FROM KORVA.CLAUSULA_IN ORDER BY 1, 2"));
    q.open();
    QStringList out;
    for (const auto& row : q.rows())
        out << row[0].toString() + QStringLiteral(": ") + row[1].toString();
    return out;
}

Figures measure(data::Connection& c)
{
    malloc_trim(0);   // what is still in use, not what the allocator keeps for later
    const struct mallinfo2 m = mallinfo2();
    return {residentMb(), double(m.uordblks) / (1024.0 * 1024.0), openDescriptors(), clausulaRows(c)};
}

// The destination list of request n: every demo destination, repeated one
// to three times, so the key's rows change while the report stays the same.
QString destinos(const QStringList& codes, int n)
{
    QStringList lines;
    for (int i = 0; i <= n % 3; ++i)
        lines << codes;
    return lines.join(QLatin1Char('\n'));
}

// One request of the day; returns the pages exported.
int request(ModalDriver& driver, const QDate& day, const QString& lista, const QString& pdf)
{
    TF_RMapeamentoCamaraResfriamentoV7 form;
    form.show();
    form.cxDateEditDataAbate->setDate(day);
    form.edtDestinos->setPlainText(lista);
    bool previewed = false;
    driver.then([&previewed, &form](QWidget* w) {
        auto* preview = qobject_cast<TCF_Preview7*>(w);
        const auto doc = form.ppRel().document();
        if (!preview || !preview->isExecuted() || !doc || !doc->isComplete())
            return false;
        previewed = true;
        preview->close();
        return true;
    });
    form.B_Visualiza->click();
    if (!previewed)
        throw std::runtime_error("the preview did not show the report");
    const int pages = form.ExportaPDF(pdf);
    QFile::remove(pdf);
    form.close();
    return pages;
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
    QStringList codes;
    {
        data::Query q(&c);
        q.setSql(QStringLiteral("SELECT SIGLA FROM KORVA_PEC.DESTINO_ABATE ORDER BY 1"));
        q.open();
        for (const auto& row : q.rows())
            codes << row[0].toString();
    }
    ModalDriver driver;   // closes each preview once its last page is out

    std::printf("%-16s %10s %10s %8s %12s\n", "after request", "RSS MB", "heap MB", "fds", "CLAUSULA_IN");
    const Figures start = measure(c);
    print("connected", start);
    Figures first;
    QStringList sameListEarlier[3];   // CLAUSULA_IN after the first request of each list
    int pages = 0;
    for (int n = 1; n <= requests; ++n) {
        pages = request(driver, demo.lastDay, destinos(codes, n), pdf);
        if (n <= 3)
            sameListEarlier[n % 3] = clausulaIn(c);
        if (n == 1 || n == 10 || n % 20 == 0 || n == requests) {
            const Figures f = measure(c);
            print(QByteArray::number(n).constData(), f);
            if (n == 10)
                first = f;
            if (n == requests) {
                const bool onlyLast = clausulaIn(c) == sameListEarlier[n % 3];
                std::printf("\n%d requests on %s, %d pages each (preview and export)\n"
                            "growth after the first ten: RSS %+.1f MB, heap %+.2f MB, fds %+d\n"
                            "file descriptors: %d at start, %d at the end\n"
                            "CLAUSULA_IN: %d rows, %s\n",
                            requests, qPrintable(demo.lastDay.toString(QStringLiteral("dd/MM/yyyy"))), pages,
                            f.residentMb - first.residentMb, f.heapMb - first.heapMb, f.descriptors - first.descriptors,
                            start.descriptors, f.descriptors, f.clausulaRows,
                            onlyLast ? "only what the last request put there"
                                     : "NOT what the last request put there (rows left from earlier requests)");
                if (!onlyLast)
                    return 1;
            }
        }
    }
    LibExit();
    return 0;
}
