// The single-result lookup dialog: its two styles, ROWID hidden, title click
// sorting that keeps the search condition.
#include "C_PesquisaGlobal7.h"
#include "tests/support/ModalDriver.h"
#include "SearchFixture.h"

#include "platform/widgets/DBGrid.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

using Dialog = TF_PesquisaGlobal7;

namespace {

// Drives the dialog with simulated keys and clicks while its Open() is running. A test queues its
// steps through whenShown(), calls Open(), and the last step accepts or cancels so that Open()
// returns; what the steps saw is kept in locals and mostly compared afterwards. The server fixture
// is built once and shared, while the dialog and its driver are new for every test. This statement
// is the common input: it has no ORDER BY, and its first column is the one the dialog hides.
const QString kDestinos = QStringLiteral(
    "select d.id_destino_abate \"ROWID\", d.sigla \"Destino\", d.descricao \"Descrição\" "
    "from korva_pec.destino_abate d where d.ativo = 1");

// Display texts of one grid column from top to bottom. The index starts at 0 and counts hidden
// columns, so for kDestinos 1 is Destino and 2 is Descrição.
QStringList column(Dialog& d, int c)
{
    QStringList out;
    QAbstractItemModel* m = d.grid->model();
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->index(r, c).data().toString();
    return out;
}

} // namespace

class TestPesquisaGlobal : public QObject {
    Q_OBJECT
private slots:
    // One server folder serves the whole run, since the tests query it and change nothing in it.
    void initTestCase() { fixture = std::make_unique<SearchFixture>(); }
    void init()
    {
        dialog = std::make_unique<Dialog>(nullptr, fixture->connection.get());
        driver = std::make_unique<ModalDriver>();
    }
    // The driver goes first because its queued steps refer to the dialog.
    void cleanup()
    {
        driver.reset();
        dialog.reset();
    }

    // Turns a plain action into a driver step that holds back while another modal widget, such as
    // an error box, is in front. The action is copied into the step, but the locals it captures by
    // reference must live until Open() returns.
    ModalDriver::Action whenShown(std::function<void()> act)
    {
        return [this, act](QWidget* modal) {
            if (modal != dialog.get())
                return false;
            act();
            return true;
        };
    }

    void openingRunsNoSearchAndHidesRowid()
    {
        QStringList codes, fields;
        bool rowidHidden = false;
        // Starts at -1 so that a step that never ran cannot pass for the expected 0.
        int searches = -1;
        bool focusInBox = false;
        driver->then(whenShown([&] {
            focusInBox = dialog->Word_Search->hasFocus();
            codes = column(*dialog, 1);
            rowidHidden = dialog->grid->isColumnHidden(0);
            for (int i = 0; i < dialog->searchField->count(); ++i)
                fields << dialog->searchField->itemText(i);
            searches = dialog->searchCount();
            QTest::keyClick(dialog.get(), Qt::Key_Escape);
        }));
        const QVariant result = dialog->Open(kDestinos, 2, 3, 3, pgWordSearch, QStringLiteral(" Destino "));
        QVERIFY(result.isNull());
        QCOMPARE(searches, 0);
        QVERIFY(focusInBox);
        // RUS is inactive and filtered out by the statement. EU was inserted before the other two,
        // so this order shows the rows sorted by Destino.
        QCOMPARE(codes, (QStringList{"CHN", "DAV", "EU"}));
        QVERIFY(rowidHidden);
        QCOMPARE(fields, (QStringList{"Destino", "Descrição"}));
    }

    void numbersAlignRightAndTheLastColumnFillsTheGrid()
    {
        Qt::Alignment text, number;
        int lastRight = -1, viewport = -1;
        driver->then(whenShown([&] {
            QAbstractItemModel* m = dialog->grid->model();
            text = Qt::Alignment(m->index(0, 0).data(Qt::TextAlignmentRole).toInt());
            number = Qt::Alignment(m->index(0, 1).data(Qt::TextAlignmentRole).toInt());
            QHeaderView* header = dialog->grid->horizontalHeader();
            // The section's left edge plus its width is its right edge: a column starting at 100
            // and 300 wide ends at 400, which must be the viewport's width. This statement has no
            // ROWID, so section 1 is the last.
            lastRight = header->sectionViewportPosition(1) + header->sectionSize(1);
            viewport = dialog->grid->viewport()->width();
            dialog->B_Cancela->click();
        }));
        dialog->Open(QStringLiteral("select d.sigla \"Destino\", d.prioridade \"Prioridade\" "
                                    "from korva_pec.destino_abate d"),
                     1, 1, 3, pgWordSearch, {});
        QVERIFY(text & Qt::AlignLeft);
        QVERIFY(number & Qt::AlignRight);
        QCOMPARE(lastRight, viewport);
    }

    void wordSearchWithOneRowAcceptsAndReturnsTheValue()
    {
        driver->then(whenShown([&] {
            // No field name is passed to Open(), yet the box starts on the third column of the
            // statement.
            QCOMPARE(dialog->searchField->currentText(), QStringLiteral("Descrição"));
            // Lower case on purpose: it still has to find UNIÃO EUROPÉIA, the one match, whose id
            // is 1. With a single row left, Return both searches and accepts.
            QTest::keyClicks(dialog->Word_Search, QStringLiteral("europ"));
            QTest::keyClick(dialog->Word_Search, Qt::Key_Return);
        }));
        // ResultField 1 is the hidden ROWID column; it still counts.
        const QVariant result = dialog->Open(kDestinos, 1, 3, 3, pgWordSearch, {});
        QCOMPARE(result.toInt(), 1);
    }

