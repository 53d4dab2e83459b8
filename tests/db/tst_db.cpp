// Scratch-table routines, server clock and company logo on Global_Library's connection.

#include "tests/support/ServerFixture.h"
#include "db/ClausulaIn.h"
#include "db/DataHoraServidor.h"
#include "db/LogotipoEmpresa.h"
#include "module/R81665_SE16149.h"
#include "global/U_Global_Library.h"
#include "platform/data/Connection.h"
#include "platform/data/Query.h"

#include <QApplication>
#include <QBuffer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QtEndian>

Q_DECLARE_METATYPE(db::Variante)

namespace {
data::Connection& conn() { return *Global_Library->DBXConnection; }

struct Linha { QVariant numero, data, caracter; };

QList<Linha> linhas(data::Connection& c, int chave)
{
    data::Query q(&c);
    q.setSql(QStringLiteral("SELECT NUMERO, DATA, CARACTER FROM KORVA.CLAUSULA_IN WHERE CHAVE = :k"));
    q.paramByName(QStringLiteral("k")).setAsInteger(chave);
    q.open();
    QList<Linha> out;
    for (const auto& r : q.rows())
        out.append({r.at(0), r.at(1), r.at(2)});
    return out;
}

QByteArray bmpBytes(const QImage& img)
{
    QByteArray b;
    QBuffer buf(&b);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "BMP");
    return b;
}

QImage amostra()
{
    QImage img(7, 5, QImage::Format_RGB32);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            img.setPixel(x, y, qRgb(30 * x, 40 * y, 200));
    return img;
}

QByteArray comCabecalho(const QByteArray& bmp)
{
    QByteArray h(8, '\0');
    qToLittleEndian<quint16>(1, h.data());
    qToLittleEndian<quint16>(0x0100, h.data() + 2);
    qToLittleEndian<quint32>(static_cast<quint32>(bmp.size()), h.data() + 4);
    return h + bmp;
}

// A BMP header that claims an enormous picture.
QByteArray bmpEnorme()
{
    QByteArray b = bmpBytes(amostra());
    qToLittleEndian<qint32>(100000, b.data() + 18);
    qToLittleEndian<qint32>(100000, b.data() + 22);
    return b;
}

QString erroDe(const std::function<void()>& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}
}

class TestDb : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void insereAceitos_data();
    void insereAceitos();
    void insereRecusados_data();
    void insereRecusados();
    void mesmoValorDuasVezes();
    void limpaChaveVazia();
    void limpaNaoTocaOutraSessao();
    void relogioDoServidor();
    void diasCorridos();
    void logotipoDecodificado_data();
    void logotipoDecodificado();
    void logotipoDoBanco();
    void logotipoSemConexao();

private:
    void gravarLogotipos();
    std::unique_ptr<ServerFixture> m_fx;
};

void TestDb::initTestCase()
{
    // Granted every company whose logo the tests read.
    m_fx = std::make_unique<ServerFixture>(QList<embedded::UserSpec>{{QStringLiteral("OPERADOR"), QStringLiteral("Segredo1"), {1, 2, 3, 4, 5}},
                                                                     {QStringLiteral("OUTRO"), QStringLiteral("Outra2"), {1}}});
    gravarLogotipos();
    const QByteArray text = m_fx->text(QStringLiteral("OPERADOR"), QStringLiteral("Segredo1"), QStringLiteral("1"));
    DBSyncXE(nullptr, nullptr, text.constData());
    QVERIFY(conn().isOpen());
}

