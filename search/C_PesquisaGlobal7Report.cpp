#include "C_PesquisaGlobal7Report.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/DatabaseError.h"
#include "platform/widgets/DataSetModel.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kGridPositions = 11;     // tick, nine display columns, active flag
constexpr int kLastDisplayPosition = 9;
}

TF_PesquisaGlobal7Report::TF_PesquisaGlobal7Report(QWidget* parent, data::Connection* connection)
    : SearchDialogBase(parent, connection)
{
    resize(526, 380);

    // Active/inactive filter under the search lists.
    pnlAtivo = new QFrame(searchPanel);
    pnlAtivo->setObjectName(QStringLiteral("pnlAtivo"));
    auto* ativoLayout = new QHBoxLayout(pnlAtivo);
    ativoLayout->setContentsMargins(0, 2, 0, 0);
    chkAtivos = new QCheckBox(QStringLiteral("Ativos"), pnlAtivo);
    chkAtivos->setObjectName(QStringLiteral("chkAtivos"));
    chkAtivos->setChecked(true);
    chkInativos = new QCheckBox(QStringLiteral("Inativos"), pnlAtivo);
    chkInativos->setObjectName(QStringLiteral("chkInativos"));
    ativoLayout->addWidget(chkAtivos);
    ativoLayout->addWidget(chkInativos);
    ativoLayout->addStretch(1);
    if (auto* fields = searchPanel->layout()->itemAt(0)->layout())
        fields->addWidget(pnlAtivo);

    // The grid with its tick column.
    grid = new QTableView(this);
    grid->setObjectName(QStringLiteral("cxGrid1"));
    m_model->setColumnCount(kGridPositions);
    m_model->setTickColumn(grdColunSelecionado);
    m_model->rowTextColour = [this](int row) { return rowColour(row); };
    grid->setModel(m_model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the grid for the search panel instead of walking its cells.
    grid->setTabKeyNavigation(false);
    grid->verticalHeader()->setVisible(false);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->horizontalHeader()->setMinimumSectionSize(41);
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    grid->setColumnHidden(grdAtivo, true);
    // The focused row: white on dark blue, also while the grid has no focus.
    QPalette pal = grid->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::Highlight, QColor(10, 36, 106));
        pal.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    grid->setPalette(pal);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { contextMenu->exec(grid->viewport()->mapToGlobal(p)); });
    m_layout->addWidget(grid, 1);
    lblSemRegistros = new QLabel(this);
    lblSemRegistros->setObjectName(QStringLiteral("lblSemRegistros"));
    lblSemRegistros->setWordWrap(true);
    lblSemRegistros->setContentsMargins(6, 4, 6, 4);
    lblSemRegistros->setStyleSheet(QStringLiteral("color: #000080; font-weight: bold;"));
    lblSemRegistros->setVisible(false);
    m_layout->addWidget(lblSemRegistros);

    // Bottom bar of the multi-select mode.
    pnlMultiplasSelecao = new QFrame(this);
    pnlMultiplasSelecao->setObjectName(QStringLiteral("pnlMultiplasSelecao"));
    auto* bottom = new QHBoxLayout(pnlMultiplasSelecao);
    bottom->setContentsMargins(4, 2, 4, 2);
    auto makeBottomButton = [&](const QString& name, const QString& hint, QStyle::StandardPixmap icon) {
        auto* b = new QToolButton(pnlMultiplasSelecao);
        b->setObjectName(name);
        b->setToolTip(hint);
        b->setText(hint);
        b->setAutoRaise(true);
        m_bottomIcons.emplace_back(b, icon);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setFocusPolicy(Qt::NoFocus);
        bottom->addWidget(b);
        return b;
    };
    b_SelecionarTodos = makeBottomButton(QStringLiteral("b_SelecionarTodos"), QStringLiteral("Selecionar Todos"),
                                         QStyle::SP_DialogApplyButton);
    b_DesmarcarTodos = makeBottomButton(QStringLiteral("b_DesmarcarTodos"), QStringLiteral("Desmarcar Todos"),
                                        QStyle::SP_DialogDiscardButton);
    b_InverterSelecao = makeBottomButton(QStringLiteral("b_InverterSelecao"), QStringLiteral("Inverter Seleção"),
                                         QStyle::SP_BrowserReload);
    bottom->addStretch(1);
    m_layout->addWidget(pnlMultiplasSelecao);

    connect(chkAtivos, &QCheckBox::toggled, this, [this] { guarded([this] { chkAtivosClick(chkAtivos); }); });
    connect(chkInativos, &QCheckBox::toggled, this, [this] { guarded([this] { chkInativosClick(chkInativos); }); });
    connect(grid, &QAbstractItemView::doubleClicked, this,
            [this] { guarded([this] { gridDblClick(grid); }); });
    connect(b_SelecionarTodos, &QToolButton::clicked, this,
            [this] { guarded([this] { b_SelecionarTodosClick(b_SelecionarTodos); }); });
    connect(b_DesmarcarTodos, &QToolButton::clicked, this,
            [this] { guarded([this] { b_DesmarcarTodosClick(b_DesmarcarTodos); }); });
    connect(b_InverterSelecao, &QToolButton::clicked, this,
            [this] { guarded([this] { b_InverterSelecaoClick(b_InverterSelecao); }); });
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid() && m_cdsMain->isActive())
                    m_cdsMain->moveTo(current.row());
            });

    LimpaParametros();
}

