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
    DBGrid1 = new widgets::DBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(m_model);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setTabKeyNavigation(true);
    QFont bold = DBGrid1->horizontalHeader()->font();
    bold.setBold(true);
    DBGrid1->horizontalHeader()->setFont(bold);
    DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Columns fit their content; the last one takes the rest of the width.
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->exec(DBGrid1->viewport()->mapToGlobal(p)); });
    m_layout->addWidget(DBGrid1, 1);
    setFocusProxy(Word_Search);

    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { guarded([this] { DBGrid1DblClick(DBGrid1); }); });
    connect(DBGrid1, &widgets::DBGrid::titleClicked, this,
            [this](int column) { guarded([this, column] { DBGrid1TitleClick(column); }); });
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid() && m_cdsMain->isActive())
                    m_cdsMain->moveTo(current.row());
            });
    connect(m_cdsMain.get(), &data::ClientDataSet::afterOpen, this, &TF_PesquisaGlobal7::cdsMainAfterOpen);
}

TF_PesquisaGlobal7::~TF_PesquisaGlobal7() = default;

QTableView* TF_PesquisaGlobal7::gridView() const
{
    return DBGrid1;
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
        Pesquisar1->setEnabled(true);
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
        Pesquisar1->setEnabled(false);
        setProperty("tag", 0);
    }

    QVariant result;
    if (exec() == QDialog::Accepted) {
        const QModelIndex current = DBGrid1->currentIndex();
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
        DBGrid1->setFocus();
    }
    makeRowCurrent(0);
}

void TF_PesquisaGlobal7::DBGrid1DblClick(QObject*)
{
    B_OKClick(B_OK);
}

void TF_PesquisaGlobal7::DBGrid1TitleClick(int column)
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
        DBGrid1->setColumnHidden(column, m_model->columnField(column).toUpper() == QLatin1String("ROWID"));
    DBGrid1->resizeColumnsToContents();
}
