#pragma once
// What the two lookup dialogs share: the toolbar, the search panel (field,
// operator, text, letter case), the two context menus with their shortcuts,
// the query chain and the search itself. Each dialog adds its grid and the
// steps that belong to it alone.

#include "SearchStatement.h"

#include <QDialog>
#include <memory>

class QTableView;
class QAction;
class QComboBox;
class QFrame;
class QLineEdit;
class QMenu;
class QRadioButton;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace data { class Connection; class Query; class ClientDataSet; }
namespace widgets { class DataSetModel; }

namespace search {

class SearchDialogBase : public QDialog {
    Q_OBJECT
public:
    explicit SearchDialogBase(QWidget* parent = nullptr, data::Connection* connection = nullptr);
    ~SearchDialogBase() override;

    void setConnection(data::Connection* connection);
    data::Connection* connection() const { return m_connection; }

    // The comparison that follows the column expression, the value written
    // as a text literal with its single quotes doubled.
    QString Predicado(const QString& operador, const QString& valor) const;

    // The statement as last sent to the server (without the bound value).
    QString statementText() const { return m_statement.text(); }
    // Searches that reached the server since the dialog was created.
    int searchCount() const { return m_searchCount; }

    QFrame* Panel_ToolBar = nullptr;
    QWidget* toolBar = nullptr;
    QToolButton* B_OK = nullptr;
    QToolButton* B_Cancela = nullptr;
    QToolButton* B_Localiza = nullptr;
    QToolButton* B_Tabela = nullptr;
    QFrame* searchPanel = nullptr;
    QComboBox* searchField = nullptr;
    QComboBox* searchOperator = nullptr;
    QLineEdit* Word_Search = nullptr;
    QRadioButton* RadioMaiuscula = nullptr;
    QRadioButton* RadioMinuscula = nullptr;
    QRadioButton* RadioIdentico = nullptr;
    QMenu* contextMenu = nullptr;
    QAction* searchAction = nullptr;
    QAction* menuSeparator = nullptr;
    QAction* okAction = nullptr;
    QAction* cancelAction = nullptr;
    QMenu* searchBoxMenu = nullptr;
    QAction* searchBoxAction = nullptr;

    data::Query* query() const { return m_query.get(); }
    data::ClientDataSet* cdsMain() const { return m_cdsMain.get(); }
    widgets::DataSetModel* model() const { return m_model; }

public slots:
    void B_OKClick(QObject* Sender = nullptr);
    void B_CancelaClick(QObject* Sender = nullptr);
    void B_LocalizaClick(QObject* Sender = nullptr);
    void Word_SearchChange(QObject* Sender = nullptr);
    void searchActionClick(QObject* Sender = nullptr);
    void okActionClick(QObject* Sender = nullptr);
    void cancelActionClick(QObject* Sender = nullptr);
    void searchBoxActionClick(QObject* Sender = nullptr);

protected:
    enum class Outcome { NotRun, NoRows, OneRowAccepted, SeveralRows };

    // The search; throws the server's error after restoring the cursor.
    Outcome search();
    // Steps before the condition (message, rebuild); false ends the search.
    virtual bool prepareSearch() { return true; }
    // Lines after the condition (the active filter).
    virtual void finishStatement(SearchStatement&) {}
    virtual bool autoAcceptAllowed() const { return true; }
    // After each search that reached the server, its rows in the dataset.
    virtual void searched() {}
    virtual QTableView* gridView() const = 0;

    // Runs a handler at the boundary to the event loop (errors displayed).
    void guarded(const std::function<void()>& handler);

    void reopen();
    void makeRowCurrent(int row);
    void fillSearchFields();     // searchField from the dataset's field names
    CaseOption caseOption() const;

    bool eventFilter(QObject* watched, QEvent* event) override;

    QVBoxLayout* m_layout = nullptr;
    SearchStatement m_statement;
    std::unique_ptr<data::Query> m_query;
    std::unique_ptr<data::ClientDataSet> m_cdsMain;
    widgets::DataSetModel* m_model = nullptr;

private:
    data::Connection* m_connection = nullptr;
    int m_searchCount = 0;
};

// Hourglass cursor for the life of the guard.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace search
