// The connection's type map rules, and what the embedded engine reports
// for the declared types of its columns.
#include "TypeMap.h"

#include <QTest>

using namespace data;

Q_DECLARE_METATYPE(data::FieldType)

class TestTypeMap : public QObject {
    Q_OBJECT
private slots:
    void rules_data()
    {
        QTest::addColumn<FieldType>("source");
        QTest::addColumn<int>("precision");
        QTest::addColumn<int>("scale");
        QTest::addColumn<FieldType>("target");
        QTest::newRow("fmtbcd scale 1") << FieldType::FmtBcd << 12 << 1 << FieldType::Double;
        QTest::newRow("fmtbcd scale 38") << FieldType::FmtBcd << 38 << 38 << FieldType::Double;
        QTest::newRow("fmtbcd scale 0 matches no rule") << FieldType::FmtBcd << 20 << 0 << FieldType::FmtBcd;
        QTest::newRow("bcd 0") << FieldType::Bcd << 0 << 0 << FieldType::SByte;
        QTest::newRow("bcd 2") << FieldType::Bcd << 2 << 0 << FieldType::SByte;
        QTest::newRow("bcd 3") << FieldType::Bcd << 3 << 0 << FieldType::Int16;
        QTest::newRow("bcd 4") << FieldType::Bcd << 4 << 0 << FieldType::Int16;
        QTest::newRow("bcd 5") << FieldType::Bcd << 5 << 0 << FieldType::Int32;
        QTest::newRow("bcd 8") << FieldType::Bcd << 8 << 0 << FieldType::Int32;
        QTest::newRow("bcd 9 keeps") << FieldType::Bcd << 9 << 0 << FieldType::Bcd;
        QTest::newRow("bcd with scale keeps") << FieldType::Bcd << 4 << 2 << FieldType::Bcd;
        QTest::newRow("datetime") << FieldType::DateTime << 0 << 0 << FieldType::DateTimeStamp;
        QTest::newRow("string keeps") << FieldType::String << 0 << 0 << FieldType::String;
    }
    void rules()
    {
        QFETCH(FieldType, source);
        QFETCH(int, precision);
        QFETCH(int, scale);
        QFETCH(FieldType, target);
        QCOMPARE(applyTypeMap({source, precision, scale, 0}), target);
    }

    void declared_data()
    {
        QTest::addColumn<QString>("declared");
        QTest::addColumn<FieldType>("target");
        QTest::addColumn<int>("size");
        QTest::newRow("NUMBER(1)") << QStringLiteral("NUMBER(1)") << FieldType::SByte << 0;
        QTest::newRow("NUMBER(4)") << QStringLiteral("NUMBER(4)") << FieldType::Int16 << 0;
        QTest::newRow("NUMBER(6,0)") << QStringLiteral("NUMBER(6,0)") << FieldType::Int32 << 0;
        QTest::newRow("NUMBER(10,0)") << QStringLiteral("NUMBER(10,0)") << FieldType::Int32 << 0;
        QTest::newRow("NUMBER(12)") << QStringLiteral("NUMBER(12)") << FieldType::Int64 << 0;
        QTest::newRow("NUMBER(12,2)") << QStringLiteral("NUMBER(12,2)") << FieldType::Double << 0;
        QTest::newRow("NUMBER(4, 1) spaced") << QStringLiteral("number( 4 , 1 )") << FieldType::Double << 0;
        QTest::newRow("NUMBER") << QStringLiteral("NUMBER") << FieldType::Double << 0;
        QTest::newRow("VARCHAR2(60)") << QStringLiteral("VARCHAR2(60)") << FieldType::String << 60;
        QTest::newRow("DATE") << QStringLiteral("DATE") << FieldType::DateTimeStamp << 0;
        QTest::newRow("BLOB") << QStringLiteral("BLOB") << FieldType::Blob << 0;
        QTest::newRow("expression") << QString() << FieldType::Unknown << 0;
    }
    void declared()
    {
        QFETCH(QString, declared);
        QFETCH(FieldType, target);
        QFETCH(int, size);
        const SourceType s = sourceTypeFromDeclared(declared);
        QCOMPARE(applyTypeMap(s), target);
        QCOMPARE(s.size, size);
    }

