#include "SearchDialogBase.h"
#include "platform/widgets/FormFont.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Query.h"
#include "platform/widgets/DataSetModel.h"
#include "platform/app/ErrorDisplay.h"
#include "platform/widgets/SpeedButton.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace search {

WaitCursor::WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
WaitCursor::~WaitCursor() { QApplication::restoreOverrideCursor(); }

SearchDialogBase::SearchDialogBase(QWidget* parent, data::Connection* connection)
    : QDialog(parent)
    , m_cdsMain(std::make_unique<data::ClientDataSet>())
{
    setWindowTitle(QStringLiteral("Pesquisa "));
    setFont(widgets::formFont());
    m_cdsMain->providerName = QStringLiteral("dspMain");
    m_model = new widgets::DataSetModel(this);
    m_model->setDataSet(m_cdsMain.get());

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);

    // Toolbar strip.
    Panel_ToolBar = new QFrame(this);
    Panel_ToolBar->setObjectName(QStringLiteral("Panel_ToolBar"));
    Panel_ToolBar->setAutoFillBackground(true);
    QPalette white = Panel_ToolBar->palette();
    white.setColor(QPalette::Window, Qt::white);
    Panel_ToolBar->setPalette(white);
    Panel_ToolBar->setFrameShape(QFrame::StyledPanel);
    auto* toolLayout = new QHBoxLayout(Panel_ToolBar);
    toolLayout->setContentsMargins(4, 3, 4, 3);
    toolLayout->setSpacing(0);
    toolBar = Panel_ToolBar;
    B_OK = widgets::makeSpeedButton(Panel_ToolBar, QStringLiteral("B_OK"), QStringLiteral("&OK"), {});
    B_Cancela = widgets::makeSpeedButton(Panel_ToolBar, QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"), {});
    auto* divider = new QFrame(Panel_ToolBar);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Sunken);
    divider->setFixedWidth(8);
    B_Localiza = widgets::makeSpeedButton(Panel_ToolBar, QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"),
                            QStringLiteral("Localiza um registro"));
    B_Localiza->setEnabled(false);
    B_Tabela = widgets::makeSpeedButton(Panel_ToolBar, QStringLiteral("B_Tabela"), QStringLiteral("&Tabela"), {});
    B_Tabela->setVisible(false);
    toolLayout->addWidget(B_OK);
    toolLayout->addWidget(B_Cancela);
    toolLayout->addWidget(divider);
    toolLayout->addWidget(B_Localiza);
    toolLayout->addWidget(B_Tabela);
    toolLayout->addStretch(1);
    m_layout->addWidget(Panel_ToolBar);

    // Search panel.
    searchPanel = new QFrame(this);
    searchPanel->setObjectName(QStringLiteral("Panel1"));
    auto* panelLayout = new QHBoxLayout(searchPanel);
    panelLayout->setContentsMargins(6, 6, 6, 6);
    searchField = new QComboBox(searchPanel);
    searchField->setObjectName(QStringLiteral("ComboBox1"));
    searchField->setMinimumContentsLength(12);
    searchOperator = new QComboBox(searchPanel);
    searchOperator->setObjectName(QStringLiteral("ComboBox2"));
    searchOperator->addItems(operators());
    Word_Search = new QLineEdit(searchPanel);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    auto* radios = new QVBoxLayout;
    radios->setSpacing(0);
    QFont radioFont(QStringLiteral("Tahoma"));
    radioFont.setPixelSize(9);
    radioFont.setBold(true);
    auto makeRadio = [&](const QString& name, const QString& caption) {
        auto* r = new QRadioButton(caption, searchPanel);
        r->setObjectName(name);
        r->setFont(radioFont);
        radios->addWidget(r);
        return r;
    };
    RadioMaiuscula = makeRadio(QStringLiteral("RadioMaiuscula"), QStringLiteral("&Maiúsculas"));
    RadioMinuscula = makeRadio(QStringLiteral("RadioMinuscula"), QStringLiteral("Mi&núsculas"));
    RadioIdentico = makeRadio(QStringLiteral("RadioIdentico"), QStringLiteral("&Idêntico"));
    RadioMaiuscula->setChecked(true);
    auto* fields = new QVBoxLayout;
    auto* row = new QHBoxLayout;
    row->addWidget(searchField, 2);
    row->addWidget(searchOperator, 1);
    row->addWidget(Word_Search, 3);
    fields->addLayout(row);
    panelLayout->addLayout(fields, 1);
    panelLayout->addLayout(radios);
    m_layout->addWidget(searchPanel);

    // Menus: the form's and the search box's.
    contextMenu = new QMenu(this);
    contextMenu->setObjectName(QStringLiteral("PopupMenu1"));
    searchAction = contextMenu->addAction(QStringLiteral("&Localizar"));
    searchAction->setObjectName(QStringLiteral("Pesquisar1"));
    searchAction->setShortcut(QKeySequence(Qt::Key_F3));
    menuSeparator = contextMenu->addSeparator();
    okAction = contextMenu->addAction(QStringLiteral("OK"));
    okAction->setObjectName(QStringLiteral("OK1"));
    okAction->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    cancelAction = contextMenu->addAction(QStringLiteral("Cancela"));
    cancelAction->setObjectName(QStringLiteral("Cancela1"));
    cancelAction->setShortcut(QKeySequence(Qt::Key_Escape));
    for (QAction* a : {searchAction, okAction, cancelAction})
        a->setShortcutContext(Qt::WindowShortcut);
    addActions({searchAction, okAction, cancelAction});
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { contextMenu->exec(mapToGlobal(p)); });

    searchBoxMenu = new QMenu(this);
    searchBoxMenu->setObjectName(QStringLiteral("PopupMenu2"));
    searchBoxAction = searchBoxMenu->addAction(QStringLiteral("Localizar"));
    searchBoxAction->setObjectName(QStringLiteral("Localizar1"));
    searchBoxAction->setShortcut(QKeySequence(Qt::Key_Return));
    searchBoxAction->setShortcutContext(Qt::WidgetShortcut);
    Word_Search->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Word_Search, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { searchBoxMenu->exec(Word_Search->mapToGlobal(p)); });
    // Enter in the search box belongs to its own menu, not to "OK".
    Word_Search->installEventFilter(this);

    connect(B_OK, &QToolButton::clicked, this, [this] { guarded([this] { B_OKClick(B_OK); }); });
    connect(B_Cancela, &QToolButton::clicked, this, [this] { guarded([this] { B_CancelaClick(B_Cancela); }); });
    connect(B_Localiza, &QToolButton::clicked, this, [this] { guarded([this] { B_LocalizaClick(B_Localiza); }); });
    connect(Word_Search, &QLineEdit::textChanged, this, [this] { Word_SearchChange(Word_Search); });
    connect(searchAction, &QAction::triggered, this, [this] { guarded([this] { searchActionClick(searchAction); }); });
    connect(okAction, &QAction::triggered, this, [this] { guarded([this] { okActionClick(okAction); }); });
    connect(cancelAction, &QAction::triggered, this, [this] { guarded([this] { cancelActionClick(cancelAction); }); });
    connect(searchBoxAction, &QAction::triggered, this, [this] { guarded([this] { searchBoxActionClick(searchBoxAction); }); });

    setConnection(connection);
}

