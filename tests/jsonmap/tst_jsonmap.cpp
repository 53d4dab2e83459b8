/*
 * Checks the global lists that map a dataset column to its API key and JSON type. The tests read
 * the lists without building them first, so they must already exist when the program starts.
 * Sizes, order, kinds and lookups are pinned against fixed values, so a changed mapping entry may
 * need its expected value changed here too. The last test frees the lists and builds them again,
 * which replaces the objects the earlier tests used.
 */
#include "jsonmap/UMapeamentoDadosParaJSON.h"

#include <QTest>

class TestJsonMap : public QObject {
    Q_OBJECT
private slots:
    void listsExistAtLoadWithTheirSizes_data();
    void listsExistAtLoadWithTheirSizes();
    void stringEqualsEntryColumn();
    void blankColumnFindsFirstOfFive();
    void sameColumnDifferentKeys_data();
    void sameColumnDifferentKeys();
    void lookupIgnoresCase();
    void tipificacaoKinds();
    void orderIsKept();
    // Kept last, as QtTest runs the slots in this order: if it stopped between release() and
    // build(), a later test would find null lists.
    void releaseClearsAndRebuildWorks();
};

void TestJsonMap::listsExistAtLoadWithTheirSizes_data()
{
    QTest::addColumn<TMapeamentoLista*>("lista");
    QTest::addColumn<int>("n");
    QTest::newRow("EscalaAbate") << MapeamentoEscalaAbate << 36;
    QTest::newRow("NotaFiscalProdutor") << MapeamentoNotaFiscalProdutor << 3;
    QTest::newRow("TipificacaoCarcaca") << MapeamentoTipificacaoCarcaca << 23;
    QTest::newRow("PesagemCarcacaLote") << MapeamentoPesagemCarcacaLote << 5;
    QTest::newRow("PesagemCarcaca") << MapeamentoPesagemCarcaca << 4;
    QTest::newRow("CarcacaLote") << MapeamentoCarcacaLote << 4;
    QTest::newRow("FaixaSequenciaLote") << MapeamentoFaixaSequenciaLote << 8;
    QTest::newRow("LadoCarcaca") << MapeamentoLadoCarcaca << 4;
}

void TestJsonMap::listsExistAtLoadWithTheirSizes()
{
    QFETCH(TMapeamentoLista*, lista);
    QFETCH(int, n);
    // Checked first, since count() on a null list would crash the run instead of failing one row.
    QVERIFY(lista);
    QCOMPARE(lista->count(), n);
}

void TestJsonMap::stringEqualsEntryColumn()
{
    // The list's string is what a lookup matches and the entry carries its own copy of the column;
    // if they differed, find() would return an entry for another column.
    for (TMapeamentoLista* l : {MapeamentoEscalaAbate, MapeamentoTipificacaoCarcaca, MapeamentoLadoCarcaca})
        for (int i = 0; i < l->count(); ++i)
            QCOMPARE(l->string(i), l->object(i)->NomeColunaDataSet());
}

void TestJsonMap::blankColumnFindsFirstOfFive()
{
    int blanks = 0;
    // Each comparison adds 1 when true, so blanks counts the entries whose column is a single
    // space.
    for (int i = 0; i < MapeamentoEscalaAbate->count(); ++i)
        blanks += MapeamentoEscalaAbate->string(i) == QLatin1String(" ");
    QCOMPARE(blanks, 5);
    // Among equal columns find() returns the first. The other four are reachable by index only,
    // such as entry 34, which orderIsKept reads with object().
    TDeDadosParaJSON* e = MapeamentoEscalaAbate->find(QStringLiteral(" "));
    QVERIFY(e);
    QCOMPARE(e->NomeColunaAPI(), QStringLiteral("faz_num_lar_lau"));
}

void TestJsonMap::sameColumnDifferentKeys_data()
{
    QTest::addColumn<TMapeamentoLista*>("lista");
    QTest::addColumn<QString>("coluna");
    QTest::addColumn<QString>("chave");
    QTest::addColumn<int>("tipo");
    // The same column has a different key and type depending on the list: SEQUENCIA is the string
    // nr_escala_abate here and the integer in_nr_sequencial in the next three rows. The lists
    // therefore cannot be merged or searched in place of one another.
    QTest::newRow("SEQUENCIA escala") << MapeamentoEscalaAbate << "SEQUENCIA" << "nr_escala_abate" << int(TJSONTipoCampo::tpString);
    QTest::newRow("SEQUENCIA pesagem lote") << MapeamentoPesagemCarcacaLote << "SEQUENCIA" << "in_nr_sequencial" << int(TJSONTipoCampo::tpInteger);
    QTest::newRow("SEQUENCIA pesagem") << MapeamentoPesagemCarcaca << "SEQUENCIA" << "in_nr_sequencial" << int(TJSONTipoCampo::tpInteger);
    QTest::newRow("SEQUENCIA carcaca lote") << MapeamentoCarcacaLote << "SEQUENCIA" << "in_nr_sequencial" << int(TJSONTipoCampo::tpInteger);
    QTest::newRow("ID_LOTE escala") << MapeamentoEscalaAbate << "ID_LOTE_ECOTRACE" << "nr_lote_abate" << int(TJSONTipoCampo::tpString);
    QTest::newRow("ID_LOTE pesagem lote") << MapeamentoPesagemCarcacaLote << "ID_LOTE_ECOTRACE" << "in_nr_lote_abate" << int(TJSONTipoCampo::tpString);
    QTest::newRow("ID_LOTE carcaca lote") << MapeamentoCarcacaLote << "ID_LOTE_ECOTRACE" << "in_nr_lote_abate" << int(TJSONTipoCampo::tpString);
    QTest::newRow("peso pesagem") << MapeamentoPesagemCarcaca << "PESO" << "in_peso" << int(TJSONTipoCampo::tpNumeric);
    QTest::newRow("nota fiscal") << MapeamentoNotaFiscalProdutor << "SERIE" << "serie" << int(TJSONTipoCampo::tpString);
    QTest::newRow("faixa") << MapeamentoFaixaSequenciaLote << "forn_nfs" << "v_forn_nfes" << int(TJSONTipoCampo::tpString);
    QTest::newRow("lado") << MapeamentoLadoCarcaca << "nr_lado" << "in_nr_lado" << int(TJSONTipoCampo::tpInteger);
}

