// The preview window driven with real keys, over a hand-built report.

#include "FakeReport.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/PreviewParts.h"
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

class TestPreview : public QObject {
    Q_OBJECT
    std::unique_ptr<TCF_Preview7> form;
    std::unique_ptr<FakeReport> rep;

    // What Execute does, without the modal loop, so the test can drive it.
    void open(int pages)
    {
        rep = std::make_unique<FakeReport>(pages);
        form = std::make_unique<TCF_Preview7>();
        form->viewer()->setReport(rep.get());
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }

    report::ReportViewer* viewer() const { return form->viewer(); }
    PreviewParts ui() const { return PreviewParts(*form); }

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
        QCOMPARE(ui().B_Sair->text(), "&Sair");
        QCOMPARE(ui().B_Imprime->toolTip(), "Imprimir o relatório");
        QCOMPARE(ui().nextPageButton->toolTip(), "Próxima página");
        QCOMPARE(ui().pageField->toolTip(), "Ir para a página ...");
        QCOMPARE(ui().pageField->Decimals(), 0);
        QCOMPARE(ui().pageField->size(), QSize(34, 24));
        QCOMPARE(ui().pageField->Alignment(), TNumEdit::taCenter);
        QCOMPARE(viewer()->deadSpace(), 30);
        QCOMPARE(viewer()->backgroundColor(), form->palette().color(QPalette::Dark));
        QCOMPARE(viewer()->pageColor(), form->palette().color(QPalette::Base));
        QStringList captions;
        for (QAction* a : ui().contextMenu->actions())
            captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(captions, QStringList({"Imprime", "-", "Ir para página ...", "Zoom", "-", "Sair"}));
        QCOMPARE(ui().printAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
        QCOMPARE(ui().goToPageAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_G));
        QCOMPARE(ui().zoomAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
        QCOMPARE(ui().closeAction->shortcut(), QKeySequence(Qt::Key_Escape));
    }

    void popupMenuOnRightClick()
    {
        open(2);
        QTimer::singleShot(0, [this] {
            QTRY_VERIFY(ui().contextMenu->isVisible());
            ui().contextMenu->close();
        });
        const QPoint at = form->viewer()->viewport()->rect().center();
        QContextMenuEvent e(QContextMenuEvent::Mouse, at, form->viewer()->viewport()->mapToGlobal(at));
        QApplication::sendEvent(form->viewer()->viewport(), &e);
        QTRY_VERIFY(!ui().contextMenu->isVisible());
        QCOMPARE(rep->generations, 1);
    }

    void generatedOnceOnOpening()
    {
        open(5);
        QVERIFY(ui().pageField->hasFocus());
        QCOMPARE(rep->generations, 1);
        QVERIFY(form->isExecuted());
        QCOMPARE(viewer()->pageCount(), 5);
        QCOMPARE(viewer()->absolutePageNo(), 1);
        QCOMPARE(ui().L_Status->text(), "Página 1 de 5");
        QCOMPARE(ui().zoomList->currentIndex(), 0);
        QCOMPARE(viewer()->zoomSetting(), Zoom::PageWidth);

        // Leaving and coming back by Tab, click and Ctrl+G does not generate again.
        QTest::keyClick(ui().pageField, Qt::Key_Tab);
        QVERIFY(ui().zoomList->hasFocus());
        QTest::mouseClick(ui().pageField, Qt::LeftButton);
        QVERIFY(ui().pageField->hasFocus());
        ui().zoomList->setFocus();
        QTest::keyClick(ui().zoomList, Qt::Key_G, Qt::ControlModifier);
        QVERIFY(ui().pageField->hasFocus());
        QCOMPARE(rep->generations, 1);
    }