    void expressionsAreReadFromTheirValues()
    {
        const std::vector<std::vector<QVariant>> rows{
            {QVariant(3LL), QVariant(QStringLiteral("2024-03-05 10:00:00")), QVariant(QStringLiteral("abc")), QVariant()},
            {QVariant(2.5), QVariant(), QVariant(QStringLiteral("abcdef")), QVariant()}};
        const auto typeOf = [&rows](int column) {
            TypeFromValues values;
            for (const auto& row : rows) values.add(row[column]);
            return values.type();
        };
        QCOMPARE(applyTypeMap(typeOf(0)), FieldType::Double);
        QCOMPARE(applyTypeMap(typeOf(1)), FieldType::DateTimeStamp);
        const SourceType text = typeOf(2);
        QCOMPARE(text.type, FieldType::String);
        QCOMPARE(text.size, 6);
        QCOMPARE(applyTypeMap(typeOf(3)), FieldType::String);
    }

    void datesReadBackAsDateTimes()
    {
        const QVariant v = convertValue(QStringLiteral("2024-03-05 07:08:09"), FieldType::DateTimeStamp);
        QCOMPARE(v.typeId(), int(QMetaType::QDateTime));
        QCOMPARE(v.toDateTime(), QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)));
        QCOMPARE(dateTimeToText(QDateTime(QDate(2024, 3, 5), QTime(0, 0))), QStringLiteral("2024-03-05 00:00:00"));
        QVERIFY(!dateTimeFromText(QStringLiteral("05/03/2024")).isValid());
    }

    void wholeNumberWiderThan32BitsIsNotWrapped()
    {
        const QVariant v = convertValue(QVariant(9999999999LL), FieldType::Int32);
        QCOMPARE(v.toLongLong(), 9999999999LL);
    }

    // Converting in place keeps a value already of the field's type and
    // gives exactly what a conversion gives for every other.
    void convertsInPlaceAsByValue_data()
    {
        QTest::addColumn<QVariant>("raw");
        QTest::addColumn<FieldType>("type");
        QTest::newRow("text") << QVariant(QStringLiteral("AB")) << FieldType::String;
        QTest::newRow("number as text") << QVariant(12LL) << FieldType::String;
        QTest::newRow("null text") << QVariant() << FieldType::String;
        QTest::newRow("null of another type as text") << QVariant(QMetaType::fromType<double>()) << FieldType::Memo;
        QTest::newRow("double") << QVariant(2.5) << FieldType::Double;
        QTest::newRow("whole as double") << QVariant(7LL) << FieldType::FmtBcd;
        QTest::newRow("int") << QVariant(5) << FieldType::Int32;
        QTest::newRow("int64 as int32") << QVariant(5LL) << FieldType::Int16;
        QTest::newRow("wide int64 as int32") << QVariant(9999999999LL) << FieldType::Int32;
        QTest::newRow("double as int32") << QVariant(2.5) << FieldType::Int32;
        QTest::newRow("int64") << QVariant(9999999999LL) << FieldType::Int64;
        QTest::newRow("double as int64") << QVariant(3.5) << FieldType::Int64;
        QTest::newRow("date text") << QVariant(QStringLiteral("2024-03-05 07:08:09")) << FieldType::DateTimeStamp;
        QTest::newRow("date time") << QVariant(QDateTime(QDate(2024, 3, 5), QTime(7, 8))) << FieldType::DateTime;
        QTest::newRow("null date") << QVariant(QMetaType::fromType<QString>()) << FieldType::Date;
        QTest::newRow("boolean") << QVariant(1LL) << FieldType::Boolean;
    }

    void convertsInPlaceAsByValue()
    {
        QFETCH(QVariant, raw);
        QFETCH(FieldType, type);
        const QVariant expected = convertValue(raw, type);
        QVariant v = raw;
        convertInPlace(v, type);
        QCOMPARE(v.typeId(), expected.typeId());
        QCOMPARE(v.isNull(), expected.isNull());
        QCOMPARE(v, expected);
    }
};

QTEST_GUILESS_MAIN(TestTypeMap)
#include "tst_typemap.moc"
