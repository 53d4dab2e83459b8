// The demo data generator: determinism, plausibility of the plant, the tool's refusals.
#include "DemoGenerator.h"
#include "ServerContract.h"
#include "ServerFiles.h"
#include "SqliteUtil.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace embedded;

namespace {

const QDate kLastDay(2026, 3, 5);

// Every row of every table of the schema files, in a stable order, hashed.
QByteArray contentHash(const QString& dir)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    for (const QString& s : schemaNames()) {
        sql::Db db(schemaFilePath(dir, s), SQLITE_OPEN_READONLY);
        sql::Stmt tables(db.handle(), "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name");
        while (tables.step()) {
            const QString t = tables.text(0);
            h.addData(t.toUtf8());
            const QByteArray q = QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(t).toUtf8();
            sql::Stmt rows(db.handle(), q.constData());
            while (rows.step()) {
                for (int c = 0; c < sqlite3_column_count(rows.get()); ++c) {
                    h.addData(QByteArray::number(sqlite3_column_type(rows.get(), c)));
                    h.addData(rows.blob(c));
                    h.addData("|");
                }
            }
        }
    }
    return h.result().toHex();
}

struct Reader {
    std::unique_ptr<sql::Db> db;
    explicit Reader(const QString& dir) : db(openServerFiles(dir)) {}
    QVariant value(const char* q)
    {
        sql::Stmt st(db->handle(), q);
        if (!st.step() || st.isNull(0))
            return QVariant();
        if (sqlite3_column_type(st.get(), 0) == SQLITE_INTEGER)
            return QVariant(st.int64(0));
        if (sqlite3_column_type(st.get(), 0) == SQLITE_FLOAT)
            return QVariant(st.real(0));
        if (sqlite3_column_type(st.get(), 0) == SQLITE_BLOB)
            return QVariant(st.blob(0));
        return QVariant(st.text(0));
    }
    qint64 count(const char* q) { return value(q).toLongLong(); }
};

demo::DemoOptions options(const QString& dir, quint32 seed, int heads = 120, int days = 2)
{
    demo::DemoOptions o;
    o.outDir = dir;
    o.seed = seed;
    o.headsPerDay = heads;
    o.days = days;
    o.lastDay = kLastDay;
    o.rolePassword = QStringLiteral("ROLE");
    return o;
}

} // namespace

class TestDemo : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;
    QString full;   // a default-sized plant, built once