void TestDb::gravarLogotipos()
{
    // Fixture rows straight into the schema file: company 1 with the graphic
    // header, 2 without, 3 with a null logo, 4 with junk; no company 5.
    const QByteArray bmp = bmpBytes(amostra());
    {
        QSqlDatabase fis = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
        fis.setDatabaseName(QDir(m_fx->server).filePath(QStringLiteral("KORVA_FIS.db")));
        QVERIFY(fis.open());
        QSqlQuery q(fis);
        QVERIFY(q.prepare(QStringLiteral("INSERT INTO EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, LOGOTIPO) VALUES (?, ?, ?)")));
        const QList<QPair<int, QVariant>> rows{{1, comCabecalho(bmp)}, {2, bmp}, {3, QVariant(QMetaType::fromType<QByteArray>())},
                                               {4, QByteArray("not a picture at all")}};
        for (const auto& r : rows) {
            q.bindValue(0, r.first);
            q.bindValue(1, QStringLiteral("Frigorífico %1").arg(r.first));
            q.bindValue(2, r.second);
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        }
        fis.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
}

void TestDb::insereAceitos_data()
{
    QTest::addColumn<db::Variante>("valor");
    QTest::addColumn<QString>("coluna");
    QTest::addColumn<QVariant>("esperado");
    const QDateTime quando(QDate(2024, 3, 5), QTime(14, 30, 15));
    QTest::newRow("16-bit") << db::Variante::smallint(-7) << "NUMERO" << QVariant(-7.0);
    QTest::newRow("32-bit") << db::Variante::integer(123456) << "NUMERO" << QVariant(123456.0);
    QTest::newRow("float") << db::Variante::single(1.5f) << "NUMERO" << QVariant(1.5);
    QTest::newRow("double") << db::Variante::real(2.25) << "NUMERO" << QVariant(2.25);
    QTest::newRow("currency") << db::Variante::currency(12345) << "NUMERO" << QVariant(1.2345);
    QTest::newRow("byte") << db::Variante::byte(255) << "NUMERO" << QVariant(255.0);
    QTest::newRow("date") << db::Variante::date(quando) << "DATA" << QVariant(quando);
    QTest::newRow("8-bit string") << db::Variante::ansiString(QByteArray("C\xE2mara")) << "CARACTER" << QVariant(QStringLiteral("Câmara"));
    QTest::newRow("UTF-16 string") << db::Variante::unicodeString(QStringLiteral("ção 'x'")) << "CARACTER" << QVariant(QStringLiteral("ção 'x'"));
}

void TestDb::insereAceitos()
{
    QFETCH(db::Variante, valor);
    QFETCH(QString, coluna);
    QFETCH(QVariant, esperado);
    db::LimpaClausulaIn(conexaoGlobal(), 10);
    db::InsereClausulaIn(conexaoGlobal(), 10, valor);
    const QList<Linha> l = linhas(conn(), 10);
    QCOMPARE(l.size(), 1);
    const QVariant numero = l[0].numero, data = l[0].data, caracter = l[0].caracter;
    QCOMPARE(numero.isNull(), coluna != QLatin1String("NUMERO"));
    QCOMPARE(data.isNull(), coluna != QLatin1String("DATA"));
    QCOMPARE(caracter.isNull(), coluna != QLatin1String("CARACTER"));
    if (coluna == QLatin1String("NUMERO"))
        QCOMPARE(numero.toDouble(), esperado.toDouble());
    else if (coluna == QLatin1String("DATA"))
        QCOMPARE(data.toDateTime(), esperado.toDateTime());
    else
        QCOMPARE(caracter.toString(), esperado.toString());
}

void TestDb::insereRecusados_data()
{
    QTest::addColumn<int>("tipo");
    QTest::newRow("empty") << 0;
    QTest::newRow("null") << 1;
    QTest::newRow("OLE string") << 8;
    QTest::newRow("boolean") << 11;
    QTest::newRow("8-bit signed") << 16;
    QTest::newRow("16-bit unsigned") << 18;
    QTest::newRow("32-bit unsigned") << 19;
    QTest::newRow("64-bit signed") << 20;
    QTest::newRow("64-bit unsigned") << 21;
    QTest::newRow("array of int") << (0x2000 | 3);
    QTest::newRow("reference to int") << (0x4000 | 3);
    QTest::newRow("unknown") << 12345;
}

void TestDb::insereRecusados()
{
    QFETCH(int, tipo);
    db::LimpaClausulaIn(conexaoGlobal(), 11);
    db::InsereClausulaIn(conexaoGlobal(), 11, db::Variante::integer(1));
    const QString err = erroDe([&] { db::InsereClausulaIn(conexaoGlobal(), 11, db::Variante{tipo, QVariant(1)}); });
    QCOMPARE(err, QStringLiteral("Tipo de dado inválido!"));
    QCOMPARE(linhas(conn(), 11).size(), 1);
}

void TestDb::mesmoValorDuasVezes()
{
    db::LimpaClausulaIn(conexaoGlobal(), 12);
    db::InsereClausulaIn(conexaoGlobal(), 12, db::Variante::unicodeString(QStringLiteral("EXP")));
    db::InsereClausulaIn(conexaoGlobal(), 12, db::Variante::unicodeString(QStringLiteral("EXP")));
    QCOMPARE(linhas(conn(), 12).size(), 2);
    db::LimpaClausulaIn(conexaoGlobal(), 12);
    QCOMPARE(linhas(conn(), 12).size(), 0);
}

void TestDb::limpaChaveVazia()
{
    db::LimpaClausulaIn(conexaoGlobal(), 13);
    db::InsereClausulaIn(conexaoGlobal(), 14, db::Variante::integer(5));
    QVERIFY(erroDe([] { db::LimpaClausulaIn(conexaoGlobal(), 13); }).isEmpty());
    QCOMPARE(linhas(conn(), 14).size(), 1);   // other keys untouched
}

void TestDb::limpaNaoTocaOutraSessao()
{
    data::Connection outra(QStringLiteral("outra"));
    outra.setParam(QStringLiteral("Database"), m_fx->server);
    outra.setParam(QStringLiteral("User_Name"), QStringLiteral("OUTRO"));
    outra.setParam(QStringLiteral("Password"), QStringLiteral("Outra2"));
    outra.open();
    {
        data::Query q(&outra);
        q.setSql(QStringLiteral("INSERT INTO KORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (7, 42)"));
        q.execSql();
    }
    db::InsereClausulaIn(conexaoGlobal(), 7, db::Variante::integer(1));
    db::LimpaClausulaIn(conexaoGlobal(), 7);
    QCOMPARE(linhas(conn(), 7).size(), 0);
    const QList<Linha> l = linhas(outra, 7);
    QCOMPARE(l.size(), 1);
    QCOMPARE(l[0].numero.toDouble(), 42.0);
}

void TestDb::relogioDoServidor()
{
    const QDateTime antes = QDateTime::currentDateTime();
    const QDateTime s = db::DataHoraServidor(conexaoGlobal());
    QVERIFY(s.isValid());
    QVERIFY2(qAbs(antes.secsTo(s)) < 600, qPrintable(s.toString()));

    embedded::setServerSetting(m_fx->server, QStringLiteral("CLOCK_OFFSET_DAYS"), QStringLiteral("1"));
    const QByteArray text = m_fx->text(QStringLiteral("OPERADOR"), QStringLiteral("Segredo1"), QStringLiteral("1"));
    DBSyncXE(nullptr, nullptr, text.constData());
    const QDateTime adiantado = db::DataHoraServidor(conexaoGlobal());
    embedded::setServerSetting(m_fx->server, QStringLiteral("CLOCK_OFFSET_DAYS"), QStringLiteral("0"));
    DBSyncXE(nullptr, nullptr, text.constData());
    QVERIFY2(qAbs(QDateTime::currentDateTime().addDays(1).secsTo(adiantado)) < 600, qPrintable(adiantado.toString()));
}

void TestDb::diasCorridos()
{
    const QDateTime t(QDate(2024, 3, 5), QTime(3, 0));
    QCOMPARE(db::paraDiasCorridos(QDateTime(QDate(1899, 12, 30), QTime(0, 0))), 0.0);
    QCOMPARE(db::paraDiasCorridos(t), 45356.125);
    QCOMPARE(db::deDiasCorridos(45356.125), t);
}

void TestDb::logotipoDecodificado_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("imagem");
    const QByteArray bmp = bmpBytes(amostra());
    QByteArray png;
    {
        QBuffer b(&png);
        b.open(QIODevice::WriteOnly);
        amostra().save(&b, "PNG");
    }
    QByteArray cabecalhoErrado = comCabecalho(bmp);
    qToLittleEndian<quint32>(static_cast<quint32>(bmp.size() + 1), cabecalhoErrado.data() + 4);
    QTest::newRow("plain bmp") << bmp << true;
    QTest::newRow("graphic header") << comCabecalho(bmp) << true;
    QTest::newRow("header with wrong size") << cabecalhoErrado << false;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("seven bytes") << QByteArray("BM\0\0\0\0\0", 7) << false;
    QTest::newRow("junk") << QByteArray("definitely not a bitmap") << false;
    QTest::newRow("png") << png << false;
    QTest::newRow("truncated") << bmp.left(bmp.size() - 20) << false;
    QTest::newRow("truncated behind header") << comCabecalho(bmp.left(60)) << false;
    QTest::newRow("huge") << bmpEnorme() << false;
}

