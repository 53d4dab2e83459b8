// The report printed as a user prints it, on a real print queue: "&Imprime"
// on the form and "Imprime" in the preview, the print dialog answered with a
// printer, copies and a page range; "erp-host --print" from a scheduled job.
// Each job is read back: the options the scheduler kept, the document it
// took, and the file the PDF printer printed. Then the queue's faults: a
// printer refusing jobs, a stopped queue, a queue removed while the dialog
// was open.

#include "ChamberFixture.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/PrintQueue.h"
#include "tests/support/PreviewParts.h"
#include "forms/U_Preview7.h"
#include "module/R81665_SE16149.h"
#include "platform/app/Error.h"
#include "platform/report/BandedReport.h"
#include "platform/report/PageModel.h"
#include "platform/widgets/DateEdit.h"
#include "reports/camara_resfriamento/U_RMapeamentoCamaraResfriamentoV7.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QLabel>
#include <QPrintDialog>
#include <QProcess>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

using Form = TF_RMapeamentoCamaraResfriamentoV7;

const QString kQueue = QStringLiteral("R08-PDF");           // the module's Printer setting
const QString kOther = QStringLiteral("R08-PDF-2");         // chosen in the dialog
const QString kFaulty = QStringLiteral("R08-PDF-FALHA");    // the queue the faults happen to

// What the user does in the print dialog.
struct DialogChoice {
    QString printer;        // empty: the one the dialog offers
    int copies = 1;
    int from = 0, to = 0;   // 0: every page
    bool collate = true;
    std::function<void()> beforeOk;
};

// Answers the print dialog with `c`.
ModalDriver::Action answerPrintDialog(const DialogChoice& c, QString* offered)
{
    return [c, offered](QWidget* w) {
        auto* dialog = qobject_cast<QPrintDialog*>(w);
        if (!dialog)
            return false;
        auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
        if (offered && printers)
            *offered = printers->currentText();
        if (!c.printer.isEmpty() && printers)
            printers->setCurrentIndex(printers->findText(c.printer));
        dialog->findChild<QSpinBox*>(QStringLiteral("copies"))->setValue(c.copies);
        dialog->findChild<QCheckBox*>(QStringLiteral("collate"))->setChecked(c.collate);
        if (c.from > 0) {
            dialog->findChild<QRadioButton*>(QStringLiteral("printRange"))->setChecked(true);
            dialog->findChild<QSpinBox*>(QStringLiteral("from"))->setValue(c.from);
            dialog->findChild<QSpinBox*>(QStringLiteral("to"))->setValue(c.to);
        }
        if (c.beforeOk)
            c.beforeOk();
        dialog->accept();
        return true;
    };
}

QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of page `page` (1-based) of a PDF file.
QString pageText(const QString& pdf, int page)
{
    const QString n = QString::number(page);
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-f"), n, QStringLiteral("-l"), n, pdf, QStringLiteral("-")});
}

int pageCount(const QString& pdf)
{
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// What marks a page of the report: its chamber's header, or the summary's title.
QString marker(const report::Document& doc, int page)
{
    for (const char* element : {"ppDBTextCamara", "ppLabelResumo1"})
        for (const report::Primitive* p : report::findPrimitives(doc.page(page), QString::fromLatin1(element)))
            if (!p->text.isEmpty())
                return p->text;
    return {};
}

} // namespace

class TestCamaraPrint : public QObject {
    Q_OBJECT

    std::unique_ptr<PrintQueue> queue;
    std::unique_ptr<ChamberFixture> fx;
    std::unique_ptr<ModalDriver> driver;
    std::unique_ptr<Form> form;

    // Runs the request from the form or from its preview, the dialog
    // answered with `c`; returns the job the queue took (0: none).
    int print(bool fromPreview, const DialogChoice& c, QString* status, QString* offered = nullptr)
    {
        Form* f = form.get();
        if (fromPreview) {
            driver->then([f, status](QWidget* w) {
                auto* preview = qobject_cast<TCF_Preview7*>(w);
                if (!preview || !preview->isExecuted())
                    return false;
                PreviewParts(*preview).B_Imprime->click();
                *status = PreviewParts(*preview).L_Status->text();
                preview->close();
                return true;
            });
        }
        driver->then(answerPrintDialog(c, offered));
        (fromPreview ? form->B_Visualiza : form->B_Imprime)->click();
        if (!fromPreview)
            *status = f->ppRel().lastPrintJob().status();
        return f->ppRel().lastPrintJob().job;
    }

private slots:
    void initTestCase()
    {
        queue = std::make_unique<PrintQueue>(QStringList{kQueue, kOther, kFaulty});
        QVERIFY2(queue->error().isEmpty(),
                 qPrintable(QStringLiteral("no print system for the print tests: ") + queue->error()));
        qputenv("R08_PRINTER", kQueue.toUtf8());
        fx = std::make_unique<ChamberFixture>();
        R81665_SE16149::startUp();
        DBSyncXE(nullptr, nullptr, fx->text().constData());
        driver = std::make_unique<ModalDriver>();
    }
    void init()
    {
        form = std::make_unique<Form>();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        form->cxDateEditDataAbate->setDate(ChamberFixture::day());
        driver->messages.clear();
    }
    void cleanup()
    {
        form.reset();
        // A fault's queue mended even when its test failed half-way.
        // (lpadmin -E adds it again, enabled and accepting.)
        if (queue && queue->error().isEmpty()) {
            queue->cancelAll(kFaulty);
            queue->addQueue(kFaulty);
        }
    }
    void cleanupTestCase()
    {
        if (fx)
            LibExit();
        driver.reset();
        queue.reset();
    }

