// Screenshots of the two search dialogs over a server folder (the demo data):
//   shot_dialogs <server folder> <user> <password> <output folder>
// Built with the tests, not run by CTest.
#include "C_PesquisaGlobal7.h"
#include "C_Print_Form7.h"
#include "C_PesquisaGlobal7Report.h"
#include "tests/support/ModalDriver.h"

#include "embedded/engine/EngineBackend.h"
#include "platform/data/Connection.h"
#include "platform/widgets/DataSetModel.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>
#include <QtTest>
#include <cstdio>

// Opens one connection from the command line, then works through four blocks, each building its
// own form and saving a grab of it as a PNG in the output folder. The search dialogs are driven
// from inside their own Open(): a ModalDriver step is queued first, then Open() starts the dialog,
// and the step takes the picture and presses cancel so that the next block can begin. A step
// returns false while the dialog it needs is not ready and true once it has done its work. The
// print form at the end is shown without a driver.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // QApplication has already taken the options it recognises out of argc, so five means the
    // program name and the four operands.
    if (argc < 5) {
        std::fprintf(stderr, "usage: shot_dialogs <server folder> <user> <password> <output folder>\n");
        return 2;
    }
    embedded::registerEngine();
    data::Connection connection(QStringLiteral("shots"));
    // The arguments arrive in the locale's encoding, so a folder name with accents needs this
    // conversion.
    connection.setParam(QStringLiteral("Database"), QString::fromLocal8Bit(argv[1]));
    connection.setParam(QStringLiteral("User_Name"), QString::fromLocal8Bit(argv[2]));
    connection.setParam(QStringLiteral("Password"), QString::fromLocal8Bit(argv[3]));
    connection.open();
    const QString out = QString::fromLocal8Bit(argv[4]);

    {
        TF_PesquisaGlobal7Report dialog(nullptr, &connection);
        ModalDriver driver;
        // Read before Open(), so that the first step can tell when a search has run since: with a
        // start of 0 it holds back until the count is 1.
        const int start = dialog.searchCount();
        driver.then([&](QWidget* m) {
            if (m != &dialog || dialog.searchCount() < start + 1)
                return false;
            dialog.chkInativos->click();
            return true;
        });
        driver.then([&](QWidget* m) {
            if (m != &dialog)
                return false;
            // Ticks, the current row and the first inactive row in one view.
            int inactive = 0;
            // Any text other than "1" counts as inactive. If no row qualifies, inactive stays 0,
            // nothing is ticked and row 0 becomes the current one.
            for (int row = 0; row < dialog.model()->rowCount(); ++row) {
                if (dialog.model()->text(row, QStringLiteral("ATIVO")) != QLatin1String("1")) {
                    inactive = row;
                    break;
                }
            }
            // With the first inactive row at 5, rows 2 and 4 are ticked and row 3 becomes current,
            // so the three states sit next to each other. With it at 1, the -2 is skipped and just
            // row 0 is ticked.
            for (int row : {inactive - 3, inactive - 1})
                if (row >= 0)
                    dialog.model()->setData(dialog.model()->index(row, 0), Qt::Checked, Qt::CheckStateRole);
            dialog.grid->setFocus();
            dialog.grid->setCurrentIndex(dialog.model()->index(std::max(0, inactive - 2), 1));
            dialog.grid->scrollTo(dialog.model()->index(inactive, 1), QAbstractItemView::PositionAtCenter);
            // Runs the event loop for a moment, so the scrolling and the new ticks are painted
            // before the grab.
            QTest::qWait(200);
            dialog.grab().save(out + QStringLiteral("/pesquisa_report_camaras.png"));
            dialog.B_Cancela->click();
            return true;
        });
        // The leading SEL column is the one the step ticks as column 0, and ATIVO is the column it
        // looks up by name; renaming either means changing the step too.
        dialog.parametrosPesquisa.Sql = QStringLiteral(
            "SELECT 0 SEL, C.CODIGO_CAMARA \"Código\", C.DESCRICAO \"Descrição\", C.ATIVO "
            "FROM KORVA_MAT.CAMARA C WHERE C.TIPO_CAMARA = 'C' ORDER BY C.CODIGO_CAMARA ASC");
        dialog.parametrosPesquisa.utilizaMultiplasSelecao = true;
        dialog.Open();
    }
    {
        // Lots: long descriptions, no active flag.
        TF_PesquisaGlobal7Report dialog(nullptr, &connection);
        ModalDriver driver;
        const int start = dialog.searchCount();
        driver.then([&](QWidget* m) {
            if (m != &dialog || dialog.searchCount() < start + 1)
                return false;
            QTest::qWait(200);
            dialog.grab().save(out + QStringLiteral("/pesquisa_report_lotes.png"));
            dialog.B_Cancela->click();
            return true;
        });
        // The pieces are joined into one long text: sequence 12 gives "( 12 )", the first
        // function's text straight after it, then " - " and the second function's text.
        dialog.parametrosPesquisa.Sql = QStringLiteral(
            "select 0 SEL, l.sequencia \"Sequência\", '( '||l.sequencia||' )'"
            "||korva_pec.pkg_lote_abate.nome_pecuarista_lote(l.id_lote_abate)||' - '"
            "||korva_pec.pkg_lote_abate.propriedade_rural_lote(l.id_lote_abate) \"Propriedade Rural\" "
            "from korva_pec.lote_abate l order by l.sequencia");
        dialog.parametrosPesquisa.utilizaMultiplasSelecao = true;
        dialog.Open();
    }
    {
        TF_PesquisaGlobal7 dialog(nullptr, &connection);
        ModalDriver driver;
        // There is no wait on searchCount() here, as this dialog shows its rows on opening without
        // counting a search.
        driver.then([&](QWidget* m) {
            if (m != &dialog)
                return false;
            QTest::qWait(200);
            dialog.grab().save(out + QStringLiteral("/pesquisa_global_destinos.png"));
            dialog.B_Cancela->click();
            return true;
        });
        dialog.Open(QStringLiteral("select d.rowid ROWID, d.sigla \"Destino\", d.descricao \"Descrição\", "
                                   "d.prioridade \"Prioridade\" from korva_pec.destino_abate d"),
                    2, 3, 3, pgWordSearch, QStringLiteral("Destino"));
    }
    {
        TCF_Print_Form7 form;
        // The form owns the line edit and deletes it. It is added before show(), because a child
        // added to a visible widget stays hidden until shown itself.
        auto* memo = new QLineEdit(&form);
        memo->setGeometry(115, 74, 200, 21);
        form.show();
        QTest::qWait(200);
        form.grab().save(out + QStringLiteral("/print_form.png"));
    }
    return 0;
}
