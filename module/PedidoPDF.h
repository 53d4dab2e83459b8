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
}