    // What the user chose, and what the job must show: the choices as the
    // job's options, the whole report as its document, and the range printed
    // as many times as the copies asked.
    void printRequests_data()
    {
        QTest::addColumn<bool>("fromPreview");
        QTest::addColumn<QString>("printer");
        QTest::addColumn<int>("copies");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<bool>("collate");
        QTest::addColumn<QString>("printedOn");
        QTest::addColumn<QString>("range");     // the job's page-ranges; empty: every page
        QTest::addColumn<int>("pages");         // of one copy
        // Collated copies are made as pages of the job; loose copies are left
        // to the printer's own counter, which a PDF file cannot show.
        QTest::addColumn<int>("printedPages");
        QTest::newRow("&Imprime: the whole day on the configured printer")
            << false << "" << 1 << 0 << 0 << true << kQueue << "" << 4 << 4;
        QTest::newRow("&Imprime: pages 2 to 3, two collated copies")
            << false << "" << 2 << 2 << 3 << true << kQueue << "2-3" << 2 << 4;
        QTest::newRow("preview: the last page on another printer, three loose copies")
            << true << kOther << 3 << 4 << 4 << false << kOther << "4-4" << 1 << 1;
        QTest::newRow("preview: from page 3 on, a range past the end")
            << true << "" << 1 << 3 << 9 << true << kQueue << "3-4" << 2 << 2;
    }
    void printRequests()
    {
        QFETCH(bool, fromPreview);
        QFETCH(QString, printer);
        QFETCH(int, copies);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(bool, collate);
        QFETCH(QString, printedOn);
        QFETCH(QString, range);
        QFETCH(int, pages);
        QFETCH(int, printedPages);
        DialogChoice c{printer, copies, from, to, collate, {}};
        QString status, offered;
        const int job = print(fromPreview, c, &status, &offered);
        QCOMPARE(offered, kQueue);                  // the dialog starts on the module's printer
        QVERIFY2(job > 0, qPrintable(driver->messages.join(QLatin1Char('\n'))));
        QCOMPARE(driver->messages, QStringList());
        QCOMPARE(status, QStringLiteral("Trabalho %1 enviado à impressora \"%2\" (%3 página(s))")
                             .arg(job).arg(printedOn).arg(pages));
        QCOMPARE(PrintQueue::jobAttribute(job, "job-printer-uri").section(QLatin1Char('/'), -1), printedOn);
        QCOMPARE(PrintQueue::jobAttribute(job, "copies"), QString::number(copies));
        QCOMPARE(PrintQueue::jobAttribute(job, "page-ranges"), range);
        QCOMPARE(PrintQueue::jobAttribute(job, "multiple-document-handling"),
                 collate ? QStringLiteral("separate-documents-collated-copies")
                         : QStringLiteral("separate-documents-uncollated-copies"));

        // The scheduler got the report as the export writes it, every page.
        const std::shared_ptr<report::Document> doc = form->ppRel().document();
        QCOMPARE(doc->pageCount(), 4);
        const QString sent = queue->document(job);
        QCOMPARE(pageCount(sent), 4);
        for (int page = 1; page <= 4; ++page)
            QVERIFY2(pageText(sent, page).contains(marker(*doc, page - 1)), qPrintable(pageText(sent, page)));
        // The printer printed the range, as many times as the copies asked.
        QString why;
        const QString pdf = queue->waitForOutput(job, &why);
        QVERIFY2(!pdf.isEmpty(), qPrintable(why));
        QCOMPARE(pageCount(pdf), printedPages);
    }

