// The multi-select lookup dialog driven as a person would: real clicks and
// keys, a timer acting on the modal dialog.
#include "C_PesquisaGlobal7Report.h"
#include "tests/support/ModalDriver.h"
#include "SearchFixture.h"

#include "platform/data/ClientDataSet.h"
#include "platform/widgets/DataSetModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using Dialog = TF_PesquisaGlobal7Report;

namespace {

// The rectangle is in viewport coordinates, so the point has to be sent to view->viewport() and
// not to the view, whose own origin also covers the headers.
QPoint cellCentre(QTableView* view, int row, int column)
{
    return view->visualRect(view->model()->index(row, column)).center();
}

// Clicks the check box drawn inside the cell, not the middle of the cell. The style decides where
// that box sits, so its position is asked from the style instead of being assumed.
void tick(QTableView* view, int row)
{
    const QModelIndex index = view->model()->index(row, Dialog::grdColunSelecionado);
    QStyleOptionViewItem option;
    // initFrom supplies palette, font and direction but also sets rect to the whole viewport; the
    // next line must come after it to narrow the rect to the cell.
    option.initFrom(view->viewport());
    option.rect = view->visualRect(index);
    // Without this flag the style lays out an item that has no check box, and the rectangle asked
    // for below would have no usable centre.
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, box.center());
}

// What a double click delivers to a widget: press, release, press, double click, release.
void doubleClick(QWidget* w, QPoint at)
{
    QTest::mousePress(w, Qt::LeftButton, {}, at);
    QTest::mouseRelease(w, Qt::LeftButton, {}, at);
    QTest::mousePress(w, Qt::LeftButton, {}, at);
    QTest::mouseDClick(w, Qt::LeftButton, {}, at);
    QTest::mouseRelease(w, Qt::LeftButton, {}, at);
}

// Counts through the view's own model, so the number is what the grid shows.
int rows(Dialog& d)
{
    return d.grid->model()->rowCount();
}

// The tick state as text: "1" for a ticked row, "0" for an unticked one.
QString sel(Dialog& d, int row)
{
    return d.model()->text(row, QStringLiteral("SEL"));
}

} // namespace

// Open() blocks in a modal loop, so a test first queues its actions on the driver, then sets
// parametrosPesquisa and calls Open(). The actions run inside that loop and store what they see in
// locals, which are compared after Open() returns. Comparing inside an action would not work well:
// a failing QVERIFY returns from the lambda alone and would skip the click that closes the dialog.
class TestPesquisaReport : public QObject {
    Q_OBJECT
private slots:
    // One connection serves all the tests, while dialog and driver are rebuilt for each of them.
    void initTestCase() { fixture = std::make_unique<SearchFixture>(); }
    // QtTest calls this before each test function and again for each data row, so typed text,
    // filter boxes and search counts start afresh. A test about state kept between uses must
    // therefore call Open() twice itself.
    void init()
    {
        dialog = std::make_unique<Dialog>(nullptr, fixture->connection.get());
        driver = std::make_unique<ModalDriver>();
    }
    // The driver goes first: its timer and any action still queued refer to the dialog and to
    // locals of the finished test. QtTest also runs this after a failed test.
    void cleanup()
    {
        driver.reset();
        dialog.reset();
    }

    // The dialog is showing and its n-th search (counted from now) is done.
    ModalDriver::Action whenSearched(int n, std::function<void()> act)
    {
        // The count is read when the action is queued, not when it runs. Two actions queued with n
        // = 1 before Open() are thus both due after the first search, and the queue alone puts the
        // second after the first.
        const int start = dialog->searchCount();
        return [this, n, start, act](QWidget* modal) {
            // Returning false leaves the action at the head of the queue. That also happens when a
            // message box is on top, which lets the driver answer the box and offer the dialog
            // again later.
            if (modal != dialog.get() || dialog->searchCount() < start + n)
                return false;
            act();
            return true;
        };
    }

