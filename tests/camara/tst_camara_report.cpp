// The cooling-chamber map end to end on the embedded engine: the form's
// request with a PDF file as the device, checked on the page model.

#include "ChamberFixture.h"
#include "ReportRun.h"

#include "module/R81665_SE16149.h"
#include "platform/data/ReadAhead.h"
#include "reports/camara_resfriamento/ChamberMap.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QToolButton>
#include <QTest>

namespace {
const QString kCamara1 = QStringLiteral("1 - CÂMARA 01");
const QString kCamara2 = QStringLiteral("2 - CÂMARA 02");
const QString kCamara3 = QStringLiteral("3 - CÂMARA 03");

QStringList sectionHeaders(const ReportRun& r) { return r.texts(QStringLiteral("ppDBTextCamara")); }

// Everything printed, page by page, but the print time.
QStringList printed(const ReportRun& r)
{
    QStringList all;
    for (int i = 0; i < r.doc->pageCount(); ++i)
        for (const report::Primitive& p : r.doc->page(i).items)
            if (p.elementName() != QLatin1String("ppSystemVariable2"))
                all << QStringLiteral("%1|%2|%3|%4").arg(i).arg(p.elementName(), p.text).arg(QColor(p.fill()).name());
    return all;
}

// Statements run ahead on a second session or not, for one scope.
class ReadAheadSwitch {
public:
    explicit ReadAheadSwitch(bool on) : m_before(qgetenv("R08_READ_AHEAD")), m_was(qEnvironmentVariableIsSet("R08_READ_AHEAD"))
    {
        if (on)
            qunsetenv("R08_READ_AHEAD");
        else
            qputenv("R08_READ_AHEAD", "0");
    }
    ~ReadAheadSwitch()
    {
        if (m_was)
            qputenv("R08_READ_AHEAD", m_before);
        else
            qunsetenv("R08_READ_AHEAD");
    }

private:
    QByteArray m_before;
    bool m_was;
};

// A fault put on the plant's server and taken back: a schema file moved
// away or overwritten, every file locked by another writer, a view dropped,
// a table renamed.
class ServerFault {
public:
    ServerFault(const ChamberFixture& fx, const QString& fault) : m_fx(fx), m_fault(fault)
    {
        const QString name = fault.section(QLatin1Char(' '), 1);
        m_file = QDir(fx.server).filePath(name);
        m_kept = m_file + QStringLiteral(".kept");
    }
    ~ServerFault() { mendIt(); }

    void breakIt()
    {
        m_broken = true;
        if (m_fault.startsWith(QLatin1String("remove"))) {
            QVERIFY(QFile::rename(m_file, m_kept));
        } else if (m_fault.startsWith(QLatin1String("damage"))) {
            QVERIFY(QFile::copy(m_file, m_kept));
            QFile f(m_file);
            QVERIFY(f.open(QIODevice::ReadWrite));
            f.write(QByteArray(int(f.size()), '\x5a'));
        } else if (m_fault == QLatin1String("lock")) {
            m_lock = embedded::openServerFiles(m_fx.server);
            m_lock->exec(QStringLiteral("BEGIN EXCLUSIVE"));
        } else if (m_fault == QLatin1String("drop view")) {
            m_fx.exec(QStringLiteral("DROP VIEW KORVA_PEC.V_DESCRICAO_PONTO_CONTROLE"));
        } else if (m_fault == QLatin1String("rename table")) {
            m_fx.exec(QStringLiteral("ALTER TABLE KORVA_MAT.CAMARA RENAME TO CAMARA_FORA"));
        }
    }
    void mendIt()
    {
        if (!m_broken)
            return;
        m_broken = false;
        if (m_fault.startsWith(QLatin1String("remove")) || m_fault.startsWith(QLatin1String("damage"))) {
            QFile::remove(m_file);
            QFile::rename(m_kept, m_file);
        } else if (m_fault == QLatin1String("lock")) {
            m_lock->exec(QStringLiteral("ROLLBACK"));
            m_lock.reset();
        } else if (m_fault == QLatin1String("drop view")) {
            m_fx.exec(QStringLiteral("CREATE VIEW KORVA_PEC.V_DESCRICAO_PONTO_CONTROLE AS "
                                     "SELECT PONTO_CONTROLE, DESCRICAO, ORDEM FROM PONTO_CONTROLE"));
        } else if (m_fault == QLatin1String("rename table")) {
            m_fx.exec(QStringLiteral("ALTER TABLE KORVA_MAT.CAMARA_FORA RENAME TO CAMARA"));
        }
    }

private:
    const ChamberFixture& m_fx;
    QString m_fault, m_file, m_kept;
    bool m_broken = false;
    std::unique_ptr<embedded::sql::Db> m_lock;
};
}

