#pragma once
// Report form "R08 - Mapeamento de Câmaras de Resfriamento".

#include "forms/C_Print_Form7.h"

class TF_RMapeamentoCamaraResfriamentoV7 : public TCF_Print_Form7 {
    Q_OBJECT
public:
    explicit TF_RMapeamentoCamaraResfriamentoV7(QWidget* owner = nullptr);
};