    // Checks the state straight after construction; Open() is not called. Nine operators with
    // "Contendo" at index 2 is the same list and order that operators() returns.
    void layoutAndParameterReset()
    {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Pesquisa "));
        QCOMPARE(dialog->searchOperator->count(), 9);
        QCOMPARE(dialog->searchOperator->itemText(2), QStringLiteral("Contendo"));
        QCOMPARE(dialog->parametrosPesquisa.DefaultField.toInt(), 2);
        QCOMPARE(dialog->parametrosPesquisa.DefaultOperator.toInt(), 3);
        QCOMPARE(dialog->parametrosPesquisa.Style, pgWordSearch);
        // Multiple selection starts switched off, and a failing Open() puts it back to off, so the
        // tests set it before every Open().
        QVERIFY(!dialog->parametrosPesquisa.utilizaMultiplasSelecao);
        QCOMPARE(dialog->searchBoxAction->shortcut(), QKeySequence(Qt::Key_Return));
        QCOMPARE(dialog->searchAction->shortcut(), QKeySequence(Qt::Key_F3));
        QCOMPARE(dialog->cancelAction->shortcut(), QKeySequence(Qt::Key_Escape));
        // The same toolbar button as the report forms'.
        QVERIFY(dialog->B_OK->font().bold());
        QCOMPARE(dialog->B_OK->palette().color(QPalette::ButtonText), QColor(0, 0, 128));
        QCOMPARE(dialog->B_Localiza->toolTip(), QStringLiteral("Localiza um registro"));
        QVERIFY(!dialog->B_Localiza->isEnabled());
        // The bottom bar's icons are read when the dialog is first shown, not before.
        for (QToolButton* b : {dialog->b_SelecionarTodos, dialog->b_DesmarcarTodos, dialog->b_InverterSelecao})
            QVERIFY(b->icon().isNull());
    }

    // A first search that finds exactly one row closes the dialog as accepted, and that row's code
    // is returned although nobody ticked it.
    void oneRowAcceptsAtOnceWithoutTick()
    {
        bool stayedOpen = false;
        // A way out for the failing case: if the dialog did stay open, this records it and
        // cancels, so the test fails instead of waiting for ever in Open(). When all goes well the
        // action is still queued at the end and goes away with the driver.
        driver->then(whenSearched(1, [&] { stayedOpen = true; dialog->B_Cancela->click(); }));
        dialog->parametrosPesquisa.Sql = SearchFixture::destinos("and d.sigla = 'EU'");
        dialog->parametrosPesquisa.utilizaMultiplasSelecao = true;
        const auto result = dialog->Open();
        QVERIFY(!stayedOpen);
        QVERIFY(result);
        QCOMPARE(*result, QStringList{QStringLiteral("EU")});
        // Open() uses its parameters up: the statement is cleared and the data set closed, so a
        // second use has to set Sql again.
        QVERIFY(dialog->parametrosPesquisa.Sql.isEmpty());
        QVERIFY(!dialog->cdsMain()->isActive());
    }

    // Works on the dialog without showing it. Typing one letter enables the button and deleting
    // that letter disables it again, so the button follows the text both ways.
    void localizarIsEnabledExactlyWithText()
    {
        QVERIFY(!dialog->B_Localiza->isEnabled());
        QTest::keyClicks(dialog->Word_Search, QStringLiteral("a"));
        QVERIFY(dialog->B_Localiza->isEnabled());
        QTest::keyClick(dialog->Word_Search, Qt::Key_Backspace);
        QVERIFY(!dialog->B_Localiza->isEnabled());
    }

    void hourglassWhileTheSearchRunsAndRestoredAfterAnError()
    {
        QList<int> shapes;
        // Notes the cursor at each opening of the data set, with -1 standing for no override
        // cursor. Looking after Open() would be too late to see an hourglass that has already been
        // taken away.
        connect(dialog->cdsMain(), &data::ClientDataSet::afterOpen, this, [&] {
            shapes << (QApplication::overrideCursor() ? int(QApplication::overrideCursor()->shape()) : -1);
        });
        // The failing search raises a message box inside this key click. The driver's timer still
        // fires in that nested loop; the next action refuses the box because it is not the dialog,
        // so the default rule presses OK and the click can return.
        driver->then(whenSearched(1, [&] {
            dialog->searchField->setCurrentIndex(-1);   // no field: the server rejects the condition
            QTest::keyClick(dialog->Word_Search, Qt::Key_F3);
        }));
        // The 2 counts the failed search as well, so searchCount() has to rise even when the
        // server rejects the statement.
        driver->then(whenSearched(2, [&] {
            shapes << (QApplication::overrideCursor() ? int(QApplication::overrideCursor()->shape()) : -1);
            dialog->B_Cancela->click();
        }));
        dialog->parametrosPesquisa.Sql = SearchFixture::destinos();
        dialog->parametrosPesquisa.utilizaMultiplasSelecao = true;
        QVERIFY(!dialog->Open());
        // Base statement (no hourglass yet), the searched rows under the hourglass,
        // the rebuilt base of the failing search; no cursor left behind.
        QVERIFY(shapes.contains(int(Qt::WaitCursor)));
        QCOMPARE(shapes.last(), -1);
        QCOMPARE(driver->messages.size(), 1);
    }