class TestChamberReport : public QObject {
    Q_OBJECT
    std::unique_ptr<ChamberFixture> fx;
    QTemporaryDir out;

    ReportRun run(const ReportChoice& c = {}, const std::function<void(TF_RMapeamentoCamaraResfriamentoV7&)>& before = {})
    {
        return ReportRun::make(c, out, before);
    }

private slots:
    void initTestCase()
    {
        fx = std::make_unique<ChamberFixture>();
        R81665_SE16149::startUp();
        DBSyncXE(nullptr, nullptr, fx->text().constData());
    }
    void cleanupTestCase() { LibExit(); }

    void sidesFollowBandMode_data()
    {
        QTest::addColumn<double>("line");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("band mode: A and B rows") << 10.0 << QStringList{"1/1/A", "1/1/B", "1/2/A", "2/3/A", "2/3/B"};
        QTest::newRow("no band mode: one AB row") << 20.0 << QStringList{"1/1/AB"};
    }
    void sidesFollowBandMode()
    {
        QFETCH(double, line);
        QFETCH(QStringList, rows);
        ReportChoice c;
        c.line = line;
        const ReportRun r = run(c);
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        QCOMPARE(r.gridRows(kCamara1), rows);
    }

    void eachSideHangsInTheChamberOfItsAddress()
    {
        const ReportRun r = run();
        QCOMPARE(r.gridRows(kCamara2), QStringList{"1/2/B"});
        QCOMPARE(r.texts(r.sectionPages(kCamara2).first(), QStringLiteral("ppDBTextTotalCamara")), QStringList{"1"});
    }

    void chambersInOrderEachOnANewPage()
    {
        const ReportRun r = run();
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        // Closed chambers by closing time; those still open (or never opened) as if closed now.
        QCOMPARE(sectionHeaders(r), (QStringList{kCamara1, kCamara2, kCamara3}));
        const int p1 = r.sectionPages(kCamara1).first(), p2 = r.sectionPages(kCamara2).first(), p3 = r.sectionPages(kCamara3).first();
        QVERIFY(p1 < p2 && p2 < p3);
        QVERIFY(r.summaryPage() > r.sectionPages(kCamara3).last());
        QCOMPARE(r.pages, r.doc->pageCount());
        QCOMPARE(r.texts(p1, QStringLiteral("ppDBTextMaturacao")), QStringList{"SEM MATURAÇÃO"});
        QCOMPARE(r.texts(p1, QStringLiteral("ppDBTextFechamento")), QStringList{"06/03/2026 08:00:00"});
        QCOMPARE(r.texts(p2, QStringLiteral("ppDBTextMaturacao")), QStringList{"MATURAÇÃO"});
        // No opening record: its section all the same, without a closing date.
        QCOMPARE(r.texts(p3, QStringLiteral("ppDBTextMaturacao")), QStringList{"SEM MATURAÇÃO"});
        QVERIFY(r.texts(p3, QStringLiteral("ppDBTextFechamento")).join(QString()).isEmpty());
        // One outline node per chamber, then the summary's, each with its pages.
        QCOMPARE(int(r.doc->outline().size()), 4);
        QCOMPARE(r.doc->outline()[2].title, kCamara3);
        QCOMPARE(r.doc->outline()[2].page, p3);
        QCOMPARE(r.doc->outline()[3].title, QStringLiteral("Resumo"));
        QCOMPARE(r.doc->outline()[3].page, r.summaryPage());
        QCOMPARE(r.doc->outline()[3].children.back().page, r.doc->pageCount() - 1);
    }

