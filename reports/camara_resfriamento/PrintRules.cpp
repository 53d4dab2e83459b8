#include "reports/camara_resfriamento/PrintRules.h"

#include "platform/report/Layout.h"
#include "reports/camara_resfriamento/ReportLayout.h"

namespace camara {

StatusColours statusColours(const QVariant& graxaria)
{
    bool ok = false;
    const bool rendering = graxaria.toDouble(&ok) == 1 && ok;
    return rendering ? StatusColours{Qt::red, Qt::white} : StatusColours{Qt::white, Qt::black};
}

void applyStatusColours(const ReportElements& e, const QVariant& graxaria)
{
    const StatusColours c = statusColours(graxaria);
    e.ppShape45->fill = c.fill;
    e.ppDBText4->color = c.text;
}

bool isFirstRowOfChamber(const QVariant& previousChamber, const QVariant& chamber, int row)
{
    return row <= 0 || previousChamber != chamber;
}

void applyEmissionDate(const ReportElements& e, bool imprimiDataEmissao)
{
    e.ppLabel40->visible = imprimiDataEmissao;
    e.ppSystemVariable2->visible = imprimiDataEmissao;
}

void applyConformePara(const ReportElements& e, bool visible)
{
    for (report::Element* region : {e.ppRegionConformePara, e.ppRegionDadosConformePara, e.ppRegionTotalPorLote,
                                    e.ppRegionResumoConformePara, e.ppRegionResumoDadosConformePara,
                                    e.ppRegionResumoTotalConformePara})
        region->visible = visible;
}

void applySignatures(const ReportElements& e, bool visible)
{
    e.ppRegionAssinatura->visible = visible;
}

void applyFilterTexts(const ReportElements& e, const QString& destinos, const QString& lotes)
{
    e.pplblProcedencia->text = destinos;
    e.pplblLote->text = lotes;
}

void applyContinuation(const ReportElements& e, const QVariant& camara)
{
    e.ppLabelCamaraContinuacao->text = QStringLiteral("%1 (continuação)").arg(camara.toString());
}

void loadLogoOnce(const ReportElements& e, const std::function<std::unique_ptr<QImage>()>& load)
{
    report::Element& image = *e.ppImage2;
    if (!image.visible || image.tag != 0)
        return;
    image.tag = 1;
    try {
        if (std::unique_ptr<QImage> logo = load())
            image.setImage(*logo);
    } catch (...) {
        // The logo is decoration: the report prints without it.
    }
}

} // namespace camara
