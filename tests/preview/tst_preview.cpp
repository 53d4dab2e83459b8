// The preview window driven with real keys, over a hand-built report.

#include "FakeReport.h"
#include "NumEdit.h"
#include "U_Preview7.h"
#include "platform/report/viewer/FindBar.h"
#include "platform/report/viewer/OutlinePanel.h"
#include "platform/report/viewer/ReportViewer.h"
#include "platform/report/viewer/ThumbnailStrip.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QToolButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using Zoom = report::ReportViewer::ZoomSetting;

namespace {

// Presses the button of the next modal message box and remembers its text.
struct MessageBoxCloser {
    QString text;
    int seen = 0;
    void arm()
    {
        QTimer::singleShot(50, [this] { poll(); });
    }
    void poll()
    {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            text = box->text();
            ++seen;
            QTest::keyClick(box, Qt::Key_Return);
            return;
        }
        QTimer::singleShot(20, [this] { poll(); });
    }
};

} // namespace

class TestPreview : public QObject {
    Q_OBJECT
    std::unique_ptr<TCF_Preview7> form;
    std::unique_ptr<FakeReport> rep;

    // What Execute does, without the modal loop, so the test can drive it.
    void open(int pages)
    {
        rep = std::make_unique<FakeReport>(pages);
        form = std::make_unique<TCF_Preview7>();
        form->ppViewer1->setReport(rep.get());
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }

