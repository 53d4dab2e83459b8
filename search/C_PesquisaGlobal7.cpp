#include "C_PesquisaGlobal7.h"

#include "platform/data/ClientDataSet.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DataSetModel.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

TF_PesquisaGlobal7::TF_PesquisaGlobal7(QWidget* parent, data::Connection* connection)
    : SearchDialogBase(parent, connection)
{
    resize(506, 360);
    grid = new widgets::DBGrid(this);
    grid->setObjectName(QStringLiteral("DBGrid1"));
    grid->setModel(m_model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setTabKeyNavigation(true);
    QFont bold = grid->horizontalHeader()->font();
    bold.setBold(true);
    grid->horizontalHeader()->setFont(bold);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Columns fit their content; the last one takes the rest of the width.
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { contextMenu->exec(grid->viewport()->mapToGlobal(p)); });
    m_layout->addWidget(grid, 1);
    setFocusProxy(Word_Search);

    connect(grid, &QAbstractItemView::doubleClicked, this, [this] { guarded([this] { gridDblClick(grid); }); });
    connect(grid, &widgets::DBGrid::titleClicked, this,
            [this](int column) { guarded([this, column] { gridTitleClick(column); }); });
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid() && m_cdsMain->isActive())
                    m_cdsMain->moveTo(current.row());
            });
    connect(m_cdsMain.get(), &data::ClientDataSet::afterOpen, this, &TF_PesquisaGlobal7::cdsMainAfterOpen);
}

TF_PesquisaGlobal7::~TF_PesquisaGlobal7() = default;

QTableView* TF_PesquisaGlobal7::gridView() const
{
    return grid;
}

QVariant TF_PesquisaGlobal7::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style, const QString& OrderField)
{
    m_cdsMain->close();
    QStringList lines{QStringLiteral("SELECT * FROM ("), SQL, QStringLiteral(")"),
                      search::whereMarker, search::orderByMarker};
    if (!OrderField.trimmed().isEmpty())
        lines << QStringLiteral("ORDER BY ") + search::quoteIdentifier(OrderField.trimmed());
    m_statement.setLines(lines);
    m_statement.applyTo(*m_query);
    m_cdsMain->open();
    m_model->bindAllFields();
    cdsMainAfterOpen();

    if (Style == pgWordSearch) {
        B_Localiza->setVisible(true);
        searchPanel->setVisible(true);
        searchAction->setEnabled(true);
        fillSearchFields();
        int rowIdEntry = -1;
        for (int i = 0; i < searchField->count(); ++i) {
            if (searchField->itemText(i).toUpper() == QLatin1String("ROWID"))
                rowIdEntry = i;
        }
        searchField->setCurrentIndex(DefaultField - 1 < searchField->count() ? DefaultField - 1 : -1);
        if (rowIdEntry >= 0)
            searchField->removeItem(rowIdEntry);
        searchOperator->setCurrentIndex(DefaultOperator - 1 < searchOperator->count() ? DefaultOperator - 1 : -1);
        setProperty("tag", 1);
    } else {
        B_Localiza->setVisible(false);
        searchPanel->setVisible(false);
        searchAction->setEnabled(false);
        setProperty("tag", 0);
    }

    QVariant result;
    if (exec() == QDialog::Accepted) {
        const QModelIndex current = grid->currentIndex();
        if (current.isValid())
            m_cdsMain->moveTo(current.row());
        const QList<data::Field*> fields = m_cdsMain->fields();
        const int position = ResultField - 1;
        if (position < 0 || position >= fields.size()) {
            m_cdsMain->close();
            throw std::out_of_range("Result field out of range");
        }
        result = m_cdsMain->isEmpty() ? QVariant() : fields.at(position)->value();
    }
    m_cdsMain->close();
    return result;
}

void TF_PesquisaGlobal7::showEvent(QShowEvent* event)
{
    SearchDialogBase::showEvent(event);
    FormShow(this);
}

void TF_PesquisaGlobal7::FormShow(QObject*)
{
    if (property("tag").toInt() == 1) {
        Word_Search->setFocus();
        Word_Search->selectAll();
    } else {
        grid->setFocus();
    }
    makeRowCurrent(0);
}

void TF_PesquisaGlobal7::gridDblClick(QObject*)
{
    B_OKClick(B_OK);
}

void TF_PesquisaGlobal7::gridTitleClick(int column)
{
    const QString field = m_model->columnField(column);
    if (field.isEmpty())
        return;
    search::WaitCursor wait;
    m_statement.setOrderBy(field);
    reopen();
    makeRowCurrent(0);
}

void TF_PesquisaGlobal7::cdsMainAfterOpen()
{
    for (int column = 0; column < m_model->columnCount(); ++column)
        grid->setColumnHidden(column, m_model->columnField(column).toUpper() == QLatin1String("ROWID"));
    grid->resizeColumnsToContents();
}
