#include "reports/camara_resfriamento/U_RMapeamentoCamaraResfriamentoV7.h"

#include <QPushButton>
#include <QVBoxLayout>

TF_RMapeamentoCamaraResfriamentoV7::TF_RMapeamentoCamaraResfriamentoV7(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("F_RMapeamentoCamaraResfriamentoV7"));
    setWindowTitle(QStringLiteral("R08 - Mapeamento de Câmaras de Resfriamento"));
    auto* sair = new QPushButton(QStringLiteral("&Sair"), this);
    sair->setObjectName(QStringLiteral("B_Sair"));
    connect(sair, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(sair);
    resize(480, 320);
}
