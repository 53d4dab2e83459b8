// SetFlagField and SetFlagKey on the provider flags of a dataset's fields.
#include "C_Global_Form7.h"
#include "platform/data/DatabaseError.h"

#include <QtTest>

using namespace data;

class TestProviderFlags : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        set = std::make_unique<ClientDataSet>();
        set->loadRows({{"CODIGO", FieldType::Int32}, {"Nome", FieldType::String}, {"ATIVO", FieldType::Int32}},
                      {{1, "a", 1}});
        for (Field* f : set->fields()) {
            f->providerFlags = pfInUpdate | pfInWhere | pfHidden;
            f->required = true;
        }
    }

    void setFlagFieldFindsFieldsInAnyCase()
    {
        TCF_Global_Form7::SetFlagField(*set, {"codigo", "NOME"}, pfInKey);
        QCOMPARE(set->fieldByName("CODIGO").providerFlags, int(pfInKey));
        QVERIFY(!set->fieldByName("CODIGO").required);
        QCOMPARE(set->fieldByName("Nome").providerFlags, int(pfInKey));
        QCOMPARE(set->fieldByName("ATIVO").providerFlags, int(pfInUpdate | pfInWhere | pfHidden));
        QVERIFY(set->fieldByName("ATIVO").required);
    }

    void setFlagFieldStopsAtAnUnknownName()
    {
        QVERIFY_THROWS_EXCEPTION(DatabaseError,
                                 TCF_Global_Form7::SetFlagField(*set, {"CODIGO", "XPTO", "ATIVO"}, 0));
        QCOMPARE(set->fieldByName("CODIGO").providerFlags, 0);
        QVERIFY(set->fieldByName("ATIVO").required);
    }

    void setFlagKeyMarksTheExactName()
    {
        TCF_Global_Form7::SetFlagKey(*set, {"CODIGO"});
        QCOMPARE(set->fieldByName("CODIGO").providerFlags, int(pfInUpdate | pfInWhere | pfInKey));
        QCOMPARE(set->fieldByName("Nome").providerFlags, int(pfInUpdate | pfHidden));
        QVERIFY(set->fieldByName("CODIGO").required);
    }

    void setFlagKeyWithAnotherCaseMarksNothing()
    {
        TCF_Global_Form7::SetFlagKey(*set, {"codigo"});
        for (Field* f : set->fields())
            QCOMPARE(f->providerFlags, int(pfInUpdate | pfHidden));
    }

    void setFlagKeyWithSeveralNamesMakesEachAKey()
    {
        TCF_Global_Form7::SetFlagKey(*set, {"CODIGO", "Nome"});
        QCOMPARE(set->fieldByName("CODIGO").providerFlags, int(pfInUpdate | pfInWhere | pfInKey));
        QCOMPARE(set->fieldByName("Nome").providerFlags, int(pfInUpdate | pfInWhere | pfInKey));
        QCOMPARE(set->fieldByName("ATIVO").providerFlags, int(pfInUpdate | pfHidden));
    }

private:
    std::unique_ptr<ClientDataSet> set;
};

QTEST_MAIN(TestProviderFlags)
#include "tst_provider_flags.moc"
