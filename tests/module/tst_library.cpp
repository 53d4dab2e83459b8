// libR08.so as the ERP sees it: loaded with dlopen, driven through its C
// exports, errors arriving as C++ exceptions, unloaded at the end.

#include "platform/data/DatabaseError.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/ServerFixture.h"

#include <QTest>
#include <dlfcn.h>

namespace {
using DBSyncXEFn = void (*)(void*, void*, const char*);
using SetEmpresaFn = void (*)(double);
using ExFormFn = void (*)(void*, unsigned char);
using LibExitFn = void (*)();
using LastErrorFn = const char* (*)();
}

// Qt Test runs the slots in the order declared, with initTestCase first and cleanupTestCase last,
// so all tests share one loaded library and one server.
class TestLibrary : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void exportsOnlyTheEntryPoints();
    void errorCrossesTheBoundary();
    void modalFormThroughTheExports();
    void cleanupTestCase();

private:
    // Gives null for a missing symbol. F has to match the export's real signature, because nothing
    // checks the cast.
    template <typename F> F sym(const char* name) { return reinterpret_cast<F>(dlsym(m_lib, name)); }
    std::unique_ptr<ServerFixture> m_fx;
    void* m_lib = nullptr;
};

void TestLibrary::initTestCase()
{
    // Made before any export runs, since its constructor sets the environment that names the
    // settings file.
    m_fx = std::make_unique<ServerFixture>();
    // RTLD_NOW makes an unresolved symbol fail here and not in a later call; RTLD_LOCAL keeps the
    // library's symbols out of the global scope, so they are reached through the handle.
    m_lib = dlopen(R08_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    QVERIFY2(m_lib, dlerror());
}

void TestLibrary::exportsOnlyTheEntryPoints()
{
    for (const char* name : {"DBSyncXE", "SetEmpresa", "Ex_F_RMapeamentoCamaraResfriamentoV7", "LibExit", "R08_UltimoErro"})
        QVERIFY2(dlsym(m_lib, name), name);
    // Internals stay hidden.
    QVERIFY(!dlsym(m_lib, "Global_Library"));
    // A C++ member can only be looked up by its mangled name.
    QVERIFY(!dlsym(m_lib, "_ZN15TGlobal_Library7SaveLogERK7QStringS2_"));
}

void TestLibrary::errorCrossesTheBoundary()
{
    const QByteArray text = m_fx->text(QStringLiteral("OPERADOR"), QStringLiteral("errada"));
    bool caught = false;
    try {
        // The handler below matches only if host and library agree on the type information of
        // DatabaseError.
        sym<DBSyncXEFn>("DBSyncXE")(nullptr, nullptr, text.constData());
    } catch (const data::DatabaseError& e) {
        caught = true;
        QVERIFY2(e.message().contains(QLatin1String("ORA-01017")), e.what());
    }
    QVERIFY(caught);
    // The same message stays readable for a host that cannot catch it, until
    // an entry point succeeds.
    const auto ultimoErro = sym<LastErrorFn>("R08_UltimoErro");
    QVERIFY2(QByteArray(ultimoErro()).contains("ORA-01017"), ultimoErro());
    const QByteArray good = m_fx->text(QStringLiteral("OPERADOR"), QStringLiteral("Segredo1"), QStringLiteral("1"));
    sym<DBSyncXEFn>("DBSyncXE")(nullptr, nullptr, good.constData());
    // The successful log-on has cleared the stored message.
    QCOMPARE(QByteArray(ultimoErro()), QByteArray());
}

void TestLibrary::modalFormThroughTheExports()
{
    const QByteArray text = m_fx->text(QStringLiteral("OPERADOR"), QStringLiteral("Segredo1"), QStringLiteral("1"));
    sym<DBSyncXEFn>("DBSyncXE")(nullptr, nullptr, text.constData());
    sym<SetEmpresaFn>("SetEmpresa")(2);
    QList<ModalSeen> seen;
    closeNextModal(&seen);
    // Returns only after the form is closed, so the watcher is armed first.
    sym<ExFormFn>("Ex_F_RMapeamentoCamaraResfriamentoV7")(nullptr, true);
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen[0].title, QStringLiteral("R08 - Mapeamento de Câmaras de Resfriamento"));
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY(QString::fromLatin1(w->metaObject()->className()) != QLatin1String("TF_RMapeamentoCamaraResfriamentoV7"));
}

void TestLibrary::cleanupTestCase()
{
    // cleanupTestCase runs even when initTestCase failed, and then there is no handle to use.
    if (!m_lib)
        return;
    // The module is torn down while its code is still mapped; after dlclose the function pointer
    // would be invalid.
    sym<LibExitFn>("LibExit")();
    QCOMPARE(dlclose(m_lib), 0);
}

QTEST_MAIN(TestLibrary)
#include "tst_library.moc"