    report::ReportViewer* viewer() const { return form->ppViewer1; }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    }

    void cleanup()
    {
        form.reset();
        rep.reset();
    }

    void layoutAndNames()
    {
        open(3);
        QCOMPARE(form->windowTitle(), "Visualização");
        for (const char* name : {"ToolBar1", "B_Sair", "B_Imprime", "ToolButton7", "Panel4", "Panel2", "Panel3",
                                 "SpeedButton3", "SpeedButton4", "NumEdit1", "SpeedButton5", "SpeedButton6",
                                 "TelmorComboBox1", "ppViewer1", "Panel1", "L_Status", "PopupMenu1"})
            QVERIFY2(form->findChild<QObject*>(name), name);
        QCOMPARE(form->B_Sair->text(), "&Sair");
        QCOMPARE(form->B_Imprime->toolTip(), "Imprimir o relatório");
        QCOMPARE(form->SpeedButton5->toolTip(), "Próxima página");
        QCOMPARE(form->NumEdit1->toolTip(), "Ir para a página ...");
        QCOMPARE(form->NumEdit1->Decimals(), 0);
        QCOMPARE(form->NumEdit1->size(), QSize(34, 24));
        QCOMPARE(form->NumEdit1->Alignment(), TNumEdit::taCenter);
        QCOMPARE(viewer()->deadSpace(), 30);
        QCOMPARE(viewer()->backgroundColor(), form->palette().color(QPalette::Dark));
        QCOMPARE(viewer()->pageColor(), form->palette().color(QPalette::Base));
        QStringList captions;
        for (QAction* a : form->PopupMenu1->actions())
            captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(captions, QStringList({"Imprime", "-", "Ir para página ...", "Zoom", "-", "Sair"}));
        QCOMPARE(form->Imprime1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
        QCOMPARE(form->Irparapgina1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_G));
        QCOMPARE(form->Zoom1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
        QCOMPARE(form->Sair1->shortcut(), QKeySequence(Qt::Key_Escape));
    }

    void popupMenuOnRightClick()
    {
        open(2);
        QTimer::singleShot(0, [this] {
            QTRY_VERIFY(form->PopupMenu1->isVisible());
            form->PopupMenu1->close();
        });
        const QPoint at = form->ppViewer1->viewport()->rect().center();
        QContextMenuEvent e(QContextMenuEvent::Mouse, at, form->ppViewer1->viewport()->mapToGlobal(at));
        QApplication::sendEvent(form->ppViewer1->viewport(), &e);
        QTRY_VERIFY(!form->PopupMenu1->isVisible());
        QCOMPARE(rep->generations, 1);
    }

    void generatedOnceOnOpening()
    {
        open(5);
        QVERIFY(form->NumEdit1->hasFocus());
        QCOMPARE(rep->generations, 1);
        QVERIFY(form->isExecuted());
        QCOMPARE(viewer()->pageCount(), 5);
        QCOMPARE(viewer()->absolutePageNo(), 1);
        QCOMPARE(form->L_Status->text(), "Página 1 de 5");
        QCOMPARE(form->TelmorComboBox1->currentIndex(), 0);
        QCOMPARE(viewer()->zoomSetting(), Zoom::PageWidth);

        // Leaving and coming back by Tab, click and Ctrl+G does not generate again.
        QTest::keyClick(form->NumEdit1, Qt::Key_Tab);
        QVERIFY(form->TelmorComboBox1->hasFocus());
        QTest::mouseClick(form->NumEdit1, Qt::LeftButton);
        QVERIFY(form->NumEdit1->hasFocus());
        form->TelmorComboBox1->setFocus();
        QTest::keyClick(form->TelmorComboBox1, Qt::Key_G, Qt::ControlModifier);
        QVERIFY(form->NumEdit1->hasFocus());
        QCOMPARE(rep->generations, 1);
    }

    void pagesShowWhileGenerating()
    {
        rep = std::make_unique<FakeReport>(4);
        form = std::make_unique<TCF_Preview7>();
        form->ppViewer1->setReport(rep.get());
        QStringList statuses;
        QList<int> shownPages;
        rep->afterPage = [&](int) {
            statuses << form->L_Status->text();
            shownPages << viewer()->pageCount();
        };
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QCOMPARE(statuses.value(0), "Gerando página 1...");
        QCOMPARE(statuses.value(3), "Gerando página 4...");
        QCOMPARE(shownPages.value(0), 1); // the first page is up before the rest exists
        QCOMPARE(form->NumEdit1->text(), "1");
    }

    void zoomChangeFocusesPageFieldWithoutGenerating()
    {
        open(3);
        QTest::keyClick(form->NumEdit1, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(form->TelmorComboBox1->hasFocus());
        QTest::keyClick(form->TelmorComboBox1, Qt::Key_Down);
        QCOMPARE(form->TelmorComboBox1->currentText(), "Página Inteira");
        QCOMPARE(viewer()->zoomSetting(), Zoom::WholePage);
        QVERIFY(form->NumEdit1->hasFocus());
        QCOMPARE(rep->generations, 1);
    }

    void zoomItems_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("setting");
        QTest::addColumn<int>("percent");
        QTest::newRow("Largura da Página") << 0 << int(Zoom::PageWidth) << 100;
        QTest::newRow("Página Inteira") << 1 << int(Zoom::WholePage) << 100;
        QTest::newRow("Tamanho Normal") << 2 << int(Zoom::Percentage) << 100;
        QTest::newRow("10%") << 3 << int(Zoom::Percentage) << 10;
        QTest::newRow("25%") << 4 << int(Zoom::Percentage) << 25;
        QTest::newRow("50%") << 5 << int(Zoom::Percentage) << 50;
        QTest::newRow("75%") << 6 << int(Zoom::Percentage) << 75;
        QTest::newRow("100%") << 7 << int(Zoom::Percentage) << 100;
        QTest::newRow("150%") << 8 << int(Zoom::Percentage) << 150;
    }
    void zoomItems()
    {
        QFETCH(int, index);
        QFETCH(int, setting);
        QFETCH(int, percent);
        open(2);
        QCOMPARE(form->TelmorComboBox1->count(), 9);
        form->TelmorComboBox1->setCurrentIndex(index);
        emit form->TelmorComboBox1->activated(index);
        QCOMPARE(int(viewer()->zoomSetting()), setting);
        QCOMPARE(viewer()->zoomPercentage(), percent);
        const double actual = viewer()->logicalDpiX() / 25.4;
        const double avail = viewer()->clientWidth() - 2 * viewer()->deadSpace();
        if (setting == int(Zoom::Percentage))
            QCOMPARE(viewer()->scale(), actual * percent / 100.0);
        else if (setting == int(Zoom::PageWidth))
            QCOMPARE(viewer()->scale(), avail / 297.0);
        else
            QVERIFY(viewer()->scale() * 210 <= viewer()->clientHeight() - 2 * viewer()->deadSpace() + 0.5);
        QVERIFY(form->NumEdit1->hasFocus());
    }

    void normalSizeEqualsHundredPercent()
    {
        open(2);
        form->TelmorComboBox1->setCurrentIndex(2);
        emit form->TelmorComboBox1->activated(2);
        const double normal = viewer()->scale();
        form->TelmorComboBox1->setCurrentIndex(5);
        emit form->TelmorComboBox1->activated(5);
        QVERIFY(viewer()->scale() < normal);
        form->TelmorComboBox1->setCurrentIndex(7);
        emit form->TelmorComboBox1->activated(7);
        QCOMPARE(viewer()->scale(), normal);
    }

    void pageDownAndUpCrossPages()
    {
        open(3);
        form->TelmorComboBox1->setCurrentIndex(8); // 150%: the page is taller than the window
        emit form->TelmorComboBox1->activated(8);
        const int bottom = viewer()->verticalRange() - viewer()->clientHeight();
        QVERIFY(bottom > 10 * viewer()->verticalIncrement());
        QWidget* field = form->NumEdit1;

        QTest::keyClick(field, Qt::Key_PageDown);
        QCOMPARE(viewer()->verticalPosition(), 10 * viewer()->verticalIncrement());
        QCOMPARE(viewer()->absolutePageNo(), 1);
        QTest::keyClick(field, Qt::Key_End);
        QCOMPARE(viewer()->verticalPosition(), bottom);
        QTest::keyClick(field, Qt::Key_PageDown);
        QCOMPARE(viewer()->absolutePageNo(), 2);
        QCOMPARE(viewer()->verticalPosition(), 0);
        QCOMPARE(form->NumEdit1->Value(), 2.0);

        QTest::keyClick(field, Qt::Key_PageUp);
        QCOMPARE(viewer()->absolutePageNo(), 1);
        QCOMPARE(viewer()->verticalPosition(), bottom);
        QTest::keyClick(field, Qt::Key_PageUp);
        QCOMPARE(viewer()->verticalPosition(), bottom - 10 * viewer()->verticalIncrement());
        QTest::keyClick(field, Qt::Key_Home);
        QCOMPARE(viewer()->verticalPosition(), 0);
        QTest::keyClick(field, Qt::Key_Down);
        QCOMPARE(viewer()->verticalPosition(), viewer()->verticalIncrement());
        QTest::keyClick(field, Qt::Key_Up);
        QCOMPARE(viewer()->verticalPosition(), 0);
        QTest::keyClick(field, Qt::Key_Right);
        QCOMPARE(viewer()->horizontalPosition(), viewer()->horizontalIncrement());
        QTest::keyClick(field, Qt::Key_Left);
        QCOMPARE(viewer()->horizontalPosition(), 0);
        QCOMPARE(rep->generations, 1);
    }

    void pageDownWhenThePageFits()
    {
        open(3);
        form->TelmorComboBox1->setCurrentIndex(1); // whole page: nothing to scroll
        emit form->TelmorComboBox1->activated(1);
        QTest::keyClick(form->NumEdit1, Qt::Key_PageDown);
        QCOMPARE(viewer()->absolutePageNo(), 2);
        QTest::keyClick(form->NumEdit1, Qt::Key_PageUp);
        QCOMPARE(viewer()->absolutePageNo(), 1);
        // No page before the first: Page Up stays where it is.
        QTest::keyClick(form->NumEdit1, Qt::Key_PageUp);
        QCOMPARE(viewer()->absolutePageNo(), 1);
    }

    void ctrlEndAndCtrlShiftEnd()
    {
        open(6);
        form->TelmorComboBox1->setCurrentIndex(7);
        emit form->TelmorComboBox1->activated(7);
        const int bottom = viewer()->verticalRange() - viewer()->clientHeight();
        QVERIFY(bottom > 0);
        QTest::keyClick(form->NumEdit1, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(viewer()->absolutePageNo(), 1);
        QCOMPARE(viewer()->verticalPosition(), bottom);
        QTest::keyClick(form->NumEdit1, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(viewer()->absolutePageNo(), 6);
        QCOMPARE(form->NumEdit1->Value(), 6.0);
        QTest::keyClick(form->NumEdit1, Qt::Key_Home, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(viewer()->absolutePageNo(), 6);
        QTest::keyClick(form->NumEdit1, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(viewer()->absolutePageNo(), 1);
    }

    void pagingButtons()
    {
        open(4);
        form->SpeedButton6->click();
        QCOMPARE(viewer()->absolutePageNo(), 4);
        form->SpeedButton4->click();
        QCOMPARE(viewer()->absolutePageNo(), 3);
        QCOMPARE(form->L_Status->text(), "Página 3 de 4");
        form->SpeedButton3->click();
        QCOMPARE(viewer()->absolutePageNo(), 1);
        form->SpeedButton5->click();
        QCOMPARE(viewer()->absolutePageNo(), 2);
        QCOMPARE(form->NumEdit1->Value(), 2.0);
    }

    void enterGoesToTypedPageAndBeeps()
    {
        open(5);
        QTest::keyClicks(form->NumEdit1, "3");
        const int beeps = TNumEdit::BeepCount();
        QTest::keyClick(form->NumEdit1, Qt::Key_Return);
        QCOMPARE(viewer()->absolutePageNo(), 3);
        QVERIFY(form->NumEdit1->hasFocus());
        QCOMPARE(TNumEdit::BeepCount(), beeps + 1);
        // Past the end: the viewer shows the last page.
        form->NumEdit1->selectAll();
        QTest::keyClicks(form->NumEdit1, "99");
        QTest::keyClick(form->NumEdit1, Qt::Key_Tab);
        QCOMPARE(viewer()->absolutePageNo(), 5);
    }

    void pastedFractionIsAnError()
    {
        open(5);
        form->SpeedButton5->click();
        form->NumEdit1->setText("1,5"); // pasting can bring what typing cannot
        MessageBoxCloser closer;
        closer.arm();
        QTest::keyClick(form->NumEdit1, Qt::Key_Return);
        QCOMPARE(closer.seen, 1);
        QVERIFY(closer.text.contains("1,5"));
        QCOMPARE(viewer()->absolutePageNo(), 2);
    }

    void pageFieldShowsThousandsUnfocused()
    {
        open(1300);
        QTest::keyClicks(form->NumEdit1, "1234");
        QTest::keyClick(form->NumEdit1, Qt::Key_Tab);
        QCOMPARE(viewer()->absolutePageNo(), 1234);
        QVERIFY(!form->NumEdit1->hasFocus());
        QCOMPARE(form->NumEdit1->text(), "1234");
        QCOMPARE(form->NumEdit1->DisplayText(), "1.234");
        // Wide enough for the last page number.
        QVERIFY(form->NumEdit1->width() > form->NumEdit1->fontMetrics().horizontalAdvance("1.300"));
    }

    void escCloses_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::newRow("page field") << "NumEdit1";
        QTest::newRow("zoom list") << "TelmorComboBox1";
        QTest::newRow("viewer") << "ppViewer1";
    }
    void escCloses()
    {
        QFETCH(QString, focus);
        FakeReport r(3);
        TCF_Preview7 f;
        bool ran = false;
        QTimer::singleShot(0, [&] {
            QVERIFY(QTest::qWaitForWindowActive(&f));
            ran = true;
            QCOMPARE(r.generations, 1);
            auto* w = f.findChild<QWidget*>(focus);
            w->setFocus();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        });
        QTimer watchdog;
        watchdog.setSingleShot(true);
        connect(&watchdog, &QTimer::timeout, &f, &QDialog::reject);
        watchdog.start(10000);
        f.Execute(&r);
        QVERIFY(ran);
        QVERIFY(watchdog.isActive()); // closed by Esc, not by the watchdog
        QVERIFY(!f.isVisible());
    }

    void executeTwiceGeneratesAgain()
    {
        FakeReport r(2);
        TCF_Preview7 f;
        QList<bool> fieldFocused;
        for (int i = 0; i < 2; ++i) {
            QTimer::singleShot(0, [&] {
                QTest::qWaitForWindowActive(&f);
                fieldFocused << f.NumEdit1->hasFocus();
                f.TelmorComboBox1->setFocus(); // left elsewhere when closing
                f.B_Sair->click();
            });
            f.Execute(&r);
        }
        QCOMPARE(fieldFocused, (QList<bool>{true, true}));
        QCOMPARE(r.generations, 2);
    }

    void generationErrorShownAndRetried()
    {
        rep = std::make_unique<FakeReport>(3);
        rep->failuresLeft = 1;
        form = std::make_unique<TCF_Preview7>();
        form->ppViewer1->setReport(rep.get());
        MessageBoxCloser closer;
        closer.arm();
        form->show();
        QTRY_COMPARE(closer.seen, 1);
        QCOMPARE(closer.text, "Falha no evento da banda");
        QVERIFY(form->isVisible());
        QVERIFY(!form->isExecuted());
        QCOMPARE(viewer()->pageCount(), 0);
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QVERIFY(form->NumEdit1->hasFocus());
        // Coming back from the message is no new entry.
        QCOMPARE(rep->generations, 1);
        // The next entry into the page field tries again.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::mouseClick(form->NumEdit1, Qt::LeftButton);
        QCOMPARE(rep->generations, 2);
        QVERIFY(form->isExecuted());
        QCOMPARE(viewer()->pageCount(), 3);
    }

    void printFromPreview()
    {
        open(2);
        QTest::keyClick(form->NumEdit1, Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(rep->prints, 1);
        QCOMPARE(rep->printedDevice, report::Device::Printer);
        QCOMPARE(rep->device(), report::Device::Screen);
        form->B_Imprime->click();
        QCOMPARE(rep->prints, 2);
        rep->printError = "Nenhuma impressora instalada";
        MessageBoxCloser closer;
        closer.arm();
        form->Imprime1->trigger();
        QCOMPARE(closer.text, "Nenhuma impressora instalada");
        QVERIFY(form->isVisible());
    }

    void exportPdf()
    {
        open(2);
        QTemporaryDir dir;
        const QString path = dir.filePath("mapa.pdf");
        QVERIFY(form->ExportaPDF(path));
        QCOMPARE(rep->printedDevice, report::Device::Pdf);
        QCOMPARE(rep->printedFile, path);
        QCOMPARE(rep->device(), report::Device::Screen);
        QVERIFY(rep->textFileName.isEmpty());
        QVERIFY(form->L_Status->text().contains(path));

        rep->printError = "Não foi possível gravar o arquivo";
        MessageBoxCloser closer;
        closer.arm();
        QVERIFY(!form->ExportaPDF("/nonexistent/x.pdf"));
        QCOMPARE(closer.text, "Não foi possível gravar o arquivo");
        QCOMPARE(rep->device(), report::Device::Screen);
    }

    void outlinePanelJumps()
    {
        open(5);
        // Outline and thumbnails show on opening; each can be hidden.
        QVERIFY(form->OutlinePanel1->isVisible());
        QVERIFY(form->Thumbnails1->isVisible());
        QVERIFY(form->B_Indice->isEnabled());
        QCOMPARE(form->OutlinePanel1->topLevelItemCount(), 5);
        QTreeWidgetItem* item = form->OutlinePanel1->topLevelItem(3);
        QCOMPARE(item->text(0), "Câmara 4");
        const QRect r = form->OutlinePanel1->visualItemRect(item);
        QTest::mouseClick(form->OutlinePanel1->viewport(), Qt::LeftButton, {}, r.center());
        QCOMPARE(viewer()->absolutePageNo(), 4);
        QCOMPARE(form->NumEdit1->Value(), 4.0);
        form->B_Indice->click();
        QVERIFY(!form->OutlinePanel1->isVisible());
        form->B_Miniaturas->click();
        QVERIFY(!form->Thumbnails1->isVisible());
        form->B_Miniaturas->click();
        QVERIFY(form->Thumbnails1->isVisible());
        // A click on a thumbnail goes to its page.
        QTest::mouseClick(form->Thumbnails1->viewport(), Qt::LeftButton, {},
                          form->Thumbnails1->thumbnailRect(2).center());
        QCOMPARE(form->NumEdit1->Value(), 2.0);
    }

    void findAcrossPages()
    {
        open(5);
        QTest::keyClick(form->NumEdit1, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(form->FindBar1->isVisible());
        QLineEdit* find = form->FindBar1->editor();
        QVERIFY(find->hasFocus());
        QTest::keyClicks(find, "camara 4"); // accents and case ignored
        QTest::keyClick(find, Qt::Key_Return);
        QCOMPARE(viewer()->absolutePageNo(), 4);
        QCOMPARE(viewer()->highlight(), QRectF(10, 20, 60, 6));
        QCOMPARE(form->FindBar1->resultText(), "1 de 1");

        find->selectAll();
        QTest::keyClicks(find, "RODAPE");
        QTest::keyClick(find, Qt::Key_Return); // from the page on screen
        QCOMPARE(viewer()->absolutePageNo(), 4);
        QTest::keyClick(find, Qt::Key_Return);
        QCOMPARE(viewer()->absolutePageNo(), 5);
        QTest::keyClick(find, Qt::Key_Return); // wraps round
        QCOMPARE(viewer()->absolutePageNo(), 1);
        QTest::keyClick(find, Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(viewer()->absolutePageNo(), 5);
        QCOMPARE(form->FindBar1->resultText(), "5 de 5");

        find->selectAll();
        QTest::keyClicks(find, "inexistente");
        QTest::keyClick(find, Qt::Key_Return);
        QCOMPARE(form->FindBar1->resultText(), "Não encontrado");
        QVERIFY(!viewer()->highlight().isValid());
        QCOMPARE(rep->generations, 1);
    }
};

QTEST_MAIN(TestPreview)
#include "tst_preview.moc"