TF_PesquisaGlobal7Report::~TF_PesquisaGlobal7Report() = default;

QString TF_PesquisaGlobal7Report::mensagemSituacao()
{
    return QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !");
}

QTableView* TF_PesquisaGlobal7Report::gridView() const
{
    return grid;
}

void TF_PesquisaGlobal7Report::searched()
{
    const QString& why = parametrosPesquisa.mensagemSemRegistros;
    const bool say = !why.isEmpty() && m_cdsMain->isEmpty() && Word_Search->text().trimmed().isEmpty();
    lblSemRegistros->setText(say ? why : QString());
    lblSemRegistros->setVisible(say);
}

void TF_PesquisaGlobal7Report::LimpaParametros()
{
    parametrosPesquisa = TParametrosPesquisa{};
}

void TF_PesquisaGlobal7Report::MontaSqlBase()
{
    m_cdsMain->close();
    m_statement.setLines({QStringLiteral("SELECT T.*  FROM ("), parametrosPesquisa.Sql, QStringLiteral(") T "),
                          search::whereMarker, search::orderByMarker});
    m_statement.applyTo(*m_query);
    m_cdsMain->open();
}

QString TF_PesquisaGlobal7Report::fieldAt(int position) const
{
    const QList<data::Field*> fields = m_cdsMain->fields();
    if (position < 0 || position >= fields.size())
        throw data::DatabaseError(QStringLiteral("Field index out of range"));
    return fields.at(position)->asString();
}