    void singleStyleHasNoSearchAndEnterTakesTheCurrentRow()
    {
        bool panelHidden = false, menuOff = false, focusInGrid = false;
        driver->then(whenShown([&] {
            focusInGrid = dialog->grid->hasFocus();
            // isHidden() asks whether the widget itself was hidden, whatever the state of its
            // parents.
            panelHidden = dialog->searchPanel->isHidden() && dialog->B_Localiza->isHidden();
            menuOff = !dialog->searchAction->isEnabled();
            // The rows stand as CHN, DAV, EU with the first one current, so one step down reaches
            // DAV, and result field 2 returns its code.
            QTest::keyClick(dialog->grid, Qt::Key_Down);
            QTest::keyClick(dialog->grid, Qt::Key_Return);
        }));
        const QVariant result = dialog->Open(kDestinos, 2, 2, 3, pgSingle, QStringLiteral("Destino"));
        QVERIFY(panelHidden);
        QVERIFY(focusInGrid);
        QVERIFY(menuOff);
        QCOMPARE(result.toString(), QStringLiteral("DAV"));
    }

    void titleClickKeepsTheSearchCondition()
    {
        QStringList beforeSort, afterSort;
        QString statement;
        driver->then(whenShown([&] {
            // A letter that all three active rows contain, so the search does not narrow to one
            // row and the dialog stays open for the title click.
            QTest::keyClicks(dialog->Word_Search, QStringLiteral("i"));
            QTest::keyClick(dialog->Word_Search, Qt::Key_F3);
            beforeSort = column(*dialog, 2);
            QHeaderView* header = dialog->grid->horizontalHeader();
            // A point 5 pixels inside the Destino title, in the coordinates of the header's
            // viewport, which is the widget that receives the mouse events.
            const QPoint title(header->sectionViewportPosition(1) + 5, header->height() / 2);
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, title);
            afterSort = column(*dialog, 1);
            statement = dialog->statementText();
            dialog->B_Cancela->click();
        }));
        const QVariant result = dialog->Open(kDestinos, 2, 3, 3, pgWordSearch, QStringLiteral("Descrição"));
        QVERIFY(result.isNull());
        // "i" in upper case: UNIÃO EUROPÉIA, CHINA, FRIGORÍFICO D'AVILA.
        QCOMPARE(beforeSort.size(), 3);
        QCOMPARE(afterSort, (QStringList{"CHN", "DAV", "EU"}));
        // The searched text stays a bound parameter, and the condition is still on Descrição after
        // sorting by Destino.
        QVERIFY(statement.contains(QStringLiteral("WHERE Upper(\"Descrição\") LIKE :VALOR_PESQUISA")));
        QVERIFY(statement.endsWith(QStringLiteral("/* Clausula ORDER BY */\nORDER BY \"Destino\"")));
    }

    void searchErrorIsShownAndTheDialogStaysOpen()
    {
        bool open = false;
        driver->then(whenShown([&] {
            dialog->searchField->setCurrentIndex(-1);   // no field chosen
            QTest::keyClicks(dialog->Word_Search, QStringLiteral("x"));
            QTest::keyClick(dialog->Word_Search, Qt::Key_F3);   // error box, answered by the driver
        }));
        // Runs after the error box has gone, and finds the dialog in front again if the failed
        // search left it open.
        driver->then(whenShown([&] {
            open = dialog->isVisible();
            dialog->B_Cancela->click();
        }));
        QVERIFY(dialog->Open(kDestinos, 2, 2, 3, pgWordSearch, {}).isNull());
        QVERIFY(open);
        QCOMPARE(driver->messages.size(), 1);
    }

    void openErrorsReachTheCaller()
    {
        // No step is queued: the exception leaves Open() before there is a dialog to close.
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 dialog->Open(QStringLiteral("select x from korva_pec.nao_existe"), 1, 1, 3,
                                              pgWordSearch, {}));
    }

    void predicadoWritesTheValueAsALiteral()
    {
        // The value is trimmed, its quote doubled and the percent signs put inside the literal. A
        // comparison quotes its value as well, so 10 becomes '10'.
        QCOMPARE(dialog->Predicado(QStringLiteral("Contendo"), QStringLiteral(" O'Brien ")),
                 QStringLiteral("LIKE '%O''Brien%'"));
        QCOMPARE(dialog->Predicado(QStringLiteral(">="), QStringLiteral("10")), QStringLiteral(">= '10'"));
    }

private:
    // Declared first and so destroyed last, after the dialog that was given its connection.
    std::unique_ptr<SearchFixture> fixture;
    std::unique_ptr<Dialog> dialog;
    std::unique_ptr<ModalDriver> driver;
};

QTEST_MAIN(TestPesquisaGlobal)
#include "tst_pesquisa_global.moc"
