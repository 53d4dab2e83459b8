#include "reports/camara_resfriamento/U_RMapeamentoCamaraResfriamentoV7.h"

TF_RMapeamentoCamaraResfriamentoV7::TF_RMapeamentoCamaraResfriamentoV7(QWidget* owner)
    : TCF_Print_Form7(owner)
{
    setObjectName(QStringLiteral("F_RMapeamentoCamaraResfriamentoV7"));
    setWindowTitle(QStringLiteral("R08 - Mapeamento de Câmaras de Resfriamento"));
}