std::unique_ptr<QStringList> TF_PesquisaGlobal7Report::Open()
{
    std::unique_ptr<QStringList> result;
    ++m_openCount;
    try {
        const bool multi = parametrosPesquisa.utilizaMultiplasSelecao;
        pnlMultiplasSelecao->setVisible(multi);
        grid->setColumnHidden(grdColunSelecionado, !multi);

        if (parametrosPesquisa.nomeCampoAtivo.isEmpty()
            && parametrosPesquisa.Sql.toUpper().contains(QLatin1String("ATIVO")))
            parametrosPesquisa.nomeCampoAtivo = QStringLiteral("ATIVO");
        const QString ativo = parametrosPesquisa.nomeCampoAtivo;
        pnlAtivo->setVisible(!ativo.isEmpty());
        for (int column = 0; column < kGridPositions; ++column)
            m_model->bindColumn(column, {});
        m_model->bindColumn(grdAtivo, ativo);

        MontaSqlBase();

        searchPanel->setVisible(true);
        B_Localiza->setVisible(true);
        searchAction->setEnabled(true);

        fillSearchFields();
        int ativoEntry = -1;
        m_selField = -1;
        const QList<data::Field*> fields = m_cdsMain->fields();
        for (int i = 0; i < fields.size(); ++i) {
            const QString upper = fields.at(i)->fieldName().toUpper();
            if (upper == ativo)
                ativoEntry = i;
            const int column = multi ? i : i + 1;
            if (multi && upper == QLatin1String("SEL"))
                m_selField = i;
            if (column > grdAtivo || (column == grdAtivo && upper != ativo))
                throw data::DatabaseError(QStringLiteral("Grid index out of range"));
            if (column < grdAtivo)
                m_model->bindColumn(column, fields.at(i)->fieldName());
        }
        if (ativoEntry >= 0)
            searchField->removeItem(ativoEntry);

        // Columns without a display field stay hidden; those with one show.
        const int n = searchField->count();
        const int firstHidden = multi ? n : n + 1;
        for (int column = 1; column <= kLastDisplayPosition; ++column)
            grid->setColumnHidden(column, column >= firstHidden);
        m_model->setColumnCaption(grdColunSelecionado, QString());

        // Columns sized to their content; with few of them the last one
        // takes the rest of the grid's width.
        QHeaderView* header = grid->horizontalHeader();
        header->setSectionResizeMode(QHeaderView::Interactive);
        header->setStretchLastSection(n <= 3);
        grid->resizeColumnsToContents();
        header->setSectionResizeMode(grdColunSelecionado, QHeaderView::Fixed);
        grid->setColumnWidth(grdColunSelecionado, 41);

        if (m_selField >= 0)
            searchField->removeItem(m_selField);

        const int defaultField = parametrosPesquisa.DefaultField.toInt() - 1;
        searchField->setCurrentIndex(defaultField < searchField->count() ? defaultField : -1);
        const int defaultOperator = parametrosPesquisa.DefaultOperator.toInt() - 1;
        searchOperator->setCurrentIndex(defaultOperator < searchOperator->count() ? defaultOperator : -1);

        setProperty("tag", 1);
        if (exec() == QDialog::Accepted) {
            result = std::make_unique<QStringList>();
            if (multi) {
                m_cdsMain->first();
                if (m_cdsMain->recordCount() == 1) {
                    *result << fieldAt(ResultField + 1);
                } else {
                    for (int row = 0; row < m_cdsMain->recordCount(); ++row) {
                        m_cdsMain->moveTo(row);
                        if (m_selField >= 0 && m_cdsMain->fields().at(m_selField)->asInteger() == 1)
                            *result << fieldAt(ResultField + 1);
                    }
                }
            } else if (!m_cdsMain->isEmpty()) {
                *result << fieldAt(ResultField);
            }
            LimpaParametros();
        }
        m_cdsMain->close();
    } catch (const std::exception&) {
        // Seen by the caller as a cancel (or as the values collected so far).
        LimpaParametros();
        m_cdsMain->close();
    }
    return result;
}

void TF_PesquisaGlobal7Report::setVisible(bool visible)
{
    // The style's icons are image files, read when set: only a dialog that
    // is shown pays for them (most module sessions never open it).
    if (visible) {
        for (const auto& [button, icon] : m_bottomIcons)
            button->setIcon(style()->standardIcon(icon));
        m_bottomIcons.clear();
    }
    SearchDialogBase::setVisible(visible);
}

void TF_PesquisaGlobal7Report::showEvent(QShowEvent* event)
{
    SearchDialogBase::showEvent(event);
    // After the modal loop starts, so that an accepted first search ends it.
    QTimer::singleShot(0, this, [this] {
        if (isVisible())
            guarded([this] { FormShow(this); });
    });
}

void TF_PesquisaGlobal7Report::FormShow(QObject*)
{
    vAtualizandoCheck = false;
    chkAtivos->setChecked(true);
    chkInativos->setChecked(false);
    if (property("tag").toInt() == 1) {
        Word_Search->setFocus();
        Word_Search->selectAll();
    } else {
        grid->setFocus();
    }
    B_LocalizaClick(B_Localiza);
}

void TF_PesquisaGlobal7Report::done(int result)
{
    SearchDialogBase::done(result);
    FormCloseQuery(this);
}