void TestJsonMap::sameColumnDifferentKeys()
{
    QFETCH(TMapeamentoLista*, lista);
    QFETCH(QString, coluna);
    QFETCH(QString, chave);
    QFETCH(int, tipo);
    TDeDadosParaJSON* e = lista->find(coluna);
    QVERIFY(e);
    QCOMPARE(e->NomeColunaAPI(), chave);
    QCOMPARE(int(e->TipoDoCampoJSON()), tipo);
}

void TestJsonMap::lookupIgnoresCase()
{
    QCOMPARE(MapeamentoTipificacaoCarcaca->indexOf(QStringLiteral("PESO")), MapeamentoTipificacaoCarcaca->indexOf(QStringLiteral("peso")));
    // The comparison above would also hold for a column that is absent, -1 against -1; this line
    // rules that out.
    QVERIFY(MapeamentoTipificacaoCarcaca->indexOf(QStringLiteral("Peso")) >= 0);
    QCOMPARE(MapeamentoPesagemCarcaca->find(QStringLiteral("data_abate"))->NomeColunaAPI(), QStringLiteral("in_dt_abate"));
    // An unknown column is no error: indexOf() gives -1 and find() gives null, so callers must
    // check before using the entry.
    QCOMPARE(MapeamentoLadoCarcaca->indexOf(QStringLiteral("NAO_EXISTE")), -1);
    QVERIFY(!MapeamentoLadoCarcaca->find(QStringLiteral("NAO_EXISTE")));
}

void TestJsonMap::tipificacaoKinds()
{
    const TMapeamentoLista* l = MapeamentoTipificacaoCarcaca;
    for (int i = 0; i < l->count(); ++i) {
        const QString col = l->string(i);
        const TJSONTipoCampo t = l->object(i)->TipoDoCampoJSON();
        // The exceptions come before the prefix test because id_destino_mercado and
        // id_empresa_abate also start with "id_" and would otherwise be expected to be integers.
        // Columns that match no branch are not checked.
        if (col == QLatin1String("id_destino_mercado") || col == QLatin1String("peso"))
            QCOMPARE(t, TJSONTipoCampo::tpNumeric);
        else if (col == QLatin1String("id_empresa_abate"))
            QCOMPARE(t, TJSONTipoCampo::tpString);
        else if (col.startsWith(QLatin1String("id_")))
            QVERIFY2(t == TJSONTipoCampo::tpInteger, qPrintable(col));
    }
}

void TestJsonMap::orderIsKept()
{
    QCOMPARE(MapeamentoEscalaAbate->object(0)->NomeColunaAPI(), QStringLiteral("nr_op"));
    // Index 35 is the last of the 36 entries, as 22 below is the last of 23, so an entry inserted
    // or dropped in between shifts them and shows up here.
    QCOMPARE(MapeamentoEscalaAbate->object(35)->NomeColunaAPI(), QStringLiteral("id_monitoramento"));
    QCOMPARE(MapeamentoEscalaAbate->object(34)->NomeColunaDataSet(), QStringLiteral(" "));
    QCOMPARE(MapeamentoEscalaAbate->object(34)->TipoDoCampoJSON(), TJSONTipoCampo::tpDate);
    QCOMPARE(MapeamentoTipificacaoCarcaca->object(22)->NomeColunaAPI(), QStringLiteral("in_cod_barra_ind"));
}

void TestJsonMap::releaseClearsAndRebuildWorks()
{
    // Frees the lists and sets the global pointers to null; a list or entry pointer taken before
    // this call must not be used after it.
    jsonmap::release();
    QVERIFY(!MapeamentoEscalaAbate);
    QVERIFY(!MapeamentoLadoCarcaca);
    jsonmap::release();   // nothing left: no double free
    // Fills the same globals again, so the lists are usable once more and the count must match the
    // one at load.
    jsonmap::build();
    QVERIFY(MapeamentoEscalaAbate);
    QCOMPARE(MapeamentoEscalaAbate->count(), 36);
}

QTEST_GUILESS_MAIN(TestJsonMap)
#include "tst_jsonmap.moc"