    // Each fault: a message naming the printer, no job left behind where the
    // queue refused it, and the same form prints the next request.
    void queueFaults_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("jobQueued");
        QTest::newRow("printer refusing jobs")
            << "refuse" << "A impressora \"R08-PDF-FALHA\" não está aceitando trabalhos de impressão" << false;
        QTest::newRow("stopped queue")
            << "stop" << "A impressora \"R08-PDF-FALHA\" está parada: o trabalho" << true;
        QTest::newRow("queue removed between the dialog and the job")
            << "remove" << "A impressora \"R08-PDF-FALHA\" não foi encontrada." << false;
    }
    void queueFaults()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        QFETCH(bool, jobQueued);
        DialogChoice c;
        c.printer = kFaulty;
        if (fault == u"refuse")
            QCOMPARE(queue->refuseJobs(kFaulty, QStringLiteral("sem papel")), QString());
        else if (fault == u"stop")
            QCOMPARE(queue->stop(kFaulty), QString());
        else
            c.beforeOk = [this] { QCOMPARE(queue->removeQueue(kFaulty), QString()); };
        QString status;
        const int job = print(false, c, &status);
        QCOMPARE(driver->messages.size(), 1);
        QVERIFY2(driver->messages[0].startsWith(message), qPrintable(driver->messages[0]));
        QVERIFY(!form->isRunning());
        if (jobQueued) {
            QVERIFY(job > 0);
            QCOMPARE(PrintQueue::jobAttribute(job, "job-state").toInt(), int(IPP_JSTATE_PENDING));
            QVERIFY2(driver->messages[0].contains(QString::number(job)), qPrintable(driver->messages[0]));
        } else {
            QCOMPARE(job, 0);
        }
        // The queue mended, the next request prints.
        if (fault == u"refuse")
            QCOMPARE(queue->acceptJobs(kFaulty), QString());
        else if (fault == u"stop")
            QCOMPARE(queue->cancelAll(kFaulty) + queue->start(kFaulty), QString());
        else
            QCOMPARE(queue->addQueue(kFaulty), QString());
        driver->messages.clear();
        const int next = print(false, DialogChoice{kFaulty}, &status);
        QVERIFY2(next > 0, qPrintable(driver->messages.join(QLatin1Char('\n'))));
        QString why;
        const QString pdf = queue->waitForOutput(next, &why);
        QVERIFY2(!pdf.isEmpty(), qPrintable(why));
        QCOMPARE(pageCount(pdf), 4);
    }

    // "erp-host --print" from a scheduled job: the printer, the job and the
    // page count once the print system took it; a refused request exits as
    // the PDF export does (2), a day without a map with 3.
    void headlessPrint_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said");      // a line of its output
        QTest::addColumn<int>("firstPage");     // what the job printed (0: nothing)
        QTest::addColumn<int>("lastPage");
        QTest::newRow("the configured printer, every page")
            << QStringList{} << 0 << "erp-host: printer R08-PDF, job %1 (4 pages)" << 1 << 4;
        QTest::newRow("a printer named, copies and a range")
            << QStringList{"--printer", kOther, "--copies", "2", "--pages", "2-3"} << 0
            << "erp-host: printer R08-PDF-2, job %1 (2 pages, 2 copies)" << 2 << 3;
        QTest::newRow("a single page") << QStringList{"--pages", "4"} << 0
                                       << "erp-host: printer R08-PDF, job %1 (1 page)" << 4 << 4;
        QTest::newRow("a printer that does not exist")
            << QStringList{"--printer", "Impressora-Inexistente-R08"} << 2
            << "A impressora \"Impressora-Inexistente-R08\" não foi encontrada." << 0 << 0;
        QTest::newRow("pages past the end") << QStringList{"--pages", "7-9"} << 2
                                            << "As páginas 7 a 9 não existem no relatório, que tem 4 página(s)." << 0 << 0;
        QTest::newRow("a day without a map") << QStringList{"--date", "07/03/2026"} << 3
                                             << "Nenhum Mapeamento Encontrado Nesta Data!" << 0 << 0;
        QTest::newRow("copies not a number") << QStringList{"--copies", "duas"} << 1
                                             << "--copies needs a whole number from 1" << 0 << 0;
    }
    void headlessPrint()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, said);
        QFETCH(int, firstPage);
        QFETCH(int, lastPage);
        QStringList all{QStringLiteral("--server"), fx->server, QStringLiteral("--user"), QStringLiteral("OPERADOR"),
                        QStringLiteral("--company"), QStringLiteral("1"), QStringLiteral("--print"),
                        QStringLiteral("--line"), QStringLiteral("10")};
        if (!args.contains(QStringLiteral("--date")))
            all << QStringLiteral("--date") << ChamberFixture::day().toString(QStringLiteral("dd/MM/yyyy"));
        all << args;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ERP_PASSWORD"), QStringLiteral("Segredo1"));
        QProcess host;
        host.setProcessEnvironment(env);
        host.setProcessChannelMode(QProcess::MergedChannels);
        host.start(QStringLiteral(ERP_HOST), all);
        QVERIFY(host.waitForFinished(120000));
        const QString out = QString::fromUtf8(host.readAll());
        QCOMPARE(host.exitCode(), exitCode);
        if (firstPage == 0) {
            QVERIFY2(out.contains(said), qPrintable(out));
            QVERIFY2(!out.contains(QStringLiteral(", job ")), qPrintable(out));
            return;
        }
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral(", job (\\d+) ")).match(out);
        QVERIFY2(m.hasMatch(), qPrintable(out));
        const int job = m.captured(1).toInt();
        QVERIFY2(out.contains(said.arg(job)), qPrintable(out));
        const int copies = args.contains(QStringLiteral("--copies")) ? args[args.indexOf(QStringLiteral("--copies")) + 1].toInt() : 1;
        QCOMPARE(PrintQueue::jobAttribute(job, "copies"), QString::number(copies));
        QCOMPARE(PrintQueue::jobAttribute(job, "page-ranges"),
                 firstPage == 1 && lastPage == 4 ? QString() : QStringLiteral("%1-%2").arg(firstPage).arg(lastPage));
        QCOMPARE(pageCount(queue->document(job)), 4);
        QString why;
        const QString pdf = queue->waitForOutput(job, &why);
        QVERIFY2(!pdf.isEmpty(), qPrintable(why));
        QCOMPARE(pageCount(pdf), (lastPage - firstPage + 1) * copies);
    }

    // One form's outputs in turn. The ones without a window leave nothing
    // behind that changes the next (a window's request still shows its
    // message), and the PDF and the print without a dialog say where their
    // time went in the file R08_TIMINGS names (the benchmarks read it).
    void outputsInTurn()
    {
        QTemporaryDir dir;
        const QString timings = dir.filePath(QStringLiteral("timings.tsv"));
        const QByteArray timingsBefore = qgetenv("R08_TIMINGS");
        qputenv("R08_TIMINGS", timings.toUtf8());
        // Step -> how many times, as the last output wrote them.
        const auto steps = [&timings] {
            QMap<QString, int> counts;
            QFile f(timings);
            if (f.open(QIODevice::ReadOnly | QIODevice::Text))
                for (const QByteArray& line : f.readAll().split('\n'))
                    if (const QList<QByteArray> cells = line.split('\t'); cells.size() == 3)
                        counts[QString::fromUtf8(cells[0])] += cells[1].toInt();
            f.remove();
            return counts;
        };
        const QString layout = QStringLiteral("layout (statements included)");
        const QString printJob = QStringLiteral("print job (until the print system took it)");

        QCOMPARE(form->ExportaPDF(dir.filePath(QStringLiteral("mapa.pdf"))), 4);
        QMap<QString, int> s = steps();
        QCOMPARE(s.value(layout), 1);
        QCOMPARE(s.value(QStringLiteral("PDF")), 1);
        QVERIFY(!s.contains(printJob));

        report::PrintOptions choice;
        choice.printer = kOther;
        const report::PrintedJob printed = form->Imprime(choice);
        QVERIFY(printed.job > 0);
        QCOMPARE(printed.printer, kOther);
        QCOMPARE(printed.pages, 4);
        s = steps();
        QCOMPARE(s.value(layout), 1);
        QCOMPARE(s.value(printJob), 1);
        QVERIFY(!s.contains(QStringLiteral("PDF")));

        const QString xlsx = dir.filePath(QStringLiteral("mapa.xlsx"));
        form->ExportaPlanilha(xlsx);
        QVERIFY(QFileInfo(xlsx).size() > 0);
        steps();

        // A day without a map: an exception without a window, a message in one.
        form->cxDateEditDataAbate->setDate(QDate(2026, 3, 7));
        QVERIFY_THROWS_EXCEPTION(app::NothingToReport, form->ExportaPDF(dir.filePath(QStringLiteral("vazio.pdf"))));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("vazio.pdf"))));
        form->B_Visualiza->click();
        QCOMPARE(driver->messages, QStringList{QStringLiteral("Nenhum Mapeamento Encontrado Nesta Data! ")});
        QVERIFY(!form->isRunning());
        qputenv("R08_TIMINGS", timingsBefore);
        if (timingsBefore.isNull())
            qunsetenv("R08_TIMINGS");
    }
};

QTEST_MAIN(TestCamaraPrint)
#include "tst_camara_print.moc"