void TF_PesquisaGlobal7Report::FormCloseQuery(QObject*)
{
    // Closing is always allowed; any way out but OK starts the next use afresh.
    if (result() != QDialog::Accepted)
        LimpaParametros();
}

void TF_PesquisaGlobal7Report::filterBoxClicked()
{
    vAtualizandoCheck = true;
    try {
        search();
    } catch (...) {
        vAtualizandoCheck = false;
        throw;
    }
    vAtualizandoCheck = false;
}

void TF_PesquisaGlobal7Report::chkAtivosClick(QObject*)
{
    filterBoxClicked();
}

void TF_PesquisaGlobal7Report::chkInativosClick(QObject*)
{
    filterBoxClicked();
}

bool TF_PesquisaGlobal7Report::prepareSearch()
{
    if (!pnlAtivo->isHidden() && !chkAtivos->isChecked() && !chkInativos->isChecked()) {
        QMessageBox box(QMessageBox::Information, QStringLiteral("Informação"), mensagemSituacao(),
                        QMessageBox::Ok, this);
        box.exec();
        return false;
    }
    MontaSqlBase();
    return true;
}

void TF_PesquisaGlobal7Report::finishStatement(search::SearchStatement& statement)
{
    if (pnlAtivo->isHidden())
        return;
    const QString ativo = parametrosPesquisa.nomeCampoAtivo;
    if (chkAtivos->isChecked() && !chkInativos->isChecked())
        statement.appendLine(QStringLiteral(" AND ") + ativo + QStringLiteral(" = 1 "));
    else if (chkInativos->isChecked() && !chkAtivos->isChecked())
        statement.appendLine(QStringLiteral(" AND ") + ativo + QStringLiteral(" = 0 "));
    else
        statement.appendLine(QString());
}

QColor TF_PesquisaGlobal7Report::rowColour(int row) const
{
    if (pnlAtivo->isHidden())
        return QColor(Qt::black);
    const QString ativo = m_model->columnField(grdAtivo);
    return m_model->text(row, ativo) == QLatin1String("1") ? QColor(Qt::black) : QColor(Qt::red);
}

void TF_PesquisaGlobal7Report::gridDblClick(QObject*)
{
    if (!m_cdsMain->isActive() || m_cdsMain->isEmpty())
        return;
    if (parametrosPesquisa.utilizaMultiplasSelecao && m_selField >= 0) {
        const QModelIndex current = grid->currentIndex();
        if (current.isValid())
            m_cdsMain->moveTo(current.row());
        m_cdsMain->edit();
        m_cdsMain->fields().at(m_selField)->setValue(1);
        m_cdsMain->post();
    }
    B_OKClick(B_OK);
}

void TF_PesquisaGlobal7Report::marca(Tick tick)
{
    if (!m_cdsMain->isActive() || m_cdsMain->isEmpty() || m_selField < 0)
        return;
    const data::ClientDataSet::Bookmark bookmark = m_cdsMain->bookmark();
    for (int row = 0; row < m_cdsMain->recordCount(); ++row) {
        if (!m_cdsMain->isActive())
            m_cdsMain->open();
        m_cdsMain->moveTo(row);
        data::Field* sel = m_cdsMain->fields().at(m_selField);
        int value = tick == Tick::All ? 1 : 0;
        if (tick == Tick::Invert)
            value = sel->asInteger() != 0 ? 0 : 1;
        m_cdsMain->edit();
        sel->setValue(value);
        m_cdsMain->post();
    }
    m_cdsMain->gotoBookmark(bookmark);
    if (m_model->rowCount() > 0)
        emit m_model->dataChanged(m_model->index(0, 0), m_model->index(m_model->rowCount() - 1, 0));
}

void TF_PesquisaGlobal7Report::b_SelecionarTodosClick(QObject*)
{
    marca(Tick::All);
}

void TF_PesquisaGlobal7Report::b_DesmarcarTodosClick(QObject*)
{
    marca(Tick::None);
}

void TF_PesquisaGlobal7Report::b_InverterSelecaoClick(QObject*)
{
    marca(Tick::Invert);
}
