// Demo data: every table the report reads, filled the way a plant's ERP fills it.
// Everything drawn comes from one seeded generator, so a seed and a last day
// give the same content; only the catalogue's salts differ between runs.
#include "DemoGenerator.h"
#include "DemoLogo.h"
#include "DemoNames.h"

#include "PasswordHash.h"
#include "ServerContract.h"
#include "ServerFiles.h"
#include "SqliteUtil.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QHash>
#include <QList>
#include <QRandomGenerator>
#include <QVector>
#include <cmath>
#include <optional>

namespace embedded::demo {

namespace {

using sql::Stmt;

QString stamp(const QDateTime& t) { return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }
QString day(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00"); }

struct Rng {
    QRandomGenerator g;
    explicit Rng(quint32 seed) : g(seed) {}
    int below(int n) { return n <= 1 ? 0 : int(g.bounded(quint32(n))); }
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    bool chance(double p) { return g.generateDouble() < p; }
    // Roughly normal: the sum of four uniforms.
    double normal(double mean, double sd)
    {
        double s = 0;
        for (int i = 0; i < 4; ++i)
            s += g.generateDouble();
        return mean + (s - 2.0) * sd * std::sqrt(3.0);
    }
    template <class T> int weighted(const QList<T>& items)   // items carry .weight
    {
        int total = 0;
        for (const T& i : items) total += i.weight;
        int r = below(total);
        for (int k = 0; k < items.size(); ++k) {
            if (r < items[k].weight) return k;
            r -= items[k].weight;
        }
        return int(items.size()) - 1;
    }
};

double round2(double v) { return std::round(v * 100.0) / 100.0; }

struct Destination { int id; const char* sigla; const char* descricao; char tipo; int prioridade; double limitePh; int sisbov; int ativo; int weight; };
const QList<Destination> kDestinations = {
    {1, "UE", "UNIÃO EUROPEIA", 'P', 1, 5.80, 1, 1, 20},
    {2, "HL", "COTA HILTON", 'P', 2, 5.80, 1, 1, 5},
    {3, "CN", "CHINA", 'P', 3, 6.00, 0, 1, 30},
    {4, "CH", "CHILE", 'P', 4, 5.90, 0, 1, 10},
    {5, "RU", "RÚSSIA", 'P', 5, 6.20, 0, 1, 5},
    {6, "ME", "MERCADO EXTERNO GERAL", 'P', 6, 6.20, 0, 1, 10},
    {7, "AR", "ARÁBIA SAUDITA (HALAL)", 'P', 7, 6.00, 0, 0, 0},
    {8, "MI", "MERCADO INTERNO", 'P', 9, 7.00, 0, 1, 20},
    {9, "CO", "CONSERVA", 'O', 98, -1, 0, 1, 0},
    {10, "GR", "GRAXARIA", 'O', 99, -1, 0, 1, 0},
};

struct ControlPoint { const char* code; const char* descricao; std::optional<int> ordem; };
const ControlPoint kPoints[] = {
    {"REC", "RECEPÇÃO / CURRAIS", 1},
    {"AM", "INSPEÇÃO ANTE-MORTEM", 2},
    {"LIN", "LINHA DE INSPEÇÃO", 3},
    {"DIF", "DEPARTAMENTO DE INSPEÇÃO FINAL", 4},
    {"TOA", "TOALETE", 5},
    {"CLA", "CLASSIFICAÇÃO / TIPIFICAÇÃO", 6},
    {"CAM", "CÂMARA DE RESFRIAMENTO", 7},
    {"DES", "DESOSSA", 8},
    {"EXP", "EXPEDIÇÃO", 9},
    {"AUD", "AUDITORIA DO SIF", std::nullopt},   // not placed in the flow: no order
};

struct Motive { int code; const char* descricao; const char* ponto; QList<int> barred; int weight; };
const QList<Motive> kMotives = {
    {11, "ANIMAL SEM BRINCO SISBOV", "REC", {1, 2}, 4},
    {12, "GTA COM DIVERGÊNCIA", "REC", {1, 2, 3}, 2},
    {21, "ANIMAL CAÍDO / FRATURADO", "AM", {1, 2, 3, 4, 5}, 2},
    {31, "CONTUSÃO GRAU 2", "LIN", {1, 2}, 14},
    {32, "CONTUSÃO GRAU 3", "LIN", {1, 2, 3, 4}, 6},
    {33, "ABSCESSO", "LIN", {1, 2, 3}, 8},
    {34, "CISTICERCOSE CALCIFICADA", "LIN", {1, 2, 3, 4, 5, 6}, 3},
    {41, "TUBERCULOSE LOCALIZADA", "DIF", {1, 2, 3, 4, 5, 6, 7}, 2},
    {51, "CONTAMINAÇÃO FECAL", "TOA", {1, 2, 3}, 8},
    {52, "CONTAMINAÇÃO BILIAR", "TOA", {1, 2}, 5},
    {53, "CONTAMINAÇÃO POR PELOS", "TOA", {1}, 6},
    {61, "GORDURA DE COBERTURA INSUFICIENTE", "CLA", {2}, 10},
    {62, "DENTIÇÃO FORA DO PADRÃO", "CLA", {2}, 6},
    {63, "HEMATOMA", "CLA", {1, 2}, 6},
    {71, "PH ACIMA DO LIMITE", "CAM", {1, 2, 4}, 6},
    {72, "TEMPERATURA ACIMA DO LIMITE", "CAM", {1, 2, 3, 4}, 3},
    {81, "CARNE ESCURA (DFD)", "DES", {1, 2}, 4},
    {91, "EMBALAGEM DANIFICADA", "EXP", {}, 3},
    {94, "NÃO CONFORMIDADE APONTADA EM AUDITORIA", "AUD", {1, 2, 3}, 0},   // only as an unusual row
    {99, "OUTROS (PONTO NÃO INFORMADO)", nullptr, {1}, 2},
};

struct Tipificacao { int id; const char* sigla; const char* descricao; int graxaria; const char* motivo; int weight; };
const QList<Tipificacao> kTipificacoes = {
    {1, "BI", "BOI INTEIRO", 0, nullptr, 15},
    {2, "BC", "BOI CASTRADO", 0, nullptr, 40},
    {3, "NO", "NOVILHA", 0, nullptr, 15},
    {4, "VA", "VACA", 0, nullptr, 25},
    {5, "TO", "TOURO", 0, nullptr, 5},
    {6, "CT", "CONDENAÇÃO TOTAL", 1, "GRAXARIA - TUBERCULOSE GENERALIZADA", 0},
    {7, "CG", "CONTUSÃO GENERALIZADA", 1, "GRAXARIA - CONTUSÃO GENERALIZADA", 0},
    {8, "CQ", "CARCAÇA CAQUÉTICA", 1, "GRAXARIA - CAQUEXIA", 0},
};

struct Outcome { const char* code; int weight; };
const QList<Outcome> kAnomalyOutcomes = {{"NR", 35}, {"NE", 25}, {"RE", 25}, {"AC", 15}};

struct Company { int code; const char* razao; const char* fantasia; const char* cnpj; const char* sif; const char* endereco; const char* cidade; const char* uf; int logo; };
const Company kCompanies[] = {
    {1, "FRIGORÍFICO VALE DO ARAGUAIA S.A.", "VALE DO ARAGUAIA", "12345678000190", "4521", "ROD. BR-070, KM 12", "Barra do Garças", "MT", 2},
    {2, "PANTANAL CARNES LTDA.", "PANTANAL CARNES", "23456789000101", "3187", "AV. DOS FRIGORÍFICOS, 1500", "Campo Grande", "MS", 1},
    {3, "KORVA COUROS E DERIVADOS LTDA.", "KORVA COUROS", "34567890000112", "2209", "RUA DAS INDÚSTRIAS, 80", "Araguaína", "TO", 0},
};

struct Line { int id; int company; const char* descricao; int ativa; const char* tipo; const char* sif; const char* local; int capacity; };
const Line kLines[] = {
    {1, 1, "ABATE BOVINOS", 1, "M", nullptr, nullptr, 2600},
    {2, 1, "DESOSSA", 1, "D", nullptr, nullptr, 2400},
    {3, 2, "ABATE BOVINOS - CAMPO GRANDE", 1, "M", "3187", "Campo Grande-MS", 2800},
    {4, 2, "ABATE BOVINOS - LINHA 2", 0, "M", "3187", nullptr, 1200},
};

struct ChamberLayout { int company; int almox; int codeBase; int cooling; int capacity; };
const ChamberLayout kChamberLayouts[] = {
    {1, 10, 100, 14, 220},
    {2, 20, 200, 10, 300},
};

struct Chamber { int id; int code; int company; char tipo; int ativo; int capacity; QVector<int> rails; };

class Generator {
public:
    Generator(const DemoOptions& o, sqlite3* db) : opt(o), rng(o.seed), db(db) {}

    DemoSummary run();

private:
    void companies();
    void lines();
    void chambers();
    void catalogues();
    void farmers();
    void slaughterDay(const QDate& d, int dayIndex, const Line& line, bool bandMode, int heads);
    void anomaliesOf(qint64 carcass, const QString& side, const QDateTime& when);
    void unusualAnomaly(qint64 carcass, int seq, bool bandMode, const QDateTime& when);

    const DemoOptions& opt;
    Rng rng;
    sqlite3* db;
    DemoSummary sum;
    const QDateTime madeAt = QDateTime::currentDateTime();

    QList<Chamber> allChambers;
    struct Farm { int id; int owner; };
    QList<Farm> farms;
    int nextOrder = 1, nextLot = 1, nextDia = 1, nextAnomaly = 1, nextOpening = 1;
    qint64 nextCarcass = 1;
    QHash<int, int> orderNumber;   // per company

    Stmt insOrder, insLot, insDia, insCarcass, insAnomaly, insOpening;
};

void Generator::companies()
{
    Stmt st(db, "INSERT INTO KORVA_FIS.EMPRESA(CODIGO_EMPRESA, RAZAO_SOCIAL, NOME_FANTASIA, CNPJ, SIF, ENDERECO, CIDADE, UF, LOGOTIPO, ATIVO) "
                "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, 1)");
    for (const Company& c : kCompanies) {
        QByteArray logo;   // null: no logo
        if (c.logo == 2)
            logo = withGraphicHeader(logoBmp(1));
        else if (c.logo == 1)
            logo = logoBmp(2);
        st.reset().bind(1, c.code).bind(2, QString::fromUtf8(c.razao)).bind(3, QString::fromUtf8(c.fantasia))
            .bind(4, QString::fromLatin1(c.cnpj)).bind(5, QString::fromLatin1(c.sif)).bind(6, QString::fromUtf8(c.endereco))
            .bind(7, QString::fromUtf8(c.cidade)).bind(8, QString::fromLatin1(c.uf)).bind(9, logo).run();
        ++sum.companies;
    }
    // Band mode and the emission date on the first company; the small one has no parameters.
    Stmt par(db, "INSERT INTO KORVA_PEC.PARAMETROS(CODIGO_EMPRESA, UTILIZA_DESCLASSIFICACAO_BANDA, DATA_EMISSAO_RELATORIO) VALUES (?1, ?2, ?3)");
    par.bind(1, 1).bind(2, 1).bind(3, 1).run();
    par.reset().bind(1, 2).bind(2, 0).bind(3, 0).run();
}

void Generator::lines()
{
    Stmt st(db, "INSERT INTO KORVA_PCP.LINHA_PRODUCAO(ID_LINHA_PRODUCAO, CODIGO_EMPRESA, DESCRICAO, ATIVA, TIPO_PROCESSO, SIF, LOCAL_PRODUCAO, CAPACIDADE_DIARIA) "
                "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    for (const Line& l : kLines) {
        st.reset().bind(1, l.id).bind(2, l.company).bind(3, QString::fromUtf8(l.descricao)).bind(4, l.ativa)
            .bind(5, QString::fromLatin1(l.tipo)).bind(6, l.sif ? QString::fromLatin1(l.sif) : QString())
            .bind(7, l.local ? QString::fromUtf8(l.local) : QString()).bind(8, l.capacity).run();
        ++sum.lines;
    }
}

void Generator::chambers()
{
    Stmt almox(db, "INSERT INTO KORVA_MAT.ALMOXARIFADO(CODIGO_ALMOXARIFADO, CODIGO_EMPRESA, DESCRICAO, ATIVO) VALUES (?1, ?2, ?3, 1)");
    almox.bind(1, 10).bind(2, 1).bind(3, QStringLiteral("CÂMARAS FRIAS - ARAGUAIA")).run();
    almox.reset().bind(1, 20).bind(2, 2).bind(3, QStringLiteral("CÂMARAS FRIAS - CAMPO GRANDE")).run();
    almox.reset().bind(1, 30).bind(2, 3).bind(3, QStringLiteral("ALMOXARIFADO GERAL")).run();

    Stmt cam(db, "INSERT INTO KORVA_MAT.CAMARA(ID_CAMARA, CODIGO_CAMARA, NUMERO_CAMARA, DESCRICAO, TIPO_CAMARA, ATIVO, CAPACIDADE_CARCACAS, TEMPERATURA_ALVO) "
                 "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    Stmt end(db, "INSERT INTO KORVA_MAT.ENDERECO_ALMOXARIFADO(ID_ENDERECO_ALMOXARIFADO, CODIGO_ALMOXARIFADO, ID_CAMARA, ENDERECO, ATIVO) VALUES (?1, ?2, ?3, ?4, 1)");
    int nextId = 1, nextAddress = 1;
    auto add = [&](const ChamberLayout& s, int number, const QString& desc, char tipo, int ativo, int capacity, double temp, int rails) {
        Chamber c{nextId++, s.codeBase + number, s.company, tipo, ativo, capacity, {}};
        cam.reset().bind(1, c.id).bind(2, c.code).bind(3, number).bind(4, desc).bind(5, QString(QLatin1Char(tipo)))
            .bind(6, ativo).bind(7, capacity).bind(8, temp).run();
        for (int r = 1; r <= rails; ++r) {
            end.reset().bind(1, nextAddress).bind(2, s.almox).bind(3, c.id)
                .bind(4, QStringLiteral("C%1-TR%2").arg(number, 2, 10, QLatin1Char('0')).arg(r, 2, 10, QLatin1Char('0'))).run();
            c.rails.append(nextAddress++);
        }
        ++sum.chambers;
        if (tipo == 'C' && ativo)
            ++sum.coolingChambers;
        allChambers.append(c);
    };
    for (const ChamberLayout& s : kChamberLayouts) {
        for (int n = 1; n <= s.cooling; ++n)
            add(s, n, QStringLiteral("CÂMARA DE RESFRIAMENTO %1").arg(n, 2, 10, QLatin1Char('0')), 'C', 1, s.capacity, 0.0, 10);
        int n = s.cooling + 1;
        add(s, n++, QStringLiteral("CÂMARA DE RESFRIAMENTO %1 (EM REFORMA)").arg(s.cooling + 1, 2, 10, QLatin1Char('0')), 'C', 0, s.capacity, 0.0, 10);
        add(s, n++, QStringLiteral("TÚNEL DE CONGELAMENTO 01"), 'T', 1, 400, -30.0, 6);
        add(s, n++, QStringLiteral("CÂMARA DE SEQUESTRO"), 'S', 1, 40, 0.0, 2);
        add(s, n++, QStringLiteral("ESTOCAGEM DE CONGELADOS"), 'E', 1, 2000, -18.0, 8);
    }
}

void Generator::catalogues()
{
    Stmt dest(db, "INSERT INTO KORVA_PEC.DESTINO_ABATE(ID_DESTINO_ABATE, SIGLA, DESCRICAO, TIPO_DESTINO, PRIORIDADE, LIMITE_PH, EXIGE_SISBOV, ATIVO) "
                  "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    for (const Destination& d : kDestinations) {
        dest.reset().bind(1, d.id).bind(2, QString::fromLatin1(d.sigla)).bind(3, QString::fromUtf8(d.descricao))
            .bind(4, QString(QLatin1Char(d.tipo))).bind(5, d.prioridade).bind(7, d.sisbov).bind(8, d.ativo);
        if (d.limitePh > 0)
            dest.bind(6, d.limitePh);
        dest.run();
    }
    Stmt pc(db, "INSERT INTO KORVA_PEC.PONTO_CONTROLE(PONTO_CONTROLE, DESCRICAO, ORDEM) VALUES (?1, ?2, ?3)");
    for (const ControlPoint& p : kPoints)
        pc.reset().bind(1, QString::fromLatin1(p.code)).bind(2, QString::fromUtf8(p.descricao))
            .bind(3, p.ordem ? QVariant(*p.ordem) : QVariant()).run();
    Stmt mot(db, "INSERT INTO KORVA_PEC.MOTIVO_DESCLASSIFICACAO(CODIGO, DESCRICAO, PONTO_CONTROLE, ATIVO) VALUES (?1, ?2, ?3, 1)");
    Stmt bar(db, "INSERT INTO KORVA_PEC.MOTIVO_DESCLASSIFICACAO_DESTINO(CODIGO_MOTIVO, ID_DESTINO_ABATE) VALUES (?1, ?2)");
    for (const Motive& m : kMotives) {
        mot.reset().bind(1, m.code).bind(2, QString::fromUtf8(m.descricao)).bind(3, m.ponto ? QString::fromLatin1(m.ponto) : QString()).run();
        for (int d : m.barred)
            bar.reset().bind(1, m.code).bind(2, d).run();
    }
    Stmt tip(db, "INSERT INTO KORVA_PEC.TIPIFICACAO_GADO(ID_TIPIFICACAO_GADO, SIGLA, DESCRICAO, GRAXARIA, MOTIVO_DESCLASSIFICACAO) VALUES (?1, ?2, ?3, ?4, ?5)");
    for (const Tipificacao& t : kTipificacoes)
        tip.reset().bind(1, t.id).bind(2, QString::fromLatin1(t.sigla)).bind(3, QString::fromUtf8(t.descricao))
            .bind(4, t.graxaria).bind(5, t.motivo ? QString::fromUtf8(t.motivo) : QString()).run();
}

void Generator::farmers()
{
    Stmt pec(db, "INSERT INTO KORVA_PEC.PECUARISTA(ID_PECUARISTA, NOME, CPF_CNPJ, ATIVO) VALUES (?1, ?2, ?3, 1)");
    Stmt prop(db, "INSERT INTO KORVA_PEC.PROPRIEDADE_RURAL(ID_PROPRIEDADE_RURAL, ID_PECUARISTA, NOME, MUNICIPIO, UF, INSCRICAO_ESTADUAL) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    const int owners = 60;
    int farmId = 1;
    for (int i = 1; i <= owners; ++i) {
        const QString name = names::rancher(rng.g);
        QString cpf;
        for (int k = 0; k < 11; ++k)
            cpf += QChar('0' + rng.below(10));
        pec.reset().bind(1, i).bind(2, name).bind(3, cpf).run();
        const int n = rng.chance(0.3) ? 2 : 1;
        for (int k = 0; k < n; ++k) {
            const names::Place place = names::place(rng.g);
            QString ie;
            for (int j = 0; j < 9; ++j)
                ie += QChar('0' + rng.below(10));
            prop.reset().bind(1, farmId).bind(2, i).bind(3, names::farm(rng.g)).bind(4, place.city).bind(5, place.uf).bind(6, ie).run();
            farms.append({farmId++, i});
        }
    }
}

// SISBOV: 105 (Brazil), two digits of the state, nine of the animal, one check digit.
QString sisbov(Rng& r)
{
    QString s = QStringLiteral("105") + QString::number(r.between(11, 53));
    for (int i = 0; i < 9; ++i)
        s += QChar('0' + r.below(10));
    int sum = 0;
    for (int i = 0; i < s.size(); ++i)
        sum += (s[i].unicode() - '0') * (i % 2 ? 3 : 1);
    return s + QChar('0' + (10 - sum % 10) % 10);
}

void Generator::anomaliesOf(qint64 carcass, const QString& side, const QDateTime& when)
{
    const int n = rng.chance(0.8) ? 1 : 2;
    int previous = -1;
    for (int i = 0; i < n; ++i) {
        const int k = rng.weighted(kMotives);
        if (k == previous)
            continue;
        previous = k;
        const Motive& m = kMotives[k];
        int ordem = 7;
        for (const ControlPoint& p : kPoints)
            if (m.ponto && qstrcmp(p.code, m.ponto) == 0)
                ordem = p.ordem.value_or(ordem);
        const char* outcome = kAnomalyOutcomes[rng.weighted(kAnomalyOutcomes)].code;
        insAnomaly.reset().bind(1, nextAnomaly++).bind(2, carcass).bind(3, m.ponto ? QString::fromLatin1(m.ponto) : QString())
            .bind(4, m.code).bind(5, side).bind(6, QString::fromLatin1(outcome))
            .bind(7, stamp(when.addSecs(ordem * 600 + rng.below(600))))
            .bind(8, QStringLiteral("INSPETOR%1").arg(rng.between(1, 6), 2, 10, QLatin1Char('0'))).run();
        ++sum.anomalies;
    }
}

// A few rows a plant's data holds although the usual flow never writes them, the
// same carcasses every day, drawn from nothing so that the rest stays as it was:
// an ante-mortem finding recorded without a side (it disqualifies no side, and
// shows on a whole carcass only), and an audit finding at a control point that
// has no place in the flow (read as coming first: it disqualifies).
void Generator::unusualAnomaly(qint64 carcass, int seq, bool bandMode, const QDateTime& when)
{
    const bool withoutSide = seq == 3;
    if (!withoutSide && seq != 5)
        return;
    insAnomaly.reset().bind(1, nextAnomaly++).bind(2, carcass)
        .bind(3, QString::fromLatin1(withoutSide ? "AM" : "AUD")).bind(4, withoutSide ? 21 : 94)
        .bind(5, withoutSide ? QVariant() : QVariant(QString::fromLatin1(bandMode ? "A" : "AB")))
        .bind(6, QString::fromLatin1(withoutSide ? "NR" : "NE"))
        .bind(7, stamp(when.addSecs(withoutSide ? -1800 : 3 * 3600)))
        .bind(8, QString::fromLatin1(withoutSide ? "INSPETOR01" : "AUDITOR01")).run();
    ++sum.anomalies;
}

void Generator::slaughterDay(const QDate& d, int dayIndex, const Line& line, bool bandMode, int heads)
{
    QList<const Chamber*> cooling;
    const Chamber* sequestro = nullptr;
    for (const Chamber& c : allChambers) {
        if (c.company != line.company)
            continue;
        if (c.tipo == 'C' && c.ativo)
            cooling.append(&c);
        else if (c.tipo == 'S')
            sequestro = &c;
    }
    const int nChambers = int(cooling.size());
    const int perChamber = std::max(cooling.first()->capacity, (heads + nChambers - 1) / nChambers);
    const int used = std::min(nChambers, (heads + perChamber - 1) / perChamber);
    const int start = (dayIndex * 5) % nChambers;   // chambers rotate while the last days' carcasses chill
    auto chamberOf = [&](int seq) { return cooling[(start + (seq - 1) / perChamber) % nChambers]; };
    auto railOf = [&](const Chamber* c, int seq) {
        const int pos = (seq - 1) % perChamber;
        return c->rails[std::min<int>(int(c->rails.size()) - 1, pos * int(c->rails.size()) / perChamber)];
    };

    const QDateTime dayStart(d, QTime(5, 0));
    const double secondsPerHead = 16.0 * 3600.0 / heads;
    int seq = 0, lotSeq = 0;
    while (seq < heads) {
        // Lots of 10 to 60 head; the day's last lot takes the rest.
        const int left = heads - seq;
        const int size = left <= 60 ? left : rng.between(10, std::min(60, left - 10));
        ++lotSeq;
        const Farm& farm = farms[rng.below(int(farms.size()))];
        const int destIndex = rng.weighted(kDestinations);
        const Destination& dest = kDestinations[destIndex];
        const bool traced = dest.sisbov || rng.chance(0.4);
        const int orderId = nextOrder++;
        insOrder.reset().bind(1, orderId).bind(2, line.company).bind(3, line.id).bind(4, 5000 + (++orderNumber[line.company]))
            .bind(5, farm.owner).bind(6, farm.id).bind(7, day(d.addDays(-rng.between(2, 6))))
            .bind(8, size).bind(9, round2(rng.normal(305.0, 6.0))).run();
        const int lotId = nextLot++;
        // The night shift's first lot was opened the evening before: its
        // carcasses hang beside today's lots under yesterday's lot date.
        const QDate lotDate = lotSeq == 1 && bandMode && heads > 60 ? d.addDays(-1) : d;
        insLot.reset().bind(1, lotId).bind(2, orderId).bind(3, lotSeq).bind(4, day(lotDate)).bind(5, dest.id).bind(6, size).run();
        ++sum.lots;

        const int typical = rng.weighted(kTipificacoes);
        for (int k = 0; k < size; ++k) {
            ++seq;
            const qint64 id = nextCarcass++;
            const QDateTime when = dayStart.addSecs(qint64(seq * secondsPerHead));
            QString brinco;
            QVariant diaId;
            if (traced) {
                brinco = sisbov(rng);
                const int dia = nextDia++;
                diaId = dia;
                // Some animals still wait for their DIA number: the report falls back to the ear tag.
                insDia.reset().bind(1, dia).bind(2, rng.chance(0.1) ? QString() : brinco).bind(3, brinco)
                    .bind(4, day(d.addDays(-rng.between(5, 40)))).bind(5, brinco.mid(3, 2)).run();
            }
            const char* result = nullptr;
            const double r = rng.g.generateDouble();
            if (r < 0.72) result = "EX";
            else if (r < 0.92) result = "MI";

            int tip = rng.chance(0.7) ? kTipificacoes[typical].id : kTipificacoes[rng.weighted(kTipificacoes)].id;
            if (rng.chance(0.006))
                tip = rng.between(6, 8);
            int tipB = tip;
            if (bandMode && rng.chance(0.003))
                tipB = rng.between(6, 8);   // one side condemned, the other kept
            const double ph = round2(rng.normal(5.65, 0.17));
            const double phB = round2(ph + rng.normal(0.0, 0.05));

            const Chamber* cham = rng.chance(0.01) && sequestro ? sequestro : chamberOf(seq);
            const int address = cham == sequestro ? sequestro->rails[rng.below(int(sequestro->rails.size()))] : railOf(cham, seq);
            QVariant addressB, procCamara, procCamaraB, procFinal, procFinalB;
            auto otherDest = [&]() { return kDestinations[rng.weighted(kDestinations)].id; };
            if (rng.chance(0.25)) procFinal = otherDest();
            if (rng.chance(0.04)) procCamara = otherDest();
            QVariant weightB;
            if (bandMode) {
                const double roll = rng.g.generateDouble();
                if (roll < 0.85)
                    addressB = address;
                else if (roll < 0.95 && cham != sequestro) {
                    const Chamber* next = cooling[(cooling.indexOf(cham) + 1) % nChambers];
                    addressB = next->rails[rng.below(int(next->rails.size()))];   // the B side hung elsewhere
                }
                procFinalB = rng.chance(0.9) ? procFinal : (rng.chance(0.5) ? QVariant(otherDest()) : QVariant());
                procCamaraB = rng.chance(0.9) ? procCamara : QVariant();
            }
            const double weightA = round2(rng.normal(135.0, 12.0));
            weightB = round2(weightA + rng.normal(0.0, 2.0));

            insCarcass.reset().bind(1, id).bind(2, line.company).bind(3, lotId).bind(4, day(d)).bind(5, stamp(when))
                .bind(6, seq).bind(7, diaId).bind(8, brinco).bind(9, result ? QString::fromLatin1(result) : QString())
                .bind(10, weightA).bind(11, weightB).bind(12, ph).bind(13, bandMode ? QVariant(phB) : QVariant())
                .bind(14, tip).bind(15, bandMode ? QVariant(tipB) : QVariant())
                .bind(16, address).bind(17, addressB).bind(18, procCamara).bind(19, procCamaraB)
                .bind(20, procFinal).bind(21, procFinalB).run();
            ++sum.heads;

            if (bandMode) {
                if (rng.chance(0.12)) anomaliesOf(id, QStringLiteral("A"), when);
                if (rng.chance(0.12)) anomaliesOf(id, QStringLiteral("B"), when);
            } else if (rng.chance(0.15)) {
                anomaliesOf(id, QStringLiteral("AB"), when);
            }
            unusualAnomaly(id, seq, bandMode, when);
        }
    }

    // Opening records of the chambers filled today. One chamber was never opened in the
    // system; on the first day one chamber was closed and opened again.
    const int skipped = used > 2 ? rng.between(1, used - 1) : -1;
    const bool isLastDay = d == sum.lastDay;
    for (int i = 0; i < used; ++i) {
        if (i == skipped)
            continue;
        const Chamber* c = cooling[(start + i) % nChambers];
        const QDateTime opened(d, QTime(4, 30).addSecs(i * 1800));
        const bool maturation = rng.chance(0.25);
        QVariant closed;
        if (!isLastDay || i < used / 2) {
            const QDateTime closing(d.addDays(maturation ? 2 : 1), QTime(rng.between(5, 13), rng.below(60)));
            // No closing in the future: such a chamber is still open.
            if (closing <= madeAt)
                closed = stamp(closing);
        }
        if (dayIndex == 0 && i == 0) {
            insOpening.reset().bind(1, nextOpening++).bind(2, c->id).bind(3, day(d)).bind(4, stamp(opened))
                .bind(5, stamp(QDateTime(d, QTime(11, 40)))).bind(6, 0).bind(7, QStringLiteral("SUPERVISOR01")).run();
        }
        insOpening.reset().bind(1, nextOpening++).bind(2, c->id).bind(3, day(d))
            .bind(4, stamp(dayIndex == 0 && i == 0 ? QDateTime(d, QTime(12, 15)) : opened))
            .bind(5, closed).bind(6, maturation ? 1 : 0)
            .bind(7, QStringLiteral("SUPERVISOR%1").arg(rng.between(1, 3), 2, 10, QLatin1Char('0'))).run();
    }
}

DemoSummary Generator::run()
{
    insOrder = Stmt(db, "INSERT INTO KORVA_PEC.ORDEM_COMPRA_GADO(ID_ORDEM_COMPRA_GADO, CODIGO_EMPRESA, ID_LINHA_PRODUCAO, NUMERO_ORDEM, ID_PECUARISTA, "
                        "ID_PROPRIEDADE_RURAL, DATA_COMPRA, QUANTIDADE_ANIMAIS, PRECO_ARROBA) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
    insLot = Stmt(db, "INSERT INTO KORVA_PEC.LOTE_ABATE(ID_LOTE_ABATE, ID_ORDEM_COMPRA_GADO, SEQUENCIA, DATA, ID_DESTINO_ABATE, QUANTIDADE_ANIMAIS) "
                      "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    insDia = Stmt(db, "INSERT INTO KORVA_PEC.DIA(ID_DIA, NUMERO_DIA, SISBOV, DATA_EMISSAO, UF_ORIGEM) VALUES (?1, ?2, ?3, ?4, ?5)");
    insCarcass = Stmt(db, "INSERT INTO KORVA_PEC.REGISTRO_ABATE(ID_REGISTRO_ABATE, CODIGO_EMPRESA, ID_LOTE_ABATE, DATA_ABATE, DATA_HORA_ABATE, "
                          "SEQUENCIA_ABATE, ID_DIA, NUMERO_BRINCO, RESULTADO_CLASSIFICACAO, PESO_BANDA_A, PESO_BANDA_B, PH, PH_B, "
                          "ID_TIPIFICACAO, ID_TIPIFICACAO_B, ID_ENDERECO_ALMOXARIFADO, ID_ENDERECO_ALMOXARIFADO_B, "
                          "PROCEDENCIA_CAMARA, PROCEDENCIA_CAMARA_B, PROCEDENCIA_CLASSFINAL, PROCEDENCIA_CLASSFINAL_B) "
                          "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21)");
    insAnomaly = Stmt(db, "INSERT INTO KORVA_PEC.HISTORICO_ANOMALIA(ID_HISTORICO_ANOMALIA, ID_REGISTRO_ABATE, PONTO_CONTROLE, CODIGO_MOTIVO, BANDA, "
                          "RESULTADO_CLASSIFICACAO, DATA_HORA, USUARIO) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    insOpening = Stmt(db, "INSERT INTO KORVA_PEC.HISTORICO_ABERTURA_CAMARA(ID_HISTORICO_ABERTURA_CAMARA, ID_CAMARA, DATA_ABATE, DATA_ABERTURA, "
                          "DATA_FECHAMENTO_CAMARA, MATURACAO, USUARIO) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");

    // The last complete day: a demo of today would show chambers closing
    // after the map's own emission time.
    sum.lastDay = opt.lastDay.isValid() ? opt.lastDay : madeAt.date().addDays(-1);
    sum.firstDay = sum.lastDay.addDays(-(opt.days + opt.historyDays - 1));
    companies();
    lines();
    chambers();
    catalogues();
    farmers();
    for (int i = 0; i < opt.historyDays + opt.days; ++i) {
        const QDate d = sum.firstDay.addDays(i);
        const bool history = i < opt.historyDays;
        auto heads = [&] { return !history && opt.headsPerDay > 0 ? opt.headsPerDay : rng.between(1500, 3000); };
        slaughterDay(d, i, kLines[0], true, heads());    // band mode on
        slaughterDay(d, i, kLines[2], false, heads());   // band mode off
    }
    insOrder = {}; insLot = {}; insDia = {}; insCarcass = {}; insAnomaly = {}; insOpening = {};
    return sum;
}

} // namespace

namespace {

// The module settings written beside their place, complete, and put in place
// by commit(): the driver and the role password in [R08], other keys kept.
// The file is private to its owner from its first byte.
class StagedSettings {
public:
    StagedSettings(const QString& path, const QString& rolePassword) : m_path(path)
    {
        const QFileInfo info(path);
        if (info.isDir())
            fail(QStringLiteral("it is a folder"));
        if (!QDir().mkpath(info.absolutePath()))
            fail(QStringLiteral("cannot create the folder"));
        m_temp.setFileTemplate(info.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(info.fileName())));
        if (!m_temp.open())
            fail(m_temp.errorString());
        m_temp.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile old(path);
        if (old.exists()) {
            if (!old.open(QIODevice::ReadOnly))
                fail(old.errorString());
            if (m_temp.write(old.readAll()) < 0 || !m_temp.flush())
                fail(m_temp.errorString());
        }
        m_temp.close();
        QSettings s(m_temp.fileName(), QSettings::IniFormat);
        s.beginGroup(QStringLiteral("R08"));
        s.setValue(QStringLiteral("Driver"), QStringLiteral("EMBEDDED"));
        s.setValue(QStringLiteral("SenhaRole"), rolePassword);
        s.endGroup();
        s.sync();
        if (s.status() != QSettings::NoError)
            fail(QStringLiteral("the settings could not be saved"));
        QFile::setPermissions(m_temp.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    void commit()
    {
        QFile::remove(m_path + QStringLiteral(".previous"));
        const bool hadOld = QFileInfo::exists(m_path);
        if (hadOld && !QFile::rename(m_path, m_path + QStringLiteral(".previous")))
            fail(QStringLiteral("the old file cannot be moved aside"));
        if (!QFile::rename(m_temp.fileName(), m_path)) {
            if (hadOld)
                QFile::rename(m_path + QStringLiteral(".previous"), m_path);
            fail(QStringLiteral("the new file cannot be put in place"));
        }
        m_temp.setAutoRemove(false);
        QFile::remove(m_path + QStringLiteral(".previous"));
    }

private:
    [[noreturn]] void fail(const QString& why) const
    {
        throw ServerError(QStringLiteral("cannot write the settings file %1: %2").arg(m_path, why).toStdString());
    }

    QString m_path;
    QTemporaryFile m_temp;
};

// The server's own file names, the catalogue last: it marks a complete server.
QStringList serverFileNames()
{
    QStringList names;
    for (const QString& s : schemaNames())
        names << s + QStringLiteral(".db");
    return names << catalogueFileName();
}

// Moves the named files from one folder to another; on a failure, moves back
// what it moved and throws.
void moveFiles(const QStringList& names, const QString& from, const QString& to)
{
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (!QFileInfo::exists(QDir(from).filePath(names[i])))
            continue;
        if (!QFile::rename(QDir(from).filePath(names[i]), QDir(to).filePath(names[i]))) {
            for (qsizetype j = i - 1; j >= 0; --j)
                QFile::rename(QDir(to).filePath(names[j]), QDir(from).filePath(names[j]));
            throw ServerError(QStringLiteral("cannot move %1 from %2 into %3").arg(names[i], from, to).toStdString());
        }
    }
}

} // namespace

DemoSummary generate(const DemoOptions& options)
{
    if (options.outDir.isEmpty())
        throw ServerError("no output folder given");
    if (options.days < 1 || options.days > 366)
        throw ServerError("the number of days must be between 1 and 366");
    if (options.historyDays < 0 || options.historyDays > 3660)
        throw ServerError("the number of earlier days must be between 0 and 3660");
    if (options.headsPerDay < 0 || options.headsPerDay > 200000)
        throw ServerError("the number of head per day must be between 1 and 200000");
    // A server being replaced stays in place until its successor is complete.
    const bool replacing = holdsServer(options.outDir);
    if (replacing && !options.force)
        throw ServerError(QStringLiteral("%1 already holds an embedded server; use --force to replace it").arg(options.outDir).toStdString());
    std::unique_ptr<QTemporaryDir> staging;
    QString target = options.outDir;
    if (replacing) {
        staging = std::make_unique<QTemporaryDir>(QDir(options.outDir).filePath(QStringLiteral(".make-demo-db-XXXXXX")));
        if (!staging->isValid())
            throw ServerError(QStringLiteral("cannot create a work folder in %1").arg(options.outDir).toStdString());
        target = QDir(staging->path()).filePath(QStringLiteral("new"));
    }
    const QString rolePassword = options.rolePassword.isEmpty() ? password::randomToken(29) : options.rolePassword;
    createServer(target, {{options.userName, options.userPassword, {1, 2, 3}}}, rolePassword);

    DemoSummary summary;
    std::unique_ptr<StagedSettings> settings;
    try {
        {
            auto files = openServerFiles(target);
            for (const QString& s : schemaNames())
                files->exec(QStringLiteral("PRAGMA %1.synchronous = OFF; PRAGMA %1.journal_mode = MEMORY;").arg(s));
            files->exec(QStringLiteral("BEGIN"));
            Generator g(options, files->handle());
            summary = g.run();
            files->exec(QStringLiteral("COMMIT"));
            // The planner keeps the statistics the server was created with (a plant's shape):
            // gathered here, they would make plans depend on how many days the demo holds.
        }
        if (!options.settingsFile.isEmpty())
            settings = std::make_unique<StagedSettings>(options.settingsFile, rolePassword);
        if (!replacing && settings)
            settings->commit();
    } catch (...) {
        removeServerFiles(target);
        throw;
    }
    if (replacing) {
        // The old server goes aside, the new one in; the settings last. Any
        // failure puts the old server back.
        const QString old = QDir(staging->path()).filePath(QStringLiteral("old"));
        if (!QDir().mkpath(old))
            throw ServerError(QStringLiteral("cannot create a work folder in %1").arg(options.outDir).toStdString());
        const QStringList names = serverFileNames();
        QStringList journals;
        for (const QString& n : names)
            journals << n + QStringLiteral("-journal");
        moveFiles(names + journals, options.outDir, old);
        try {
            moveFiles(names, target, options.outDir);
        } catch (...) {
            moveFiles(names + journals, old, options.outDir);
            throw;
        }
        try {
            if (settings)
                settings->commit();
        } catch (...) {
            removeServerFiles(options.outDir);
            moveFiles(names + journals, old, options.outDir);
            throw;
        }
        restrictServerFiles(options.outDir);
    }
    summary.rolePassword = rolePassword;
    return summary;
}

} // namespace embedded::demo
