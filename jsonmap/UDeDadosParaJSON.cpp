#include "jsonmap/UDeDadosParaJSON.h"

TDeDadosParaJSON::TDeDadosParaJSON(const QString& ANomeColunaDataSet, const QString& ANomeColunaAPI, TJSONTipoCampo ATipoDoCampoJSon)
    : FNomeColunaDataSet(ANomeColunaDataSet), FNomeColunaAPI(ANomeColunaAPI), FTipoDoCampoJSON(ATipoDoCampoJSon)
{
}

int TMapeamentoLista::indexOf(const QString& s) const
{
    for (int i = 0; i < count(); ++i)
        if (m_strings.at(i).compare(s, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

TDeDadosParaJSON* TMapeamentoLista::find(const QString& column) const
{
    const int i = indexOf(column);
    return i < 0 ? nullptr : m_objects.at(i);
}

void TMapeamentoLista::addObject(const QString& s, TDeDadosParaJSON* o)
{
    m_strings.append(s);
    m_objects.append(o);
}

void TMapeamentoLista::clear()
{
    m_strings.clear();
    m_objects.clear();
}
