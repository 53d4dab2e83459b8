// The report form driven as a person would: show defaults, the line list's
// close-up rule, the list memos with their captions and searches, and the
// two buttons, with the modal windows answered by a timer.

#include "ChamberFixture.h"
#include "tests/support/ModalDriver.h"

#include "forms/U_Preview7.h"
#include "global/DialogosPesquisa.h"
#include "module/R81665_SE16149.h"
#include "global/U_Global_Library.h"
#include "platform/data/Query.h"
#include "platform/report/BandedReport.h"
#include "platform/report/PageModel.h"
#include "platform/widgets/DataSetModel.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/LookupComboBox.h"
#include "reports/camara_resfriamento/U_RMapeamentoCamaraResfriamentoV7.h"
#include "search/C_PesquisaGlobal7Report.h"

#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

namespace {

using Form = TF_RMapeamentoCamaraResfriamentoV7;

// Answers the next modal window with `act`, once it has appeared.
ModalDriver* g_driver = nullptr;
void whenModal(const std::function<bool(QWidget*)>& act)
{
    g_driver->then(act);
}

// What a message box said, after pressing its OK.
std::function<bool(QWidget*)> pressOk(QString* text)
{
    return [text](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box)
            return false;
        *text = box->text();
        box->button(QMessageBox::Ok)->click();
        return true;
    };
}

// The search dialog, once its rows are in: records the values it offers
// (first column after SEL), then ticks them all and presses OK, or cancels.
std::function<bool(QWidget*)> answerSearch(QStringList* offered, bool accept)
{
    const int searches = F_PesquisaGlobal7Report->searchCount();
    return [offered, accept, searches](QWidget* w) {
        auto* dialog = qobject_cast<TF_PesquisaGlobal7Report*>(w);
        if (!dialog || dialog->searchCount() <= searches)
            return false;
        for (int r = 0; r < dialog->model()->rowCount(); ++r)
            offered->append(dialog->model()->data(dialog->model()->index(r, 1), Qt::DisplayRole).toString());
        if (!accept) {
            dialog->B_Cancela->click();
            return true;
        }
        dialog->b_SelecionarTodos->click();
        dialog->B_OK->click();
        return true;
    };
}

QStringList keyValues(int key)
{
    data::Query q(&conexaoGlobal());
    q.setSql(QStringLiteral("SELECT NVL(CARACTER, TO_CHAR(NUMERO)) FROM KORVA.CLAUSULA_IN WHERE CHAVE = :k ORDER BY 1"));
    q.paramByName(QStringLiteral("k")).setAsInteger(key);
    q.open();
    QStringList values;
    for (const auto& row : q.rows())
        values << row[0].toString();
    return values;
}

} // namespace

class TestChamberForm : public QObject {
    Q_OBJECT
    std::unique_ptr<ChamberFixture> fx;
    std::unique_ptr<Form> form;
    std::unique_ptr<ModalDriver> driver;

private slots:
    void initTestCase()
    {
        fx = std::make_unique<ChamberFixture>();
        R81665_SE16149::startUp();
        DBSyncXE(nullptr, nullptr, fx->text().constData());
        driver = std::make_unique<ModalDriver>();
        g_driver = driver.get();
    }
    void init()
    {
        form = std::make_unique<Form>();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        form->activateWindow();
    }
    void cleanup() { form.reset(); }
    void cleanupTestCase() { LibExit(); }

    void defaultsOnShow()
    {
        QCOMPARE(form->cxDateEditDataAbate->date(), QDate::currentDate());
        // The session company's line first; boning lines are not listed.
        QCOMPARE(form->DBLookupComboBoxLinha->count(), 2);
        QCOMPARE(form->DBLookupComboBoxLinha->keyValue().toInt(), 10);
        QCOMPARE(form->DBLookupComboBoxLinha->currentText(), QStringLiteral("ABATE BOVINOS"));
        QVERIFY(form->imprimiDataEmissao());
        for (QLabel* l : {form->lblDestinos, form->txtLote, form->txtCamara})
            QCOMPARE(l->text(), QStringLiteral("<Todas>"));
        QVERIFY(form->chkExibirConformePara->isChecked());
        QVERIFY(!form->chkExibirAssinatura->isChecked());
        QCOMPARE(form->windowTitle(), QStringLiteral("R08 - Mapeamento de Câmaras de Resfriamento"));
    }

    void emissionDateFlagIsReadOnCloseUp()
    {
        form->DBLookupComboBoxLinha->setKeyValue(20.0);
        QVERIFY(form->imprimiDataEmissao());            // changed without the list closing: kept
        form->DBLookupComboBoxLinha->showPopup();
        form->DBLookupComboBoxLinha->hidePopup();
        QVERIFY(!form->imprimiDataEmissao());
        form->DBLookupComboBoxLinha->setKeyValue(10.0);
        form->DBLookupComboBoxLinha->showPopup();
        form->DBLookupComboBoxLinha->hidePopup();
        QVERIFY(form->imprimiDataEmissao());
    }

