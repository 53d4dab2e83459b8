// The page model's compact colour reads back as the QColor it was given.

#include "PageModel.h"

#include <QTest>

using namespace report;

class TstPageModel : public QObject {
    Q_OBJECT
private slots:
    void colorRoundTrip_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::newRow("black") << QColor(Qt::black);
        QTest::newRow("light gray") << QColor(Qt::lightGray);
        QTest::newRow("rgb") << QColor(230, 240, 255);
        QTest::newRow("translucent") << QColor(10, 20, 30, 128);
        QTest::newRow("transparent") << QColor(Qt::transparent);
    }
    void colorRoundTrip()
    {
        QFETCH(QColor, color);
        Primitive p;
        p.fill = color;
        QVERIFY(p.fill.isValid());
        QCOMPARE(QColor(p.fill), color);
        QVERIFY(p.fill == color);
    }

    // Not set stays apart from transparent: no fill is not a transparent fill.
    void unsetColor()
    {
        Primitive p;
        QVERIFY(!p.fill.isValid());
        QVERIFY(!QColor(p.fill).isValid());
        QVERIFY(p.pen.isValid());
        QCOMPARE(QColor(p.color), QColor(Qt::black));
        p.pen = QColor();
        QVERIFY(!p.pen.isValid());
        QVERIFY(!(p.pen == Color(Qt::transparent)));
        p.pen = Qt::red;
        QCOMPARE(QColor(p.pen), QColor(Qt::red));
    }
};

QTEST_GUILESS_MAIN(TstPageModel)
#include "tst_pagemodel.moc"
