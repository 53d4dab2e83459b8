#pragma once
// Base of every report parameter form: preview, print and close buttons on
// the toolbar, a print dialog, a popup menu mirroring the buttons, and the
// guard that runs one preview or print at a time.
//
// A derived form overrides B_VisualizaClick(QObject*) and B_ImprimeClick;
// when one handler serves both buttons, B_ImprimeClick calls B_VisualizaClick.
// Both run inside the guard; the sender is the button.

#include "C_Global_Form7.h"

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QPrintDialog;
class QPrinter;
class QToolButton;

namespace report { class Report; }

class TCF_Print_Form7 : public TCF_Global_Form7 {
    Q_OBJECT
public:
    explicit TCF_Print_Form7(QWidget* parent = nullptr);
    ~TCF_Print_Form7() override;

    QToolButton* B_Visualiza = nullptr;
    QToolButton* B_Imprime = nullptr;
    QWidget* Template_Separator2 = nullptr;
    QToolButton* B_Sair = nullptr;

    QMenu* Print_PopupMenu = nullptr;
    QAction* Visualiza1 = nullptr;
    QAction* Imprime1 = nullptr;
    QAction* N2 = nullptr;
    QAction* Sair1 = nullptr;

    // The print dialog, page range on. Made on first use: a printer object
    // looks up the system's print queues, which an export never needs.
    QPrintDialog* PrintDialog1();

    // Shows Report in the preview window; returns when the window closes.
    void Preview(QObject* Sender, report::Report* Report);

    // True while a preview or print action of this form runs.
    bool isRunning() const { return BotaoClicado; }

    // Runs FormCreate once, if the creation event has not fired yet.
    void ensureCreated();

    // The handlers; a derived form overrides them.
    virtual void FormCreate(QObject* Sender);
    virtual void B_VisualizaClick(QObject* Sender);
    virtual void B_ImprimeClick(QObject* Sender);
    virtual void B_SairClick(QObject* Sender);
    virtual void Visualiza1Click(QObject* Sender);
    virtual void Imprime1Click(QObject* Sender);
    virtual void Sair1Click(QObject* Sender);

protected:
    bool event(QEvent* event) override;

    // What the clicks of B_Visualiza and B_Imprime run: the handler inside
    // the guard. They throw the silent abort when an action is already running.
    void ExecutaVisualizaFilho(QObject* Sender);
    void ExecutaImprimeFilho(QObject* Sender);

private:
    void executaFilho(const std::function<void()>& handler);
    QToolButton* addSpeedButton(const QString& name, const QString& caption, const QString& hint,
                                std::function<void(QObject*)> onClick);

    bool BotaoClicado = false;
    bool m_created = false;
    std::unique_ptr<QPrinter> m_printer;
    QPrintDialog* m_printDialog = nullptr;
};