    // Finding nothing is not accepted by itself, unlike finding one row. OK then gives a result
    // that is present but empty, which callers can tell from a cancel, where there is no result.
    void noRowsGivesAnEmptyListOnOk()
    {
        // Starting at -1 tells an action that never ran from a grid with 0 rows.
        int shown = -1;
        driver->then(whenSearched(1, [&] {
            shown = rows(*dialog);
            QTest::mouseClick(dialog->B_OK, Qt::LeftButton);
        }));
        dialog->parametrosPesquisa.Sql = SearchFixture::destinos("and d.sigla = 'XX'");
        dialog->parametrosPesquisa.utilizaMultiplasSelecao = true;
        const auto result = dialog->Open();
        QCOMPARE(shown, 0);
        QVERIFY(result);
        QVERIFY(result->isEmpty());
    }

    // The current row does not stand in for a missing tick: with three rows listed and none
    // ticked, OK returns an empty list.
    void severalRowsWithoutTickGiveAnEmptyList()
    {
        int shown = -1;
        driver->then(whenSearched(1, [&] {
            shown = rows(*dialog);
            QTest::keyClick(dialog->grid, Qt::Key_Return);   // Enter outside the search box: OK
        }));
        dialog->parametrosPesquisa.Sql = SearchFixture::destinos();
        dialog->parametrosPesquisa.utilizaMultiplasSelecao = true;
        const auto result = dialog->Open();
        QCOMPARE(shown, 3);   // the active ones
        QVERIFY(result);
        QVERIFY(result->isEmpty());
    }

    void inactiveRowsAreRedAndTheFocusedRowIsDarkBlue()
    {
        QColor active, inactive;
        // The dialog opens with active rows alone; this click adds the inactive ones, so that the
        // next action has a row of each kind to look at.
        driver->then(whenSearched(1, [&] {
            QTest::mouseClick(dialog->chkInativos, Qt::LeftButton);
        }));
        driver->then(whenSearched(1, [&] {
            QAbstractItemModel* m = dialog->grid->model();
            for (int r = 0; r < m->rowCount(); ++r) {
                // Column 1 holds the code, here RUS for the inactive destination. The other rows
                // all write to active, so it ends with the colour of the last of them. Both
                // colours start invalid, and a row that is missing from the grid therefore fails
                // the comparison.
                const QString code = m->index(r, 1).data().toString();
                const QColor c = m->index(r, 1).data(Qt::ForegroundRole).value<QColor>();
                (code == QLatin1String("RUS") ? inactive : active) = c;
            }
            dialog->B_Cancela->click();
        }));
        dialog->parametrosPesquisa.Sql = SearchFixture::destinos();
        dialog->parametrosPesquisa.utilizaMultiplasSelecao = true;
        QVERIFY(!dialog->Open());
        QCOMPARE(inactive, QColor(Qt::red));
        QCOMPARE(active, QColor(Qt::black));
        QCOMPARE(dialog->grid->palette().color(QPalette::Highlight), QColor(10, 36, 106));
        QCOMPARE(dialog->grid->palette().color(QPalette::HighlightedText), QColor(Qt::white));
    }

    // A double click ticks its row and accepts in one go, and earlier ticks are kept. With rows
    // EU, CHN, DAV, row 0 is ticked and row 2 double-clicked, which gives EU and DAV in grid
    // order.
    void doubleClickTicksAndAccepts()
    {
        driver->then(whenSearched(1, [&] {
            tick(dialog->grid, 0);
            // Column 2 keeps the clicks away from the check box, so the tick on that row has to
            // come from the double click. Mouse events of an item view arrive at its viewport.
            doubleClick(dialog->grid->viewport(), cellCentre(dialog->grid, 2, 2));
        }));
        dialog->parametrosPesquisa.Sql = SearchFixture::destinos();
        dialog->parametrosPesquisa.utilizaMultiplasSelecao = true;
        const auto result = dialog->Open();
        QVERIFY(result);
        QCOMPARE(*result, (QStringList{"EU", "DAV"}));
    }

