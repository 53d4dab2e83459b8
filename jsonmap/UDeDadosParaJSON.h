#pragma once
// One entry of a column-to-JSON-key map for the ECOTRACE traceability records.

#include <QList>
#include <QString>
#include <QStringList>

enum class TJSONTipoCampo { tpString, tpNumeric, tpInteger, tpBoolean, tpDate, tpDateTime, tpMoney };

class TDeDadosParaJSON {
public:
    TDeDadosParaJSON(const QString& ANomeColunaDataSet, const QString& ANomeColunaAPI, TJSONTipoCampo ATipoDoCampoJSon);

    QString NomeColunaDataSet() const { return FNomeColunaDataSet; }
    QString NomeColunaAPI() const { return FNomeColunaAPI; }
    TJSONTipoCampo TipoDoCampoJSON() const { return FTipoDoCampoJSON; }
    void SetNomeColunaDataSet(const QString& v) { FNomeColunaDataSet = v; }
    void SetNomeColunaAPI(const QString& v) { FNomeColunaAPI = v; }
    void SetTipoDoCampoJSON(TJSONTipoCampo v) { FTipoDoCampoJSON = v; }

private:
    QString FNomeColunaDataSet;   // a single blank when no column supplies the key
    QString FNomeColunaAPI;
    TJSONTipoCampo FTipoDoCampoJSON;
};

// A plain, unsorted string list with an attached entry per string. Lookups by
// text ignore letter case and find the first match. The list does not own its
// entries; whoever builds it frees them.
class TMapeamentoLista {
public:
    int count() const { return static_cast<int>(m_strings.size()); }
    QString string(int i) const { return m_strings.at(i); }
    TDeDadosParaJSON* object(int i) const { return m_objects.at(i); }
    int indexOf(const QString& s) const;                     // -1 when absent
    TDeDadosParaJSON* find(const QString& column) const;     // nullptr when absent
    void addObject(const QString& s, TDeDadosParaJSON* o);
    void clear();

private:
    QStringList m_strings;
    QList<TDeDadosParaJSON*> m_objects;
};
