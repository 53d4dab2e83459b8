#pragma once
// Report form "R08 - Mapeamento de Câmaras de Resfriamento".

#include <QDialog>

class TF_RMapeamentoCamaraResfriamentoV7 : public QDialog {
    Q_OBJECT
public:
    explicit TF_RMapeamentoCamaraResfriamentoV7(QWidget* owner = nullptr);
};