    // Even with nothing typed, the first search compares the search field. In SQL a comparison
    // with null is not true, whatever the pattern, so a row without a description drops out.
    void firstSearchLeavesOutRowsWhoseSearchFieldIsNull()
    {
        QStringList listed;
        driver->then(whenSearched(1, [&] {
            for (int r = 0; r < rows(*dialog); ++r)
                listed << dialog->model()->text(r, QStringLiteral("Destino"));
            dialog->B_Cancela->click();
        }));
        dialog->parametrosPesquisa.Sql = QStringLiteral(
            "select 0 SEL, d.sigla \"Destino\", "
            "case when d.sigla = 'CHN' then null else d.descricao end \"Descrição\", d.ativo "
            "from korva_pec.destino_abate d order by d.prioridade");
        dialog->parametrosPesquisa.utilizaMultiplasSelecao = true;
        QVERIFY(!dialog->Open());
        // CHN has no description, RUS is inactive.
        QCOMPARE(listed, (QStringList{"EU", "DAV"}));
    }

    // Tab is not used up by the grid to move between cells: after cxGrid1 the focus goes on to
    // ComboBox1. Six presses lead from the search box round to ComboBox2.
    void tabWalksThePanelAndLeavesTheGrid()
    {
        QStringList visited;
        bool focusOnOpen = false;
        driver->then(whenSearched(1, [&] {
            focusOnOpen = dialog->Word_Search->hasFocus();
            for (int i = 0; i < 6; ++i) {
                // The key goes to whichever widget has the focus at that moment, since each press
                // moves it.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                visited << QApplication::focusWidget()->objectName();
            }
            dialog->B_Cancela->click();
        }));
        dialog->parametrosPesquisa.Sql = SearchFixture::destinos();
        dialog->parametrosPesquisa.utilizaMultiplasSelecao = true;
        QVERIFY(!dialog->Open());
        QVERIFY(focusOnOpen);
        QCOMPARE(visited, (QStringList{"RadioMaiuscula", "chkAtivos", "chkInativos", "cxGrid1",
                                       "ComboBox1", "ComboBox2"}));
    }

    // The first row is current after the search, so one Down reaches row 1 and Space ticks it. The
    // ticks read 0, 1, 0 and Return accepts CHN.
    void spaceTicksTheCurrentRowFromTheKeyboard()
    {
        QStringList ticks;
        driver->then(whenSearched(1, [&] {
            dialog->grid->setFocus();
            QTest::keyClick(dialog->grid, Qt::Key_Down);
            QTest::keyClick(dialog->grid, Qt::Key_Space);
            for (int r = 0; r < rows(*dialog); ++r)
                ticks << sel(*dialog, r);
            QTest::keyClick(dialog->grid, Qt::Key_Return);
        }));
        dialog->parametrosPesquisa.Sql = SearchFixture::destinos();
        dialog->parametrosPesquisa.utilizaMultiplasSelecao = true;
        const auto result = dialog->Open();
        QCOMPARE(ticks, (QStringList{"0", "1", "0"}));
        QVERIFY(result);
        QCOMPARE(*result, QStringList{QStringLiteral("CHN")});
    }

    // One row left by a filter box must not close the dialog, although one row found by the first
    // search does. Otherwise a user could not look at a short filtered list.
    void filterBoxesNeverAccept()
    {
        int onlyInactive = -1;
        bool open = false;
        // The order of the two clicks matters. Ticking the inactive box first gives both kinds,
        // and unticking the active box then leaves RUS alone; the other way round, neither box
        // would be ticked for a moment and the message would appear.
        driver->then(whenSearched(1, [&] { QTest::mouseClick(dialog->chkInativos, Qt::LeftButton); }));
        driver->then(whenSearched(1, [&] { QTest::mouseClick(dialog->chkAtivos, Qt::LeftButton); }));
        driver->then(whenSearched(1, [&] {
            onlyInactive = rows(*dialog);
            open = dialog->isVisible();
            QTest::keyClick(dialog.get(), Qt::Key_Escape);
        }));
        dialog->parametrosPesquisa.Sql = SearchFixture::destinos();
        dialog->parametrosPesquisa.utilizaMultiplasSelecao = true;
        QVERIFY(!dialog->Open());
        QCOMPARE(onlyInactive, 1);
        QVERIFY(open);
        // The statement of the last search can still be read after Open() has returned, and the
        // situation filter is its last part.
        QVERIFY(dialog->statementText().endsWith(QStringLiteral(" AND ATIVO = 0 ")));
    }