    void lotsOfTwoDatesShareOneSection()
    {
        const ReportRun r = run();
        QCOMPARE(sectionHeaders(r).count(kCamara3), 1);
        // Carcass 4 (lot of the day before, no classification result) is in the
        // grid, once, but adds no lot to the lot list.
        QCOMPARE(r.gridRows(kCamara3), (QStringList{"2/5/A", "2/5/B", "3/4/A", "3/4/B"}));
        const int page = r.sectionPages(kCamara3).first();
        QCOMPARE(r.texts(page, QStringLiteral("ppDBTextLote")), QStringList{"2"});
        QCOMPARE(r.texts(page, QStringLiteral("ppDBTextTotalCamara")), QStringList{"4"});
    }

    void greaseRenderingRowIsRedAndTheNextWhite()
    {
        const ReportRun r = run();
        const report::Page& page = r.doc->page(r.sectionPages(kCamara1).first());
        const auto boxes = report::findPrimitives(page, QStringLiteral("ppShape45"));
        const auto status = report::findPrimitives(page, QStringLiteral("ppDBText4"));
        QCOMPARE(int(boxes.size()), 5);
        QCOMPARE(int(status.size()), 5);
        for (int i = 0; i < 5; ++i) {
            const bool rendering = i == 3;      // carcass 3, side A
            QCOMPARE(QColor(boxes[size_t(i)]->fill()), rendering ? QColor(Qt::red) : QColor(Qt::white));
            QCOMPARE(QColor(status[size_t(i)]->color()), rendering ? QColor(Qt::white) : QColor(Qt::black));
        }
        QCOMPARE(status[3]->text, QStringLiteral("GRAXARIA - CONDENAÇÃO TOTAL"));
        QCOMPARE(status[4]->text, QStringLiteral("CN, MI"));     // its pH is over the UE limit
        QCOMPARE(status[0]->text, QStringLiteral("UE, CN, MI"));
    }

    void filters_data()
    {
        QTest::addColumn<double>("line");
        QTest::addColumn<QString>("destinos");
        QTest::addColumn<QString>("lotes");
        QTest::addColumn<QStringList>("sections");
        QTest::addColumn<QStringList>("rows");      // every grid row, section after section
        QTest::addColumn<QString>("destinoText");
        QTest::addColumn<QString>("loteText");
        QTest::newRow("lot 2") << 10.0 << "" << "2" << QStringList{kCamara1, kCamara3}
                               << QStringList{"2/3/A", "2/3/B", "2/5/A", "2/5/B"} << "<Todas>" << "2";
        QTest::newRow("same lot twice, blank lines skipped") << 10.0 << "" << "2\n\n 2" << QStringList{kCamara1, kCamara3}
                                                             << QStringList{"2/3/A", "2/3/B", "2/5/A", "2/5/B"} << "<Todas>"
                                                             << "2,  2";
        QTest::newRow("destination MI") << 10.0 << "MI" << "" << QStringList{kCamara2, kCamara3}
                                        << QStringList{"1/2/B", "2/5/A"} << "MI" << "<Todas>";
        // The B-side branch finds the lot's destination: a section whose grid is empty.
        QTest::newRow("no band mode, destination of the lot") << 20.0 << "MI" << "" << QStringList{kCamara1} << QStringList{}
                                                              << "MI" << "<Todas>";
    }
    void filters()
    {
        QFETCH(double, line);
        QFETCH(QString, destinos);
        QFETCH(QString, lotes);
        QFETCH(QStringList, sections);
        QFETCH(QStringList, rows);
        QFETCH(QString, destinoText);
        QFETCH(QString, loteText);
        ReportChoice c;
        c.line = line;
        c.destinos = destinos;
        c.lotes = lotes;
        const ReportRun r = run(c);
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        QCOMPARE(sectionHeaders(r), sections);
        QStringList all;
        for (const QString& s : sections)
            all << r.gridRows(s);
        QCOMPARE(all, rows);
        QCOMPARE(r.texts(0, QStringLiteral("pplblProcedencia")), QStringList{destinoText});
        QCOMPARE(r.texts(0, QStringLiteral("pplblLote")), QStringList{loteText});
    }

