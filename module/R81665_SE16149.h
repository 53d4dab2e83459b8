#pragma once
// The module's entry points, start-up and shutdown.

#include "platform/Export.h"
#include "module/PedidoPDF.h"

#include <QPointer>

class QWidget;
class TF_RMapeamentoCamaraResfriamentoV7;
class QDateTime;

namespace R81665_SE16149 {

// Start-up (at load): application object, Global_Library, the two search
// dialogs, the short date format. Runs once; later calls do nothing.
void startUp();
// Unload: forms the module left alive go, then the application object if ours.
void shutDown();

// Shows a report form: non-modal at once; modal after the clock check, and
// destroys it before returning (shown or refused).
void ExibeFormulario(QWidget* form, bool modal);

// True when the clocks differ by more than three hours (exactly three passes).
bool relogioDivergente(const QDateTime& servidor, const QDateTime& local);

inline const char* mensagemRelogio() { return "Data/hora do servidor é muito diferente do computador local."; }

// Report forms shown non-modally and still alive.
int formulariosNaoModais();

} // namespace R81665_SE16149

extern QPointer<TF_RMapeamentoCamaraResfriamentoV7> F_RMapeamentoCamaraResfriamentoV7;

// The exports, by their plain names (R08.map on Linux, R08.def on Windows).
// An error ends the entry point as EntryBoundary.h says: an exception on
// Linux; on Windows the module's error box and a normal return, the message
// kept for R08_UltimoErro.
extern "C" {
R08_EXPORT void R08_CALL DBSyncXE(void* reservado1, void* reservado2, const char* parametros);
R08_EXPORT void R08_CALL SetEmpresa(double codigo_empresa);
// `modal` is the host's one-byte Boolean: zero is false, any other value true.
R08_EXPORT void R08_CALL Ex_F_RMapeamentoCamaraResfriamentoV7(void* reservado, unsigned char modal);
R08_EXPORT void R08_CALL LibExit();

// Headless export of the report to a PDF file: the form is filled as a user
// would fill it (the line picked in its list, the lists typed one value per
// line) and the "&Imprime" request runs with the file as the device. Texts
// are UTF-8; the lists hold one value per line ("\n"). Returns the number of
// pages written, or -1 where the error does not leave as an exception. The
// error carries the form's own message (no data for the date, a list line
// that is not a whole number, a file that cannot be written); nothing is
// written then.
R08_EXPORT int R08_CALL R08_ExportaRelatorioPDF(const R08_PedidoPDF* pedido);
// The same request written as a spreadsheet (.xlsx): sheets "Report" and "Resumo".
// Returns 1, or 0 where the error does not leave as an exception.
R08_EXPORT int R08_CALL R08_ExportaRelatorioPlanilha(const R08_PedidoPDF* pedido);
// The same request printed without a dialog: returns the pages of one copy
// once the print system has taken the whole job (its printer and number in
// `trabalho`), 0 when the day has no map, or -1 where the error does not
// leave as an exception (a printer missing or refusing the job, a range
// outside the report).
R08_EXPORT int R08_CALL R08_ImprimeRelatorio(const R08_PedidoImpressao* pedido, R08_TrabalhoImpressao* trabalho);

// The message of the last entry point that failed (UTF-8), empty after one
// that succeeded: how a host reads an error that did not leave as an exception.
R08_EXPORT const char* R08_CALL R08_UltimoErro();

// For the project's host program only; not part of the ERP's contract.
R08_EXPORT double R08_CALL R08_DataHoraServidor();
R08_EXPORT void R08_CALL R08_RunEventLoop();
}