    void captionsFollowTheMemos_data()
    {
        QTest::addColumn<QString>("memo");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("caption");
        QTest::newRow("destinations, blank lines") << "edtDestinos" << " \n \n" << "<Todas>";
        QTest::newRow("destinations, a value") << "edtDestinos" << "UE" << "";
        QTest::newRow("lots emptied") << "edtLote" << "" << "<Todos>";
        QTest::newRow("lots, a value") << "edtLote" << "3" << "";
        QTest::newRow("chambers emptied") << "edtCamara" << "" << "<Todas>";
    }
    void captionsFollowTheMemos()
    {
        QFETCH(QString, memo);
        QFETCH(QString, text);
        QFETCH(QString, caption);
        auto* m = form->findChild<QPlainTextEdit*>(memo);
        QLabel* label = m == form->edtDestinos ? form->lblDestinos : m == form->edtLote ? form->txtLote : form->txtCamara;
        m->setFocus();
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(m, Qt::Key_Return, Qt::ControlModifier);    // a new line in a memo
            QTest::keyClicks(m, lines[i]);
        }
        QVERIFY(m->hasFocus());
        QTest::keyClick(m, Qt::Key_Return);     // Enter moves on, as Tab does
        QVERIFY(!m->hasFocus());
        QCOMPARE(m->toPlainText(), text);
        QCOMPARE(label->text(), caption);
    }

    void searchOffersNewValuesAndAppendsTheChosen()
    {
        form->edtDestinos->setFocus();
        QTest::keyClicks(form->edtDestinos, QStringLiteral("UE"));
        QStringList offered;
        whenModal(answerSearch(&offered, true));
        QTest::keyClick(form->edtDestinos, Qt::Key_F3);
        QTRY_VERIFY(driver->idle());
        QCOMPARE(offered, (QStringList{"CN", "MI"}));
        QCOMPARE(form->edtDestinos->toPlainText(), QStringLiteral("UE\nCN\nMI"));
        QCOMPARE(form->lblDestinos->text(), QString());
        QCOMPARE(form->focusWidget(), form->edtDestinos);
        QCOMPARE(keyValues(3), QStringList{"UE"});
    }

    // One F3 in a list, one search dialog: the key reaches the form's handler
    // once, whichever of its filters sees it first.
    void oneF3OpensTheSearchOnce_data()
    {
        QTest::addColumn<QString>("memo");
        QTest::newRow("destinations") << "edtDestinos";
        QTest::newRow("lots") << "edtLote";
        QTest::newRow("chambers") << "edtCamara";
    }
    void oneF3OpensTheSearchOnce()
    {
        QFETCH(QString, memo);
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Recursive call")));
        form->cxDateEditDataAbate->setDate(ChamberFixture::day());
        auto* m = form->findChild<QPlainTextEdit*>(memo);
        m->setFocus();
        const int before = F_PesquisaGlobal7Report->openCount();
        QStringList offered;
        whenModal(answerSearch(&offered, false));
        QTest::keyClick(m, Qt::Key_F3);
        QTRY_VERIFY(driver->idle());
        QTest::qWait(50);   // a second run would be queued behind the first
        QCOMPARE(F_PesquisaGlobal7Report->openCount(), before + 1);
        QVERIFY(!offered.isEmpty());
        QVERIFY(!F_PesquisaGlobal7Report->isVisible());
        QCOMPARE(m->toPlainText(), QString());
    }

    void cancelledSearchLeavesTheMemoAndRefillsTheKey()
    {
        form->edtDestinos->setPlainText(QStringLiteral("MI\n\nMI"));
        form->edtCamara->setFocus();
        QStringList offered;
        whenModal(answerSearch(&offered, false));
        form->b_pesquisaDestino->click();
        QCOMPARE(offered, (QStringList{"UE", "CN"}));
        QCOMPARE(form->edtDestinos->toPlainText(), QStringLiteral("MI\n\nMI"));
        QCOMPARE(form->focusWidget(), form->edtCamara);
        QCOMPARE(keyValues(3), (QStringList{"MI", "MI"}));
    }

    // A search that finds one value takes it at once, without waiting for OK.
    void singleFindingsAreTakenAtOnce_data()
    {
        QTest::addColumn<QString>("memo");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("key");
        QTest::addColumn<QStringList>("keyValues");
        // Lot 3 is of the day before; the chambers opened that day are 101 and 102.
        QTest::newRow("lots") << "edtLote" << "2\n2" << "2\n2\n1" << 4 << QStringList{"2", "2"};
        QTest::newRow("chambers") << "edtCamara" << "101" << "101\n102" << 1 << QStringList{"101"};
    }
    void singleFindingsAreTakenAtOnce()
    {
        QFETCH(QString, memo);
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(int, key);
        QFETCH(QStringList, keyValues);
        form->cxDateEditDataAbate->setDate(ChamberFixture::day());
        auto* m = form->findChild<QPlainTextEdit*>(memo);
        m->setPlainText(before);
        m->setFocus();
        QTest::keyClick(m, Qt::Key_F3);
        QTRY_COMPARE(m->toPlainText(), after);
        QCOMPARE(::keyValues(key), keyValues);
    }

    void searchesThatDoNotOpen_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("lots");
        QTest::addColumn<bool>("withDate");
        QTest::addColumn<QString>("message");
        QTest::newRow("lot search without a date") << "btnLote" << "" << false
                                                   << "Atenção! Informe a Data do Abate antes de informar o Lote. ";
        QTest::newRow("a lot line that is not a number") << "btnLote" << "7\nx7" << true << "'x7' is not a valid integer value";
    }
    void searchesThatDoNotOpen()
    {
        QFETCH(QString, button);
        QFETCH(QString, lots);
        QFETCH(bool, withDate);
        QFETCH(QString, message);
        form->edtLote->setPlainText(lots);
        if (!withDate)
            form->cxDateEditDataAbate->clear();
        QString said;
        whenModal(pressOk(&said));
        form->findChild<QToolButton*>(button)->click();
        QCOMPARE(said, message);
        QCOMPARE(form->edtLote->toPlainText(), lots);
    }

    void previewShowsTheReport()
    {
        form->cxDateEditDataAbate->setDate(ChamberFixture::day());
        int pages = 0;
        Form* f = form.get();
        whenModal([&pages, f](QWidget* w) {
            auto* preview = qobject_cast<TCF_Preview7*>(w);
            if (!preview || !preview->isExecuted())
                return false;
            pages = f->ppRel().document()->pageCount();
            preview->close();
            return true;
        });
        form->B_Visualiza->click();
        QCOMPARE(pages, 4);         // three chambers and the summary
        QVERIFY(!form->isRunning());
    }

    // A stored logo that does not decode: the report previews without it, a
    // warning says why once for the form, and the next request prints quietly.
    void logoThatDoesNotDecode_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray bmp = embedded::demo::withGraphicHeader(embedded::demo::logoBmp(1));
        QTest::newRow("not a bitmap") << QByteArray("GIF89a\x01\x00\x01\x00\x00\x00", 12);
        QTest::newRow("a bitmap cut short") << bmp.left(bmp.size() / 2);
        QTest::newRow("the graphic header over no bitmap") << bmp.left(8) + QByteArray(bmp.size() - 8, 'B');
    }
    void logoThatDoesNotDecode()
    {
        QFETCH(QByteArray, bytes);
        const auto storeLogo = [this](const QByteArray& b) {
            fx->exec(QStringLiteral("UPDATE KORVA_FIS.EMPRESA SET LOGOTIPO = X'%1' WHERE CODIGO_EMPRESA = 1")
                         .arg(QString::fromLatin1(b.toHex())));
        };
        storeLogo(bytes);
        form->cxDateEditDataAbate->setDate(ChamberFixture::day());
        for (int request = 1; request <= 2; ++request) {
            int pages = 0, logos = 0;
            Form* f = form.get();
            whenModal([&pages, &logos, f](QWidget* w) {
                auto* preview = qobject_cast<TCF_Preview7*>(w);
                if (!preview || !preview->isExecuted())
                    return false;
                const auto doc = f->ppRel().document();
                pages = doc->pageCount();
                for (int i = 0; i < pages; ++i)
                    for (const report::Primitive* p : report::findPrimitives(doc->page(i), QStringLiteral("ppImage2")))
                        logos += p->image() && !p->image()->isNull();
                preview->close();
                return true;
            });
            driver->messages.clear();
            form->B_Visualiza->click();
            QCOMPARE(pages, 4);
            QCOMPARE(logos, 0);
            if (request == 1) {
                QCOMPARE(driver->messages.size(), 1);
                QVERIFY2(driver->messages[0].contains(QStringLiteral("logotipo")), qPrintable(driver->messages[0]));
            } else {
                QCOMPARE(driver->messages, QStringList());
            }
            QVERIFY(!form->isRunning());
        }
        storeLogo(embedded::demo::withGraphicHeader(embedded::demo::logoBmp(1)));
    }

    void noDataSaysSo()
    {
        form->cxDateEditDataAbate->setDate(QDate(2026, 3, 7));
        QString said;
        whenModal(pressOk(&said));
        form->B_Visualiza->click();
        QCOMPARE(said, QStringLiteral("Nenhum Mapeamento Encontrado Nesta Data! "));
        QVERIFY(!form->isRunning());
    }
};

QTEST_MAIN(TestChamberForm)
#include "tst_camara_form.moc"
