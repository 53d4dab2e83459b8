#pragma once
// Base of every report parameter form: preview, print and close buttons on
// the toolbar, a print dialog, a popup menu mirroring the buttons, and the
// guard that runs one preview or print at a time.
//
// A derived form writes a slot B_VisualizaClick(QObject*) (and/or
// B_ImprimeClick) and, when one handler serves both buttons, binds it with
// bindClick(B_Imprime, "B_VisualizaClick"). Handlers are bound by name and
// resolved against the actual class when the form is created, so a derived
// slot of the same name replaces the base's.

#include "C_Global_Form7.h"

#include <QHash>
#include <functional>

class QAbstractButton;
class QAction;
class QMenu;
class QPrintDialog;
class QPrinter;
class QToolButton;

namespace report { class Report; }

using TNotifyEvent = std::function<void(QObject* Sender)>;

class TCF_Print_Form7 : public TCF_Global_Form7 {
    Q_OBJECT
public:
    explicit TCF_Print_Form7(QWidget* parent = nullptr);
    ~TCF_Print_Form7() override;

    QToolButton* B_Visualiza = nullptr;
    QToolButton* B_Imprime = nullptr;
    QWidget* Template_Separator2 = nullptr;
    QToolButton* B_Sair = nullptr;

    QPrintDialog* PrintDialog1 = nullptr;
    QMenu* Print_PopupMenu = nullptr;
    QAction* Visualiza1 = nullptr;
    QAction* Imprime1 = nullptr;
    QAction* N2 = nullptr;
    QAction* Sair1 = nullptr;

    // Shows Report in the preview window; returns when the window closes.
    void Preview(QObject* Sender, report::Report* Report);

    // Layout binding: the click of button runs the slot named handlerName
    // (signature handlerName(QObject*)), resolved against the actual class.
    void bindClick(QAbstractButton* button, const char* handlerName);
    // The button's current click handler (after FormCreate: the wrapper).
    TNotifyEvent onClick(QAbstractButton* button);
    void setOnClick(QAbstractButton* button, TNotifyEvent handler);

    // True while a preview or print action of this form runs.
    bool isRunning() const { return BotaoClicado; }

    // Runs FormCreate once, if the creation event has not fired yet.
    void ensureCreated();

public slots:
    virtual void FormCreate(QObject* Sender);
    virtual void B_VisualizaClick(QObject* Sender);
    virtual void B_ImprimeClick(QObject* Sender);
    virtual void B_SairClick(QObject* Sender);
    virtual void ToolButton6Click(QObject* Sender);
    virtual void B_ConfiguraClick(QObject* Sender);
    virtual void Visualiza1Click(QObject* Sender);
    virtual void Imprime1Click(QObject* Sender);
    virtual void Sair1Click(QObject* Sender);

protected:
    bool event(QEvent* event) override;

    // The wrappers installed on B_Visualiza and B_Imprime. They throw the
    // silent abort when an action is already running.
    void ExecutaVisualizaFilho(QObject* Sender);
    void ExecutaImprimeFilho(QObject* Sender);

private:
    void executaFilho(const TNotifyEvent& handler, QObject* Sender);
    TNotifyEvent resolve(const QByteArray& handlerName);
    void dispatchClick(QAbstractButton* button);
    QToolButton* addSpeedButton(const QString& name, const QString& caption, const QString& hint);

    bool BotaoClicado = false;
    TNotifyEvent EventoVisualizaFilho;
    TNotifyEvent EventoImprimeFilho;

    QHash<QAbstractButton*, QByteArray> m_clickNames;
    QHash<QAbstractButton*, TNotifyEvent> m_clickHandlers;
    bool m_created = false;
    std::unique_ptr<QPrinter> m_printer;
};
