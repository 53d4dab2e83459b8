#pragma once
// The single-result lookup dialog: a SELECT handed in, one row chosen, one
// value returned. Style pgSingle offers no search; a column named ROWID is
// hidden and offered as no search field; a title click sorts by its column.

#include "SearchDialogBase.h"

#include <QVariant>

namespace widgets { class DBGrid; }

enum pgStyle { pgSingle, pgWordSearch };

class TF_PesquisaGlobal7 : public search::SearchDialogBase {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal7(QWidget* parent = nullptr, data::Connection* connection = nullptr);
    ~TF_PesquisaGlobal7() override;

    // ResultField, DefaultField: 1-based over all the statement's columns,
    // ROWID included. Returns the value of the current row on OK, else a
    // null QVariant. Errors of the statement reach the caller.
    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                  pgStyle Style, const QString& OrderField);

    int ResultField = 0;
    bool WordSearch = false;
    QWidget* TableForm = nullptr;

    widgets::DBGrid* grid = nullptr;

public slots:
    void FormShow(QObject* Sender = nullptr);
    void gridDblClick(QObject* Sender = nullptr);
    void gridTitleClick(int column);
    void cdsMainAfterOpen();

protected:
    QTableView* gridView() const override;
    void showEvent(QShowEvent* event) override;
};
