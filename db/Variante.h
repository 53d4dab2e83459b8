#pragma once
// A value with its variant type code (the OLE Automation codes where the
// standard has one; 256 and 258 for 8-bit and UTF-16 strings).

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace db {

enum TipoVariante : int {
    varEmpty = 0, varNull = 1, varSmallint = 2, varInteger = 3, varSingle = 4, varDouble = 5,
    varCurrency = 6, varDate = 7, varOleStr = 8, varBoolean = 11, varShortInt = 16, varByte = 17,
    varWord = 18, varLongWord = 19, varInt64 = 20, varUInt64 = 21, varString = 256, varUString = 258,
    varArray = 0x2000, varByRef = 0x4000
};

struct Variante {
    int tipo = varEmpty;
    QVariant valor;     // an 8-bit string (256) holds its bytes as QByteArray, ANSI code page

    static Variante smallint(qint16 v) { return {varSmallint, QVariant::fromValue<int>(v)}; }
    static Variante integer(qint32 v) { return {varInteger, QVariant::fromValue<qint32>(v)}; }
    static Variante single(float v) { return {varSingle, QVariant::fromValue<float>(v)}; }
    static Variante real(double v) { return {varDouble, QVariant::fromValue<double>(v)}; }
    // Currency: a 64-bit count of ten-thousandths.
    static Variante currency(qint64 tenThousandths) { return {varCurrency, QVariant::fromValue<qint64>(tenThousandths)}; }
    static Variante byte(quint8 v) { return {varByte, QVariant::fromValue<int>(v)}; }
    static Variante date(const QDateTime& v) { return {varDate, QVariant(v)}; }
    static Variante ansiString(const QByteArray& v) { return {varString, QVariant(v)}; }
    static Variante unicodeString(const QString& v) { return {varUString, QVariant(v)}; }
    static Variante boolean(bool v) { return {varBoolean, QVariant(v)}; }
    static Variante int64(qint64 v) { return {varInt64, QVariant::fromValue<qint64>(v)}; }
};

} // namespace db
