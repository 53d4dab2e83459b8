#pragma once
// A small plant that shows every rule of the cooling-chamber map, on its own
// embedded server, with the module settings pointing at it.
//
// Day 05/03/2026, line 10 (company 1, band mode, emission date printed, logo):
//   chamber 1 "CÂMARA 01" (code 101): opened, closed 06/03/2026 08:00, no maturation
//     carcass 1: lot 1, seq 1, A and B here (B without an address of its own), EX
//     carcass 2: lot 1, seq 2, A here, B hangs in chamber 2, EX
//     carcass 3: lot 2, seq 3, A sent to grease rendering, B normal, MI
//   chamber 2 "CÂMARA 02" (code 102): opened with maturation, still open
//     carcass 2's B side
//   chamber 3 "CÂMARA 03" (code 103): no opening record for the day
//     carcass 4: lot 3 of 04/03/2026 (a lot of the day before), seq 4, no classification result
//     carcass 5: lot 2, seq 5, A disqualified (anomalies 3 and 12 at CLA, NR), EX
//   chamber 4 (code 104) inactive and chamber 5 (code 105) a freezing tunnel: never listed
// Day 05/03/2026, line 20 (company 2, no band mode, no emission date, no logo):
//   chamber 6 "CÂMARA 01" (code 201): carcass 6, lot 4 (destination MI), seq 1, final classification UE
// Line 30 (company 1) is a boning line and never listed.

#include "tests/support/ServerFixture.h"

#include "ServerFiles.h"
#include "SqliteUtil.h"
#include "demo/DemoLogo.h"

#include <QDate>

struct ChamberFixture : ServerFixture {
    static QDate day() { return QDate(2026, 3, 5); }

    ChamberFixture()
        : ServerFixture({{QStringLiteral("OPERADOR"), QStringLiteral("Segredo1"), {1, 2}}}, QStringLiteral("ROLEPW_CAMARA_1"))
    {
        fill();
    }

    // Plain SQL on the server's files (SQLite), for a test's own rows.
    void exec(const QString& sql) const { embedded::openServerFiles(server)->exec(sql); }

