// The page model: its compact colour reads back as the QColor it was given;
// primitives share their style.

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
        PrimitiveStyle p;
        p.fill = color;
        QVERIFY(p.fill.isValid());
        QCOMPARE(QColor(p.fill), color);
        QVERIFY(p.fill == color);
    }

    // Not set stays apart from transparent: no fill is not a transparent fill.
    void unsetColor()
    {
        PrimitiveStyle p;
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

    // Copies of a primitive share its style until one of them changes it.
    void styleSharedUntilChanged()
    {
        Primitive a(PrimitiveKind::Text, QRectF(1, 2, 3, 4), QStringLiteral("x"));
        a.editStyle().fill = Qt::red;
        Primitive b = a;
        QVERIFY(b.sharesStyleWith(a));
        b.editStyle().fill = Qt::blue;
        QVERIFY(!b.sharesStyleWith(a));
        QCOMPARE(QColor(a.fill()), QColor(Qt::red));
        QCOMPARE(QColor(b.fill()), QColor(Qt::blue));
        QCOMPARE(Primitive(PrimitiveKind::Rect, {}).kind(), PrimitiveKind::Rect);
        QCOMPARE(Primitive().kind(), PrimitiveKind::Text);
    }
};

QTEST_GUILESS_MAIN(TstPageModel)
#include "tst_pagemodel.moc"
