// The embedded server: log-on, role, settings and the package routines on small fixtures.
#include "PasswordHash.h"
#include "Schema.h"
#include "ServerContract.h"
#include "ServerFiles.h"
#include "SqliteUtil.h"

#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>

using namespace embedded;

namespace {

// The same constant goes into createServer and is later searched for in the catalogue's raw bytes.
// Both uses must keep the same value, or the check for clear text would look for a password that
// was never given to the server.
const QString kRolePassword = QStringLiteral("R0LEPASSWORD29CHARSXXXXXXXXXX");

// A connection opened the way the data layer opens one.
struct Conn {
    // Declared before session, so it is destroyed after it. The destructor body runs before either
    // member goes, while the handle is still open.
    std::unique_ptr<sql::Db> db;
    // Tests hand the address of this member to registerServerRoutines, and the routines read and
    // write through it. A Conn must therefore stay where it was built for as long as SQL runs on
    // it.
    ServerSession session;
    explicit Conn(const QString& dir)
    {
        db = openServerFiles(dir);
        // Adds an empty in-memory schema called KORVA next to the file schemas that
        // openServerFiles makes available. It belongs to this connection alone and vanishes when
        // the connection closes.
        db->exec(QStringLiteral("ATTACH DATABASE ':memory:' AS KORVA"));
    }
    // Runs for every Conn, including those that registered no routines, so the release call has to
    // accept a handle without any. It comes before db is destroyed because the routines keep
    // prepared statements on the connection.
    ~Conn() { releaseServerRoutines(db->handle()); }
    sqlite3* h() const { return db->handle(); }
    // Runs the statement to its first row and returns the first column. No row and a NULL value
    // both give an invalid QVariant, so isNull() on the result does not tell them apart. An error
    // raised inside a routine leaves here as a ServerError, which several tests catch.
    QVariant scalar(const char* sqlText)
    {
        sql::Stmt st(h(), sqlText);
        if (!st.step())
            return QVariant();
        // Chooses by the storage class of this value, not by a declared type, since a function
        // result has none. Integers arrive as 64-bit, so callers convert with toInt() or
        // toLongLong(); text and anything else is read as text.
        switch (sqlite3_column_type(st.get(), 0)) {
        case SQLITE_NULL: return QVariant();
        case SQLITE_INTEGER: return QVariant(st.int64(0));
        case SQLITE_FLOAT: return QVariant(st.real(0));
        default: return QVariant(st.text(0));
        }
    }
};

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot with a _data partner
// runs once for each row of it. The tests share one server folder, made and filled before the
// first of them, and open their own connections to it. A test that changes a shared setting puts
// it back, and the one that rewrites a stored password works on a separate server. The package
// routines need a fixed order of calls: open, log on, register with the session, then call through
// SQL.
class TestServer : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;
    // Path of the shared server inside tmp. The temporary folder removes itself with the object,
    // so the tests need no clean-up of their own.
    QString dir;

private slots:
    // Qt Test calls this slot once before the others, and skips them if it fails. The order inside
    // matters: the path has to be known before the server is created, and the server has to exist
    // before the fixture is inserted.
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        // filePath only builds the path and creates nothing, so the folder does not exist yet when
        // createServer runs. That function refuses a folder that already holds a server.
        dir = tmp.filePath(QStringLiteral("server"));
        // The user name is given as demo, but the log-on tests expect the session to report DEMO.
        // The company lists differ on purpose of the grant checks: DEMO has 1 and 2, OPERADOR has
        // 2, so company 1 separates the two users.
        createServer(dir, {{QStringLiteral("demo"), QStringLiteral("demo"), {1, 2}},
                           {QStringLiteral("OPERADOR"), QStringLiteral("s3nha"), {2}}},
                     kRolePassword);
        fillFixture();
    }

    void schemaFilesExist()
    {
        // One file per schema, named after it with .db added. connectionClosesWithCachedStatements
        // builds its ATTACH paths by the same rule, so a change of naming has to be made there as
        // well.
        for (const QString& s : schemaNames())
            QVERIFY2(QFileInfo::exists(QDir(dir).filePath(s + ".db")), qPrintable(s));
        QVERIFY(QFileInfo::exists(QDir(dir).filePath(catalogueFileName())));
    }

    // Every column the module's statements name, with the Oracle type the data layer maps.
    void columnsTheStatementsName_data()
    {
        QTest::addColumn<QString>("schema");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("type");
        // Four strings to a row: schema, table, column, type. The type is compared as exact text,
        // precision included, so NUMBER(4) and NUMBER(4,2) count as different. A column that a
        // statement starts to use needs a new row here.
        const QList<QStringList> rows = {
            {"KORVA_PCP", "LINHA_PRODUCAO", "ID_LINHA_PRODUCAO", "NUMBER(10)"}, {"KORVA_PCP", "LINHA_PRODUCAO", "CODIGO_EMPRESA", "NUMBER(4)"},
            {"KORVA_PCP", "LINHA_PRODUCAO", "DESCRICAO", "VARCHAR2(60)"}, {"KORVA_PCP", "LINHA_PRODUCAO", "ATIVA", "NUMBER(1)"},
            {"KORVA_PCP", "LINHA_PRODUCAO", "TIPO_PROCESSO", "VARCHAR2(1)"}, {"KORVA_PCP", "LINHA_PRODUCAO", "SIF", "VARCHAR2(10)"},
            {"KORVA_PCP", "LINHA_PRODUCAO", "LOCAL_PRODUCAO", "VARCHAR2(60)"},
            {"KORVA_FIS", "EMPRESA", "CODIGO_EMPRESA", "NUMBER(4)"}, {"KORVA_FIS", "EMPRESA", "SIF", "VARCHAR2(10)"},
            {"KORVA_FIS", "EMPRESA", "CIDADE", "VARCHAR2(60)"}, {"KORVA_FIS", "EMPRESA", "UF", "VARCHAR2(2)"},
            {"KORVA_FIS", "EMPRESA", "LOGOTIPO", "BLOB"},
            {"KORVA_PEC", "PARAMETROS", "CODIGO_EMPRESA", "NUMBER(4)"}, {"KORVA_PEC", "PARAMETROS", "DATA_EMISSAO_RELATORIO", "NUMBER(1)"},
            {"KORVA_PEC", "PARAMETROS", "UTILIZA_DESCLASSIFICACAO_BANDA", "NUMBER(1)"},
            {"KORVA_PEC", "DESTINO_ABATE", "ID_DESTINO_ABATE", "NUMBER(10)"}, {"KORVA_PEC", "DESTINO_ABATE", "SIGLA", "VARCHAR2(5)"},
            {"KORVA_PEC", "DESTINO_ABATE", "DESCRICAO", "VARCHAR2(80)"}, {"KORVA_PEC", "DESTINO_ABATE", "ATIVO", "NUMBER(1)"},
            {"KORVA_PEC", "DESTINO_ABATE", "TIPO_DESTINO", "VARCHAR2(1)"}, {"KORVA_PEC", "DESTINO_ABATE", "PRIORIDADE", "NUMBER(4)"},
            {"KORVA_PEC", "DESTINO_ABATE", "LIMITE_PH", "NUMBER(4,2)"},
            {"KORVA_MAT", "CAMARA", "ID_CAMARA", "NUMBER(10)"}, {"KORVA_MAT", "CAMARA", "CODIGO_CAMARA", "NUMBER(6)"},
            {"KORVA_MAT", "CAMARA", "NUMERO_CAMARA", "NUMBER(4)"}, {"KORVA_MAT", "CAMARA", "DESCRICAO", "VARCHAR2(60)"},
            {"KORVA_MAT", "CAMARA", "ATIVO", "NUMBER(1)"}, {"KORVA_MAT", "CAMARA", "TIPO_CAMARA", "VARCHAR2(1)"},
            {"KORVA_MAT", "ENDERECO_ALMOXARIFADO", "ID_ENDERECO_ALMOXARIFADO", "NUMBER(10)"},
            {"KORVA_MAT", "ENDERECO_ALMOXARIFADO", "CODIGO_ALMOXARIFADO", "NUMBER(6)"}, {"KORVA_MAT", "ENDERECO_ALMOXARIFADO", "ID_CAMARA", "NUMBER(10)"},
            {"KORVA_MAT", "ALMOXARIFADO", "CODIGO_ALMOXARIFADO", "NUMBER(6)"}, {"KORVA_MAT", "ALMOXARIFADO", "CODIGO_EMPRESA", "NUMBER(4)"},
            {"KORVA_PEC", "HISTORICO_ABERTURA_CAMARA", "ID_CAMARA", "NUMBER(10)"}, {"KORVA_PEC", "HISTORICO_ABERTURA_CAMARA", "DATA_ABATE", "DATE"},
            {"KORVA_PEC", "HISTORICO_ABERTURA_CAMARA", "DATA_FECHAMENTO_CAMARA", "DATE"}, {"KORVA_PEC", "HISTORICO_ABERTURA_CAMARA", "MATURACAO", "NUMBER(1)"},
            {"KORVA_PEC", "LOTE_ABATE", "ID_LOTE_ABATE", "NUMBER(10)"}, {"KORVA_PEC", "LOTE_ABATE", "SEQUENCIA", "NUMBER(6)"},
            {"KORVA_PEC", "LOTE_ABATE", "DATA", "DATE"}, {"KORVA_PEC", "LOTE_ABATE", "ID_ORDEM_COMPRA_GADO", "NUMBER(10)"},
            {"KORVA_PEC", "LOTE_ABATE", "ID_DESTINO_ABATE", "NUMBER(10)"},
            {"KORVA_PEC", "ORDEM_COMPRA_GADO", "ID_ORDEM_COMPRA_GADO", "NUMBER(10)"}, {"KORVA_PEC", "ORDEM_COMPRA_GADO", "CODIGO_EMPRESA", "NUMBER(4)"},
            {"KORVA_PEC", "ORDEM_COMPRA_GADO", "ID_LINHA_PRODUCAO", "NUMBER(10)"},
            {"KORVA_PEC", "REGISTRO_ABATE", "ID_REGISTRO_ABATE", "NUMBER(12)"}, {"KORVA_PEC", "REGISTRO_ABATE", "ID_LOTE_ABATE", "NUMBER(10)"},
            {"KORVA_PEC", "REGISTRO_ABATE", "DATA_ABATE", "DATE"}, {"KORVA_PEC", "REGISTRO_ABATE", "CODIGO_EMPRESA", "NUMBER(4)"},
            {"KORVA_PEC", "REGISTRO_ABATE", "SEQUENCIA_ABATE", "NUMBER(6)"}, {"KORVA_PEC", "REGISTRO_ABATE", "ID_DIA", "NUMBER(12)"},
            {"KORVA_PEC", "REGISTRO_ABATE", "NUMERO_BRINCO", "VARCHAR2(15)"}, {"KORVA_PEC", "REGISTRO_ABATE", "RESULTADO_CLASSIFICACAO", "VARCHAR2(2)"},
            {"KORVA_PEC", "REGISTRO_ABATE", "ID_TIPIFICACAO", "NUMBER(10)"}, {"KORVA_PEC", "REGISTRO_ABATE", "ID_TIPIFICACAO_B", "NUMBER(10)"},
            {"KORVA_PEC", "REGISTRO_ABATE", "ID_ENDERECO_ALMOXARIFADO", "NUMBER(10)"}, {"KORVA_PEC", "REGISTRO_ABATE", "ID_ENDERECO_ALMOXARIFADO_B", "NUMBER(10)"},
            {"KORVA_PEC", "REGISTRO_ABATE", "PROCEDENCIA_CAMARA", "NUMBER(10)"}, {"KORVA_PEC", "REGISTRO_ABATE", "PROCEDENCIA_CAMARA_B", "NUMBER(10)"},
            {"KORVA_PEC", "REGISTRO_ABATE", "PROCEDENCIA_CLASSFINAL", "NUMBER(10)"}, {"KORVA_PEC", "REGISTRO_ABATE", "PROCEDENCIA_CLASSFINAL_B", "NUMBER(10)"},
            {"KORVA_PEC", "DIA", "ID_DIA", "NUMBER(12)"}, {"KORVA_PEC", "DIA", "NUMERO_DIA", "VARCHAR2(20)"},
            {"KORVA_PEC", "TIPIFICACAO_GADO", "ID_TIPIFICACAO_GADO", "NUMBER(10)"}, {"KORVA_PEC", "TIPIFICACAO_GADO", "GRAXARIA", "NUMBER(1)"},
            {"KORVA_PEC", "TIPIFICACAO_GADO", "MOTIVO_DESCLASSIFICACAO", "VARCHAR2(100)"},
            {"KORVA_PEC", "HISTORICO_ANOMALIA", "ID_REGISTRO_ABATE", "NUMBER(12)"}, {"KORVA_PEC", "HISTORICO_ANOMALIA", "PONTO_CONTROLE", "VARCHAR2(5)"},
            {"KORVA_PEC", "HISTORICO_ANOMALIA", "RESULTADO_CLASSIFICACAO", "VARCHAR2(2)"}, {"KORVA_PEC", "HISTORICO_ANOMALIA", "BANDA", "VARCHAR2(2)"},
            {"KORVA_PEC", "V_DESCRICAO_PONTO_CONTROLE", "PONTO_CONTROLE", "VARCHAR2(5)"}, {"KORVA_PEC", "V_DESCRICAO_PONTO_CONTROLE", "ORDEM", "NUMBER(3)"},
            {"KORVA_PEC", "MOTIVO_DESCLASSIFICACAO", "CODIGO", "NUMBER(6)"}, {"KORVA_PEC", "MOTIVO_DESCLASSIFICACAO", "DESCRICAO", "VARCHAR2(100)"},
        };
        // The row name leaves out the schema, for example LINHA_PRODUCAO.ATIVA, and that is the
        // name shown when a check fails.
        for (const QStringList& r : rows)
            QTest::newRow(qPrintable(r[1] + "." + r[2])) << r[0] << r[1] << r[2] << r[3];
    }
    void columnsTheStatementsName()
    {
        QFETCH(QString, schema);
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, type);
        Conn c(dir);
        sql::Stmt st(c.h(), "SELECT type FROM pragma_table_info(?1, ?2) WHERE name = ?3");
        st.bind(1, table).bind(2, schema).bind(3, column);
        QVERIFY2(st.step(), "column missing");
        // As the data layer reads it: a row-id key by its Oracle type.
        QCOMPARE(schema::oracleDeclaredType(st.text(0).toUtf8().constData(), table.toUtf8().constData(),
                                            column.toUtf8().constData()),
                 type);
    }

    // Searches the file's raw bytes instead of querying columns, so a password left in any table
    // or unused page of the catalogue would be found too. The passwords looked for are the ones
    // given to createServer in initTestCase.
    void passwordsAreNotStoredInClear()
    {
        QFile f(QDir(dir).filePath(catalogueFileName()));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(!bytes.contains("s3nha"));
        QVERIFY(!bytes.contains(kRolePassword.toLatin1()));
    }

    // Known answers of PBKDF2-HMAC-SHA256, so that a stored hash stays checkable by any other tool.
    void passwordHashKnownAnswers_data()
    {
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<QByteArray>("salt");
        QTest::addColumn<int>("iterations");
        QTest::addColumn<QByteArray>("hex");
        QTest::newRow("one round") << QByteArray("password") << QByteArray("salt") << 1
                                   << QByteArray("120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b");
        QTest::newRow("4096 rounds") << QByteArray("password") << QByteArray("salt") << 4096
                                     << QByteArray("c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a");
        // The expected value has 80 hex digits, so 40 bytes are asked for. SHA-256 yields 32 bytes
        // a block, which means a second block must be computed and cut to its first 8 bytes.
        QTest::newRow("two blocks") << QByteArray("passwordPASSWORDpassword") << QByteArray("saltSALTsaltSALTsaltSALTsaltSALTsalt") << 4096
                                    << QByteArray("348c89dbcbd32b2f32d814b8116e84cf2b17347ebc1800181c4e2a1fb8dd53e1c635518c7dac47e9");
        // The lengths 9 and 5 are passed explicitly because a QByteArray built from a plain
        // literal would stop at the first zero byte. The 32 hex digits ask for 16 bytes, so this
        // row also covers a result shorter than one block.
        QTest::newRow("nul bytes") << QByteArray("pass\0word", 9) << QByteArray("sa\0lt", 5) << 4096
                                   << QByteArray("89b69d0516f829893c696226650a8687");
    }
    void passwordHashKnownAnswers()
    {
        QFETCH(QByteArray, password);
        QFETCH(QByteArray, salt);
        QFETCH(int, iterations);
        QFETCH(QByteArray, hex);
        // The wanted length comes from the expected text, two hex digits to a byte: 64 digits ask
        // for 32 bytes. A new row therefore sets its own output length.
        QCOMPARE(embedded::password::pbkdf2Sha256(password, salt, iterations, int(hex.size() / 2)).toHex(), hex);
    }

    // Follows one hash from make through verify, then through the catalogue's column form and
    // back. A difference in letter case or a null password must fail, and two hashes of the same
    // password must not share a salt.
    void passwordHashVerifies()
    {
        const embedded::password::Hash h = embedded::password::make(QStringLiteral("Segredo1"));
        QVERIFY(h.scheme == embedded::password::Scheme::Argon2id);
        QVERIFY(embedded::password::verify(QStringLiteral("Segredo1"), h));
        QVERIFY(!embedded::password::verify(QStringLiteral("segredo1"), h));
        QVERIFY(!embedded::password::verify(QString(), h));
        QVERIFY(embedded::password::make(QStringLiteral("Segredo1")).salt != h.salt);   // salted per user
        // Read back from the catalogue's columns, it still checks.
        const embedded::password::Columns c = embedded::password::toColumns(h);
        // An iteration count of 0 in the columns goes with an Argon2id hash, while PBKDF2 rows
        // carry a positive count. The test of old servers' hashes relies on this when it looks for
        // a row starting with "0 ".
        QCOMPARE(c.iterations, 0);
        QVERIFY(embedded::password::verify(QStringLiteral("Segredo1"), embedded::password::fromColumns(c.salt, c.hash, c.iterations)));
    }

    // A hash written by an older server (PBKDF2, 20,000 iterations) still logs
    // on, and that logon replaces it with Argon2id. The cost is the server's:
    // a row naming another count is checked at 20,000 all the same (a row
    // raised to 99,999,999 once stalled the logon for half a minute).
    // A check that passed is remembered for the next session; it lets no other
    // password through, nor the same password against another hash.
    void rememberedCheckIsBoundToItsHash()
    {
        using namespace embedded::password;
        const Hash h = make(QStringLiteral("Segredo1"));
        QVERIFY(verify(QStringLiteral("Segredo1"), h));
        // The same check again, now that a passed one can be remembered. The refusals below follow
        // a remembered success, so they would show a memory that was matched too loosely.
        QVERIFY(verify(QStringLiteral("Segredo1"), h));
        QVERIFY(!verify(QStringLiteral("Segredo2"), h));
        // Differs from the right password by one trailing space, so trimming the text before
        // comparing would make this line fail.
        QVERIFY(!verify(QStringLiteral("Segredo1 "), h));
        Hash otherDigest = h;
        // Flips the lowest bit of the first byte, for example 0x41 to 0x40, leaving password and
        // salt as they were. The result of ^ is an int, hence the cast back to char.
        otherDigest.digest[0] = char(otherDigest.digest[0] ^ 1);
        QVERIFY(!verify(QStringLiteral("Segredo1"), otherDigest));
        Hash otherSalt = h;
        // The counterpart of the digest case: password and digest are the remembered ones and just
        // the salt differs, so a memory keyed on those two alone would let it through.
        otherSalt.salt[0] = char(otherSalt.salt[0] ^ 1);
        QVERIFY(!verify(QStringLiteral("Segredo1"), otherSalt));
        // Another user's hash of the same password passes on its own.
        const Hash same = make(QStringLiteral("Segredo1"));
        QVERIFY(verify(QStringLiteral("Segredo1"), same));
        // The first hash still passes after a different hash of the same password has been
        // checked.
        QVERIFY(verify(QStringLiteral("Segredo1"), h));
    }

    // The iterations column is what the row claims; the stored hash is computed at 20,000 in each
    // case. The rows claiming 99,999,999 and 1 can therefore log on only if the claimed count is
    // ignored.
    void oldServersHashLogsOnAndIsReplaced_data()
    {
        QTest::addColumn<qint64>("iterations");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("logsOn");
        QTest::newRow("an old server's hash") << qint64(20000) << "antiga1" << true;
        QTest::newRow("a row raised to 99,999,999 iterations") << qint64(99999999) << "antiga1" << true;
        QTest::newRow("a row lowered to one iteration") << qint64(1) << "antiga1" << true;
        QTest::newRow("a wrong password") << qint64(20000) << "antiga2" << false;
    }
    // Creates a server with one user, overwrites that user's row with a PBKDF2 hash, logs on, and
    // compares the row before and after. A good log-on must have rewritten it; a refused one must
    // have left it untouched.
    void oldServersHashLogsOnAndIsReplaced()
    {
        QFETCH(qint64, iterations);
        QFETCH(QString, password);
        QFETCH(bool, logsOn);
        // A server of its own, because the test replaces a stored password and the other tests
        // need the users of the shared server unchanged.
        QTemporaryDir work;
        const QString server = work.filePath(QStringLiteral("server"));
        // Exactly one user, so the UPDATE and SELECT statements below can do without a WHERE
        // clause and still mean this row.
        createServer(server, {{QStringLiteral("VELHO"), QStringLiteral("antiga1"), {1}}}, kRolePassword);
        const QByteArray salt("0123456789abcdef");
        // Reads the row as "count hash", for example "20000 " followed by the hex digits. It opens
        // a fresh connection each time, so it sees what was really written to the file and not the
        // state of a connection still in use.
        const auto row = [&] {
            Conn c(server);
            return QStringLiteral("%1 %2").arg(c.scalar("SELECT PASSWORD_ITERATIONS FROM SRV_USER").toString(),
                                               c.scalar("SELECT PASSWORD_HASH FROM SRV_USER").toString());
        };
        {
            Conn c(server);
            // Salt and digest are stored as hex text, so the raw 16-byte salt goes into the hash
            // function and its hex form into the row. The temporary statement is finalized at the
            // end of this expression, before the enclosing block closes the connection.
            sql::Stmt(c.h(), "UPDATE SRV_USER SET PASSWORD_SALT = ?1, PASSWORD_HASH = ?2, PASSWORD_ITERATIONS = ?3")
                .bind(1, QString::fromLatin1(salt.toHex()))
                .bind(2, QString::fromLatin1(password::pbkdf2Sha256("antiga1", salt, 20000).toHex()))
                .bind(3, iterations)
                .run();
        }
        const QString before = row();
        // Stays empty if the log-on succeeds. The message is kept and judged after the try block,
        // when the connection that logged on is closed and the row can be read anew.
        QString error;
        try {
            Conn c(server);
            QCOMPARE(embedded::logOn(c.h(), QStringLiteral("VELHO"), password).user, QStringLiteral("VELHO"));
        } catch (const ServerError& e) {
            error = QString::fromUtf8(e.what());
        }
        if (!logsOn) {
            QCOMPARE(error, QStringLiteral("ORA-01017: invalid username/password; logon denied"));
            // A wrong password must not trigger the replacement: count and hash are the same as
            // before the attempt.
            QCOMPARE(row(), before);
            return;
        }
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The count is now 0, the mark of the new scheme, whatever the row claimed before. The
        // space in the pattern keeps a count that merely begins with 0 from matching.
        QVERIFY(row().startsWith(QLatin1String("0 ")));
        QVERIFY(row() != before);
        // The new hash checks, the old password still opens, a wrong one does not.
        Conn c(server);
        // This second log-on is checked against the Argon2id hash that the first one wrote, so it
        // shows that the replacement was made from the right password.
        QCOMPARE(embedded::logOn(c.h(), QStringLiteral("VELHO"), QStringLiteral("antiga1")).user, QStringLiteral("VELHO"));
        QVERIFY_THROWS_EXCEPTION(ServerError, embedded::logOn(c.h(), QStringLiteral("VELHO"), QStringLiteral("antiga2")));
    }

    // Creating over an existing server must fail and leave the catalogue file in place. The later
    // tests go on using this same folder.
    void createRefusesExistingServer()
    {
        QVERIFY_THROWS_EXCEPTION(ServerError, createServer(dir, {}, kRolePassword));
        QVERIFY(QFileInfo::exists(QDir(dir).filePath(catalogueFileName())));
    }

    // An empty error means that the log-on must succeed. The name may be in any case but the
    // password may not, as "Demo" shows. A wrong password and an unknown user give the same
    // ORA-01017 text, so the answer does not reveal whether the user exists; an empty password has
    // its own error.
    void logOn_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("error");
        QTest::newRow("right") << "DEMO" << "demo" << "";
        QTest::newRow("lower-case name") << "demo" << "demo" << "";
        QTest::newRow("wrong password") << "DEMO" << "Demo" << "ORA-01017: invalid username/password; logon denied";
        QTest::newRow("unknown user") << "NOBODY" << "demo" << "ORA-01017: invalid username/password; logon denied";
        QTest::newRow("empty user") << "" << "demo" << "ORA-01017: invalid username/password; logon denied";
        QTest::newRow("empty password") << "DEMO" << "" << "ORA-01005: null password given; logon denied";
    }
    void logOn()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, error);
        Conn c(dir);
        try {
            // The namespace has to be written out: inside the class, the plain name logOn finds
            // this test slot first, in spite of the using directive.
            const ServerSession s = embedded::logOn(c.h(), user, password);
            QVERIFY2(error.isEmpty(), "log-on should have failed");
            QCOMPARE(s.user, QStringLiteral("DEMO"));
            // Logging on does not switch the role on; that takes a separate setRole call with the
            // role's own password.
            QCOMPARE(s.roleEnabled, false);
        } catch (const ServerError& e) {
            // For a row that should succeed, error is empty, so an unexpected exception fails here
            // and shows its message.
            QCOMPARE(QString::fromUtf8(e.what()), error);
        }
    }

    // The rows fall into two groups, without and with a password checked ahead. An early check may
    // save time but must not decide the outcome: a right password checked ahead does not excuse a
    // wrong or empty one given later, and a wrong one does not spoil the right one.
    void setRole_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("checkedAhead");   // the password checked while logging on, if any
        QTest::addColumn<QString>("error");
        // The role appears in capitals in the message.
        const QString invalid = QStringLiteral("ORA-01979: missing or invalid password for role 'KORVA_USER'");
        QTest::newRow("right") << "KORVA_USER" << kRolePassword << "" << "";
        QTest::newRow("lower-case role") << "korva_user" << kRolePassword << "" << "";
        QTest::newRow("wrong password") << "KORVA_USER" << "WRONG" << "" << invalid;
        QTest::newRow("empty password") << "KORVA_USER" << "" << "" << invalid;
        QTest::newRow("unknown role") << "DBA" << kRolePassword << "" << "ORA-01924: role 'DBA' not granted or does not exist";
        QTest::newRow("right, checked ahead") << "KORVA_USER" << kRolePassword << kRolePassword << "";
        QTest::newRow("wrong, the right one checked ahead") << "KORVA_USER" << "WRONG" << kRolePassword << invalid;
        QTest::newRow("empty, the right one checked ahead") << "KORVA_USER" << "" << kRolePassword << invalid;
        QTest::newRow("right, a wrong one checked ahead") << "KORVA_USER" << kRolePassword << "WRONG" << "";
        QTest::newRow("unknown role, checked ahead") << "DBA" << kRolePassword << kRolePassword
                                                     << "ORA-01924: role 'DBA' not granted or does not exist";
    }
    void setRole()
    {
        QFETCH(QString, role);
        QFETCH(QString, password);
        QFETCH(QString, checkedAhead);
        QFETCH(QString, error);
        Conn c(dir);
        // Started before the log-on, so that both can run side by side, and bound to a user, a
        // role and a password. What it finds is for setRole to pick up later.
        std::future<void> ahead = embedded::checkRoleAhead(c.h(), QStringLiteral("DEMO"), role, checkedAhead);
        ServerSession s = embedded::logOn(c.h(), QStringLiteral("DEMO"), QStringLiteral("demo"));
        // Waiting on a future without shared state is undefined, hence the test of valid(). The
        // wait makes sure that the early check has finished, so that setRole meets its result and
        // the rows do not depend on timing.
        if (ahead.valid())
            ahead.wait();
        try {
            embedded::setRole(c.h(), s, role, password);
            QVERIFY2(error.isEmpty(), "SET ROLE should have failed");
            QVERIFY(s.roleEnabled);
        } catch (const ServerError& e) {
            QCOMPARE(QString::fromUtf8(e.what()), error);
            // A refused role must leave the session as it was, not half enabled.
            QVERIFY(!s.roleEnabled);
        }
    }

    // The role name and password are right here; the call must fail because the session comes from
    // no log-on.
    void setRoleNeedsALogOn()
    {
        Conn c(dir);
        ServerSession s;
        QVERIFY_THROWS_EXCEPTION(ServerError, embedded::setRole(c.h(), s, QStringLiteral("KORVA_USER"), kRolePassword));
    }

    // The setting is stored as text and turned into a number of days at log-on, so -0.5 means half
    // a day. A session keeps the value it read, which is why each check logs on afresh.
    void clockOffsetSetting()
    {
        setServerSetting(dir, QStringLiteral("CLOCK_OFFSET_DAYS"), QStringLiteral("-0.5"));
        {
            Conn c(dir);
            QCOMPARE(embedded::logOn(c.h(), QStringLiteral("DEMO"), QStringLiteral("demo")).clockOffsetDays, -0.5);
        }
        // Text that is not a number is refused when the setting is written, instead of surfacing
        // at a later log-on.
        QVERIFY_THROWS_EXCEPTION(ServerError, setServerSetting(dir, QStringLiteral("CLOCK_OFFSET_DAYS"), QStringLiteral("soon")));
        // Puts the shared server back to no offset for the tests that follow.
        setServerSetting(dir, QStringLiteral("CLOCK_OFFSET_DAYS"), QStringLiteral("0"));
        Conn c(dir);
        QCOMPARE(embedded::logOn(c.h(), QStringLiteral("DEMO"), QStringLiteral("demo")).clockOffsetDays, 0.0);
    }

    // Writing a setting must not bring a server into being: the call fails and the folder still
    // does not exist afterwards.
    void settingOfAMissingServer()
    {
        QVERIFY_THROWS_EXCEPTION(ServerError, setServerSetting(tmp.filePath(QStringLiteral("none")), QStringLiteral("X"), QStringLiteral("1")));
        QVERIFY(!QFileInfo::exists(tmp.filePath(QStringLiteral("none"))));
    }

    // The list gives names with dots, while SQL calls them with two underscores in place of each
    // dot: KORVA.PKG_KORVA.GET_EMPRESA is called as KORVA__PKG_KORVA__GET_EMPRESA. The count of 5
    // matches the calls made in the anomaly tests.
    void routineList()
    {
        const QList<RoutineInfo> list = serverRoutines();
        QStringList names;
        for (const RoutineInfo& r : list)
            names << r.dottedName;
        QVERIFY(names.contains(QStringLiteral("KORVA.PKG_KORVA.GET_EMPRESA")));
        QVERIFY(names.contains(QStringLiteral("KORVA_PEC.PKG_LOTE_ABATE.PROPRIEDADE_RURAL_LOTE")));
        for (const RoutineInfo& r : list)
            if (r.dottedName == QLatin1String("KORVA_PEC.PKG_HISTORICO_ANOMALIA.CONCATENA_ANOMALIAS_PONTO_CTRL"))
                QCOMPARE(r.argCount, 5);
    }

    void sessionRoutines()
    {
        Conn c(dir);
        c.session = embedded::logOn(c.h(), QStringLiteral("OPERADOR"), QStringLiteral("s3nha"));
        // The session is passed by address. What a routine sets shows up in c.session, and what
        // the test changes there is seen by the next call without registering again.
        registerServerRoutines(c.h(), &c.session);
        QVERIFY(!c.session.nlsApplied);
        // Called for its effect: the answer is NULL, and the change shows in nlsApplied.
        QVERIFY(c.scalar("SELECT KORVA__SET_NLS_PARAMETERS()").isNull());
        QVERIFY(c.session.nlsApplied);
        // 0 stands for no company chosen yet; a log-on does not choose one.
        QCOMPARE(c.scalar("SELECT KORVA__PKG_KORVA__GET_EMPRESA()").toLongLong(), 0);
        // A company the user is not granted is refused and the session keeps its own.
        try {
            c.scalar("SELECT KORVA__PKG_KORVA__SET_EMPRESA(12)");
            QFAIL("company 12 taken");
        } catch (const ServerError& e) {
            // The comparison covers the start of the message, so further text may follow it.
            QVERIFY2(QString::fromUtf8(e.what()).startsWith(QLatin1String("ORA-01031: insufficient privileges (company 12 is not granted to OPERADOR)")), e.what());
        }
        QCOMPARE(c.session.empresa, 0.0);
        // The company is given as text here, and numeric text counts as a number. GET_EMPRESA then
        // answers 2.
        c.scalar("SELECT KORVA__PKG_KORVA__SET_EMPRESA('2')");
        QCOMPARE(c.scalar("SELECT KORVA__PKG_KORVA__GET_EMPRESA()").toLongLong(), 2);
        QCOMPARE(c.scalar("SELECT KORVA__PERMISSAO_EMPRESA(2)").toInt(), 1);
        // A real 2.0 must match the grant for company 2 just as the integer does.
        QCOMPARE(c.scalar("SELECT KORVA__PERMISSAO_EMPRESA(2.0)").toInt(), 1);
        QCOMPARE(c.scalar("SELECT KORVA__PERMISSAO_EMPRESA(1)").toInt(), 0);
        // A NULL company counts as not granted: the answer is 0, not NULL.
        QCOMPARE(c.scalar("SELECT KORVA__PERMISSAO_EMPRESA(NULL)").toInt(), 0);
        // Grants are per user: DEMO sees company 1.
        c.session.user = QStringLiteral("DEMO");
        QCOMPARE(c.scalar("SELECT KORVA__PERMISSAO_EMPRESA(1)").toInt(), 1);
    }

    // Shows that an error raised inside a SQL function reaches C++ as a ServerError from the
    // statement that called it.
    void invalidNumberIsAServerError()
    {
        Conn c(dir);
        c.session = embedded::logOn(c.h(), QStringLiteral("DEMO"), QStringLiteral("demo"));
        registerServerRoutines(c.h(), &c.session);
        QVERIFY_THROWS_EXCEPTION(ServerError, c.scalar("SELECT KORVA__PKG_KORVA__SET_EMPRESA('abc')"));
    }

    // The routines about a carcass or a lot take its id as Oracle takes a
    // number: NULL and '' answer NULL, numeric text counts, a word is ORA-01722.
    void idArguments_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QVariant>("expected");   // invalid: NULL; "ORA-...": the error's start
        // %1 marks the place of the id; the other arguments are fixed and valid, so the id alone
        // decides the answer. The five routines are combined with three kinds of id below, which
        // makes 15 rows.
        const struct { const char* name; const char* call; } routines[] = {
            {"destino", "KORVA_PEC__PKG_DESTINO_ABATE__CONCATENA_DESTINO_CAMARA(%1, 'B')"},
            {"anomalias ponto", "KORVA_PEC__PKG_HISTORICO_ANOMALIA__CONCATENA_ANOMALIAS_PONTO_CTRL(%1, 'CAM', 0, 0, 'AB')"},
            {"anomalias maior", "KORVA_PEC__PKG_HISTORICO_ANOMALIA__CONCAT_ANOMALIAS_MAIOR_Q_PONTO(%1, 'CAM', 0, 1, 'A')"},
            {"pecuarista", "KORVA_PEC__PKG_LOTE_ABATE__NOME_PECUARISTA_LOTE(%1)"},
            {"propriedade", "KORVA_PEC__PKG_LOTE_ABATE__PROPRIEDADE_RURAL_LOTE(%1)"},
        };
        for (const auto& r : routines) {
            const QString call = QString::fromLatin1(r.call);
            QTest::addRow("%s, NULL", r.name) << call.arg(QStringLiteral("NULL")) << QVariant();
            QTest::addRow("%s, empty text", r.name) << call.arg(QStringLiteral("''")) << QVariant();
            QTest::addRow("%s, a word", r.name) << call.arg(QStringLiteral("'quatro'")) << QVariant(QStringLiteral("ORA-01722"));
        }
        // The same answer as for the number 4 on side B in destinoCamara_data. If the fixture
        // changes for carcass 4, both places have to follow.
        QTest::newRow("destino, numeric text") << QStringLiteral("KORVA_PEC__PKG_DESTINO_ABATE__CONCATENA_DESTINO_CAMARA('4', 'B')")
                                               << QVariant(QStringLiteral("UE, CN, MI"));
        // CAM has order 7 in the fixture. Code 71 was found at CAM and 91 at EXP, order 9, so both
        // are included; 31 at LIN, order 3, falls before the point.
        QTest::newRow("anomalias, numeric text")
            << QStringLiteral("KORVA_PEC__PKG_HISTORICO_ANOMALIA__CONCAT_ANOMALIAS_MAIOR_Q_PONTO('4', 'CAM', 0, 1, 'A')")
            << QVariant(QStringLiteral("71,91"));
        // Lot 10 leads to purchase order 1, which leads to cattle owner 1, whose name is expected.
        QTest::newRow("pecuarista, numeric text") << QStringLiteral("KORVA_PEC__PKG_LOTE_ABATE__NOME_PECUARISTA_LOTE('10')")
                                                  << QVariant(QStringLiteral("João Batista Ferreira"));
    }
    void idArguments()
    {
        QFETCH(QString, call);
        QFETCH(QVariant, expected);
        Conn c(dir);
        c.session = embedded::logOn(c.h(), QStringLiteral("DEMO"), QStringLiteral("demo"));
        registerServerRoutines(c.h(), &c.session);
        const QByteArray sql = "SELECT " + call.toUtf8();
        // An invalid expected value turns into empty text here, so it counts as a NULL answer and
        // not as an error.
        const bool error = expected.toString().startsWith(QLatin1String("ORA-"));
        try {
            const QVariant v = c.scalar(sql.constData());
            QVERIFY2(!error, qPrintable(QStringLiteral("answered %1").arg(v.toString())));
            if (expected.isValid())
                QCOMPARE(v.toString(), expected.toString());
            else
                QVERIFY2(v.isNull(), qPrintable(v.toString()));
        } catch (const ServerError& e) {
            QVERIFY2(error && QString::fromUtf8(e.what()).contains(expected.toString()), e.what());
        }
    }

    // Expected lists follow PRIORIDADE, not the id or the letters. The fixture also holds XX,
    // which is inactive, and GR, which has type O; neither may turn up in an answer.
    void destinoCamara_data()
    {
        QTest::addColumn<int>("carcass");
        QTest::addColumn<QString>("side");
        QTest::addColumn<QVariant>("expected");
        // Destinations by priority: UE (pH <= 5.8, needs SISBOV), CN (pH <= 6.0), MI (no limit).
        QTest::newRow("fit for all") << 1 << "AB" << QVariant("UE, CN, MI");
        // The pH is 5.9: over the 5.8 of UE and within the 6.0 of CN.
        QTest::newRow("pH over UE limit") << 2 << "AB" << QVariant("CN, MI");
        // Carcass 3 is the one without an ear tag number, and UE is the destination with
        // EXIGE_SISBOV set to 1. Its pH of 5.5 would fit.
        QTest::newRow("no SISBOV") << 3 << "AB" << QVariant("CN, MI");
        // Code 31 bars destination 1, UE, and was recorded on side A with result NR. Code 51 on
        // side B bars UE as well but has result RE, so the next row expects UE to remain.
        QTest::newRow("A side barred from UE by NR anomaly") << 4 << "A" << QVariant("CN, MI");
        QTest::newRow("B side of same carcass is fit") << 4 << "B" << QVariant("UE, CN, MI");
        QTest::newRow("resolved anomaly does not bar") << 5 << "AB" << QVariant("UE, CN, MI");
        // Side B has its own pH, 6.3, above both limits, so just MI without a limit is left. The
        // 5.6 of the other side must not be used.
        QTest::newRow("B side pH over CN limit") << 6 << "B" << QVariant("MI");
        // The pH of 5.6 and the ear tag would pass, so it is classification 2 that rules out the
        // destinations. The answer is then NULL, not empty text.
        QTest::newRow("grease rendering fits nothing") << 7 << "AB" << QVariant();
        // Carcass 8: 94 (point without an order, A, NR) bars CN; 31 (LIN, no side, NR) bars UE.
        QTest::newRow("point without order bars the A side") << 8 << "A" << QVariant("UE, MI");
        QTest::newRow("row without side bars no side") << 8 << "B" << QVariant("UE, CN, MI");
        QTest::newRow("row without side bars the whole carcass") << 8 << "AB" << QVariant("MI");
        // Carcass 9: 31 twice on the A side (NR), 51 and 9 on the whole carcass (RE).
        QTest::newRow("barred twice by the same anomaly") << 9 << "A" << QVariant("CN, MI");
        QTest::newRow("unknown carcass") << 999 << "AB" << QVariant();
    }
    void destinoCamara()
    {
        QFETCH(int, carcass);
        QFETCH(QString, side);
        QFETCH(QVariant, expected);
        // The null QString says that this call has no control point, so checkRoutine binds no
        // third parameter.
        checkRoutine("KORVA_PEC__PKG_DESTINO_ABATE__CONCATENA_DESTINO_CAMARA(?1, ?2)", carcass, side, QString(), expected);
    }

    // The two functions split the anomalies at a control point, and the point itself belongs to
    // both sides: 71, found at CAM, appears up to CAM and after it.
    void anomalias_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<int>("carcass");
        QTest::addColumn<QString>("side");
        QTest::addColumn<QString>("point");
        QTest::addColumn<QVariant>("expected");
        const QString ponto = QStringLiteral("CONCATENA_ANOMALIAS_PONTO_CTRL");
        const QString maior = QStringLiteral("CONCAT_ANOMALIAS_MAIOR_Q_PONTO");
        // Carcass 4: 31 (LIN, A, NR), 51 (TOA, B, RE), 71 (CAM, A, NE), 91 (EXP, A, NE).
        QTest::newRow("A side up to CAM") << ponto << 4 << "A" << "CAM" << QVariant("31,71");
        QTest::newRow("B side up to CAM") << ponto << 4 << "B" << "CAM" << QVariant("51");
        // Asking for AB gathers the rows of either side. 91 is left out because EXP, order 9, lies
        // beyond CAM, order 7.
        QTest::newRow("whole carcass up to CAM") << ponto << 4 << "AB" << "CAM" << QVariant("31,51,71");
        QTest::newRow("after CAM, CAM included") << maior << 4 << "A" << "CAM" << QVariant("71,91");
        QTest::newRow("no anomaly") << ponto << 1 << "AB" << "CAM" << QVariant();
        // Carcass 5 (no band mode): 32 (LIN, AB, RE) applies to either side.
        QTest::newRow("whole-carcass row on a side") << ponto << 5 << "A" << "CAM" << QVariant("32");
        // Carcass 8: 94 (AUD, a point without an order, A, NR), 31 (LIN, no side, NR).
        // A point without an order comes first (order 0), as the report's test reads it.
        QTest::newRow("point without order known at CAM") << ponto << 8 << "A" << "CAM" << QVariant("94");
        // Code 94 counts as order 0, which is below 7, and 31 has no side and so does not belong
        // to A. Nothing is left and the answer is NULL.
        QTest::newRow("point without order not after CAM") << maior << 8 << "A" << "CAM" << QVariant();
        QTest::newRow("up to a point without order") << ponto << 8 << "AB" << "AUD" << QVariant("94");
        // Measured from order 0, both rows qualify: 94 at 0 itself and 31 at LIN, order 3.
        QTest::newRow("after a point without order") << maior << 8 << "AB" << "AUD" << QVariant("31,94");
        QTest::newRow("row without side not on a side") << ponto << 8 << "B" << "CAM" << QVariant();
        QTest::newRow("row without side on the whole carcass") << ponto << 8 << "AB" << "CAM" << QVariant("31,94");
        // Carcass 9, rows in the order 51, 31, 31, 9: each code once, by value.
        QTest::newRow("codes once, by value") << ponto << 9 << "A" << "CAM" << QVariant("9,31,51");
        // Sorting is numeric: as text, 9 would come after 51. LIN has order 3, so the rows found
        // there and at TOA, order 5, are included.
        QTest::newRow("codes once, by value, after a point") << maior << 9 << "AB" << "LIN" << QVariant("9,31,51");
    }
    void anomalias()
    {
        QFETCH(QString, function);
        QFETCH(int, carcass);
        QFETCH(QString, side);
        QFETCH(QString, point);
        QFETCH(QVariant, expected);
        // Only the fourth argument differs between the functions: 1 for the name starting with
        // CONCAT_, 0 for CONCATENA_, whose seventh letter is not an underscore. The side is ?2 but
        // stands last, so the text ends in "?3, 0, 0, ?2)" or "?3, 0, 1, ?2)".
        const QByteArray call = "KORVA_PEC__PKG_HISTORICO_ANOMALIA__" + function.toLatin1() + "(?1, ?3, 0, "
            + (function.startsWith(QLatin1String("CONCAT_")) ? "1" : "0") + ", ?2)";
        checkRoutine(call, carcass, side, point, expected);
    }

    // Lot 11 belongs to purchase order 2, which has neither owner nor property, so a lot that
    // exists can still answer NULL.
    void loteTexts()
    {
        Conn c(dir);
        c.session = embedded::logOn(c.h(), QStringLiteral("DEMO"), QStringLiteral("demo"));
        registerServerRoutines(c.h(), &c.session);
        QCOMPARE(c.scalar("SELECT KORVA_PEC__PKG_LOTE_ABATE__NOME_PECUARISTA_LOTE(10)").toString(), QStringLiteral("João Batista Ferreira"));
        QCOMPARE(c.scalar("SELECT KORVA_PEC__PKG_LOTE_ABATE__PROPRIEDADE_RURAL_LOTE(10)").toString(), QStringLiteral("Fazenda Santa Rita"));
        QVERIFY(c.scalar("SELECT KORVA_PEC__PKG_LOTE_ABATE__NOME_PECUARISTA_LOTE(11)").isNull());
        QVERIFY(c.scalar("SELECT KORVA_PEC__PKG_LOTE_ABATE__PROPRIEDADE_RURAL_LOTE(NULL)").isNull());
    }

    // Works on a raw handle because Conn would release the routines in its destructor. Here the
    // connection has to close with statements still cached, and the session is declared first so
    // that it outlives the handle's use.
    void connectionClosesWithCachedStatements()
    {
        ServerSession session = ServerSession();
        sqlite3* raw = nullptr;
        // Without the create flag, a wrong path gives an error instead of a new empty database.
        QCOMPARE(sqlite3_open_v2(QDir(dir).filePath(catalogueFileName()).toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        for (const QString& s : schemaNames())
            sqlite3_exec(raw, QStringLiteral("ATTACH DATABASE '%1' AS %2").arg(QDir(dir).filePath(s + ".db"), s).toUtf8().constData(), nullptr, nullptr, nullptr);
        session = embedded::logOn(raw, QStringLiteral("DEMO"), QStringLiteral("demo"));
        registerServerRoutines(raw, &session);
        sqlite3_exec(raw, "SELECT KORVA_PEC__PKG_LOTE_ABATE__NOME_PECUARISTA_LOTE(10)", nullptr, nullptr, nullptr);
        // Released explicitly, the statements prepare again on the next call.
        releaseServerRoutines(raw);
        // sqlite3_next_stmt with a null second argument returns the connection's first prepared
        // statement, so null means that none is left.
        QCOMPARE(sqlite3_next_stmt(raw, nullptr), nullptr);
        sqlite3_exec(raw, "SELECT KORVA_PEC__PKG_LOTE_ABATE__NOME_PECUARISTA_LOTE(10)", nullptr, nullptr, nullptr);
        // The routines keep statements prepared; closing finalizes them first.
        QVERIFY(sqlite3_next_stmt(raw, nullptr) != nullptr);
        // sqlite3_close answers SQLITE_BUSY while statements are still prepared, so SQLITE_OK
        // proves that the cached ones were finalized.
        QCOMPARE(sqlite3_close(raw), SQLITE_OK);
    }

private:
    // A routine's answer for a carcass (?1), side (?2) and control point (?3),
    // alone and as a report reads it: inside a statement over the slaughter file,
    // where the answers come from what was read for the sides around it, here
    // first asked for another carcass.
    void checkRoutine(const QByteArray& call, int carcass, const QString& side, const QString& point, const QVariant& expected)
    {
        Conn c(dir);
        c.session = embedded::logOn(c.h(), QStringLiteral("DEMO"), QStringLiteral("demo"));
        registerServerRoutines(c.h(), &c.session);
        // NULL becomes an invalid QVariant, the same form as the expected value, so NULL and empty
        // text stay distinct.
        const auto answer = [](sql::Stmt& st, int column) { return st.isNull(column) ? QVariant() : QVariant(st.text(column)); };
        // Used for both statements. The third value is bound only if a point was given, since a
        // call without ?3 has no such parameter to take it.
        const auto bind = [&](sql::Stmt& st) {
            st.bind(1, carcass).bind(2, side);
            if (!point.isNull())
                st.bind(3, point);
        };
        // The statements are declared after the connection and so are finalized before it closes.
        sql::Stmt alone(c.h(), ("SELECT " + call).constData());
        bind(alone);
        QVERIFY(alone.step());
        QCOMPARE(answer(alone, 0), expected);

        // Puts a literal id in place of ?1: 2 if carcass 1 is under test, otherwise 1. The other
        // parameters stay, so this call asks about a different carcass with the same side and
        // point.
        QByteArray another = call;
        another.replace("?1", carcass == 1 ? "2" : "1");
        // The filter makes the statement return one row; carcass 1 is just the row being read, not
        // the one asked about. The other carcass comes first in the select list, and the answer
        // under test is column 1. A mix-up between carcasses read together would show here.
        sql::Stmt inReport(c.h(), ("SELECT " + another + ", " + call + " FROM KORVA_PEC.REGISTRO_ABATE R WHERE R.ID_REGISTRO_ABATE = 1").constData());
        bind(inReport);
        QVERIFY(inReport.step());
        QCOMPARE(answer(inReport, 1), expected);
    }

    // The ids are fixed because the data rows above name them. Control points run LIN 3, TOA 5,
    // CAM 7, EXP 9, with AUD left without an order. Codes 31, 32 and 51 bar UE and 94 bars CN; 71,
    // 91 and 9 bar nothing. A change to a carcass or an anomaly here alters the expected lists.
    void fillFixture()
    {
        auto db = openServerFiles(dir);
        // One text holding many statements, run in a single transaction so that the fixture is
        // written as a whole. fromUtf8 keeps the accented names intact, which the owner's name in
        // the expected answers depends on.
        db->exec(QString::fromUtf8(R"SQL(
BEGIN;
INSERT INTO KORVA_PEC.DESTINO_ABATE(ID_DESTINO_ABATE, SIGLA, DESCRICAO, TIPO_DESTINO, PRIORIDADE, LIMITE_PH, EXIGE_SISBOV, ATIVO) VALUES
  (1, 'UE', 'União Europeia', 'P', 1, 5.8, 1, 1),
  (2, 'CN', 'China', 'P', 2, 6.0, 0, 1),
  (3, 'MI', 'Mercado Interno', 'P', 9, NULL, 0, 1),
  (4, 'XX', 'Inativo', 'P', 3, NULL, 0, 0),
  (5, 'GR', 'Graxaria', 'O', 10, NULL, 0, 1);
INSERT INTO KORVA_PEC.PONTO_CONTROLE VALUES ('LIN', 'Linha de Inspeção', 3), ('TOA', 'Toalete', 5), ('CAM', 'Câmara', 7), ('EXP', 'Expedição', 9),
  ('AUD', 'Auditoria', NULL);
INSERT INTO KORVA_PEC.MOTIVO_DESCLASSIFICACAO(CODIGO, DESCRICAO, PONTO_CONTROLE) VALUES
  (31, 'Contusão', 'LIN'), (32, 'Abscesso', 'LIN'), (51, 'Contaminação', 'TOA'), (71, 'pH alto', 'CAM'), (91, 'Embalagem', 'EXP'),
  (94, 'Auditoria', 'AUD'), (9, 'Hematoma', 'LIN');
INSERT INTO KORVA_PEC.MOTIVO_DESCLASSIFICACAO_DESTINO VALUES (31, 1), (32, 1), (51, 1), (94, 2);
INSERT INTO KORVA_PEC.TIPIFICACAO_GADO VALUES (1, 'BC', 'Boi Castrado', 0, NULL), (2, 'CD', 'Condenado', 1, 'CONDENADO - TUBERCULOSE');
INSERT INTO KORVA_PEC.PECUARISTA(ID_PECUARISTA, NOME) VALUES (1, 'João Batista Ferreira');
INSERT INTO KORVA_PEC.PROPRIEDADE_RURAL(ID_PROPRIEDADE_RURAL, ID_PECUARISTA, NOME) VALUES (1, 1, 'Fazenda Santa Rita');
INSERT INTO KORVA_PEC.ORDEM_COMPRA_GADO(ID_ORDEM_COMPRA_GADO, CODIGO_EMPRESA, ID_LINHA_PRODUCAO, NUMERO_ORDEM, ID_PECUARISTA, ID_PROPRIEDADE_RURAL)
  VALUES (1, 1, 1, 5001, 1, 1), (2, 1, 1, 5002, NULL, NULL);
INSERT INTO KORVA_PEC.LOTE_ABATE(ID_LOTE_ABATE, ID_ORDEM_COMPRA_GADO, SEQUENCIA, DATA, ID_DESTINO_ABATE) VALUES
  (10, 1, 1, '2026-12-14 00:00:00', 1), (11, 2, 2, '2026-12-14 00:00:00', 2);
INSERT INTO KORVA_PEC.REGISTRO_ABATE(ID_REGISTRO_ABATE, CODIGO_EMPRESA, ID_LOTE_ABATE, DATA_ABATE, SEQUENCIA_ABATE, NUMERO_BRINCO, PH, PH_B, ID_TIPIFICACAO, ID_TIPIFICACAO_B) VALUES
  (1, 1, 10, '2026-12-14 00:00:00', 1, '105510000000017', 5.6, NULL, 1, NULL),
  (2, 1, 10, '2026-12-14 00:00:00', 2, '105510000000025', 5.9, NULL, 1, NULL),
  (3, 1, 10, '2026-12-14 00:00:00', 3, NULL, 5.5, NULL, 1, NULL),
  (4, 1, 10, '2026-12-14 00:00:00', 4, '105510000000033', 5.6, 5.7, 1, 1),
  (5, 1, 10, '2026-12-14 00:00:00', 5, '105510000000041', 5.6, NULL, 1, NULL),
  (6, 1, 10, '2026-12-14 00:00:00', 6, '105510000000058', 5.6, 6.3, 1, 1),
  (7, 1, 10, '2026-12-14 00:00:00', 7, '105510000000066', 5.6, NULL, 2, NULL),
  (8, 1, 10, '2026-12-14 00:00:00', 8, '105510000000074', 5.6, 5.6, 1, 1),
  (9, 1, 10, '2026-12-14 00:00:00', 9, '105510000000082', 5.6, 5.6, 1, 1);
INSERT INTO KORVA_PEC.HISTORICO_ANOMALIA(ID_HISTORICO_ANOMALIA, ID_REGISTRO_ABATE, PONTO_CONTROLE, CODIGO_MOTIVO, BANDA, RESULTADO_CLASSIFICACAO) VALUES
  (1, 4, 'LIN', 31, 'A', 'NR'),
  (2, 4, 'TOA', 51, 'B', 'RE'),
  (3, 4, 'CAM', 71, 'A', 'NE'),
  (4, 4, 'EXP', 91, 'A', 'NE'),
  (5, 5, 'LIN', 32, 'AB', 'RE'),
  (6, 8, 'AUD', 94, 'A', 'NR'),
  (7, 8, 'LIN', 31, NULL, 'NR'),
  (8, 9, 'TOA', 51, 'AB', 'RE'),
  (9, 9, 'LIN', 31, 'A', 'NR'),
  (10, 9, 'TOA', 31, 'A', 'NR'),
  (11, 9, 'LIN', 9, 'AB', 'RE');
COMMIT;
)SQL"));
    }
};

// Provides a main with a QCoreApplication, so the tests run without a display. The moc file is
// included below because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestServer)
#include "tst_server.moc"