    // The parameter text of the operator, logged on to `company`.
    QByteArray text(const QString& company = QStringLiteral("1")) const
    {
        return ServerFixture::text(QStringLiteral("OPERADOR"), QStringLiteral("Segredo1"), company);
    }

private:
    void fill() const
    {
        auto files = embedded::openServerFiles(server);
        embedded::sql::Stmt logo(files->handle(),
                                 "INSERT INTO KORVA_FIS.EMPRESA(CODIGO_EMPRESA, RAZAO_SOCIAL, SIF, CIDADE, UF, LOGOTIPO) "
                                 "VALUES (1, 'FRIGORÍFICO TESTE S.A.', '4521', 'Barra do Garças', 'MT', ?1)");
        logo.bind(1, embedded::demo::withGraphicHeader(embedded::demo::logoBmp(1))).run();
        files->exec(QString::fromUtf8(R"SQL(
INSERT INTO KORVA_FIS.EMPRESA(CODIGO_EMPRESA, RAZAO_SOCIAL, SIF, CIDADE, UF) VALUES (2, 'CARNES DOIS LTDA.', '3187', 'Campo Grande', 'MS');
INSERT INTO KORVA_PEC.PARAMETROS(CODIGO_EMPRESA, UTILIZA_DESCLASSIFICACAO_BANDA, DATA_EMISSAO_RELATORIO) VALUES (1, 1, 1), (2, 0, 0);
INSERT INTO KORVA_PCP.LINHA_PRODUCAO(ID_LINHA_PRODUCAO, CODIGO_EMPRESA, DESCRICAO, ATIVA, TIPO_PROCESSO, SIF, LOCAL_PRODUCAO) VALUES
  (10, 1, 'ABATE BOVINOS', 1, 'M', NULL, NULL),
  (20, 2, 'ABATE CAMPO GRANDE', 1, 'M', '3187', 'Campo Grande-MS'),
  (30, 1, 'DESOSSA', 1, 'D', NULL, NULL);
INSERT INTO KORVA_PEC.DESTINO_ABATE(ID_DESTINO_ABATE, SIGLA, DESCRICAO, TIPO_DESTINO, PRIORIDADE, LIMITE_PH, EXIGE_SISBOV, ATIVO) VALUES
  (1, 'UE', 'UNIÃO EUROPEIA', 'P', 1, 5.8, 0, 1),
  (2, 'CN', 'CHINA', 'P', 2, 6.0, 0, 1),
  (3, 'MI', 'MERCADO INTERNO', 'P', 3, 7.0, 0, 1);
INSERT INTO KORVA_PEC.TIPIFICACAO_GADO(ID_TIPIFICACAO_GADO, SIGLA, DESCRICAO, GRAXARIA, MOTIVO_DESCLASSIFICACAO) VALUES
  (1, 'BC', 'BOI CASTRADO', 0, NULL),
  (2, 'CT', 'CONDENAÇÃO TOTAL', 1, 'GRAXARIA - CONDENAÇÃO TOTAL');
INSERT INTO KORVA_PEC.PONTO_CONTROLE(PONTO_CONTROLE, DESCRICAO, ORDEM) VALUES ('CLA', 'CLASSIFICAÇÃO', 6), ('CAM', 'CÂMARA', 7);
INSERT INTO KORVA_PEC.MOTIVO_DESCLASSIFICACAO(CODIGO, DESCRICAO, PONTO_CONTROLE, ATIVO) VALUES
  (3, 'CONTUSÃO', 'CLA', 1), (12, 'ABSCESSO', 'CLA', 1), (40, 'NÃO USADO', 'CLA', 1);
INSERT INTO KORVA_PEC.MOTIVO_DESCLASSIFICACAO_DESTINO(CODIGO_MOTIVO, ID_DESTINO_ABATE) VALUES (3, 1), (12, 1), (12, 2);
INSERT INTO KORVA_MAT.ALMOXARIFADO(CODIGO_ALMOXARIFADO, CODIGO_EMPRESA, DESCRICAO) VALUES (10, 1, 'CÂMARAS 1'), (20, 2, 'CÂMARAS 2');
INSERT INTO KORVA_MAT.CAMARA(ID_CAMARA, CODIGO_CAMARA, NUMERO_CAMARA, DESCRICAO, TIPO_CAMARA, ATIVO) VALUES
  (1, 101, 1, 'CÂMARA 01', 'C', 1), (2, 102, 2, 'CÂMARA 02', 'C', 1), (3, 103, 3, 'CÂMARA 03', 'C', 1),
  (4, 104, 4, 'CÂMARA 04 (REFORMA)', 'C', 0), (5, 105, 5, 'TÚNEL 01', 'T', 1), (6, 201, 1, 'CÂMARA 01', 'C', 1);
INSERT INTO KORVA_MAT.ENDERECO_ALMOXARIFADO(ID_ENDERECO_ALMOXARIFADO, CODIGO_ALMOXARIFADO, ID_CAMARA, ENDERECO) VALUES
  (1, 10, 1, 'C01'), (2, 10, 2, 'C02'), (3, 10, 3, 'C03'), (4, 10, 4, 'C04'), (5, 10, 5, 'T01'), (6, 20, 6, 'C01');
INSERT INTO KORVA_PEC.HISTORICO_ABERTURA_CAMARA(ID_HISTORICO_ABERTURA_CAMARA, ID_CAMARA, DATA_ABATE, DATA_ABERTURA, DATA_FECHAMENTO_CAMARA, MATURACAO) VALUES
  (1, 1, '2026-03-05 00:00:00', '2026-03-05 04:30:00', '2026-03-06 08:00:00', 0),
  (2, 2, '2026-03-05 00:00:00', '2026-03-05 05:00:00', NULL, 1);
INSERT INTO KORVA_PEC.PECUARISTA(ID_PECUARISTA, NOME) VALUES (1, 'JOÃO DA SILVA');
INSERT INTO KORVA_PEC.PROPRIEDADE_RURAL(ID_PROPRIEDADE_RURAL, ID_PECUARISTA, NOME) VALUES (1, 1, 'FAZENDA BOA VISTA');
INSERT INTO KORVA_PEC.ORDEM_COMPRA_GADO(ID_ORDEM_COMPRA_GADO, CODIGO_EMPRESA, ID_LINHA_PRODUCAO, NUMERO_ORDEM, ID_PECUARISTA, ID_PROPRIEDADE_RURAL) VALUES
  (1, 1, 10, 5001, 1, 1), (2, 1, 10, 5002, 1, 1), (3, 1, 10, 5003, 1, 1), (4, 2, 20, 7001, 1, 1);
INSERT INTO KORVA_PEC.LOTE_ABATE(ID_LOTE_ABATE, ID_ORDEM_COMPRA_GADO, SEQUENCIA, DATA, ID_DESTINO_ABATE) VALUES
  (1, 1, 1, '2026-03-05 00:00:00', 1), (2, 2, 2, '2026-03-05 00:00:00', 2), (3, 3, 3, '2026-03-04 00:00:00', 1),
  (4, 4, 1, '2026-03-05 00:00:00', 3);
INSERT INTO KORVA_PEC.DIA(ID_DIA, NUMERO_DIA, SISBOV) VALUES (1, '105110000000011', '105110000000011'), (2, NULL, '105110000000029');
INSERT INTO KORVA_PEC.REGISTRO_ABATE(ID_REGISTRO_ABATE, CODIGO_EMPRESA, ID_LOTE_ABATE, DATA_ABATE, SEQUENCIA_ABATE, ID_DIA, NUMERO_BRINCO,
    RESULTADO_CLASSIFICACAO, PH, PH_B, ID_TIPIFICACAO, ID_TIPIFICACAO_B, ID_ENDERECO_ALMOXARIFADO, ID_ENDERECO_ALMOXARIFADO_B,
    PROCEDENCIA_CAMARA, PROCEDENCIA_CAMARA_B, PROCEDENCIA_CLASSFINAL, PROCEDENCIA_CLASSFINAL_B) VALUES
  (1, 1, 1, '2026-03-05 00:00:00', 1, 1, '105110000000011', 'EX', 5.6, 5.6, 1, 1, 1, NULL, NULL, NULL, NULL, NULL),
  (2, 1, 1, '2026-03-05 00:00:00', 2, 2, '105110000000029', 'EX', 5.6, 5.7, 1, 1, 1, 2, NULL, NULL, NULL, 3),
  (3, 1, 2, '2026-03-05 00:00:00', 3, NULL, '105110000000037', 'MI', 5.9, 5.9, 2, 1, 1, NULL, NULL, NULL, NULL, NULL),
  (4, 1, 3, '2026-03-05 00:00:00', 4, NULL, '105110000000045', NULL, 5.6, 5.6, 1, 1, 3, NULL, NULL, NULL, NULL, NULL),
  (5, 1, 2, '2026-03-05 00:00:00', 5, NULL, '105110000000052', 'EX', 5.6, 5.6, 1, 1, 3, NULL, 3, NULL, NULL, NULL),
  (6, 2, 4, '2026-03-05 00:00:00', 1, NULL, '105110000000060', 'EX', 5.5, NULL, 1, NULL, 6, NULL, NULL, NULL, 1, NULL);
INSERT INTO KORVA_PEC.HISTORICO_ANOMALIA(ID_HISTORICO_ANOMALIA, ID_REGISTRO_ABATE, PONTO_CONTROLE, CODIGO_MOTIVO, BANDA, RESULTADO_CLASSIFICACAO) VALUES
  (1, 5, 'CLA', 3, 'A', 'NR'), (2, 5, 'CLA', 12, 'A', 'NR');
)SQL"));
    }
};
