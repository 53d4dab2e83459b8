// Windows: nothing that takes locks or starts Qt may run inside the loader's
// attach call, so the module starts at the first entry point and LibExit ends
// it. No exception crosses into the host: an error is recorded for
// R08_UltimoErro, shown as the module's error box when there is a screen to
// show it on (a headless caller reads the message instead), and the entry
// point returns.
#include "module/EntryBoundary.h"
#include "module/R81665_SE16149.h"
#include "platform/app/Error.h"
#include "platform/app/MessageBox.h"

#include <QGuiApplication>
#include <QString>
#include <exception>
#include <windows.h>

namespace entrada {
namespace {
// The platform Qt runs on, or would run on when it could not start.
bool temTela()
{
    const QString p = QGuiApplication::instance()
        ? QGuiApplication::platformName()
        : qEnvironmentVariable("QT_QPA_PLATFORM").section(QLatin1Char(':'), 0, 0);
    return p != QLatin1String("offscreen") && p != QLatin1String("minimal");
}

void mostrar(const std::string& mensagem)
{
    if (!temTela())
        return;
    if (!QGuiApplication::instance()) {
        // Qt could not start (its DLLs or plugins missing): the system's own box.
        const std::wstring texto = QString::fromStdString(mensagem).toStdWString();
        MessageBoxW(nullptr, texto.c_str(), L"R08", MB_OK | MB_ICONERROR | MB_TASKMODAL);
        return;
    }
    app::showError(QString::fromStdString(mensagem));
}
}

bool executar(const std::function<void()>& corpo)
{
    registrarErro({});
    try {
        R81665_SE16149::startUp();
        corpo();
        return true;
    } catch (const app::SilentAbort&) {
        registrarErro(std::string());
    } catch (const std::exception& e) {
        registrarErro(e.what());
        mostrar(e.what());
    } catch (...) {
        registrarErro("Erro inesperado no módulo R08.");
        mostrar(ultimoErro());
    }
    return false;
}

void depoisDoLibExit() { R81665_SE16149::shutDown(); }

} // namespace entrada