    void chosenChambersInTheHeader_data()
    {
        QTest::addColumn<QString>("camaras");
        QTest::addColumn<QStringList>("sections");
        QTest::addColumn<QString>("header");
        QTest::newRow("none chosen") << "" << QStringList{kCamara1, kCamara2, kCamara3} << "<Todas>";
        QTest::newRow("two chosen") << "101\n103" << QStringList{kCamara1, kCamara3} << "101,103";
        QStringList many{QStringLiteral("101")};
        for (int i = 0; i < 60; ++i)
            many << QString::number(5000 + i);
        QTest::newRow("cut at 160") << many.join(QLatin1Char('\n')) << QStringList{kCamara1} << many.join(QLatin1Char(',')).left(160);
    }
    void chosenChambersInTheHeader()
    {
        QFETCH(QString, camaras);
        QFETCH(QStringList, sections);
        QFETCH(QString, header);
        ReportChoice c;
        c.camaras = camaras;
        const ReportRun r = run(c);
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        QCOMPARE(sectionHeaders(r), sections);
        QCOMPARE(r.texts(0, QStringLiteral("ppDBTextFiltroCamara")), QStringList{header});
    }

    void summaryTotalsAndLegends()
    {
        const ReportRun r = run();
        const int page = r.summaryPage();
        QVERIFY(page > 0);
        // Carcass 5's A side is disqualified: one in "Desclassificadas".
        QCOMPARE(r.texts(page, QStringLiteral("ppDBCalc4")), QStringList{"10"});
        QCOMPARE(r.texts(page, QStringLiteral("ppDBCalc5")), QStringList{"1"});
        QCOMPARE(r.texts(page, QStringLiteral("ppDBCalc6")), QStringList{"9"});
        QCOMPARE(r.texts(page, QStringLiteral("ppChildReport2Descricao")), (QStringList{"3 - CONTUSÃO", "12 - ABSCESSO"}));
        QStringList destinations = r.texts(page, QStringLiteral("ppChildReport6Descricao"));
        destinations.sort();
        QCOMPARE(destinations, (QStringList{"CN - CHINA", "MI - MERCADO INTERNO", "UE - UNIÃO EUROPEIA"}));
    }

    void emissionDateFollowsTheLinesCompany_data()
    {
        QTest::addColumn<double>("line");
        QTest::addColumn<bool>("shown");
        QTest::newRow("company that prints it") << 10.0 << true;
        QTest::newRow("company that does not") << 20.0 << false;
    }
    void emissionDateFollowsTheLinesCompany()
    {
        QFETCH(double, line);
        QFETCH(bool, shown);
        ReportChoice c;
        c.line = line;
        const ReportRun r = run(c);
        QVERIFY(r.doc->pageCount() >= 2);
        for (int i = 0; i < r.doc->pageCount(); ++i) {
            QCOMPARE(r.texts(i, QStringLiteral("ppLabel40")).size(), qsizetype(shown ? 1 : 0));
            QCOMPARE(r.texts(i, QStringLiteral("ppSystemVariable2")).size(), qsizetype(shown ? 1 : 0));
            QCOMPARE(r.texts(i, QStringLiteral("ppDBTextUsuario")), QStringList{"OPERADOR"});
        }
    }

    void totalPerLot()
    {
        const ReportRun r = run();
        QCOMPARE(r.texts(r.sectionPages(kCamara1).first(), QStringLiteral("ppDBCalc1")), (QStringList{"3", "2"}));
        QCOMPARE(r.count(QStringLiteral("ppLabelTotalLote")), 5);    // every lot of every section
    }

