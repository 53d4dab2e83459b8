// Enter moves on like Tab; in a data grid it moves the selected column.
#include "C_Global_Form7.h"
#include "platform/widgets/DBGrid.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QtTest>

namespace {

class Form : public TCF_Global_Form7 {
public:
    Form()
    {
        edt1 = new QLineEdit(this);
        edt1->setGeometry(10, 50, 100, 21);
        memo = new QPlainTextEdit(this);
        memo->setGeometry(10, 80, 100, 60);
        grid = new widgets::DBGrid(this);
        grid->setGeometry(120, 50, 300, 150);
        model.setRowCount(2);
        model.setColumnCount(3);
        grid->setModel(&model);
        edt4 = new QLineEdit(this);
        edt4->setGeometry(10, 150, 100, 21);
        setTabOrder(edt1, memo);
        setTabOrder(memo, grid);
        setTabOrder(grid, edt4);
    }
    QLineEdit* edt1;
    QPlainTextEdit* memo;
    widgets::DBGrid* grid;
    QLineEdit* edt4;
    QStandardItemModel model;
};

} // namespace

class TestGlobalForm7 : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        form = std::make_unique<Form>();
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }
    void cleanup() { form.reset(); }

    void layout()
    {
        QCOMPARE(form->windowTitle(), QStringLiteral("<Inserir um Título>"));
        QCOMPARE(form->size(), QSize(615, 335));
        QCOMPARE(form->Panel_ToolBar->geometry(), QRect(0, 0, 615, 37));
        QCOMPARE(form->ToolBar1->height(), 30);
        QCOMPARE(form->Panel_ToolBar->palette().color(QPalette::Window), QColor(Qt::white));
        QCOMPARE(form->minimumSize(), form->maximumSize());
    }

    void enterInEditMovesToNext()
    {
        form->edt1->setFocus();
        QTest::keyClicks(form->edt1, QStringLiteral("abc"));
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), form->memo);
        QCOMPARE(form->edt1->text(), QStringLiteral("abc"));
    }

    void enterInMemoInsertsNoLineBreak_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("return") << int(Qt::Key_Return);
        QTest::newRow("keypad enter") << int(Qt::Key_Enter);
    }
    void enterInMemoInsertsNoLineBreak()
    {
        QFETCH(int, key);
        form->memo->setFocus();
        QTest::keyClicks(form->memo, QStringLiteral("12"));
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key(key));
        QCOMPARE(form->memo->toPlainText(), QStringLiteral("12"));
        QCOMPARE(QApplication::focusWidget(), form->grid);
    }

    void enterInLastControlWrapsToFirst()
    {
        form->edt4->setFocus();
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), form->edt1);
    }

    void otherKeysPassThrough()
    {
        form->memo->setFocus();
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_A);
        QCOMPARE(form->memo->toPlainText(), QStringLiteral("a"));
        QCOMPARE(QApplication::focusWidget(), form->memo);
    }

    void enterInGridMovesSelectedColumnWithWrap()
    {
        form->grid->setFocus();
        form->grid->setCurrentIndex(form->model.index(1, 1));
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
        QCOMPARE(form->grid->selectedIndex(), 2);
        QCOMPARE(form->grid->currentIndex().row(), 1);
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
        QCOMPARE(form->grid->selectedIndex(), 0);
        QCOMPARE(QApplication::focusWidget(), form->grid);
    }

    void enterInGridSkipsHiddenColumns()
    {
        form->grid->setColumnHidden(0, true);
        form->grid->setFocus();
        form->grid->setCurrentIndex(form->model.index(0, 2));
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
        QCOMPARE(form->grid->selectedIndex(), 1);
    }

    void escapeDoesNotCloseTheForm()
    {
        form->edt1->setFocus();
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Escape);
        QVERIFY(form->isVisible());
    }

private:
    std::unique_ptr<Form> form;
};

QTEST_MAIN(TestGlobalForm7)
#include "tst_global_form7.moc"
