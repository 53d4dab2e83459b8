#pragma once
// The request of the headless PDF export (R08_ExportaRelatorioPDF). Plain C
// layout: the host program includes it without Qt.

extern "C" {
struct R08_PedidoPDF {
    const char* arquivo;          // the PDF file to write
    double linha;                 // ID_LINHA_PRODUCAO, as the line list holds it
    const char* dataAbate;        // dd/mm/yyyy
    const char* destinos;         // "Habilitação" list
    const char* lotes;            // lot list
    const char* camaras;          // chamber list
    unsigned char conformePara;   // "Exibir Conforme Para"
    unsigned char assinaturas;    // "Exibir Assinaturas"
};

// The request of the headless print (R08_ImprimeRelatorio): the report's
// choices as for the export (`arquivo` unused) and the job's.
struct R08_PedidoImpressao {
    R08_PedidoPDF relatorio;
    const char* impressora;       // the queue; NULL or "": the module's Printer setting
    int copias;                   // 1 or more
    int primeiraPagina;           // 1-based; 0 and 0: every page
    int ultimaPagina;
};

// What the print system took (UTF-8).
struct R08_TrabalhoImpressao {
    char impressora[256];
    int trabalho;                 // the queue's job number; 0 where the system gives none
    int paginas;                  // pages of one copy
    unsigned char parado;         // the queue is stopped: the job waits in it
};
}