private slots:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        full = tmp.filePath(QStringLiteral("full"));
        demo::DemoOptions o = options(full, 1, 0, 3);
        o.userPassword = QStringLiteral("demo");
        const demo::DemoSummary s = demo::generate(o);
        QCOMPARE(s.firstDay, kLastDay.addDays(-2));
    }

    void sameSeedSameContent()
    {
        const QString a = tmp.filePath(QStringLiteral("a")), b = tmp.filePath(QStringLiteral("b")), c = tmp.filePath(QStringLiteral("c"));
        demo::generate(options(a, 42));
        demo::generate(options(b, 42));
        demo::generate(options(c, 43));
        QCOMPARE(contentHash(a), contentHash(b));
        QVERIFY(contentHash(a) != contentHash(c));
    }

    void companiesLinesAndChambers()
    {
        Reader r(full);
        QCOMPARE(r.count("SELECT COUNT(*) FROM KORVA_FIS.EMPRESA"), 3);
        QCOMPARE(r.count("SELECT COUNT(*) FROM KORVA_PCP.LINHA_PRODUCAO"), 4);
        QVERIFY(r.count("SELECT COUNT(*) FROM KORVA_PCP.LINHA_PRODUCAO WHERE ATIVA = 0") >= 1);
        QVERIFY(r.count("SELECT COUNT(*) FROM KORVA_PCP.LINHA_PRODUCAO WHERE TIPO_PROCESSO <> 'M'") >= 1);
        QCOMPARE(r.count("SELECT COUNT(*) FROM KORVA_MAT.CAMARA WHERE TIPO_CAMARA = 'C' AND ATIVO = 1"), 24);
        QVERIFY(r.count("SELECT COUNT(*) FROM KORVA_MAT.CAMARA WHERE TIPO_CAMARA = 'C' AND ATIVO = 0") >= 1);
        QVERIFY(r.count("SELECT COUNT(*) FROM KORVA_MAT.CAMARA WHERE TIPO_CAMARA <> 'C'") >= 1);
        // Every chamber has addresses, and a company's chambers are reached through its store.
        QCOMPARE(r.count("SELECT COUNT(*) FROM KORVA_MAT.CAMARA C WHERE NOT EXISTS "
                         "(SELECT 1 FROM KORVA_MAT.ENDERECO_ALMOXARIFADO E WHERE E.ID_CAMARA = C.ID_CAMARA)"), 0);
        QCOMPARE(r.count("SELECT COUNT(DISTINCT A.CODIGO_EMPRESA) FROM KORVA_MAT.ENDERECO_ALMOXARIFADO E "
                         "JOIN KORVA_MAT.ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = E.CODIGO_ALMOXARIFADO"), 2);
    }

    void slaughterDaysAndLots()
    {
        Reader r(full);
        sql::Stmt st(r.db->handle(), "SELECT CODIGO_EMPRESA, DATA_ABATE, COUNT(*) FROM KORVA_PEC.REGISTRO_ABATE GROUP BY 1, 2");
        int groups = 0;
        while (st.step()) {
            ++groups;
            QVERIFY2(st.int64(2) >= 1500 && st.int64(2) <= 3000, qPrintable(st.text(1)));
        }
        QCOMPARE(groups, 6);   // two slaughter lines, three days
        QCOMPARE(r.value("SELECT MIN(DATA_ABATE) FROM KORVA_PEC.REGISTRO_ABATE").toString(), QStringLiteral("2026-03-03 00:00:00"));
        QVERIFY(r.count("SELECT MIN(QUANTIDADE_ANIMAIS) FROM KORVA_PEC.LOTE_ABATE") >= 10);
        QVERIFY(r.count("SELECT MAX(QUANTIDADE_ANIMAIS) FROM KORVA_PEC.LOTE_ABATE") <= 60);
        QCOMPARE(r.count("SELECT COUNT(*) FROM KORVA_PEC.LOTE_ABATE L WHERE QUANTIDADE_ANIMAIS <> "
                         "(SELECT COUNT(*) FROM KORVA_PEC.REGISTRO_ABATE R WHERE R.ID_LOTE_ABATE = L.ID_LOTE_ABATE)"), 0);
        // Carcass, lot and order agree on the company and date, but for the
        // night lot of the band-mode line, opened the evening before.
        QCOMPARE(r.count("SELECT COUNT(*) FROM KORVA_PEC.REGISTRO_ABATE R JOIN KORVA_PEC.LOTE_ABATE L ON L.ID_LOTE_ABATE = R.ID_LOTE_ABATE "
                         "JOIN KORVA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO "
                         "WHERE O.CODIGO_EMPRESA <> R.CODIGO_EMPRESA OR (L.DATA <> R.DATA_ABATE "
                         "AND NOT (L.SEQUENCIA = 1 AND O.ID_LINHA_PRODUCAO = 1 AND L.DATA = datetime(R.DATA_ABATE, '-1 day')))"), 0);
        QCOMPARE(r.count("SELECT COUNT(DISTINCT L.ID_LOTE_ABATE) FROM KORVA_PEC.REGISTRO_ABATE R "
                         "JOIN KORVA_PEC.LOTE_ABATE L ON L.ID_LOTE_ABATE = R.ID_LOTE_ABATE WHERE L.DATA <> R.DATA_ABATE"), 3);
        QCOMPARE(r.count("SELECT COUNT(*) FROM KORVA_PEC.ORDEM_COMPRA_GADO WHERE ID_PECUARISTA IS NULL OR ID_PROPRIEDADE_RURAL IS NULL"), 0);
    }

    void bandModePerCompany()
    {
        Reader r(full);
        QCOMPARE(r.count("SELECT UTILIZA_DESCLASSIFICACAO_BANDA FROM KORVA_PEC.PARAMETROS WHERE CODIGO_EMPRESA = 1"), 1);
        QCOMPARE(r.count("SELECT UTILIZA_DESCLASSIFICACAO_BANDA FROM KORVA_PEC.PARAMETROS WHERE CODIGO_EMPRESA = 2"), 0);
        QCOMPARE(r.count("SELECT COUNT(*) FROM KORVA_PEC.REGISTRO_ABATE WHERE CODIGO_EMPRESA = 2 AND (ID_ENDERECO_ALMOXARIFADO_B IS NOT NULL "
                         "OR ID_TIPIFICACAO_B IS NOT NULL OR PROCEDENCIA_CLASSFINAL_B IS NOT NULL)"), 0);
        QCOMPARE(r.count("SELECT COUNT(*) FROM KORVA_PEC.HISTORICO_ANOMALIA H JOIN KORVA_PEC.REGISTRO_ABATE R ON R.ID_REGISTRO_ABATE = H.ID_REGISTRO_ABATE "
                         "WHERE (R.CODIGO_EMPRESA = 1 AND H.BANDA NOT IN ('A', 'B')) OR (R.CODIGO_EMPRESA = 2 AND H.BANDA <> 'AB')"), 0);
        // Some B sides hang in another chamber than their A side.
        QVERIFY(r.count("SELECT COUNT(*) FROM KORVA_PEC.REGISTRO_ABATE R "
                        "JOIN KORVA_MAT.ENDERECO_ALMOXARIFADO EA ON EA.ID_ENDERECO_ALMOXARIFADO = R.ID_ENDERECO_ALMOXARIFADO "
                        "JOIN KORVA_MAT.ENDERECO_ALMOXARIFADO EB ON EB.ID_ENDERECO_ALMOXARIFADO = R.ID_ENDERECO_ALMOXARIFADO_B "
                        "WHERE EA.ID_CAMARA <> EB.ID_CAMARA") > 0);
        QVERIFY(r.count("SELECT COUNT(*) FROM KORVA_PEC.REGISTRO_ABATE WHERE CODIGO_EMPRESA = 1 AND ID_ENDERECO_ALMOXARIFADO_B IS NULL") > 0);
    }

    void variety()
    {
        Reader r(full);
        QVERIFY(r.count("SELECT COUNT(*) FROM KORVA_PEC.HISTORICO_ANOMALIA H JOIN KORVA_PEC.V_DESCRICAO_PONTO_CONTROLE V ON V.PONTO_CONTROLE = H.PONTO_CONTROLE WHERE V.ORDEM < 7") > 0);
        QVERIFY(r.count("SELECT COUNT(*) FROM KORVA_PEC.HISTORICO_ANOMALIA H JOIN KORVA_PEC.V_DESCRICAO_PONTO_CONTROLE V ON V.PONTO_CONTROLE = H.PONTO_CONTROLE WHERE V.ORDEM > 7") > 0);
        QCOMPARE(r.count("SELECT COUNT(DISTINCT RESULTADO_CLASSIFICACAO) FROM KORVA_PEC.HISTORICO_ANOMALIA WHERE RESULTADO_CLASSIFICACAO IN ('NR', 'NE')"), 2);
        QVERIFY(r.count("SELECT COUNT(*) FROM KORVA_PEC.HISTORICO_ANOMALIA WHERE RESULTADO_CLASSIFICACAO NOT IN ('NR', 'NE')") > 0);
        // Rows the report's statements guard for, on every line and day: an anomaly
        // without a side, and a disqualifying one at a control point without an order.
        QCOMPARE(r.count("SELECT COUNT(DISTINCT R.CODIGO_EMPRESA || R.DATA_ABATE) FROM KORVA_PEC.HISTORICO_ANOMALIA H "
                         "JOIN KORVA_PEC.REGISTRO_ABATE R ON R.ID_REGISTRO_ABATE = H.ID_REGISTRO_ABATE WHERE H.BANDA IS NULL"), 6);
        QCOMPARE(r.count("SELECT COUNT(DISTINCT R.CODIGO_EMPRESA || R.DATA_ABATE) FROM KORVA_PEC.HISTORICO_ANOMALIA H "
                         "JOIN KORVA_PEC.REGISTRO_ABATE R ON R.ID_REGISTRO_ABATE = H.ID_REGISTRO_ABATE "
                         "JOIN KORVA_PEC.V_DESCRICAO_PONTO_CONTROLE V ON V.PONTO_CONTROLE = H.PONTO_CONTROLE "
                         "WHERE V.ORDEM IS NULL AND H.RESULTADO_CLASSIFICACAO IN ('NR', 'NE')"), 6);
        QVERIFY(r.count("SELECT COUNT(*) FROM KORVA_PEC.REGISTRO_ABATE R JOIN KORVA_PEC.TIPIFICACAO_GADO T ON T.ID_TIPIFICACAO_GADO = R.ID_TIPIFICACAO "
                        "WHERE T.GRAXARIA = 1 AND T.MOTIVO_DESCLASSIFICACAO IS NOT NULL") > 0);
        QVERIFY(r.count("SELECT COUNT(*) FROM KORVA_PEC.REGISTRO_ABATE WHERE RESULTADO_CLASSIFICACAO = 'EX'") > 0);
        QVERIFY(r.count("SELECT COUNT(*) FROM KORVA_PEC.REGISTRO_ABATE WHERE RESULTADO_CLASSIFICACAO <> 'EX'") > 0);
        QVERIFY(r.count("SELECT COUNT(*) FROM KORVA_PEC.REGISTRO_ABATE WHERE RESULTADO_CLASSIFICACAO IS NULL") > 0);
        QVERIFY(r.count("SELECT COUNT(*) FROM KORVA_PEC.REGISTRO_ABATE WHERE PROCEDENCIA_CLASSFINAL IS NOT NULL") > 0);
        QVERIFY(r.count("SELECT COUNT(*) FROM KORVA_PEC.REGISTRO_ABATE WHERE PROCEDENCIA_CAMARA IS NOT NULL") > 0);
        QVERIFY(r.count("SELECT COUNT(*) FROM KORVA_PEC.DESTINO_ABATE WHERE TIPO_DESTINO = 'P' AND LIMITE_PH IS NOT NULL") >= 5);
        // SISBOV numbers: 15 digits; some animals lack a DIA number and show their ear tag.
        QCOMPARE(r.count("SELECT COUNT(*) FROM KORVA_PEC.REGISTRO_ABATE WHERE NUMERO_BRINCO IS NOT NULL "
                         "AND (LENGTH(NUMERO_BRINCO) <> 15 OR NUMERO_BRINCO GLOB '*[^0-9]*')"), 0);
        QVERIFY(r.count("SELECT COUNT(*) FROM KORVA_PEC.REGISTRO_ABATE R JOIN KORVA_PEC.DIA D ON D.ID_DIA = R.ID_DIA WHERE D.NUMERO_DIA IS NULL") > 0);
        QVERIFY(r.count("SELECT COUNT(*) FROM KORVA_PEC.REGISTRO_ABATE WHERE ID_DIA IS NULL") > 0);
    }

    void chamberOpenings()
    {
        Reader r(full);
        QVERIFY(r.count("SELECT COUNT(*) FROM KORVA_PEC.HISTORICO_ABERTURA_CAMARA WHERE MATURACAO = 1") > 0);
        QVERIFY(r.count("SELECT COUNT(*) FROM KORVA_PEC.HISTORICO_ABERTURA_CAMARA WHERE MATURACAO = 0") > 0);
        QVERIFY(r.count("SELECT COUNT(*) FROM KORVA_PEC.HISTORICO_ABERTURA_CAMARA WHERE DATA_FECHAMENTO_CAMARA IS NULL") > 0);
        // Some chamber holds carcasses of a day without an opening record for it.
        QVERIFY(r.count("SELECT COUNT(*) FROM (SELECT DISTINCT E.ID_CAMARA, R.DATA_ABATE FROM KORVA_PEC.REGISTRO_ABATE R "
                        "JOIN KORVA_MAT.ENDERECO_ALMOXARIFADO E ON E.ID_ENDERECO_ALMOXARIFADO = R.ID_ENDERECO_ALMOXARIFADO "
                        "JOIN KORVA_MAT.CAMARA C ON C.ID_CAMARA = E.ID_CAMARA AND C.TIPO_CAMARA = 'C') X "
                        "WHERE NOT EXISTS (SELECT 1 FROM KORVA_PEC.HISTORICO_ABERTURA_CAMARA H WHERE H.ID_CAMARA = X.ID_CAMARA AND H.DATA_ABATE = X.DATA_ABATE)") > 0);
    }

    void logos()
    {
        Reader r(full);
        const QByteArray withHeader = r.value("SELECT LOGOTIPO FROM KORVA_FIS.EMPRESA WHERE CODIGO_EMPRESA = 1").toByteArray();
        const QByteArray plain = r.value("SELECT LOGOTIPO FROM KORVA_FIS.EMPRESA WHERE CODIGO_EMPRESA = 2").toByteArray();
        QVERIFY(withHeader.size() > 8);
        QCOMPARE(qFromLittleEndian<quint16>(withHeader.constData()), quint16(1));
        QCOMPARE(qFromLittleEndian<quint16>(withHeader.constData() + 2), quint16(0x0100));
        QCOMPARE(qFromLittleEndian<quint32>(withHeader.constData() + 4), quint32(withHeader.size() - 8));
        QCOMPARE(withHeader.mid(8, 2), QByteArray("BM"));
        QCOMPARE(plain.left(2), QByteArray("BM"));
        QVERIFY(r.value("SELECT LOGOTIPO FROM KORVA_FIS.EMPRESA WHERE CODIGO_EMPRESA = 3").isNull());
    }

    void demoUserSeesTheDemoCompanies()
    {
        auto db = openServerFiles(full);
        ServerSession s = logOn(db->handle(), QStringLiteral("DEMO"), QStringLiteral("demo"));
        setRole(db->handle(), s, QStringLiteral("KORVA_USER"), QStringLiteral("ROLE"));
        registerServerRoutines(db->handle(), &s);
        sql::Stmt st(db->handle(), "SELECT COUNT(*) FROM KORVA_FIS.EMPRESA WHERE KORVA__PERMISSAO_EMPRESA(CODIGO_EMPRESA) = 1");
        QVERIFY(st.step());
        QCOMPARE(st.int64(0), 3);
        st = sql::Stmt();
        releaseServerRoutines(db->handle());
    }

    void refusesToOverwrite()
    {
        const QString dir = tmp.filePath(QStringLiteral("once"));
        demo::generate(options(dir, 5));
        const QByteArray before = contentHash(dir);
        QVERIFY_THROWS_EXCEPTION(ServerError, demo::generate(options(dir, 6)));
        QCOMPARE(contentHash(dir), before);
        // A replacement that fails leaves the old server whole.
        demo::DemoOptions broken = options(dir, 6);
        broken.force = true;
        broken.userName = QStringLiteral("1 BAD NAME");
        QVERIFY_THROWS_EXCEPTION(ServerError, demo::generate(broken));
        QCOMPARE(contentHash(dir), before);
        QCOMPARE(QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 5);

        demo::DemoOptions forced = options(dir, 6);
        forced.force = true;
        demo::generate(forced);
        QVERIFY(contentHash(dir) != before);
        QCOMPARE(QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 5);
        auto db = openServerFiles(dir);
        QCOMPARE(logOn(db->handle(), QStringLiteral("DEMO"), QStringLiteral("demo")).user, QStringLiteral("DEMO"));
    }

    // The settings are built with the server: a settings file that cannot be
    // written stops the replacement before the old server is touched, and the
    // old role password still opens the old server.
    void replacementFailingOnItsSettingsLeavesTheOldServer_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::newRow("its folder is a file") << QStringLiteral("blocker/r08.ini");
        QTest::newRow("it is a folder") << QStringLiteral("a-folder");
    }
    void replacementFailingOnItsSettingsLeavesTheOldServer()
    {
        QFETCH(QString, settings);
        QTemporaryDir work;
        const QString dir = work.filePath(QStringLiteral("server"));
        const QString ini = work.filePath(QStringLiteral("r08.ini"));
        QFile blocker(work.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        QVERIFY(QDir(work.path()).mkdir(QStringLiteral("a-folder")));
        demo::DemoOptions first = options(dir, 8, 30, 1);
        first.rolePassword.clear();
        first.settingsFile = ini;
        const QString role = demo::generate(first).rolePassword;
        QCOMPARE(QSettings(ini, QSettings::IniFormat).value(QStringLiteral("R08/SenhaRole")).toString(), role);
        const QByteArray before = contentHash(dir);

        demo::DemoOptions forced = options(dir, 9, 30, 1);
        forced.rolePassword.clear();
        forced.force = true;
        forced.settingsFile = work.filePath(settings);
        try {
            demo::generate(forced);
            QFAIL("the replacement succeeded");
        } catch (const ServerError& e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(QLatin1String("cannot write the settings file")), e.what());
        }
        QCOMPARE(contentHash(dir), before);
        QCOMPARE(QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 5);
        QCOMPARE(QDir(work.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{QStringLiteral("a-folder"), QStringLiteral("blocker"), QStringLiteral("r08.ini"), QStringLiteral("server")}));
        QVERIFY(QDir(work.filePath(QStringLiteral("a-folder"))).isEmpty());
        auto db = openServerFiles(dir);
        ServerSession s = logOn(db->handle(), QStringLiteral("DEMO"), QStringLiteral("demo"));
        setRole(db->handle(), s, QStringLiteral("KORVA_USER"), role);
        QVERIFY(s.roleEnabled);
    }

    // Only the owner may read the server's files or enter its folder.
    void serverIsPrivateToItsOwner()
    {
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                              | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        QCOMPARE(QFile::permissions(full) & others, QFileDevice::Permissions());
        for (const QString& f : serverFilePaths(full)) {
            QCOMPARE(QFile::permissions(f) & others, QFileDevice::Permissions());
            QVERIFY(QFile::permissions(f) & QFileDevice::WriteOwner);
        }
    }

    void toolRefusesWithoutForce()
    {
        const QString dir = tmp.filePath(QStringLiteral("tool"));
        const QString ini = tmp.filePath(QStringLiteral("tool.ini"));
        const QStringList args{QStringLiteral("--out"), dir, QStringLiteral("--heads"), QStringLiteral("30"),
                               QStringLiteral("--days"), QStringLiteral("1"), QStringLiteral("--settings"), ini};
        QProcess p;
        p.start(QStringLiteral(MAKE_DEMO_DB), args);
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(p.readAllStandardOutput().contains("password: demo"));

        // The settings hold the role password, readable by the owner only, and it opens the role.
        QCOMPARE(QFile::permissions(ini) & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
                 QFileDevice::Permissions());
        QSettings settings(ini, QSettings::IniFormat);
        QCOMPARE(settings.value(QStringLiteral("R08/Driver")).toString(), QStringLiteral("EMBEDDED"));
        const QString role = settings.value(QStringLiteral("R08/SenhaRole")).toString();
        QVERIFY(QRegularExpression(QStringLiteral("^[A-Z0-9]{29}$")).match(role).hasMatch());
        {
            auto db = openServerFiles(dir);
            ServerSession s = logOn(db->handle(), QStringLiteral("DEMO"), QStringLiteral("demo"));
            setRole(db->handle(), s, QStringLiteral("KORVA_USER"), role);
            QVERIFY(s.roleEnabled);
        }

        const QByteArray before = contentHash(dir);
        p.start(QStringLiteral(MAKE_DEMO_DB), args);
        QVERIFY(p.waitForFinished(60000));
        QVERIFY(p.exitCode() != 0);
        QVERIFY(p.readAllStandardError().contains("--force"));
        QCOMPARE(contentHash(dir), before);
        QSettings again(ini, QSettings::IniFormat);
        QCOMPARE(again.value(QStringLiteral("R08/SenhaRole")).toString(), role);
    }

    // --check tells a server this build can open from one of another schema version,
    // which ./run then makes again.
    void toolChecksTheSchemaVersion()
    {
        const QString dir = tmp.filePath(QStringLiteral("check"));
        demo::generate(options(dir, 7, 30, 1));
        const QStringList args{QStringLiteral("--out"), dir, QStringLiteral("--check")};
        QProcess p;
        p.start(QStringLiteral(MAKE_DEMO_DB), args);
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);

        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(schemaFilePath(dir, QStringLiteral("KORVA_PEC")).toUtf8().constData(), &db), SQLITE_OK);
        QCOMPARE(sqlite3_exec(db, "PRAGMA user_version = 1", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        p.start(QStringLiteral(MAKE_DEMO_DB), args);
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 1);
        QVERIFY(p.readAllStandardError().contains("schema version 1 where version"));

        p.start(QStringLiteral(MAKE_DEMO_DB), {QStringLiteral("--out"), tmp.filePath(QStringLiteral("none")), QStringLiteral("--check")});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 1);
        QVERIFY(!QFileInfo::exists(tmp.filePath(QStringLiteral("none"))));
    }

    void toolRejectsBadArguments_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no folder") << QStringList{};
        QTest::newRow("heads not a number") << QStringList{"--out", "X", "--heads", "many"};
        QTest::newRow("zero heads") << QStringList{"--out", "X", "--heads", "0"};
        QTest::newRow("bad date") << QStringList{"--out", "X", "--date", "05/03/2026"};
        QTest::newRow("zero days") << QStringList{"--out", "X", "--days", "0"};
    }
    void toolRejectsBadArguments()
    {
        QFETCH(QStringList, args);
        for (QString& a : args)
            if (a == QLatin1String("X"))
                a = tmp.filePath(QStringLiteral("bad"));
        QProcess p;
        p.start(QStringLiteral(MAKE_DEMO_DB), args);
        QVERIFY(p.waitForFinished(60000));
        QVERIFY(p.exitCode() != 0);
        QVERIFY(!p.readAllStandardError().isEmpty());
        QVERIFY(!QFileInfo::exists(tmp.filePath(QStringLiteral("bad/SERVER.db"))));
    }
};

QTEST_GUILESS_MAIN(TestDemo)
#include "tst_demo.moc"
