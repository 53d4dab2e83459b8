// TNumEdit under a locale with comma decimals and period thousands.

#include "NumEdit.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QImage>
#include <QLineEdit>
#include <QLocale>
#include <QtTest>

namespace {

// Types a string into the focused widget; \b is Backspace, \r is Enter, ^ is
// Home and < is Shift+Home.
void type(QWidget* w, const QString& keys)
{
    for (QChar c : keys) {
        if (c == u'\b')
            QTest::keyClick(w, Qt::Key_Backspace);
        else if (c == u'\r')
            QTest::keyClick(w, Qt::Key_Return);
        else if (c == u'^')
            QTest::keyClick(w, Qt::Key_Home);
        else if (c == u'<')
            QTest::keyClick(w, Qt::Key_Home, Qt::ShiftModifier);
        else
            QTest::keyClick(w, c.toLatin1());
    }
}

// Columns a painted image has ink in, as fractions of its width.
QPair<double, double> inkSpan(const QImage& img, QRgb background)
{
    int lo = img.width(), hi = -1;
    for (int y = 4; y < img.height() - 4; ++y)
        for (int x = 4; x < img.width() - 4; ++x)
            if (qGray(img.pixel(x, y)) < qGray(background) - 80) {
                lo = qMin(lo, x);
                hi = qMax(hi, x);
            }
    return {double(lo) / img.width(), double(hi) / img.width()};
}

} // namespace