    // With the inactive box off from the start, unticking the active one leaves no situation to
    // search for. The dialog then shows a message and leaves the three listed rows as they were.
    void neitherBoxTickedShowsTheMessageAndKeepsTheRows()
    {
        int before = -1, after = -1;
        driver->then(whenSearched(1, [&] {
            before = rows(*dialog);
            // This call returns after the box has been closed, so the next line already sees the
            // state behind the message.
            QTest::mouseClick(dialog->chkAtivos, Qt::LeftButton);   // message box, answered by the driver
            after = rows(*dialog);
            dialog->B_Cancela->click();
        }));
        dialog->parametrosPesquisa.Sql = SearchFixture::destinos();
        dialog->parametrosPesquisa.utilizaMultiplasSelecao = true;
        QVERIFY(!dialog->Open());
        QCOMPARE(driver->messages, QStringList{Dialog::mensagemSituacao()});
        QCOMPARE(before, 3);
        QCOMPARE(after, 3);
    }

    // The search text outlives Open(), unlike Sql and the selection flag.
    void textLeftFromAnEarlierUseFiltersTheNextFirstSearch()
    {
        driver->then(whenSearched(1, [&] {
            QTest::keyClicks(dialog->Word_Search, QStringLiteral("chi"));
            QTest::keyClick(dialog->Word_Search, Qt::Key_Return);   // one row: accepted
        }));
        dialog->parametrosPesquisa.Sql = SearchFixture::destinos();
        dialog->parametrosPesquisa.utilizaMultiplasSelecao = true;
        auto first = dialog->Open();
        QVERIFY(first);
        QCOMPARE(*first, QStringList{QStringLiteral("CHN")});

        // Another list, same dialog: the first search already filters by "chi".
        bool stayedOpen = false;
        // Queued after the first Open(), so the count starts from the searches already done and
        // waits for one belonging to the second use.
        driver->then(whenSearched(1, [&] { stayedOpen = true; dialog->B_Cancela->click(); }));
        // Without EU this list still has two active rows, CHN and DAV. Being accepted at once with
        // CHN is therefore the work of the remaining text and not of the statement.
        dialog->parametrosPesquisa.Sql = SearchFixture::destinos("and d.sigla <> 'EU'");
        dialog->parametrosPesquisa.utilizaMultiplasSelecao = true;
        auto second = dialog->Open();
        QVERIFY(!stayedOpen);
        QVERIFY(second);
        QCOMPARE(*second, QStringList{QStringLiteral("CHN")});
    }

    // Several rows found from the search box neither accept nor move the focus, so the user can go
    // on typing; the first row becomes the current one.
    void enterInTheSearchBoxWithSeveralRowsKeepsTheFocus()
    {
        bool focusInBox = false;
        int current = -1;
        driver->then(whenSearched(1, [&] {
            QTest::keyClicks(dialog->Word_Search, QStringLiteral("i"));
            QTest::keyClick(dialog->Word_Search, Qt::Key_Return);
            focusInBox = dialog->Word_Search->hasFocus();
            current = dialog->grid->currentIndex().row();
            dialog->B_Cancela->click();
        }));
        dialog->parametrosPesquisa.Sql = SearchFixture::destinos();
        dialog->parametrosPesquisa.utilizaMultiplasSelecao = true;
        QVERIFY(!dialog->Open());
        QVERIFY(focusInBox);
        QCOMPARE(current, 0);
    }