    void pagesShowWhileGenerating()
    {
        rep = std::make_unique<FakeReport>(4);
        form = std::make_unique<TCF_Preview7>();
        form->viewer()->setReport(rep.get());
        QStringList statuses;
        QList<int> shownPages;
        rep->afterPage = [&](int) {
            statuses << ui().L_Status->text();
            shownPages << viewer()->pageCount();
        };
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QCOMPARE(statuses.value(0), "Gerando página 1...");
        QCOMPARE(statuses.value(3), "Gerando página 4...");
        QCOMPARE(shownPages.value(0), 1); // the first page is up before the rest exists
        QCOMPARE(ui().pageField->text(), "1");
    }

    void zoomChangeFocusesPageFieldWithoutGenerating()
    {
        open(3);
        QTest::keyClick(ui().pageField, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(ui().zoomList->hasFocus());
        QTest::keyClick(ui().zoomList, Qt::Key_Down);
        QCOMPARE(ui().zoomList->currentText(), "Página Inteira");
        QCOMPARE(viewer()->zoomSetting(), Zoom::WholePage);
        QVERIFY(ui().pageField->hasFocus());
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
        QCOMPARE(ui().zoomList->count(), 9);
        ui().zoomList->setCurrentIndex(index);
        emit ui().zoomList->activated(index);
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
        QVERIFY(ui().pageField->hasFocus());
    }

    void normalSizeEqualsHundredPercent()
    {
        open(2);
        ui().zoomList->setCurrentIndex(2);
        emit ui().zoomList->activated(2);
        const double normal = viewer()->scale();
        ui().zoomList->setCurrentIndex(5);
        emit ui().zoomList->activated(5);
        QVERIFY(viewer()->scale() < normal);
        ui().zoomList->setCurrentIndex(7);
        emit ui().zoomList->activated(7);
        QCOMPARE(viewer()->scale(), normal);
    }

    void pageDownAndUpCrossPages()
    {
        open(3);
        ui().zoomList->setCurrentIndex(8); // 150%: the page is taller than the window
        emit ui().zoomList->activated(8);
        const int bottom = viewer()->verticalRange() - viewer()->clientHeight();
        QVERIFY(bottom > 10 * viewer()->verticalIncrement());
        QWidget* field = ui().pageField;

        QTest::keyClick(field, Qt::Key_PageDown);
        QCOMPARE(viewer()->verticalPosition(), 10 * viewer()->verticalIncrement());
        QCOMPARE(viewer()->absolutePageNo(), 1);
        QTest::keyClick(field, Qt::Key_End);
        QCOMPARE(viewer()->verticalPosition(), bottom);
        QTest::keyClick(field, Qt::Key_PageDown);
        QCOMPARE(viewer()->absolutePageNo(), 2);
        QCOMPARE(viewer()->verticalPosition(), 0);
        QCOMPARE(ui().pageField->Value(), 2.0);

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
        ui().zoomList->setCurrentIndex(1); // whole page: nothing to scroll
        emit ui().zoomList->activated(1);
        QTest::keyClick(ui().pageField, Qt::Key_PageDown);
        QCOMPARE(viewer()->absolutePageNo(), 2);
        QTest::keyClick(ui().pageField, Qt::Key_PageUp);
        QCOMPARE(viewer()->absolutePageNo(), 1);
        // No page before the first: Page Up stays where it is.
        QTest::keyClick(ui().pageField, Qt::Key_PageUp);
        QCOMPARE(viewer()->absolutePageNo(), 1);
    }

    void ctrlEndAndCtrlShiftEnd()
    {
        open(6);
        ui().zoomList->setCurrentIndex(7);
        emit ui().zoomList->activated(7);
        const int bottom = viewer()->verticalRange() - viewer()->clientHeight();
        QVERIFY(bottom > 0);
        QTest::keyClick(ui().pageField, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(viewer()->absolutePageNo(), 1);
        QCOMPARE(viewer()->verticalPosition(), bottom);
        QTest::keyClick(ui().pageField, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(viewer()->absolutePageNo(), 6);
        QCOMPARE(ui().pageField->Value(), 6.0);
        QTest::keyClick(ui().pageField, Qt::Key_Home, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(viewer()->absolutePageNo(), 6);
        QTest::keyClick(ui().pageField, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(viewer()->absolutePageNo(), 1);
    }

    void pagingButtons()
    {
        open(4);
        ui().lastPageButton->click();
        QCOMPARE(viewer()->absolutePageNo(), 4);
        ui().priorPageButton->click();
        QCOMPARE(viewer()->absolutePageNo(), 3);
        QCOMPARE(ui().L_Status->text(), "Página 3 de 4");
        ui().firstPageButton->click();
        QCOMPARE(viewer()->absolutePageNo(), 1);
        ui().nextPageButton->click();
        QCOMPARE(viewer()->absolutePageNo(), 2);
        QCOMPARE(ui().pageField->Value(), 2.0);
    }

    void enterGoesToTypedPageAndBeeps()
    {
        open(5);
        QTest::keyClicks(ui().pageField, "3");
        const int beeps = TNumEdit::BeepCount();
        QTest::keyClick(ui().pageField, Qt::Key_Return);
        QCOMPARE(viewer()->absolutePageNo(), 3);
        QVERIFY(ui().pageField->hasFocus());
        QCOMPARE(TNumEdit::BeepCount(), beeps + 1);
        // Past the end: the viewer shows the last page.
        ui().pageField->selectAll();
        QTest::keyClicks(ui().pageField, "99");
        QTest::keyClick(ui().pageField, Qt::Key_Tab);
        QCOMPARE(viewer()->absolutePageNo(), 5);
    }

    void pastedFractionIsAnError()
    {
        open(5);
        ui().nextPageButton->click();
        ui().pageField->setText("1,5"); // pasting can bring what typing cannot
        ModalDriver boxes;
        QTest::keyClick(ui().pageField, Qt::Key_Return);
        QCOMPARE(boxes.messages.size(), 1);
        QVERIFY(boxes.messages[0].contains("1,5"));
        QCOMPARE(viewer()->absolutePageNo(), 2);
    }

    void pageFieldShowsThousandsUnfocused()
    {
        open(1300);
        QTest::keyClicks(ui().pageField, "1234");
        QTest::keyClick(ui().pageField, Qt::Key_Tab);
        QCOMPARE(viewer()->absolutePageNo(), 1234);
        QVERIFY(!ui().pageField->hasFocus());
        QCOMPARE(ui().pageField->text(), "1234");
        QCOMPARE(ui().pageField->DisplayText(), "1.234");
        // Wide enough for the last page number.
        QVERIFY(ui().pageField->width() > ui().pageField->fontMetrics().horizontalAdvance("1.300"));
        // Its group and the toolbar's groups widen with it: nothing overlaps,
        // nothing is cut.
        const PreviewParts parts = ui();
        const auto* paging = parts.find<QWidget>("Panel2");
        const auto* zoom = parts.find<QWidget>("Panel3");
        const auto* tools = parts.find<QWidget>("Panel5");
        const auto* groups = parts.find<QWidget>("Panel4");
        QTRY_VERIFY(parts.pageField->geometry().right() < parts.nextPageButton->geometry().left());
        QVERIFY(parts.lastPageButton->geometry().right() <= paging->contentsRect().right());
        QVERIFY(paging->geometry().right() < zoom->geometry().left());
        QVERIFY(zoom->geometry().right() < tools->geometry().left());
        QVERIFY(tools->geometry().right() <= groups->rect().right());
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
                fieldFocused << PreviewParts(f).pageField->hasFocus();
                PreviewParts(f).zoomList->setFocus(); // left elsewhere when closing
                PreviewParts(f).B_Sair->click();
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
        form->viewer()->setReport(rep.get());
        ModalDriver boxes;
        form->show();
        QTRY_COMPARE(boxes.messages.size(), 1);
        QCOMPARE(boxes.messages[0], "Falha no evento da banda");
        QVERIFY(form->isVisible());
        QVERIFY(!form->isExecuted());
        QCOMPARE(viewer()->pageCount(), 0);
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QVERIFY(ui().pageField->hasFocus());
        // Coming back from the message is no new entry.
        QCOMPARE(rep->generations, 1);
        // The next entry into the page field tries again.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::mouseClick(ui().pageField, Qt::LeftButton);
        QCOMPARE(rep->generations, 2);
        QVERIFY(form->isExecuted());
        QCOMPARE(viewer()->pageCount(), 3);
    }

    void printFromPreview()
    {
        open(2);
        QTest::keyClick(ui().pageField, Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(rep->prints, 1);
        QCOMPARE(rep->printedDevice, report::Device::Printer);
        QCOMPARE(rep->device(), report::Device::Screen);
        ui().B_Imprime->click();
        QCOMPARE(rep->prints, 2);
        rep->printError = "Nenhuma impressora instalada";
        ModalDriver boxes;
        ui().printAction->trigger();
        QCOMPARE(boxes.messages, QStringList{"Nenhuma impressora instalada"});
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
        QVERIFY(ui().L_Status->text().contains(path));

        rep->printError = "Não foi possível gravar o arquivo";
        ModalDriver boxes;
        QVERIFY(!form->ExportaPDF("/nonexistent/x.pdf"));
        QCOMPARE(boxes.messages, QStringList{"Não foi possível gravar o arquivo"});
        QCOMPARE(rep->device(), report::Device::Screen);
    }

    void outlinePanelJumps()
    {
        open(5);
        // Outline and thumbnails show on opening; each can be hidden.
        QVERIFY(ui().outlinePanel->isVisible());
        QVERIFY(ui().thumbnails->isVisible());
        QVERIFY(ui().B_Indice->isEnabled());
        QCOMPARE(ui().outlinePanel->topLevelItemCount(), 5);
        QTreeWidgetItem* item = ui().outlinePanel->topLevelItem(3);
        QCOMPARE(item->text(0), "Câmara 4");
        const QRect r = ui().outlinePanel->visualItemRect(item);
        QTest::mouseClick(ui().outlinePanel->viewport(), Qt::LeftButton, {}, r.center());
        QCOMPARE(viewer()->absolutePageNo(), 4);
        QCOMPARE(ui().pageField->Value(), 4.0);
        ui().B_Indice->click();
        QVERIFY(!ui().outlinePanel->isVisible());
        ui().B_Miniaturas->click();
        QVERIFY(!ui().thumbnails->isVisible());
        ui().B_Miniaturas->click();
        QVERIFY(ui().thumbnails->isVisible());
        // A click on a thumbnail goes to its page.
        QTest::mouseClick(ui().thumbnails->viewport(), Qt::LeftButton, {},
                          ui().thumbnails->thumbnailRect(2).center());
        QCOMPARE(ui().pageField->Value(), 2.0);
    }

    void findAcrossPages()
    {
        open(5);
        QTest::keyClick(ui().pageField, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(ui().findBar->isVisible());
        QLineEdit* find = ui().findBar->editor();
        QVERIFY(find->hasFocus());
        QTest::keyClicks(find, "camara 4"); // accents and case ignored
        QTest::keyClick(find, Qt::Key_Return);
        QCOMPARE(viewer()->absolutePageNo(), 4);
        QCOMPARE(viewer()->highlight(), QRectF(10, 20, 60, 6));
        QCOMPARE(ui().findBar->resultText(), "1 de 1");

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
        QCOMPARE(ui().findBar->resultText(), "5 de 5");

        find->selectAll();
        QTest::keyClicks(find, "inexistente");
        QTest::keyClick(find, Qt::Key_Return);
        QCOMPARE(ui().findBar->resultText(), "Não encontrado");
        QVERIFY(!viewer()->highlight().isValid());
        QCOMPARE(rep->generations, 1);
    }
};

QTEST_MAIN(TestPreview)
#include "tst_preview.moc"