SearchDialogBase::~SearchDialogBase()
{
    m_model->setDataSet(nullptr);
}

void SearchDialogBase::setConnection(data::Connection* connection)
{
    m_connection = connection;
    m_cdsMain->close();
    m_query = connection ? std::make_unique<data::Query>(connection) : nullptr;
    m_cdsMain->setQuery(m_query.get());
}

QString SearchDialogBase::Predicado(const QString& operador, const QString& valor) const
{
    return literalComparison(operador, valor);
}

void SearchDialogBase::guarded(const std::function<void()>& handler)
{
    app::runGuarded(handler, this);
}

bool SearchDialogBase::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Word_Search) {
        const auto type = event->type();
        if (type == QEvent::ShortcutOverride || type == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
                event->accept();
                if (type == QEvent::KeyPress)
                    searchBoxAction->trigger();
                return type == QEvent::KeyPress;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

CaseOption SearchDialogBase::caseOption() const
{
    if (RadioMinuscula->isChecked())
        return CaseOption::Lower;
    if (RadioIdentico->isChecked())
        return CaseOption::Identical;
    return CaseOption::Upper;
}

void SearchDialogBase::reopen()
{
    m_cdsMain->close();
    m_statement.applyTo(*m_query);
    m_cdsMain->open();
}

void SearchDialogBase::makeRowCurrent(int row)
{
    QTableView* view = gridView();
    if (!m_cdsMain->isActive() || row < 0 || row >= m_cdsMain->recordCount())
        return;
    m_cdsMain->moveTo(row);
    int column = 0;
    while (column < m_model->columnCount() && view->isColumnHidden(column))
        ++column;
    view->setCurrentIndex(m_model->index(row, std::min(column, m_model->columnCount() - 1)));
}

void SearchDialogBase::fillSearchFields()
{
    searchField->clear();
    for (data::Field* field : m_cdsMain->fields())
        searchField->addItem(field->fieldName());
}

SearchDialogBase::Outcome SearchDialogBase::search()
{
    if (!prepareSearch())
        return Outcome::NotRun;
    WaitCursor wait;
    m_statement.setCondition(searchField->currentText(), caseOption(), searchOperator->currentText(),
                             Word_Search->text());
    finishStatement(m_statement);
    m_cdsMain->close();
    m_statement.applyTo(*m_query);
    ++m_searchCount;
    m_cdsMain->open();
    searched();
    if (m_cdsMain->isEmpty())
        return Outcome::NoRows;
    makeRowCurrent(0);
    if (m_cdsMain->recordCount() > 1)
        return Outcome::SeveralRows;
    if (!autoAcceptAllowed())
        return Outcome::SeveralRows;
    B_OKClick(B_OK);
    return Outcome::OneRowAccepted;
}

void SearchDialogBase::B_OKClick(QObject*)
{
    done(QDialog::Accepted);
}

void SearchDialogBase::B_CancelaClick(QObject*)
{
    done(QDialog::Rejected);
}

void SearchDialogBase::B_LocalizaClick(QObject*)
{
    search();
}

void SearchDialogBase::Word_SearchChange(QObject*)
{
    B_Localiza->setEnabled(!Word_Search->text().isEmpty());
}

void SearchDialogBase::searchActionClick(QObject*)
{
    B_LocalizaClick(B_Localiza);
}

void SearchDialogBase::okActionClick(QObject*)
{
    B_OKClick(B_OK);
}

void SearchDialogBase::cancelActionClick(QObject*)
{
    B_CancelaClick(B_Cancela);
}

void SearchDialogBase::searchBoxActionClick(QObject*)
{
    // With rows to choose from the focus stays in the search box.
    const Outcome outcome = search();
    if (outcome == Outcome::NoRows || outcome == Outcome::NotRun)
        gridView()->setFocus();
}

} // namespace search