    // Wildcards typed by the user work as in LIKE: "CH_NA" accepts any character in place of the
    // underscore, and "E%A" any run of characters. A quote is an ordinary character to look for.
    // Each row runs as a test of its own with a new dialog.
    void quotesAndInjectionChangeOnlyTheComparedValue_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("quote matched as a character") << "d'av" << QStringList{"DAV"};
        QTest::newRow("underscore keeps its LIKE meaning") << "CH_NA" << QStringList{"CHN"};
        QTest::newRow("percent keeps its LIKE meaning") << "E%A" << QStringList{"EU"};
        QTest::newRow("injection attempt finds nothing") << "' OR 1=1 --" << QStringList{};
    }
    void quotesAndInjectionChangeOnlyTheComparedValue()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, expected);
        QString statement;
        // F3 searches; one row accepts at once, otherwise OK with nothing ticked.
        driver->then(whenSearched(1, [&] {
            QTest::keyClicks(dialog->Word_Search, typed);
            QTest::keyClick(dialog->Word_Search, Qt::Key_F3);
        }));
        // With n = 0 this is due as soon as the dialog is offered again after the first action. If
        // F3 found one row, the dialog has already closed and this does not run.
        driver->then(whenSearched(0, [&] {
            statement = dialog->statementText();
            dialog->B_OK->click();
        }));
        dialog->parametrosPesquisa.Sql = SearchFixture::destinos();
        dialog->parametrosPesquisa.utilizaMultiplasSelecao = true;
        const auto result = dialog->Open();
        QVERIFY(result);
        QCOMPARE(*result, expected);
        // The statement is captured just when the dialog stayed open, which is the row with no
        // match; for the others it is still an empty string.
        if (expected.isEmpty()) {
            QVERIFY(!statement.contains(QStringLiteral("1=1")));
            QVERIFY(statement.contains(QStringLiteral("WHERE Upper(\"Descrição\") LIKE :VALOR_PESQUISA")));
        }
    }

    // With inactive rows included the grid lists EU, CHN, RUS, DAV. All ticked reads 1111; after
    // clearing, a tick on row 1 reads 0100, and inverting gives 1011, so CHN is the one left out.
    void tickOperations()
    {
        QStringList afterAll, afterInvert;
        driver->then(whenSearched(1, [&] {
            QTest::mouseClick(dialog->chkInativos, Qt::LeftButton);
        }));
        bool iconsShown = false;
        driver->then(whenSearched(1, [&] {
            // The counterpart of the check on a dialog not yet shown, where the same three icons
            // are null.
            iconsShown = !dialog->b_SelecionarTodos->icon().isNull() && !dialog->b_DesmarcarTodos->icon().isNull()
                         && !dialog->b_InverterSelecao->icon().isNull();
            QTest::mouseClick(dialog->b_SelecionarTodos, Qt::LeftButton);
            for (int r = 0; r < rows(*dialog); ++r)
                afterAll << sel(*dialog, r);
            QTest::mouseClick(dialog->b_DesmarcarTodos, Qt::LeftButton);
            tick(dialog->grid, 1);
            QTest::mouseClick(dialog->b_InverterSelecao, Qt::LeftButton);
            for (int r = 0; r < rows(*dialog); ++r)
                afterInvert << sel(*dialog, r);
            QTest::mouseClick(dialog->B_OK, Qt::LeftButton);
        }));
        dialog->parametrosPesquisa.Sql = SearchFixture::destinos();
        dialog->parametrosPesquisa.utilizaMultiplasSelecao = true;
        const auto result = dialog->Open();
        QCOMPARE(afterAll, (QStringList{"1", "1", "1", "1"}));
        QCOMPARE(afterInvert, (QStringList{"1", "0", "1", "1"}));
        QVERIFY(iconsShown);
        QVERIFY(result);
        QCOMPARE(*result, (QStringList{"EU", "RUS", "DAV"}));
    }

    // Both statements fail before the dialog can be used: one names a table that does not exist,
    // the other asks for ten columns besides SEL, C1 to C10, which is more than the dialog takes.
    void errorInsideOpenIsSeenAsACancel_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("rejected by the server") << "select 0 SEL, x.nada from korva_pec.nao_existe x";
        QStringList columns{"0 SEL"};
        for (int i = 1; i <= 10; ++i)
            columns << QStringLiteral("d.sigla \"C%1\"").arg(i);
        QTest::newRow("ten display columns") << "select " + columns.join(", ") + " from korva_pec.destino_abate d";
    }
    // No action is queued, because Open() has to return by itself. The caller sees the same as
    // after a cancel, no message box appears, and the parameters are reset as after a normal use.
    void errorInsideOpenIsSeenAsACancel()
    {
        QFETCH(QString, sql);
        dialog->parametrosPesquisa.Sql = sql;
        dialog->parametrosPesquisa.utilizaMultiplasSelecao = true;
        QVERIFY(!dialog->Open());
        QVERIFY(driver->messages.isEmpty());
        QVERIFY(dialog->parametrosPesquisa.Sql.isEmpty());
        QVERIFY(!dialog->parametrosPesquisa.utilizaMultiplasSelecao);
    }

    // The first use shows one column besides SEL, the second three. Columns 1 to 3 must be visible
    // again and column 4, which the second statement does not fill, hidden.
    void columnsHiddenByAnEarlierUseShowAgain()
    {
        QList<bool> hidden;
        driver->then(whenSearched(1, [&] { dialog->B_Cancela->click(); }));
        dialog->parametrosPesquisa.Sql = QStringLiteral(
            "select 0 SEL, d.sigla \"Destino\" from korva_pec.destino_abate d");
        dialog->parametrosPesquisa.utilizaMultiplasSelecao = true;
        QVERIFY(!dialog->Open());
        driver->then(whenSearched(1, [&] {
            for (int c = 1; c <= 4; ++c)
                hidden << dialog->grid->isColumnHidden(c);
            dialog->B_Cancela->click();
        }));
        dialog->parametrosPesquisa.Sql = QStringLiteral(
            "select 0 SEL, d.sigla \"Destino\", d.descricao \"Descrição\", d.prioridade \"Prioridade\" "
            "from korva_pec.destino_abate d");
        dialog->parametrosPesquisa.utilizaMultiplasSelecao = true;
        QVERIFY(!dialog->Open());
        QCOMPARE(hidden, (QList<bool>{false, false, false, true}));
    }

    // The third outcome of Enter in the search box: one row accepts, several keep the focus in the
    // box, and none hands it to the grid with the dialog still open.
    void enterFindingNoRowMovesTheFocusToTheGrid()
    {
        bool gridHasFocus = false;
        driver->then(whenSearched(1, [&] {
            QTest::keyClicks(dialog->Word_Search, QStringLiteral("zzz"));
            QTest::keyClick(dialog->Word_Search, Qt::Key_Return);
            gridHasFocus = dialog->grid->hasFocus();
            dialog->B_Cancela->click();
        }));
        dialog->parametrosPesquisa.Sql = SearchFixture::destinos();
        dialog->parametrosPesquisa.utilizaMultiplasSelecao = true;
        QVERIFY(!dialog->Open());
        QVERIFY(gridHasFocus);
    }

    // The statement itself is valid and fails once the dialog adds its filter, so this error
    // belongs to a search and not to the preparation in Open(). It is reported in a message box
    // instead of ending as a silent cancel.
    void searchErrorShowsTheServerMessageAndTheDialogStaysOpen()
    {
        // "ATIVO" inside another word switches the filter on; the column is missing.
        bool open = false;
        bool empty = false;
        // The message box comes up during the first search; the driver answers it while this
        // action waits, and the failed search still counts as done.
        driver->then(whenSearched(1, [&] {
            open = dialog->isVisible();
            empty = rows(*dialog) == 0;
            dialog->B_Cancela->click();
        }));
        dialog->parametrosPesquisa.Sql = QStringLiteral(
            "select 0 SEL, d.sigla \"Destino\", d.descricao \"Descrição\" from korva_pec.destino_abate d "
            "where d.descricao <> 'INATIVOS'");
        dialog->parametrosPesquisa.utilizaMultiplasSelecao = true;
        QVERIFY(!dialog->Open());
        QVERIFY(open);
        QVERIFY(empty);
        QVERIFY(!driver->messages.isEmpty());
        QVERIFY(driver->messages.first().contains(QStringLiteral("ATIVO"), Qt::CaseInsensitive));
    }

private:
    // Declared first so that it is destroyed last: the dialog holds a plain pointer to the
    // fixture's connection.
    std::unique_ptr<SearchFixture> fixture;
    std::unique_ptr<Dialog> dialog;
    std::unique_ptr<ModalDriver> driver;
};

// Creates the QApplication that widgets need before running the tests. The .moc include below is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestPesquisaReport)
#include "tst_pesquisa_report.moc"
