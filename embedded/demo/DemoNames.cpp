#include "DemoNames.h"

#include <iterator>

namespace embedded::demo::names {

namespace {

const char* const kFirst[] = {
    "João", "José", "Antônio", "Francisco", "Carlos", "Paulo", "Pedro", "Luiz", "Marcos", "Sebastião",
    "Geraldo", "Valdir", "Osmar", "Rubens", "Ademir", "Cláudio", "Nilton", "Aparecido", "Jair", "Otávio",
    "Maria", "Ana", "Terezinha", "Marlene", "Lúcia", "Sônia", "Helena", "Rosângela", "Cleusa", "Neide",
};
const char* const kMiddle[] = {
    "Batista", "Aparecido", "Carlos", "Roberto", "Augusto", "Henrique", "de Souza", "da Silva", "Luiz", "Antônio",
};
const char* const kLast[] = {
    "Ferreira", "Oliveira", "Rodrigues", "Almeida", "Pereira", "Lima", "Gomes", "Ribeiro", "Carvalho", "Martins",
    "Rocha", "Barbosa", "Teixeira", "Moreira", "Cardoso", "Mendes", "Nogueira", "Queiroz", "Vilela", "Junqueira",
    "Arantes", "Borges", "Camargo", "Fagundes", "Prado",
};
const char* const kCompanySuffix[] = {"Agropecuária", "Pecuária", "Agropastoril"};
const char* const kFarm[] = {
    "Santa Rita", "Boa Vista", "São José", "Três Irmãos", "Bela Vista", "Santo Antônio", "Água Limpa",
    "Rio Verde", "Esperança", "Paraíso", "Santa Fé", "São Francisco", "Barreiro", "Ipê Amarelo", "Pôr do Sol",
    "Serra Dourada", "Vale do Sol", "Recanto", "Nossa Senhora Aparecida", "Cachoeira", "Araguaia", "Pantaneira",
    "Buriti", "Aroeira", "Palmeiras", "São Judas Tadeu", "Sete Lagoas", "Estrela do Norte",
};
struct RawPlace { const char* city; const char* uf; };
const RawPlace kPlaces[] = {
    {"Barra do Garças", "MT"}, {"Água Boa", "MT"}, {"Nova Xavantina", "MT"}, {"Canarana", "MT"}, {"Querência", "MT"},
    {"Cocalinho", "MT"}, {"Araguaiana", "MT"}, {"Aragarças", "GO"}, {"Piranhas", "GO"}, {"Jussara", "GO"},
    {"Campo Grande", "MS"}, {"Aquidauana", "MS"}, {"Ribas do Rio Pardo", "MS"}, {"Terenos", "MS"}, {"Corumbá", "MS"},
    {"Camapuã", "MS"}, {"Bandeirantes", "MS"}, {"Rochedo", "MS"}, {"Araguaína", "TO"}, {"Paraíso do Tocantins", "TO"},
};

template <class A> const char* pick(QRandomGenerator& g, const A& a)
{
    return a[g.bounded(quint32(std::size(a)))];
}

} // namespace

QString rancher(QRandomGenerator& g)
{
    if (g.bounded(10) == 0)   // some sell through their own company
        return QStringLiteral("%1 %2 Ltda.").arg(QString::fromUtf8(pick(g, kCompanySuffix)), QString::fromUtf8(pick(g, kLast)));
    QString n = QString::fromUtf8(pick(g, kFirst));
    if (g.bounded(2) == 0)
        n += QLatin1Char(' ') + QString::fromUtf8(pick(g, kMiddle));
    n += QLatin1Char(' ') + QString::fromUtf8(pick(g, kLast));
    return n;
}

QString farm(QRandomGenerator& g)
{
    return QStringLiteral("Fazenda ") + QString::fromUtf8(pick(g, kFarm));
}

Place place(QRandomGenerator& g)
{
    const RawPlace& p = kPlaces[g.bounded(quint32(std::size(kPlaces)))];
    return {QString::fromUtf8(p.city), QString::fromLatin1(p.uf)};
}

} // namespace embedded::demo::names
