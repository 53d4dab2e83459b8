#pragma once
// TCF_Preview7: the modal preview of a generated report. The caller creates
// it, calls Execute and deletes it. The report is generated when the page
// field first takes the focus, which happens as soon as the window opens.

#include <QDialog>
#include <functional>
#include <initializer_list>

class QAction;
class QComboBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QMenu;
class QSplitter;
class QToolButton;
class TNumEdit;

namespace report {
class FindBar;
class OutlinePanel;
class Report;
class ReportViewer;
class ThumbnailStrip;
} // namespace report

class TCF_Preview7 : public QDialog {
    Q_OBJECT
public:
    explicit TCF_Preview7(QWidget* owner = nullptr);
    ~TCF_Preview7() override;

    // Attaches the report to the viewer and shows the window modally.
    void Execute(report::Report* Report);

    // The viewer the report shows in. The other components are the window's
    // own; callers find them by their object names (ToolBar1, SpeedButton3,
    // NumEdit1, TelmorComboBox1, L_Status, ...), which stay the form's
    // component names.
    report::ReportViewer* viewer() const { return m_viewer; }

    // Event handlers.
    void FormShow();
    void pageFieldEnter(QObject* Sender);
    void pageFieldExit(QObject* Sender);
    void pageFieldKeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift);
    void viewerPageChange();
    void viewerStatusChange();
    void firstPageButtonClick();
    void priorPageButtonClick();
    void nextPageButtonClick();
    void lastPageButtonClick();
    void zoomListChange();
    void B_ImprimeClick();
    void B_SairClick();
    void printActionClick();
    void closeActionClick();
    void goToPageActionClick();
    void zoomActionClick();
    void B_IndiceClick();
    void B_MiniaturasClick();
    void B_LocalizarClick();
    void B_ExportaPDFClick();
    void B_CancelarClick();
    void B_PlanilhaClick();

    // Writes the report as a PDF file; false (after showing the error) on failure.
    bool ExportaPDF(const QString& FileName);
    // Writes the report's spreadsheet (.xlsx); false (after showing the error)
    // on failure or when its generation was cancelled.
    bool ExportaPlanilha(const QString& FileName);

    bool isExecuted() const { return Executed; }

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    // Runs a generation (preview, print, PDF). A close asked for meanwhile
    // (input is served while pages are laid out) cancels it and closes once
    // it has stopped: closing from inside a modal loop that has not started
    // yet would leave Execute waiting on a hidden window.
    void whileBusy(const std::function<void()>& work);
    // During a generation: the Cancelar button shows, and what would start
    // another generation waits for its end.
    void generatingChanged(bool generating);

    // A toolbar button as the table in buildToolBar describes it.
    struct ToolButton;
    QWidget* buildToolBar();
    QHBoxLayout* addButtons(QWidget* parent, std::initializer_list<ToolButton> buttons, int spacing);
    void buildMenu();
    void fitPageField();
    // Runs an export (false: nothing written) and says where it went.
    bool exportFile(const std::function<bool()>& write, const QString& done);
    // Asks where to save an export: `extension` without the dot.
    QString exportFileName(const QString& caption, const QString& extension, const QString& filter);

    // Components the handlers reach.
    QToolButton* B_Sair = nullptr;
    QToolButton* B_Imprime = nullptr;
    QFrame* toolGroups = nullptr;
    QFrame* pagingGroup = nullptr;
    TNumEdit* pageField = nullptr;
    QComboBox* zoomList = nullptr;
    report::ReportViewer* m_viewer = nullptr;
    QLabel* L_Status = nullptr;
    QToolButton* B_Cancelar = nullptr;     // in the status bar while a generation runs
    QMenu* contextMenu = nullptr;
    QAction* printAction = nullptr;
    QToolButton* B_Indice = nullptr;
    QToolButton* B_Miniaturas = nullptr;
    QToolButton* B_ExportaPDF = nullptr;
    QToolButton* B_Planilha = nullptr;
    QSplitter* splitter = nullptr;
    report::OutlinePanel* outlinePanel = nullptr;
    report::ThumbnailStrip* thumbnails = nullptr;
    report::FindBar* findBar = nullptr;

    bool Executed = false;
    int m_busy = 0;
    bool m_closePending = false;
};
