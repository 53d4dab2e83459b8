// The printable form base: overridden handlers, the re-entry guard, menu items
// that click the buttons, and the focus cleared before the handler runs.
#include "C_Print_Form7.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/PreviewParts.h"
#include "U_Preview7.h"
#include "platform/report/Report.h"

#include "platform/app/Error.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPrintDialog>
#include <QLineEdit>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionToolButton>
#include <QToolButton>
#include <QtTest>
#include <stdexcept>

namespace {

// A report form: one handler serves both buttons, as the report form has it.
class ReportForm : public TCF_Print_Form7 {
    Q_OBJECT
public:
    ReportForm()
    {
        edit = new QLineEdit(this);
        edit->setGeometry(10, 60, 100, 21);
        connect(edit, &QLineEdit::editingFinished, this, [this] { exited = true; });
    }
    QLineEdit* edit;
    QList<QObject*> senders;
    bool exited = false;
    bool exitedBeforeHandler = false;
    std::function<void()> during;

    // What a click of B_Visualiza runs.
    void clickVisualiza(QObject* Sender) { ExecutaVisualizaFilho(Sender); }

    void B_ImprimeClick(QObject* Sender) override { B_VisualizaClick(Sender); }
    void B_VisualizaClick(QObject* Sender) override
    {
        TCF_Print_Form7::B_VisualizaClick(Sender);
        senders << Sender;
        exitedBeforeHandler = exited && !edit->hasFocus();
        if (during) {
            auto run = std::move(during);
            run();
        }
    }
};

// One empty A4 page.
class OnePageReport : public report::Report {
public:
    std::shared_ptr<report::Document> generate() override
    {
        ++generated;
        auto doc = std::make_shared<report::Document>();
        doc->appendPage(QSizeF(210, 297));
        doc->setComplete();
        return doc;
    }
    void printTo(report::Device, const QString&) override {}
    int generated = 0;
};

// A form that binds nothing of its own.
class PlainForm : public TCF_Print_Form7 {
    Q_OBJECT
};

// Notes the identities the controls are drawn with: the style caches the
// pixmaps of buttons, combo boxes and scroll bars under their palette's
// identity and an icon's.
class DrawnWithStyle : public QProxyStyle {
public:
    DrawnWithStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    void drawComplexControl(ComplexControl cc, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override
    {
        identities.insert(option->palette.cacheKey());
        if (auto* tool = qstyleoption_cast<const QStyleOptionToolButton*>(option); tool && !tool->icon.isNull())
            identities.insert(tool->icon.cacheKey());
        QProxyStyle::drawComplexControl(cc, option, painter, widget);
    }
    mutable QSet<qint64> identities;
};

} // namespace

class TestPrintForm7 : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        form = std::make_unique<ReportForm>();
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }
    void cleanup() { form.reset(); }

    void layout()
    {
        QCOMPARE(form->windowTitle(), QStringLiteral("Relatorio"));
        QCOMPARE(form->B_Visualiza->text(), QStringLiteral("&Visualiza"));
        QCOMPARE(form->B_Imprime->text(), QStringLiteral("&Imprime"));
        QCOMPARE(form->B_Sair->text(), QStringLiteral("&Sair"));
        QCOMPARE(form->B_Visualiza->toolTip(), QStringLiteral("Exibir o relatório em vídeo"));
        QCOMPARE(form->B_Visualiza->x(), 5);
        QCOMPARE(form->B_Imprime->x(), 70);
        QCOMPARE(form->Template_Separator2->x(), 135);
        QCOMPARE(form->B_Sair->x(), 143);
        for (QToolButton* b : {form->B_Visualiza, form->B_Imprime, form->B_Sair}) {
            QCOMPARE(b->size(), QSize(65, 26));
            QVERIFY(b->font().bold());
            QCOMPARE(b->palette().color(QPalette::ButtonText), QColor(0, 0, 128));
            QVERIFY(b->autoRaise());
        }
        QCOMPARE(form->Visualiza1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_I));
        QCOMPARE(form->Imprime1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
        QCOMPARE(form->Sair1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F4));
        QVERIFY(form->N2->isSeparator());
        QVERIFY(form->PrintDialog1()->testOption(QAbstractPrintDialog::PrintPageRange));
    }

    void printDialogIsMadeOnFirstUseOnly()
    {
        // Shown and clicked, the form still has no print dialog: an export never looks up printers.
        QTest::mouseClick(form->B_Visualiza, Qt::LeftButton);
        QVERIFY(!form->findChild<QPrintDialog*>());
        QPrintDialog* dialog = form->PrintDialog1();
        QCOMPARE(form->findChild<QPrintDialog*>(), dialog);
        QCOMPARE(dialog->objectName(), QStringLiteral("PrintDialog1"));
        QCOMPARE(form->PrintDialog1(), dialog);
    }

    void derivedHandlerRunsForBothButtonsWithTheButtonAsSender()
    {
        QTest::mouseClick(form->B_Visualiza, Qt::LeftButton);
        QTest::mouseClick(form->B_Imprime, Qt::LeftButton);
        QCOMPARE(form->senders, (QList<QObject*>{form->B_Visualiza, form->B_Imprime}));
        QVERIFY(!form->isRunning());
    }

    void focusIsLeftBeforeTheHandler()
    {
        form->edit->setFocus();
        QTest::keyClicks(form->edit, QStringLiteral("12"));
        QVERIFY(form->edit->hasFocus());
        QTest::mouseClick(form->B_Visualiza, Qt::LeftButton);
        QVERIFY(form->exitedBeforeHandler);
    }

    void secondClickWhileRunningIsDroppedSilently_data()
    {
        QTest::addColumn<bool>("secondIsPrint");
        QTest::newRow("preview during preview") << false;
        QTest::newRow("print during preview") << true;
    }
    void secondClickWhileRunningIsDroppedSilently()
    {
        QFETCH(bool, secondIsPrint);
        ModalDriver driver;
        form->during = [&] {
            QVERIFY(form->isRunning());
            QTest::mouseClick(secondIsPrint ? form->B_Imprime : form->B_Visualiza, Qt::LeftButton);
            form->Visualiza1->trigger();
        };
        QTest::mouseClick(form->B_Visualiza, Qt::LeftButton);
        QCOMPARE(form->senders.size(), 1);
        QVERIFY(driver.messages.isEmpty());
        QVERIFY(!form->isRunning());
        // The next click runs normally.
        QTest::mouseClick(form->B_Visualiza, Qt::LeftButton);
        QCOMPARE(form->senders.size(), 2);
    }

    void clickDuringAModalWindowOfTheHandlerIsDropped()
    {
        ModalDriver driver;
        form->during = [&] {
            QMessageBox box(QMessageBox::Information, "t", "gerando", QMessageBox::Ok, form.get());
            QTimer::singleShot(0, form.get(), [&] {
                QTest::mouseClick(form->B_Visualiza, Qt::LeftButton);
                box.accept();
            });
            box.exec();
        };
        QTest::mouseClick(form->B_Visualiza, Qt::LeftButton);
        QCOMPARE(form->senders.size(), 1);
        QVERIFY(driver.messages.isEmpty());
    }

    void wrapperThrowsTheSilentAbortWhileRunning()
    {
        bool threw = false;
        form->during = [&] {
            try {
                form->clickVisualiza(form->B_Visualiza);
            } catch (const app::SilentAbort&) {
                threw = true;
            }
        };
        QTest::mouseClick(form->B_Visualiza, Qt::LeftButton);
        QVERIFY(threw);
    }

    void errorIsShownAndTheNextClickRuns()
    {
        ModalDriver driver;
        form->during = [] { throw std::runtime_error("ORA-00942: table or view does not exist"); };
        QTest::mouseClick(form->B_Imprime, Qt::LeftButton);
        QCOMPARE(driver.messages, QStringList{QStringLiteral("ORA-00942: table or view does not exist")});
        QVERIFY(!form->isRunning());
        QTest::mouseClick(form->B_Imprime, Qt::LeftButton);
        QCOMPARE(form->senders.size(), 2);
    }

    void menuItemsPassTheButtonAsSender()
    {
        form->Imprime1->trigger();
        form->Visualiza1->trigger();
        QCOMPARE(form->senders, (QList<QObject*>{form->B_Imprime, form->B_Visualiza}));
    }

    void shortcutsWorkOnceTheMenuIsAttached()
    {
        form->addActions(form->Print_PopupMenu->actions());
        QTest::keyClick(form.get(), Qt::Key_P, Qt::ControlModifier);
        QTest::keyClick(form.get(), Qt::Key_I, Qt::ControlModifier);
        QCOMPARE(form->senders, (QList<QObject*>{form->B_Imprime, form->B_Visualiza}));
    }

    void shortcutsAreOffWhileTheMenuIsNotAttached()
    {
        QTest::keyClick(form.get(), Qt::Key_I, Qt::ControlModifier);
        QVERIFY(form->senders.isEmpty());
    }

    void sairClosesTheForm_data()
    {
        QTest::addColumn<bool>("byMenu");
        QTest::newRow("button") << false;
        QTest::newRow("menu") << true;
    }
    void sairClosesTheForm()
    {
        QFETCH(bool, byMenu);
        if (byMenu)
            form->Sair1->trigger();
        else
            QTest::mouseClick(form->B_Sair, Qt::LeftButton);
        QVERIFY(!form->isVisible());
    }

    void formWithoutItsOwnHandlerRunsTheEmptyDefault()
    {
        PlainForm plain;
        plain.show();
        auto* edit = new QLineEdit(&plain);
        edit->show();
        edit->setFocus();
        QTest::mouseClick(plain.B_Visualiza, Qt::LeftButton);
        QVERIFY(!edit->hasFocus());
        QVERIFY(!plain.isRunning());
        QVERIFY(plain.isVisible());
    }

    void previewShowsTheWindowModallyAndReleasesIt()
    {
        ModalDriver driver;
        QString seen;
        driver.then([&](QWidget* modal) {
            auto* preview = qobject_cast<TCF_Preview7*>(modal);
            if (!preview)
                return false;
            seen = preview->windowTitle();
            PreviewParts(*preview).B_Sair->click();
            return true;
        });
        OnePageReport report;
        form->Preview(form->B_Visualiza, &report);
        QVERIFY(!seen.isNull());
        QCOMPARE(report.generated, 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        int left = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            left += qobject_cast<TCF_Preview7*>(w) ? 1 : 0;
        QCOMPARE(left, 0);
    }

    // A form and its preview opened a second time draw with what the first
    // time left in the style's cache: nothing new per window, so a day of
    // requests does not fill the cache.
    void aSecondFormAndPreviewDrawWithTheIdentitiesOfTheFirst()
    {
        form.reset();
        auto* style = new DrawnWithStyle;
        QApplication::setStyle(style);
        const auto openAndClose = [style] {
            style->identities.clear();
            PlainForm plain;
            auto* combo = new QComboBox(&plain);
            combo->setGeometry(10, 60, 100, 21);
            plain.show();
            plain.grab();
            ModalDriver driver;
            driver.then([](QWidget* modal) {
                auto* preview = qobject_cast<TCF_Preview7*>(modal);
                if (!preview)
                    return false;
                preview->grab();
                PreviewParts(*preview).B_Sair->click();
                return true;
            });
            OnePageReport report;
            plain.Preview(plain.B_Visualiza, &report);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return style->identities;
        };
        const QSet<qint64> first = openAndClose();
        const QSet<qint64> second = openAndClose();
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QVERIFY(!second.isEmpty());
        QVERIFY2(first.contains(second), "the second form drew with palettes or icons of its own");
    }

private:
    std::unique_ptr<ReportForm> form;
};

QTEST_MAIN(TestPrintForm7)
#include "tst_print_form7.moc"