void TestDb::logotipoDecodificado()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, imagem);
    const std::unique_ptr<QImage> img = db::imagemDoLogotipo(bytes);
    QCOMPARE(bool(img), imagem);
    if (img)
        QCOMPARE(img->convertToFormat(QImage::Format_RGB32), amostra());
}

void TestDb::logotipoDoBanco()
{
    SetEmpresa(1);
    const std::unique_ptr<QImage> com = db::CarregaLogotipoEmpresa(conexaoGlobal());
    SetEmpresa(2);
    const std::unique_ptr<QImage> sem = db::CarregaLogotipoEmpresa(conexaoGlobal());
    QVERIFY(com && sem);
    QCOMPARE(com->convertToFormat(QImage::Format_RGB32), sem->convertToFormat(QImage::Format_RGB32));
    for (double empresa : {3.0, 4.0, 5.0}) {
        SetEmpresa(empresa);
        QVERIFY2(!db::CarregaLogotipoEmpresa(conexaoGlobal()), qPrintable(QString::number(empresa)));
    }
    SetEmpresa(1);
}

void TestDb::logotipoSemConexao()
{
    conn().close();
    const QString antes = conn().param(QStringLiteral("Database"));
    conn().setParam(QStringLiteral("Database"), m_fx->dir.filePath(QStringLiteral("sumiu")));
    std::unique_ptr<QImage> img;
    QVERIFY(erroDe([&] { img = db::CarregaLogotipoEmpresa(conexaoGlobal()); }).isEmpty());
    QVERIFY(!img);
    QVERIFY(!erroDe([] { db::DataHoraServidor(conexaoGlobal()); }).isEmpty());   // the clock read does propagate
    conn().setParam(QStringLiteral("Database"), antes);
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    R81665_SE16149::startUp();
    TestDb t;
    const int rc = QTest::qExec(&t, argc, argv);
    LibExit();
    return rc;
}

#include "tst_db.moc"