    void largeLotCountHasThousandsSeparator()
    {
        // 1,200 head of one lot in chamber 1 on another day.
        fx->exec(QStringLiteral(
            "INSERT INTO KORVA_PEC.LOTE_ABATE(ID_LOTE_ABATE, ID_ORDEM_COMPRA_GADO, SEQUENCIA, DATA, ID_DESTINO_ABATE) "
            "VALUES (50, 1, 7, '2026-03-09 00:00:00', 1);"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600) "
            "INSERT INTO KORVA_PEC.REGISTRO_ABATE(ID_REGISTRO_ABATE, CODIGO_EMPRESA, ID_LOTE_ABATE, DATA_ABATE, SEQUENCIA_ABATE, "
            "RESULTADO_CLASSIFICACAO, ID_TIPIFICACAO, ID_TIPIFICACAO_B, ID_ENDERECO_ALMOXARIFADO) "
            "SELECT 1000 + i, 1, 50, '2026-03-09 00:00:00', i, 'EX', 1, 1, 1 FROM n;"));
        ReportChoice c;
        c.date = QDate(2026, 3, 9);
        const ReportRun r = run(c);
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        const QString expected = QLocale().toString(1200);
        QVERIFY(expected.size() == 5);      // a separator between the thousands
        QCOMPARE(r.texts(QStringLiteral("ppDBCalc1")), QStringList{expected});
        QCOMPARE(r.texts(QStringLiteral("ppDBTextTotalCamara")), QStringList{expected});
    }

    void options_data()
    {
        QTest::addColumn<bool>("conformePara");
        QTest::addColumn<bool>("assinaturas");
        QTest::newRow("defaults") << true << false;
        QTest::newRow("signatures, no Conforme Para") << false << true;
    }
    void options()
    {
        QFETCH(bool, conformePara);
        QFETCH(bool, assinaturas);
        ReportChoice c;
        c.conformePara = conformePara;
        c.assinaturas = assinaturas;
        const ReportRun r = run(c);
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        const int n = conformePara ? 1 : 0;
        // Header cells, boxes and texts of both grids, the summary's total cell and the lot totals.
        QCOMPARE(r.count(QStringLiteral("ppLabelGrade7")) > 0, conformePara);
        QCOMPARE(r.count(QStringLiteral("ppShape45")), 10 * n);
        QCOMPARE(r.count(QStringLiteral("ppDBText4")), 10 * n);
        QCOMPARE(r.count(QStringLiteral("ppDBCalc1")), 5 * n);
        QCOMPARE(r.count(QStringLiteral("ppLabelResumo3")), n);
        QCOMPARE(r.count(QStringLiteral("ppShapeTotalConformePara")), n);
        QCOMPARE(r.count(QStringLiteral("ppDBMemoResumo3")) > 0, conformePara);
        QCOMPARE(r.count(QStringLiteral("ppDBMemoResumo4")) > 0, true);
        QCOMPARE(r.count(QStringLiteral("ppLabelInspetor")), assinaturas ? 1 : 0);
        QCOMPARE(r.count(QStringLiteral("ppLabelSupervisor")), assinaturas ? 1 : 0);
    }

    void requestsThatPrintNothing_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("destinos");
        QTest::addColumn<QString>("lotes");
        QTest::addColumn<QString>("camaras");
        QTest::addColumn<QString>("message");
        const QDate d(2026, 3, 5);
        QStringList many;
        for (int i = 0; i < 500; ++i)
            many << QStringLiteral("X%1").arg(i);
        QTest::newRow("no slaughter that day") << QDate(2026, 3, 7) << "" << "" << "" << "Nenhum Mapeamento Encontrado Nesta Data! ";
        QTest::newRow("no date") << QDate() << "" << "" << "" << "Nenhum Mapeamento Encontrado Nesta Data! ";
        QTest::newRow("500 unknown destinations") << d << many.join(QLatin1Char('\n')) << "" << ""
                                                  << "Nenhum Mapeamento Encontrado Nesta Data! ";
        QTest::newRow("lot not a number") << d << "" << "1x" << "" << "'1x' is not a valid integer value";
        QTest::newRow("lot with a trailing blank") << d << "" << "12 " << "" << "'12 ' is not a valid integer value";
        QTest::newRow("chamber not a number") << d << "" << "" << "101\nC-3" << "'C-3' is not a valid integer value";
    }
    void requestsThatPrintNothing()
    {
        QFETCH(QDate, date);
        QFETCH(QString, destinos);
        QFETCH(QString, lotes);
        QFETCH(QString, camaras);
        QFETCH(QString, message);
        ReportChoice c;
        c.date = date;
        c.destinos = destinos;
        c.lotes = lotes;
        c.camaras = camaras;
        const ReportRun r = run(c);
        QCOMPARE(r.error, message);
        QVERIFY(!QFile::exists(r.pdf));
        // The form stays usable: the next request prints.
        const ReportRun next = ReportRun::make({}, out);
        QVERIFY2(next.error.isEmpty(), qPrintable(next.error));
        QVERIFY(QFile::exists(next.pdf));
    }

    // The database failing under a request, before it (a server file gone or
    // damaged after connect) or once a page is out (a lock held by another
    // writer, a statement that no longer runs): the message names what
    // failed, no file is written, and the next request prints.
    void databaseFailsDuringARequest_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("afterPage");    // -1: before the request
        QTest::addColumn<QString>("named");    // the message says this
        const QString pec = QDir(fx->server).filePath(QStringLiteral("KORVA_PEC.db"));
        QTest::newRow("schema file removed after connect") << "remove KORVA_PEC.db" << -1 << pec;
        QTest::newRow("schema file damaged after connect") << "damage KORVA_PEC.db" << -1 << pec;
        QTest::newRow("locked by another writer in the chamber step") << "lock" << 0 << "in use by another program";
        // The second chamber's statements read the control points' view; the summary reads the chambers.
        QTest::newRow("a view gone after the first chamber") << "drop view" << 0 << "V_DESCRICAO_PONTO_CONTROLE";
        QTest::newRow("a statement failing in the summary step") << "rename table" << 1 << "CAMARA";
    }
    void databaseFailsDuringARequest()
    {
        QFETCH(QString, fault);
        QFETCH(int, afterPage);
        QFETCH(QString, named);
        // Read ahead, the statements could finish before the fault comes.
        const ReadAheadSwitch noReadAhead(false);
        ServerFault f(*fx, fault);
        bool broken = false;
        const ReportRun r = run({}, [&](TF_RMapeamentoCamaraResfriamentoV7& form) {
            if (afterPage < 0) {
                broken = true;
                f.breakIt();
                return;
            }
            connect(&form.ppRel(), &report::Report::documentStarted, this, [&, this](report::Document* doc) {
                connect(doc, &report::Document::pageAdded, this, [&](int index) {
                    if (index == afterPage && !broken) {
                        broken = true;
                        f.breakIt();
                    }
                });
            });
        });
        f.mendIt();
        QVERIFY(broken);
        QVERIFY2(r.error.contains(named), qPrintable(r.error));
        QVERIFY(!QFile::exists(r.pdf));
        const ReportRun next = ReportRun::make({}, out);
        QVERIFY2(next.error.isEmpty(), qPrintable(next.error));
        QCOMPARE(sectionHeaders(next), (QStringList{kCamara1, kCamara2, kCamara3}));
    }

    // The device refusing the report: a PDF path that cannot be written, a
    // printer that is not installed. The message names the path or the
    // printer, nothing is written, and the same form prints the next request.
    void deviceRefusesTheReport_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("target");   // under the output folder, or the printer's name
        QDir(out.path()).mkpath(QStringLiteral("uma-pasta"));
        QFile blocker(out.filePath(QStringLiteral("um-arquivo")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        QTest::newRow("PDF in a folder that does not exist") << "PDF" << "sem-pasta/r08.pdf";
        QTest::newRow("PDF path naming a folder") << "PDF" << "uma-pasta";
        QTest::newRow("PDF under a file") << "PDF" << "um-arquivo/r08.pdf";
        QTest::newRow("printer not installed") << "Printer" << "Impressora-Inexistente-R08";
    }
    void deviceRefusesTheReport()
    {
        QFETCH(QString, device);
        QFETCH(QString, target);
        ReportRun r = run();
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        TF_RMapeamentoCamaraResfriamentoV7& form = *r.form;
        QString error;
        const QString pdf = out.filePath(target);
        const QByteArray printerBefore = qgetenv("R08_PRINTER");
        try {
            if (device == QLatin1String("PDF")) {
                form.ExportaPDF(pdf);
            } else {
                qputenv("R08_PRINTER", target.toUtf8());
                form.B_ImprimeClick(form.B_Imprime);
            }
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        qputenv("R08_PRINTER", printerBefore);
        if (device == QLatin1String("PDF")) {
            QVERIFY2(error.contains(QDir::toNativeSeparators(pdf)) || error.contains(pdf), qPrintable(error));
            QVERIFY(!QFileInfo(pdf).isFile());
        } else {
            QVERIFY2(error.contains(target), qPrintable(error));
        }
        QVERIFY(form.ExportaPDF(out.filePath(QStringLiteral("depois.pdf"))) > 0);
    }

    // The chamber and summary statements read on a second session, with the
    // request's lists copied there, print what the report's own session reads.
    void readAheadPrintsTheSame_data()
    {
        QTest::addColumn<double>("line");
        QTest::addColumn<QString>("destinos");
        QTest::addColumn<QString>("lotes");
        QTest::addColumn<QString>("camaras");
        QTest::newRow("whole day") << 10.0 << "" << "" << "";
        QTest::newRow("destination and lot lists") << 10.0 << "MI\nUE" << "2" << "";
        QTest::newRow("chosen chambers") << 10.0 << "" << "" << "101\n103";
        QTest::newRow("no band mode") << 20.0 << "MI" << "" << "";
    }
    void readAheadPrintsTheSame()
    {
        QFETCH(double, line);
        QFETCH(QString, destinos);
        QFETCH(QString, lotes);
        QFETCH(QString, camaras);
        ReportChoice c;
        c.line = line;
        c.destinos = destinos;
        c.lotes = lotes;
        c.camaras = camaras;
        QStringList alone;
        {
            const ReadAheadSwitch off(false);
            const ReportRun r = run(c);
            QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
            alone = printed(r);
        }
        const ReadAheadSwitch on(true);
        int readAhead = -1;
        // The worker is let finish before the first chamber asks: every
        // chamber and the summary come from the second session.
        const ReportRun r = run(c, [&](TF_RMapeamentoCamaraResfriamentoV7& form) {
            connect(&form.ppRel(), &report::Report::documentStarted, this, [&form, &readAhead] {
                if (data::ReadAhead* ahead = form.map().data.leituraAntecipada())
                    readAhead = ahead->waitUntilDone();
            });
        });
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        QVERIFY(readAhead > 0);
        QCOMPARE(printed(r), alone);
    }

    void everyGenerationPrintsTheSame()
    {
        ReportRun r = run();
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        const QStringList first = printed(r);
        r.pages = r.form->ExportaPDF(out.filePath(QStringLiteral("again.pdf")));
        r.doc = r.form->ppRel().document();
        QCOMPARE(printed(r), first);
        // The logo, loaded once for the form, is on every page.
        for (int i = 0; i < r.doc->pageCount(); ++i) {
            const auto logo = report::findPrimitives(r.doc->page(i), QStringLiteral("ppImage2"));
            QCOMPARE(int(logo.size()), 1);
            QVERIFY(logo[0]->image() && !logo[0]->image()->isNull());
        }
    }
};

QTEST_MAIN(TestChamberReport)
#include "tst_camara_report.moc"