class TestNumEdit : public QObject {
    Q_OBJECT
    QWidget* window = nullptr;
    TNumEdit* edit = nullptr;
    QLineEdit* other = nullptr;

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    }

    void init()
    {
        window = new QWidget;
        auto* lay = new QHBoxLayout(window);
        edit = new TNumEdit(window);
        edit->setObjectName("NumEdit1");
        other = new QLineEdit(window);
        lay->addWidget(edit);
        lay->addWidget(other);
        window->resize(300, 40);
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        other->setFocus();
        QVERIFY(other->hasFocus());
    }

    void cleanup()
    {
        delete window;
        window = nullptr;
    }

    void defaults()
    {
        TNumEdit e;
        QCOMPARE(e.Decimals(), 2);
        QCOMPARE(e.Alignment(), TNumEdit::taRightJustify);
        QVERIFY(e.ShowSeparator());
        QCOMPARE(e.text(), QString());
        QCOMPARE(e.Value(), 0.0);
    }

    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("thousands and decimals") << "1.234,5" << 1234.5;
        QTest::newRow("only minus") << "-" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("negative") << "-1,5" << -1.5;
        QTest::newRow("second separator dropped") << "1,2,3" << 1.23;
        QTest::newRow("letters dropped") << "ab7c" << 7.0;
        QTest::newRow("minus not first is dropped") << "5-3" << 53.0;
        QTest::newRow("trailing separator") << "12," << 12.0;
        QTest::newRow("large") << "1.234.567,89" << 1234567.89;
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        edit->setText(text);
        QCOMPARE(edit->Value(), value);
    }

    void writeAndDisplay_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<bool>("separator");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("two decimals") << 2 << true << 1234.5 << "1234,50" << "1.234,50";
        QTest::newRow("page field") << 0 << true << 1234.0 << "1234" << "1.234";
        QTest::newRow("no separator") << 2 << false << 1234.5 << "1234,50" << "1234,50";
        QTest::newRow("negative") << 1 << true << -98765.43 << "-98765,4" << "-98.765,4";
        QTest::newRow("rounded to zero keeps no sign") << 2 << true << -0.001 << "0,00" << "0,00";
        QTest::newRow("million") << 0 << true << 1234567.0 << "1234567" << "1.234.567";
    }
    void writeAndDisplay()
    {
        QFETCH(int, decimals);
        QFETCH(bool, separator);
        QFETCH(double, value);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        edit->SetDecimals(decimals);
        edit->SetShowSeparator(separator);
        edit->SetValue(value);
        QCOMPARE(edit->text(), text);
        QVERIFY(!edit->hasFocus());
        QCOMPARE(edit->DisplayText(), shown);
    }

    void lowerDecimalsRounds()
    {
        edit->SetValue(1.26);
        QCOMPARE(edit->text(), "1,26");
        edit->SetDecimals(1);
        QCOMPARE(edit->text(), "1,3");
    }

    void keys_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("cursor");   // -1: all selected
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("cursorAfter"); // -1: not checked
        QTest::addColumn<int>("beeps");

        QTest::newRow("digits") << 2 << "" << 0 << "123" << "123" << 3 << 0;
        QTest::newRow("period is the decimal separator") << 2 << "12" << 2 << "." << "12," << 3 << 0;
        QTest::newRow("comma") << 2 << "12" << 2 << "," << "12," << 3 << 0;
        QTest::newRow("second separator moves the caret") << 2 << "1,25" << 0 << "," << "1,25" << 2 << 0;
        QTest::newRow("second separator then digit") << 2 << "1,25" << 0 << ",9" << "1,92" << 3 << 0;
        QTest::newRow("separator cuts the decimal part") << 2 << "12345" << 1 << "," << "1,23" << 2 << 0;
        QTest::newRow("separator beeps at 0 decimals") << 0 << "12" << 2 << "," << "12" << 2 << 1;
        QTest::newRow("period beeps at 0 decimals") << 0 << "12" << 2 << "." << "12" << 2 << 1;
        QTest::newRow("minus makes negative") << 2 << "12" << 1 << "-" << "-12" << 2 << 0;
        QTest::newRow("minus at the end") << 2 << "12" << 2 << "-" << "-12" << 3 << 0;
        QTest::newRow("minus makes positive") << 2 << "-12" << 3 << "-" << "12" << 2 << 0;
        QTest::newRow("minus twice") << 2 << "12" << 2 << "--" << "12" << 2 << 0;
        QTest::newRow("minus on zero") << 2 << "0" << 1 << "-" << "0" << 1 << 0;
        QTest::newRow("minus replaces all selected") << 2 << "12" << -1 << "-" << "-" << 1 << 0;
        QTest::newRow("digit before the minus beeps") << 2 << "-12" << 0 << "5" << "-12" << 0 << 1;
        QTest::newRow("minus before the minus toggles") << 2 << "-12" << 0 << "-" << "12" << 0 << 0;
        QTest::newRow("digit before a lone minus beeps") << 2 << "12" << -1 << "-^5" << "-" << 0 << 1;
        QTest::newRow("digit before minus zero beeps") << 0 << "-0" << 0 << "5" << "-0" << 0 << 1;
        QTest::newRow("separator before a lone minus beeps") << 2 << "-" << 0 << "," << "-" << 0 << 1;
        QTest::newRow("separator replaces a selection holding the minus") << 2 << "-313" << 3 << "<," << ",3" << 1 << 0;
        QTest::newRow("separator replaces a selection and cuts the decimals") << 1 << "12345" << 3 << "<," << ",4" << 1 << 0;
        QTest::newRow("full decimals at the end beep") << 2 << "1,25" << 4 << "3" << "1,25" << 4 << 1;
        QTest::newRow("digit between decimals") << 2 << "1,25" << 3 << "7" << "1,27" << 4 << 0;
        QTest::newRow("digit after the separator") << 2 << "1,25" << 2 << "7" << "1,72" << 3 << 0;
        QTest::newRow("digit in the integer part") << 2 << "1,25" << 1 << "7" << "17,25" << 2 << 0;
        QTest::newRow("backspace at full decimals") << 2 << "1,25" << 4 << "\b" << "1,2" << 3 << 0;
        QTest::newRow("letter beeps") << 2 << "12" << 2 << "a" << "12" << 2 << 1;
        QTest::newRow("blank beeps") << 2 << "12" << 2 << " " << "12" << 2 << 1;
        QTest::newRow("plus beeps") << 2 << "12" << 2 << "+" << "12" << 2 << 1;
        QTest::newRow("enter beeps") << 0 << "12" << 2 << "\r" << "12" << 2 << 1;
    }
    void keys()
    {
        QFETCH(int, decimals);
        QFETCH(QString, start);
        QFETCH(int, cursor);
        QFETCH(QString, keys);
        QFETCH(QString, result);
        QFETCH(int, cursorAfter);
        QFETCH(int, beeps);
        edit->SetDecimals(decimals);
        edit->setFocus();
        QVERIFY(edit->hasFocus());
        edit->setText(start);
        if (cursor < 0)
            edit->selectAll();
        else
            edit->setCursorPosition(cursor);
        const int before = TNumEdit::BeepCount();
        type(edit, keys);
        QCOMPARE(edit->text(), result);
        if (cursorAfter >= 0)
            QCOMPARE(edit->cursorPosition(), cursorAfter);
        QCOMPARE(TNumEdit::BeepCount() - before, beeps);
    }

    void enterRefusedAfterKeyDownHandler()
    {
        int downs = 0;
        edit->OnKeyDown = [&](QObject* sender, int& key, Qt::KeyboardModifiers) {
            QCOMPARE(sender, edit);
            if (key == Qt::Key_Return)
                ++downs;
        };
        QSignalSpy beeped(edit, &TNumEdit::beeped);
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(downs, 1);
        QCOMPARE(beeped.count(), 1);
    }

    void keyDownHandlerMaySwallow()
    {
        edit->OnKeyDown = [](QObject*, int& key, Qt::KeyboardModifiers) {
            if (key == Qt::Key_5)
                key = 0;
        };
        edit->setFocus();
        edit->setText("1");
        edit->setCursorPosition(1);
        type(edit, "253");
        QCOMPARE(edit->text(), "123");
    }

    void enterReformatsAndSelectsAll()
    {
        int enters = 0;
        edit->OnEnter = [&](QObject*) { ++enters; };
        edit->setText("1.234,5x");
        edit->setFocus();
        QCOMPARE(enters, 1);
        QCOMPARE(edit->text(), "1234,50");
        QCOMPARE(edit->selectedText(), "1234,50");
    }

    void range_data()
    {
        QTest::addColumn<double>("minValue");
        QTest::addColumn<double>("maxValue");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("withHandler");
        QTest::addColumn<bool>("leaves");
        QTest::newRow("above, handler") << 1.0 << 10.0 << "11" << true << false;
        QTest::newRow("above, beep") << 1.0 << 10.0 << "11" << false << false;
        QTest::newRow("below, beep") << 1.0 << 10.0 << "0" << false << false;
        QTest::newRow("negative below") << -5.0 << 5.0 << "6-" << true << false;
        QTest::newRow("inside") << 1.0 << 10.0 << "10" << true << true;
        QTest::newRow("lower bound") << 1.0 << 10.0 << "1" << false << true;
        QTest::newRow("no range") << 0.0 << 0.0 << "99999" << false << true;
    }
    void range()
    {
        QFETCH(double, minValue);
        QFETCH(double, maxValue);
        QFETCH(QString, typed);
        QFETCH(bool, withHandler);
        QFETCH(bool, leaves);
        edit->SetDecimals(0);
        edit->MinValue = minValue;
        edit->MaxValue = maxValue;
        int outs = 0, exits = 0;
        if (withHandler)
            edit->OnOutOfRange = [&](QObject* sender) {
                QCOMPARE(sender, edit);
                ++outs;
            };
        edit->OnExit = [&](QObject*) { ++exits; };
        edit->setFocus();
        type(edit, typed);
        const int before = TNumEdit::BeepCount();
        QTest::keyClick(edit, Qt::Key_Tab);
        if (leaves) {
            QVERIFY(other->hasFocus());
            QCOMPARE(exits, 1);
            QCOMPARE(outs, 0);
            QCOMPARE(TNumEdit::BeepCount(), before);
        } else {
            QVERIFY(edit->hasFocus());
            QCOMPARE(edit->selectedText(), edit->text());
            QCOMPARE(exits, 0);
            QCOMPARE(outs, withHandler ? 1 : 0);
            QCOMPARE(TNumEdit::BeepCount() - before, withHandler ? 0 : 1);
        }
    }

    void firstClickSelectsAll()
    {
        edit->SetDecimals(0);
        edit->SetValue(1234);
        QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
        QVERIFY(edit->hasFocus());
        QCOMPARE(edit->selectedText(), "1234");
        // A second click places the caret as usual.
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 3, edit->height() / 2));
        QVERIFY(!edit->hasSelectedText());
    }

    void typingStopsWhenTheFieldIsFull()
    {
        edit->setFixedWidth(40);
        edit->SetDecimals(0);
        edit->setFocus();
        const int before = TNumEdit::BeepCount();
        type(edit, "123456789012");
        QVERIFY(edit->text().size() >= 2);
        QVERIFY(edit->text().size() < 12);
        QVERIFY(QString("123456789012").startsWith(edit->text()));
        QCOMPARE(TNumEdit::BeepCount(), before);
        // Room again after a deletion.
        const QString full = edit->text();
        QTest::keyClick(edit, Qt::Key_Backspace);
        type(edit, "7");
        QCOMPARE(edit->text(), full.left(full.size() - 1) + "7");
    }

    void copyPasteAdmitted()
    {
        edit->SetDecimals(0);
        edit->setFocus();
        edit->setText("42");
        edit->selectAll();
        const int before = TNumEdit::BeepCount();
        QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
        edit->setCursorPosition(2);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(TNumEdit::BeepCount(), before);
        QCOMPARE(edit->text(), "4242");
    }

    // A paste keeps what the parser reads of the pasted text, so the text
    // stays a number: a minus only first, one separator, the decimals' limit.
    void pasteKeepsANumber_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("cursor");   // -1: all selected
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("cursorAfter");
        QTest::newRow("digits at the caret") << 2 << "12" << 1 << "34" << "1342" << 3;
        QTest::newRow("currency, thousands, extra decimals") << 2 << "9" << -1 << "R$ 1.234,567" << "1234,56" << 7;
        QTest::newRow("minus inside is dropped") << 0 << "12" << 1 << "-5" << "152" << 2;
        QTest::newRow("minus at the start stays") << 0 << "12" << 0 << "-" << "-12" << 1;
        QTest::newRow("second separator dropped") << 2 << "1,5" << 3 << ",7" << "1,57" << 4;
        QTest::newRow("separator at 0 decimals dropped") << 0 << "1" << 1 << ",5" << "15" << 2;
        QTest::newRow("nothing readable") << 2 << "12" << 2 << "abc" << "12" << 2;
    }
    void pasteKeepsANumber()
    {
        QFETCH(int, decimals);
        QFETCH(QString, start);
        QFETCH(int, cursor);
        QFETCH(QString, clipboard);
        QFETCH(QString, result);
        QFETCH(int, cursorAfter);
        edit->SetDecimals(decimals);
        edit->setFocus();
        edit->setText(start);
        if (cursor < 0)
            edit->selectAll();
        else
            edit->setCursorPosition(cursor);
        QGuiApplication::clipboard()->setText(clipboard);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit->text(), result);
        QCOMPARE(edit->cursorPosition(), cursorAfter);
    }

    void contextMenuPasteKeepsANumber()
    {
        edit->SetDecimals(0);
        edit->setFocus();
        edit->setText("12");
        edit->setCursorPosition(1);
        QGuiApplication::clipboard()->setText("-a5");
        bool triggered = false;
        QTimer::singleShot(0, this, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            for (QAction* a : menu ? menu->actions() : QList<QAction*>{}) {
                if (a->text().startsWith("&Paste")) {
                    a->trigger();
                    triggered = true;
                }
            }
            if (menu)
                menu->close();
        });
        QContextMenuEvent e(QContextMenuEvent::Mouse, edit->rect().center(), edit->mapToGlobal(edit->rect().center()));
        QApplication::sendEvent(edit, &e);
        QVERIFY(triggered);
        QCOMPARE(edit->text(), "152");
    }

    void paintsAlignedWhenUnfocused_data()
    {
        QTest::addColumn<int>("alignment");
        QTest::addColumn<bool>("inkLeft");
        QTest::addColumn<bool>("inkRight");
        QTest::newRow("left") << int(TNumEdit::taLeftJustify) << true << false;
        QTest::newRow("right") << int(TNumEdit::taRightJustify) << false << true;
        QTest::newRow("centre") << int(TNumEdit::taCenter) << false << false;
    }
    void paintsAlignedWhenUnfocused()
    {
        QFETCH(int, alignment);
        QFETCH(bool, inkLeft);
        QFETCH(bool, inkRight);
        edit->SetAlignment(TNumEdit::TAlignment(alignment));
        edit->SetDecimals(0);
        edit->SetValue(7);
        edit->setFixedWidth(200);
        QVERIFY(!edit->hasFocus());
        const QImage img = edit->grab().toImage();
        const auto span = inkSpan(img, edit->palette().color(QPalette::Base).rgb());
        QVERIFY2(span.first < span.second, "nothing painted");
        QCOMPARE(span.second < 0.5, inkLeft);
        QCOMPARE(span.first > 0.5, inkRight);
        if (!inkLeft && !inkRight) {
            QVERIFY(span.first > 0.3);
            QVERIFY(span.second < 0.7);
        }
    }
};

QTEST_MAIN(TestNumEdit)
#include "tst_numedit.moc"
