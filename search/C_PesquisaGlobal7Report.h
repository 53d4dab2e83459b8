#pragma once
// The multi-select lookup dialog used for chambers, lots and destinations:
// a SELECT handed in through parametrosPesquisa, one search condition, an
// active/inactive filter when the statement has an active flag, and in
// multi-select mode a tick column whose ticked rows Open returns.

#include "C_PesquisaGlobal7.h"

#include <QStringList>
#include <QStyle>
#include <QVariant>
#include <memory>
#include <utility>
#include <vector>

class QCheckBox;
class QLabel;
class QTableView;

struct TParametrosPesquisa {
    QString Sql;
    QVariant ResultField = 1;
    QVariant DefaultField = 2;
    QVariant DefaultOperator = 3;
    QString nomeCampoAtivo;
    // Said under the grid when a search without a search word finds nothing
    // (why the list is empty); empty: nothing is said.
    QString mensagemSemRegistros;
    pgStyle Style = pgWordSearch;
    bool utilizaMultiplasSelecao = false;
};

class TF_PesquisaGlobal7Report : public search::SearchDialogBase {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal7Report(QWidget* parent = nullptr, data::Connection* connection = nullptr);
    ~TF_PesquisaGlobal7Report() override;

    // The chosen values (the caller owns the list), or nullptr when the user
    // cancels or the dialog cannot be prepared. Parameters are reset on return.
    std::unique_ptr<QStringList> Open();
    // How many times Open has run.
    int openCount() const { return m_openCount; }

    void setVisible(bool visible) override;

    int ResultField = 0;
    bool WordSearch = false;
    QWidget* TableForm = nullptr;
    TParametrosPesquisa parametrosPesquisa;

    QFrame* pnlAtivo = nullptr;
    QCheckBox* chkAtivos = nullptr;
    QCheckBox* chkInativos = nullptr;
    QTableView* grid = nullptr;
    QFrame* pnlMultiplasSelecao = nullptr;
    QToolButton* b_SelecionarTodos = nullptr;
    QToolButton* b_DesmarcarTodos = nullptr;
    QToolButton* b_InverterSelecao = nullptr;
    QLabel* lblSemRegistros = nullptr;

    // Grid positions: the tick column, nine display columns, the active flag.
    static constexpr int grdColunSelecionado = 0;
    static constexpr int grdAtivo = 10;

    static QString mensagemSituacao();

public slots:
    void FormShow(QObject* Sender = nullptr);
    void FormCloseQuery(QObject* Sender = nullptr);
    void chkAtivosClick(QObject* Sender = nullptr);
    void chkInativosClick(QObject* Sender = nullptr);
    void gridDblClick(QObject* Sender = nullptr);
    void b_SelecionarTodosClick(QObject* Sender = nullptr);
    void b_DesmarcarTodosClick(QObject* Sender = nullptr);
    void b_InverterSelecaoClick(QObject* Sender = nullptr);

protected:
    QTableView* gridView() const override;
    bool prepareSearch() override;
    void finishStatement(search::SearchStatement& statement) override;
    void searched() override;
    bool autoAcceptAllowed() const override { return !vAtualizandoCheck; }
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void MontaSqlBase();
    void LimpaParametros();
    void filterBoxClicked();
    enum class Tick { All, None, Invert };
    void marca(Tick tick);
    QColor rowColour(int row) const;
    QString fieldAt(int position) const;

    bool vAtualizandoCheck = false;
    int m_selField = -1;
    int m_openCount = 0;
    // The bottom bar's icons, set when the dialog is first shown.
    std::vector<std::pair<QToolButton*, QStyle::StandardPixmap>> m_bottomIcons;
};
