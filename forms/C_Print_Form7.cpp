#include "C_Print_Form7.h"

#include "platform/app/Error.h"
#include "platform/app/ErrorDisplay.h"
#include "platform/widgets/SpeedButton.h"

#include "U_Preview7.h"

#include <QAction>
#include <QFrame>
#include <QApplication>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QToolButton>

TCF_Print_Form7::TCF_Print_Form7(QWidget* parent) : TCF_Global_Form7(parent)
{
    setWindowTitle(QStringLiteral("Relatorio"));
    setWindowFlags((windowFlags() | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
                   & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint
                       | Qt::WindowContextHelpButtonHint));
    setClientSize(481, 199);

    B_Visualiza = addSpeedButton(QStringLiteral("B_Visualiza"), QStringLiteral("&Visualiza"),
                                  QStringLiteral("Exibir o relatório em vídeo"),
                                  [this](QObject* s) { ExecutaVisualizaFilho(s); });
    B_Imprime = addSpeedButton(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                                QStringLiteral("Imprimir o relatório"),
                                [this](QObject* s) { ExecutaImprimeFilho(s); });
    auto* separator = new QFrame;
    separator->setObjectName(QStringLiteral("Template_Separator2"));
    separator->setFrameShape(QFrame::VLine);
    separator->setFrameShadow(QFrame::Sunken);
    separator->setFixedSize(8, 26);
    Template_Separator2 = separator;
    addToolBarItem(Template_Separator2);
    B_Sair = addSpeedButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"),
                             QStringLiteral("Fechar a janela"), [this](QObject* s) { B_SairClick(s); });

    Print_PopupMenu = new QMenu(this);
    Print_PopupMenu->setObjectName(QStringLiteral("Print_PopupMenu"));
    Visualiza1 = Print_PopupMenu->addAction(QStringLiteral("&Visualiza"));
    Visualiza1->setObjectName(QStringLiteral("Visualiza1"));
    Visualiza1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    Imprime1 = Print_PopupMenu->addAction(QStringLiteral("&Imprime"));
    Imprime1->setObjectName(QStringLiteral("Imprime1"));
    Imprime1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    N2 = Print_PopupMenu->addSeparator();
    N2->setObjectName(QStringLiteral("N2"));
    Sair1 = Print_PopupMenu->addAction(QStringLiteral("&Sair"));
    Sair1->setObjectName(QStringLiteral("Sair1"));
    Sair1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4));
    const std::pair<QAction*, void (TCF_Print_Form7::*)(QObject*)> items[] = {
        {Visualiza1, &TCF_Print_Form7::Visualiza1Click},
        {Imprime1, &TCF_Print_Form7::Imprime1Click},
        {Sair1, &TCF_Print_Form7::Sair1Click}};
    for (const auto& [action, handler] : items) {
        connect(action, &QAction::triggered, this, [this, action = action, handler = handler] {
            ensureCreated();
            app::runGuarded([&] { (this->*handler)(action); }, this);
        });
    }
}

TCF_Print_Form7::~TCF_Print_Form7() = default;

QPrintDialog* TCF_Print_Form7::PrintDialog1()
{
    if (!m_printDialog) {
        m_printer = std::make_unique<QPrinter>();
        m_printDialog = new QPrintDialog(m_printer.get(), this);
        m_printDialog->setObjectName(QStringLiteral("PrintDialog1"));
        m_printDialog->setOption(QAbstractPrintDialog::PrintPageRange, true);
    }
    return m_printDialog;
}

QToolButton* TCF_Print_Form7::addSpeedButton(const QString& name, const QString& caption, const QString& hint,
                                             std::function<void(QObject*)> onClick)
{
    QToolButton* button = widgets::makeSpeedButton(nullptr, name, caption, hint);
    button->setFixedSize(65, 26);
    addToolBarItem(button);
    connect(button, &QAbstractButton::clicked, this, [this, button, onClick = std::move(onClick)] {
        ensureCreated();
        app::runGuarded([&] { onClick(button); }, this);
    });
    return button;
}

bool TCF_Print_Form7::event(QEvent* event)
{
    // The creation event: after every constructor of the family has run.
    if (event->type() == QEvent::Polish)
        ensureCreated();
    return TCF_Global_Form7::event(event);
}

void TCF_Print_Form7::ensureCreated()
{
    if (m_created)
        return;
    m_created = true;
    FormCreate(this);
}

void TCF_Print_Form7::FormCreate(QObject* Sender)
{
    Q_UNUSED(Sender);
    QApplication::processEvents();
    BotaoClicado = false;
}

void TCF_Print_Form7::ExecutaVisualizaFilho(QObject* Sender)
{
    executaFilho([&] { B_VisualizaClick(Sender); });
}

void TCF_Print_Form7::ExecutaImprimeFilho(QObject* Sender)
{
    executaFilho([&] { B_ImprimeClick(Sender); });
}

void TCF_Print_Form7::executaFilho(const std::function<void()>& handler)
{
    // Leaving the focused control runs its exit handling before the report.
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    if (BotaoClicado)
        throw app::SilentAbort();
    BotaoClicado = true;
    try {
        handler();
    } catch (...) {
        BotaoClicado = false;
        throw;
    }
    BotaoClicado = false;
}

void TCF_Print_Form7::B_VisualizaClick(QObject*) {}
void TCF_Print_Form7::B_ImprimeClick(QObject*) {}

void TCF_Print_Form7::B_SairClick(QObject*)
{
    close();
}

void TCF_Print_Form7::Visualiza1Click(QObject*)
{
    B_Visualiza->click();
}

void TCF_Print_Form7::Imprime1Click(QObject*)
{
    B_Imprime->click();
}

void TCF_Print_Form7::Sair1Click(QObject*)
{
    B_Sair->click();
}

void TCF_Print_Form7::Preview(QObject* Sender, report::Report* Report)
{
    Q_UNUSED(Sender);
    // Released once pending messages are handled, also when Execute fails.
    auto* preview = new TCF_Preview7(nullptr);
    struct Release {
        TCF_Preview7* window;
        ~Release() { window->deleteLater(); }
    } release{preview};
    preview->Execute(Report);
}
