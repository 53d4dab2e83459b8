// A whole host session as the ERP drives the module, for valgrind: load the
// module, connect, change company, open the report form modally, preview the
// demo day (the preview closed once its last page is out) and close the form;
// the same with the form shown non-modally; export the demo day to a PDF;
// LibExit; unload. The windows are driven through Qt's own widget classes by
// object name, as a person clicks; nothing of the module is linked in.
// Usage: host_session MODULE SERVER_DIR PASSWORD LINE dd/mm/yyyy PDF_FILE

#include "host/ModuleLoader.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>

namespace {

QWidget* topLevel(const char* name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name) && w->isVisible())
            return w;
    return nullptr;
}

// The preview is done when its last page is out: the status names the page
// count, the stop button is gone and the export is enabled again.
bool previewDone(QWidget* preview)
{
    auto* status = preview->findChild<QLabel*>(QStringLiteral("L_Status"));
    auto* stop = preview->findChild<QWidget*>(QStringLiteral("B_Cancelar"));
    auto* pdf = preview->findChild<QWidget*>(QStringLiteral("B_ExportaPDF"));
    return status && stop && pdf && !stop->isVisible() && pdf->isEnabled()
        && status->text().contains(QStringLiteral("página"), Qt::CaseInsensitive);
}

// Clicks "&Visualiza" on the report form, closes the preview once done, then
// closes the form. Every message box is a failure (the demo day has data).
class FormDriver : public QObject {
public:
    std::string failure;
    bool previewed = false;
    bool finished = false;

    void start()
    {
        m_step = 0;
        previewed = finished = false;
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // Posted, not run inside the timer's dispatch: a click may enter a modal loop.
            QMetaObject::invokeMethod(this, [this] { tick(); }, Qt::QueuedConnection);
        });
        m_timer.start(50);
    }

private:
    void tick()
    {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            failure = "message box: " + box->text().toStdString();
            box->done(0);
            // The session fails now rather than waiting on a preview that will not come.
            m_timer.stop();
            QTimer::singleShot(0, [] {
                for (const char* name : {"CF_Preview7", "F_RMapeamentoCamaraResfriamentoV7"})
                    if (QWidget* w = topLevel(name))
                        w->close();
            });
            return;
        }
        QWidget* form = topLevel("F_RMapeamentoCamaraResfriamentoV7");
        QWidget* preview = topLevel("CF_Preview7");
        if (m_step == 0 && form) {
            m_step = 1;
            auto* visualiza = form->findChild<QAbstractButton*>(QStringLiteral("B_Visualiza"));
            if (!visualiza) {
                failure = "the report form has no B_Visualiza";
                return;
            }
            visualiza->click();    // runs the preview's modal loop; ticks go on inside it
        } else if (m_step == 1 && preview && previewDone(preview)) {
            m_step = 2;
            previewed = true;
            preview->close();
        } else if (m_step == 2 && form && !preview) {
            m_step = 3;
            m_timer.stop();
            finished = true;
            form->close();
        }
    }

    QTimer m_timer;
    int m_step = 0;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 7) {
        std::fprintf(stderr, "usage: host_session MODULE SERVER_DIR PASSWORD LINE dd/mm/yyyy PDF_FILE\n");
        return 1;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const std::string module = argv[1], server = argv[2], password = argv[3], pdf = argv[6];
    const double line = std::strtod(argv[4], nullptr);
    int rc = 0;
    try {
        host::ModuleLoader m(module);
        const std::string text = host::buildParameterText(server, "DEMO", password, "1");
        m.dbSync(text);
        m.setEmpresa(2);
        m.setEmpresa(1);
        std::printf("host_session: connected, company changed\n");

        for (const bool modal : {true, false}) {
            FormDriver driver;
            driver.start();
            m.showForm(modal);
            if (!modal && m.hasEventLoop())
                m.runEventLoop();    // until the form closes
            if (!driver.failure.empty())
                throw std::runtime_error(driver.failure);
            if (!driver.previewed || !driver.finished)
                throw std::runtime_error(modal ? "the modal form was not previewed and closed"
                                               : "the non-modal form was not previewed and closed");
            std::printf("host_session: %s form: previewed and closed\n", modal ? "modal" : "non-modal");
        }

        const R08_PedidoPDF pedido{pdf.c_str(), line, argv[5], "", "", "", 1, 0};
        const int pages = m.exportPdf(pedido);
        std::printf("host_session: exported %d pages\n", pages);
        m.libExit();
        m.unload();
        std::printf("host_session: unloaded\n");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "host_session: %s\n", e.what());
        rc = 2;
    }
    return rc;
}
