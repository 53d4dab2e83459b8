// The server's packages, procedures and functions, registered per connection.
// The package functions run once per carcass side of a report (tens of thousands
// of calls), so each keeps its statement prepared for the life of the connection.
#include "Privileges.h"
#include "ServerContract.h"
#include "FileIdentity.h"

#include <sqlite3.h>

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QMutex>
#include <QVarLengthArray>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>


namespace embedded {

namespace {

enum StatementId {
    StPermissao,
    StLados,
    StDestinosBarrados,
    StDestinos,
    StAnomaliasPonto,
    StAnomaliasMaiorQ,
    StPecuarista,
    StPropriedade,
    StSidesWithAnomalies,
    StCount
};

const char* const kSql[] = {
    // PERMISSAO_EMPRESA
    "SELECT 1 FROM main.SRV_USER_COMPANY WHERE USER_NAME = ?1 AND CODIGO_EMPRESA = ?2",

    // CONCATENA_DESTINO_CAMARA, in three steps: the sides' pH, ear tag and rendering
    // flags (of a range of ids: a window of them, or one); the destinations a side's
    // disqualifying anomalies (NR/NE) bar; the candidate destinations.
    // Anomaly rows by side, here and below: a side ('A', 'B') takes its own rows and the
    // whole carcass's ('AB'); the whole carcass takes every row, those without a side too.
    "SELECT R.ID_REGISTRO_ABATE, R.NUMERO_BRINCO, R.PH, R.PH_B, COALESCE(TA.GRAXARIA, 0), COALESCE(TB.GRAXARIA, 0)"
    "  FROM KORVA_PEC.REGISTRO_ABATE R"
    "  LEFT JOIN KORVA_PEC.TIPIFICACAO_GADO TA ON TA.ID_TIPIFICACAO_GADO = R.ID_TIPIFICACAO"
    "  LEFT JOIN KORVA_PEC.TIPIFICACAO_GADO TB ON TB.ID_TIPIFICACAO_GADO = COALESCE(R.ID_TIPIFICACAO_B, R.ID_TIPIFICACAO)"
    " WHERE R.ID_REGISTRO_ABATE BETWEEN ?1 AND ?2",

    // Without DISTINCT here and below: SQLite would build a temporary table on
    // every call, most of the call's cost; the routines drop repeats themselves.
    "SELECT MD.ID_DESTINO_ABATE FROM KORVA_PEC.HISTORICO_ANOMALIA H"
    "  JOIN KORVA_PEC.MOTIVO_DESCLASSIFICACAO_DESTINO MD ON MD.CODIGO_MOTIVO = H.CODIGO_MOTIVO"
    " WHERE H.ID_REGISTRO_ABATE = ?1"
    "   AND H.RESULTADO_CLASSIFICACAO IN ('NR', 'NE')"
    "   AND (H.BANDA = ?2 OR H.BANDA = 'AB' OR ?2 = 'AB')",

    "SELECT ID_DESTINO_ABATE, SIGLA, LIMITE_PH, EXIGE_SISBOV FROM KORVA_PEC.DESTINO_ABATE"
    " WHERE ATIVO = 1 AND TIPO_DESTINO = 'P' ORDER BY PRIORIDADE, SIGLA",

    // CONCATENA_ANOMALIAS_PONTO_CTRL(id, ponto, somente desclassificantes, somente no ponto, banda):
    // the anomalies known when the side reached the control point. A point
    // without an order, and an anomaly without a point, come first (order 0),
    // as the report's disqualification test reads them.
    "SELECT H.CODIGO_MOTIVO FROM KORVA_PEC.HISTORICO_ANOMALIA H"
    "  LEFT JOIN KORVA_PEC.PONTO_CONTROLE P ON P.PONTO_CONTROLE = H.PONTO_CONTROLE"
    " WHERE H.ID_REGISTRO_ABATE = ?1"
    "   AND (H.BANDA = ?5 OR H.BANDA = 'AB' OR ?5 = 'AB')"
    "   AND (?3 = 0 OR H.RESULTADO_CLASSIFICACAO IN ('NR', 'NE'))"
    "   AND CASE WHEN ?4 = 1 THEN H.PONTO_CONTROLE = ?2"
    "            ELSE COALESCE(P.ORDEM, 0) <= (SELECT COALESCE(ORDEM, 0) FROM KORVA_PEC.PONTO_CONTROLE WHERE PONTO_CONTROLE = ?2) END",

    // CONCAT_ANOMALIAS_MAIOR_Q_PONTO(id, ponto, somente desclassificantes, inclui o ponto, banda):
    // the anomalies found after the control point (orders read as above).
    "SELECT H.CODIGO_MOTIVO FROM KORVA_PEC.HISTORICO_ANOMALIA H"
    "  JOIN KORVA_PEC.PONTO_CONTROLE P ON P.PONTO_CONTROLE = H.PONTO_CONTROLE"
    " WHERE H.ID_REGISTRO_ABATE = ?1"
    "   AND (H.BANDA = ?5 OR H.BANDA = 'AB' OR ?5 = 'AB')"
    "   AND (?3 = 0 OR H.RESULTADO_CLASSIFICACAO IN ('NR', 'NE'))"
    "   AND (COALESCE(P.ORDEM, 0) > (SELECT COALESCE(ORDEM, 0) FROM KORVA_PEC.PONTO_CONTROLE WHERE PONTO_CONTROLE = ?2)"
    "        OR (?4 = 1 AND H.PONTO_CONTROLE = ?2))",

    // NOME_PECUARISTA_LOTE
    "SELECT P.NOME FROM KORVA_PEC.LOTE_ABATE L"
    "  JOIN KORVA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO"
    "  JOIN KORVA_PEC.PECUARISTA P ON P.ID_PECUARISTA = O.ID_PECUARISTA"
    " WHERE L.ID_LOTE_ABATE = ?1",

    // PROPRIEDADE_RURAL_LOTE
    "SELECT PR.NOME FROM KORVA_PEC.LOTE_ABATE L"
    "  JOIN KORVA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO"
    "  JOIN KORVA_PEC.PROPRIEDADE_RURAL PR ON PR.ID_PROPRIEDADE_RURAL = O.ID_PROPRIEDADE_RURAL"
    " WHERE L.ID_LOTE_ABATE = ?1",

    // The sides of a range of ids that have anomaly rows (from the index alone).
    "SELECT ID_REGISTRO_ABATE FROM KORVA_PEC.HISTORICO_ANOMALIA WHERE ID_REGISTRO_ABATE BETWEEN ?1 AND ?2",
};
static_assert(std::size(kSql) == StCount, "a statement for each id");

// A routine call's arguments: the side, and the short texts and flags
// (band, control point) joined in `text`.
struct ResultKey {
    double id = 0;
    char function = 0;
    char text[15] = {};
    bool operator==(const ResultKey& o) const { return id == o.id && function == o.function && std::memcmp(text, o.text, sizeof text) == 0; }
};
static_assert(sizeof(ResultKey) == 24, "hashed as bytes: no padding");
size_t qHash(const ResultKey& k, size_t seed = 0) { return qHashBits(&k, sizeof k, seed); }

// What the destination routine reads of a carcass: the pH and the rendering
// flag of each half, and whether it has an ear tag.
struct SideFacts {
    double id = 0;
    double ph = 0;
    double phB = 0;
    bool hasPh = false;
    bool hasPhB = false;
    bool hasEarTag = false;
    bool renderedA = false;   // by the carcass's typification
    bool renderedB = false;   // by half B's, or the carcass's when B has none
};

struct Destination {
    sqlite3_int64 id = 0;
    QByteArray sigla;
    bool hasPhLimit = false;
    double phLimit = 0;
    bool needsSisbov = false;
};

// The functions' results for one version of the slaughter file. Connections
// of this process that read the same version share one (a report's second
// session reading ahead computes a side's texts once for both); a connection
// that cannot tell its version keeps one of its own.
struct ResultStore {
    QMutex mutex;
    QHash<ResultKey, QByteArray> results;   // a null QByteArray is NULL
    QSet<QByteArray> texts;                  // each distinct text once, shared by the results
    static constexpr qsizetype kMaxResults = 250000;

    // The sides with anomaly rows, by windows of ids (sorted ids of each window
    // read): most sides have none, and for them the anomaly routines answer,
    // and the destination routine skips its barred-destination statement,
    // without a statement per side.
    QHash<qint64, std::vector<qint64>> anomalousSides;
    // The facts the destination routine reads of each side, by the same windows.
    QHash<qint64, std::vector<SideFacts>> sides;
    static constexpr qint64 kSideWindow = 4096;
};

std::shared_ptr<ResultStore> storeFor(sqlite3* db);

// Per-connection state shared by the registered functions.
struct Context {
    sqlite3* db = nullptr;
    ServerSession* session = nullptr;
    std::array<sqlite3_stmt*, StCount> statements{};

    // What the functions read stays valid while the data does: the candidate
    // destinations are the same for every side, and a report asks for the same
    // side's texts again in its summary. Both are dropped when this connection or
    // another one changes the slaughter schema.
    struct Version {
        sqlite3_int64 ownChanges = -1;
        unsigned fileVersion = 0;
        bool operator==(const Version&) const = default;
    };
    Version cachedAt;
    quint64 validatedRun = 0;   // the statement run whose read was last checked (ServerSession::statementRun)
    bool caching = false;
    bool destinationsLoaded = false;
    std::vector<Destination> destinations;
    // The joined text of each set of destinations a side is fit for (a bit per
    // destination, by priority): a few dozen sets for tens of thousands of sides.
    QHash<quint64, QByteArray> fitText;
    std::shared_ptr<ResultStore> store;

    Version version() const
    {
        Version v;
        v.ownChanges = sqlite3_total_changes64(db);
        sqlite3_file_control(db, "KORVA_PEC", SQLITE_FCNTL_DATA_VERSION, &v.fileVersion);
        return v;
    }
    // Drops the caches when the data changed since they were filled. The file's
    // version is current only inside a read of the slaughter schema (the calling
    // statement's); outside one nothing is kept. Returns whether caching holds.
    bool validate()
    {
        // Later calls from the statement run that checked: its read still holds
        // the version it found, and only this connection's writes can differ.
        if (validatedRun != 0 && session && session->statementRun == validatedRun && store
            && sqlite3_total_changes64(db) == cachedAt.ownChanges)
            return true;
        const bool reading = sqlite3_txn_state(db, "KORVA_PEC") != SQLITE_TXN_NONE;
        const Version now = reading ? version() : Version{};
        if (!(reading && now == cachedAt && store)) {
            cachedAt = now;
            destinationsLoaded = false;
            destinations.clear();
            fitText.clear();
            store = reading ? storeFor(db) : nullptr;
        }
        validatedRun = reading && session ? session->statementRun : 0;
        return reading;
    }

    ~Context();
    void finalizeAll()
    {
        for (auto& st : statements) {
            sqlite3_finalize(st);
            st = nullptr;
        }
    }
    sqlite3_stmt* statement(StatementId id)
    {
        sqlite3_stmt*& st = statements[id];
        if (!st && sqlite3_prepare_v3(db, kSql[id], -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) {
            sqlite3_finalize(st);
            st = nullptr;
        }
        return st;
    }
};

// Connections whose functions are registered, so that releaseServerRoutines finds them.
QMutex registryMutex;
QHash<sqlite3*, std::weak_ptr<Context>>& registry()
{
    static QHash<sqlite3*, std::weak_ptr<Context>> r;
    return r;
}

// The store of the version of the slaughter file this connection reads. The
// version is the file's change counter, which every commit raises in the
// rollback-journal mode the server's files use, read under the calling
// statement's read lock so it is the one the statement sees. A file in WAL
// mode, or a connection with its own uncommitted changes, gets a store of its own.
std::shared_ptr<ResultStore> storeFor(sqlite3* db)
{
    const auto own = [] { return std::make_shared<ResultStore>(); };
    if (sqlite3_txn_state(db, "KORVA_PEC") != SQLITE_TXN_READ)
        return own();
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(db, "KORVA_PEC", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods)
        return own();
    unsigned char header[32];
    if (file->pMethods->xRead(file, header, sizeof header, 0) != SQLITE_OK || header[18] != 1 || header[19] != 1)
        return own();
    const auto be32 = [&header](int at) {
        return quint32(header[at]) << 24 | quint32(header[at + 1]) << 16 | quint32(header[at + 2]) << 8 | header[at + 3];
    };
    // A file put back in its place is another file, whatever its counter says.
    const char* path = sqlite3_db_filename(db, "KORVA_PEC");
    const auto identity = fileIdentity(path);
    if (!identity)
        return own();
    const std::array<quint64, 4> version{be32(24), be32(28), (*identity)[0], (*identity)[1]};

    struct Shared {
        std::array<quint64, 4> version{};
        std::weak_ptr<ResultStore> store;
    };
    static QMutex mutex;
    static QHash<QByteArray, Shared> byFile;
    QMutexLocker lock(&mutex);
    Shared& entry = byFile[QByteArray(path)];
    std::shared_ptr<ResultStore> store = entry.store.lock();
    if (!store || entry.version != version) {
        store = own();
        entry = Shared{version, store};
    }
    return store;
}

Context::~Context()
{
    finalizeAll();
    QMutexLocker lock(&registryMutex);
    auto it = registry().find(db);
    if (it != registry().end() && it->expired())
        registry().erase(it);
}

using Fn = void (*)(sqlite3_context*, int, sqlite3_value**);
struct Holder {
    std::shared_ptr<Context> context;
    Fn fn = nullptr;
};
Context* ctxOf(sqlite3_context* c) { return static_cast<Holder*>(sqlite3_user_data(c))->context.get(); }

// A numeric argument the Oracle way: numbers as they are, numeric text converted,
// anything else "ORA-01722". Returns false for NULL (and after reporting an error).
enum class Arg { Null, Ok, Error };
Arg numberArg(sqlite3_context* c, sqlite3_value* v, double& out)
{
    switch (sqlite3_value_numeric_type(v)) {
    case SQLITE_NULL:
        return Arg::Null;
    case SQLITE_INTEGER:
        out = double(sqlite3_value_int64(v));
        return Arg::Ok;
    case SQLITE_FLOAT:
        out = sqlite3_value_double(v);
        return Arg::Ok;
    default:
        if (sqlite3_value_type(v) == SQLITE_TEXT && sqlite3_value_bytes(v) == 0)
            return Arg::Null;   // '' is NULL in Oracle
        sqlite3_result_error(c, "ORA-01722: invalid number", -1);
        return Arg::Error;
    }
}

// The id a routine answers about: false when the routine is done, having
// answered NULL for a NULL id or reported "ORA-01722" for one that is no number.
bool idArg(sqlite3_context* c, sqlite3_value* v, double& id)
{
    const Arg a = numberArg(c, v, id);
    if (a == Arg::Null)
        sqlite3_result_null(c);
    return a == Arg::Ok;
}

void bindNumber(sqlite3_stmt* st, int i, double v)
{
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 9.0e15)
        sqlite3_bind_int64(st, i, sqlite3_int64(v));
    else
        sqlite3_bind_double(st, i, v);
}

void resultNumber(sqlite3_context* c, double v)
{
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 9.0e15)
        sqlite3_result_int64(c, sqlite3_int64(v));
    else
        sqlite3_result_double(c, v);
}

void bindText(sqlite3_stmt* st, int i, sqlite3_value* v, const char* fallback)
{
    const unsigned char* t = sqlite3_value_text(v);
    if (t && *t)
        sqlite3_bind_text(st, i, reinterpret_cast<const char*>(t), -1, SQLITE_TRANSIENT);
    else
        sqlite3_bind_text(st, i, fallback, -1, SQLITE_STATIC);
}

// Runs a prepared statement and returns its first column joined with the separator
// (NULL when there is no row), or the first row's value when single. Returns
// false after reporting an error; *result is null for NULL.
bool resultRows(sqlite3_context* c, sqlite3_stmt* st, const char* separator, QByteArray* result = nullptr)
{
    QByteArray text;
    bool any = false;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const auto* v = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        if (!v)
            continue;
        if (any)
            text += separator;
        text += v;
        any = true;
        if (!separator)
            break;
    }
    const bool ok = rc == SQLITE_ROW || rc == SQLITE_DONE;
    if (!ok) {
        sqlite3_result_error(c, sqlite3_errmsg(sqlite3_db_handle(st)), -1);
    } else if (!any || text.isEmpty()) {
        sqlite3_result_null(c);
        text = QByteArray();
    } else {
        sqlite3_result_text(c, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    if (result)
        *result = text;
    return ok;
}

sqlite3_stmt* prepared(sqlite3_context* c, StatementId id)
{
    Context* ctx = ctxOf(c);
    sqlite3_stmt* st = ctx->statement(id);
    if (!st)
        sqlite3_result_error(c, sqlite3_errmsg(ctx->db), -1);
    return st;
}

void fnSetNls(sqlite3_context* c, int, sqlite3_value**)
{
    ctxOf(c)->session->nlsApplied = true;
    sqlite3_result_null(c);
}

// 1 when the session's user is granted the company, 0 when not, -1 after reporting an error.
int granted(sqlite3_context* c, double company)
{
    sqlite3_stmt* st = prepared(c, StPermissao);
    if (!st)
        return -1;
    const QByteArray user = ctxOf(c)->session->user.toUtf8();
    sqlite3_bind_text(st, 1, user.constData(), int(user.size()), SQLITE_TRANSIENT);
    bindNumber(st, 2, company);
    const int rc = sqlite3_step(st);
    const int result = rc == SQLITE_ROW ? 1 : rc == SQLITE_DONE ? 0 : -1;
    if (result < 0)
        sqlite3_result_error(c, sqlite3_errmsg(sqlite3_db_handle(st)), -1);
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    return result;
}

// A session takes only a company its user is granted; NULL (or 0) is no company.
void fnSetEmpresa(sqlite3_context* c, int, sqlite3_value** argv)
{
    double v = 0;
    const Arg a = numberArg(c, argv[0], v);
    if (a == Arg::Error)
        return;
    ServerSession* session = ctxOf(c)->session;
    const double company = a == Arg::Ok ? v : 0;
    if (company != 0 && !session->administrator) {
        const int g = granted(c, company);
        if (g < 0)
            return;
        if (g == 0) {
            const QByteArray message = QStringLiteral("ORA-01031: insufficient privileges (company %1 is not granted to %2)")
                                           .arg(QString::number(company, 'g', 15), session->user).toUtf8();
            sqlite3_result_error(c, message.constData(), int(message.size()));
            return;
        }
    }
    session->empresa = company;
    sqlite3_result_null(c);
}

void fnGetEmpresa(sqlite3_context* c, int, sqlite3_value**)
{
    resultNumber(c, ctxOf(c)->session->empresa);
}

void fnPermissaoEmpresa(sqlite3_context* c, int, sqlite3_value** argv)
{
    double company = 0;
    const Arg a = numberArg(c, argv[0], company);
    if (a == Arg::Error)
        return;
    if (a == Arg::Null) {
        sqlite3_result_int(c, 0);
        return;
    }
    const int g = granted(c, company);
    if (g >= 0)
        sqlite3_result_int(c, g);
}

void finish(sqlite3_stmt* st)
{
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
}

// The candidate destinations by priority, read once while the data stays the same.
bool loadDestinations(sqlite3_context* c, Context* ctx)
{
    if (ctx->destinationsLoaded)
        return true;
    sqlite3_stmt* all = prepared(c, StDestinos);
    if (!all)
        return false;
    ctx->destinations.clear();
    ctx->fitText.clear();
    int rc;
    while ((rc = sqlite3_step(all)) == SQLITE_ROW) {
        Destination d;
        d.id = sqlite3_column_int64(all, 0);
        d.sigla = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(all, 1)));
        d.hasPhLimit = sqlite3_column_type(all, 2) != SQLITE_NULL;
        d.phLimit = sqlite3_column_double(all, 2);
        d.needsSisbov = sqlite3_column_int(all, 3) != 0;
        ctx->destinations.push_back(std::move(d));
    }
    if (rc != SQLITE_DONE) {
        sqlite3_result_error(c, sqlite3_errmsg(sqlite3_db_handle(all)), -1);
        finish(all);
        ctx->destinations.clear();
        return false;
    }
    finish(all);
    ctx->destinationsLoaded = ctx->caching;
    return true;
}

// A function's earlier result for the same arguments, while the data is unchanged.
// Arguments too long for the key are not kept.
bool resultKey(ResultKey* key, char function, double id, sqlite3_value** argv, std::initializer_list<int> textArgs, QByteArrayView flags = {})
{
    *key = ResultKey{};
    key->id = id;
    key->function = function;
    size_t n = 0;
    const auto add = [&](QByteArrayView part) {
        if (n + size_t(part.size()) + 1 > sizeof key->text)
            return false;
        if (!part.isEmpty())   // an empty view may carry no pointer at all
            std::memcpy(key->text + n, part.data(), size_t(part.size()));
        n += size_t(part.size());
        key->text[n++] = '\x1f';
        return true;
    };
    for (int i : textArgs) {
        const auto* t = sqlite3_value_type(argv[i]) == SQLITE_NULL ? "" : reinterpret_cast<const char*>(sqlite3_value_text(argv[i]));
        if (!add(QByteArrayView(t)))
            return false;
    }
    return add(flags);
}

bool cachedResult(sqlite3_context* c, Context* ctx, const ResultKey& key)
{
    if (!ctx->caching)
        return false;
    ResultStore& store = *ctx->store;
    QMutexLocker lock(&store.mutex);
    const auto it = store.results.constFind(key);
    if (it == store.results.constEnd())
        return false;
    if (it->isNull())
        sqlite3_result_null(c);
    else
        sqlite3_result_text(c, it->constData(), int(it->size()), SQLITE_TRANSIENT);
    return true;
}

void keepResult(Context* ctx, const ResultKey& key, const QByteArray& text)
{
    if (!ctx->caching)
        return;
    ResultStore& store = *ctx->store;
    QMutexLocker lock(&store.mutex);
    if (store.results.size() >= ResultStore::kMaxResults) {
        store.results.clear();
        store.texts.clear();
        store.anomalousSides.clear();
        store.sides.clear();
    }
    if (text.isNull()) {
        store.results.insert(key, QByteArray());
        return;
    }
    auto shared = store.texts.constFind(text);
    if (shared == store.texts.constEnd())
        shared = store.texts.insert(text);
    store.results.insert(key, *shared);
}

// The window of ids a side's facts are read and kept with; none while caching
// does not hold or for an id that is not a whole number (then read alone).
std::optional<qint64> windowOf(const Context* ctx, double id)
{
    if (!ctx->caching || id != std::floor(id) || std::fabs(id) >= 9.0e15)
        return std::nullopt;
    const auto side = qint64(id);
    return side >= 0 ? side / ResultStore::kSideWindow : (side + 1) / ResultStore::kSideWindow - 1;
}

// The ids lo..hi of a window, or the id alone.
std::pair<double, double> rangeOf(std::optional<qint64> window, double id)
{
    if (!window)
        return {id, id};
    const qint64 first = *window * ResultStore::kSideWindow;
    return {double(first), double(first + ResultStore::kSideWindow - 1)};
}

// Runs a statement over the ids lo..hi, handing each row to `row`. Returns false
// after reporting an error.
template <class RowFn>
bool readRange(sqlite3_context* c, StatementId which, std::pair<double, double> range, RowFn&& row)
{
    sqlite3_stmt* st = prepared(c, which);
    if (!st)
        return false;
    bindNumber(st, 1, range.first);
    bindNumber(st, 2, range.second);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        row(st);
    if (rc != SQLITE_DONE)
        sqlite3_result_error(c, sqlite3_errmsg(sqlite3_db_handle(st)), -1);
    finish(st);
    return rc == SQLITE_DONE;
}

// Whether the side has anomaly rows: 1 when it has or may have them, 0 when it
// has none, -1 after reporting an error.
int mayHaveAnomalies(sqlite3_context* c, Context* ctx, double id)
{
    const std::optional<qint64> window = windowOf(ctx, id);
    if (!window)
        return 1;
    ResultStore& store = *ctx->store;
    {
        QMutexLocker lock(&store.mutex);
        const auto it = store.anomalousSides.constFind(*window);
        if (it != store.anomalousSides.constEnd())
            return std::binary_search(it->begin(), it->end(), qint64(id)) ? 1 : 0;
    }
    std::vector<qint64> ids;
    bool whole = true;   // a side id that is not a whole number: the window is not kept
    if (!readRange(c, StSidesWithAnomalies, rangeOf(window, id), [&](sqlite3_stmt* st) {
            whole = whole && sqlite3_column_type(st, 0) == SQLITE_INTEGER;
            ids.push_back(sqlite3_column_int64(st, 0));
        }))
        return -1;
    if (!whole)
        return 1;
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    const int found = std::binary_search(ids.begin(), ids.end(), qint64(id)) ? 1 : 0;
    QMutexLocker lock(&store.mutex);
    store.anomalousSides.insert(*window, std::move(ids));
    return found;
}

// The side's facts: 1 when found, 0 when there is no such side, -1 after
// reporting an error.
int sideFacts(sqlite3_context* c, Context* ctx, double id, SideFacts* out)
{
    const auto pick = [id, out](const std::vector<SideFacts>& facts) {
        const auto it = std::lower_bound(facts.begin(), facts.end(), id, [](const SideFacts& f, double v) { return f.id < v; });
        if (it == facts.end() || it->id != id)
            return 0;
        *out = *it;
        return 1;
    };
    const std::optional<qint64> window = windowOf(ctx, id);
    if (window) {
        QMutexLocker lock(&ctx->store->mutex);
        const auto it = ctx->store->sides.constFind(*window);
        if (it != ctx->store->sides.constEnd())
            return pick(*it);
    }
    std::vector<SideFacts> facts;
    if (!readRange(c, StLados, rangeOf(window, id), [&facts](sqlite3_stmt* st) {
            SideFacts f;
            f.id = sqlite3_column_double(st, 0);
            f.hasEarTag = sqlite3_column_type(st, 1) != SQLITE_NULL && sqlite3_column_bytes(st, 1) > 0;
            f.hasPh = sqlite3_column_type(st, 2) != SQLITE_NULL;
            f.ph = sqlite3_column_double(st, 2);
            f.hasPhB = sqlite3_column_type(st, 3) != SQLITE_NULL;
            f.phB = sqlite3_column_double(st, 3);
            f.renderedA = sqlite3_column_int(st, 4) != 0;
            f.renderedB = sqlite3_column_int(st, 5) != 0;
            facts.push_back(f);
        }))
        return -1;
    // By id; of rows with one id, the first read stays first, as a lookup by id finds it.
    std::stable_sort(facts.begin(), facts.end(), [](const SideFacts& a, const SideFacts& b) { return a.id < b.id; });
    const int found = pick(facts);
    if (window) {
        QMutexLocker lock(&ctx->store->mutex);
        ctx->store->sides.insert(*window, std::move(facts));
    }
    return found;
}

// The destinations a side is fit for, by priority, joined with ", ". A side is unfit
// for a destination when its pH is over the limit, when the destination asks for SISBOV
// and the animal has none, when it went to grease rendering, or when a disqualifying
// anomaly of the side bars that destination.
void fnDestinoCamara(sqlite3_context* c, int, sqlite3_value** argv)
{
    double id = 0;
    if (!idArg(c, argv[0], id))
        return;
    Context* ctx = ctxOf(c);
    ctx->caching = ctx->validate();
    ResultKey key;
    if (!resultKey(&key, 'D', id, argv, {1}))
        ctx->caching = false;
    if (cachedResult(c, ctx, key))
        return;
    sqlite3_stmt* barred = prepared(c, StDestinosBarrados);
    if (!barred || !loadDestinations(c, ctx))
        return;
    SideFacts facts;
    const int found = sideFacts(c, ctx, id, &facts);
    if (found < 0)
        return;
    // A half reads its own pH and typification, falling back to the carcass's
    // where B has none; the whole carcass reads the higher pH.
    const unsigned char* bandText = sqlite3_value_text(argv[1]);
    const QByteArrayView band = bandText && *bandText ? QByteArrayView(reinterpret_cast<const char*>(bandText)) : QByteArrayView("AB");
    const bool rendered = band == "B" ? facts.renderedB : facts.renderedA;
    if (!found || rendered) {
        keepResult(ctx, key, QByteArray());
        sqlite3_result_null(c);
        return;
    }
    bool hasPh = facts.hasPh;
    double ph = facts.ph;
    if (band == "B" || (band != "A" && facts.hasPhB && (!facts.hasPh || facts.phB > facts.ph))) {
        hasPh = facts.hasPhB || facts.hasPh;
        ph = facts.hasPhB ? facts.phB : facts.ph;
    }
    const bool hasEarTag = facts.hasEarTag;

    QVarLengthArray<sqlite3_int64, 16> barredIds;
    const int anomalous = mayHaveAnomalies(c, ctx, id);
    if (anomalous < 0)
        return;
    if (anomalous) {
        bindNumber(barred, 1, id);
        bindText(barred, 2, argv[1], "AB");
        int rc;
        while ((rc = sqlite3_step(barred)) == SQLITE_ROW)
            barredIds.append(sqlite3_column_int64(barred, 0));
        if (rc != SQLITE_DONE) {
            sqlite3_result_error(c, sqlite3_errmsg(sqlite3_db_handle(barred)), -1);
            finish(barred);
            return;
        }
        finish(barred);
    }

    const auto fit = [&](const Destination& d) {
        return !barredIds.contains(d.id) && !(hasPh && d.hasPhLimit && ph > d.phLimit) && !(d.needsSisbov && !hasEarTag);
    };
    const auto joined = [&] {
        QByteArray text;
        for (const Destination& d : ctx->destinations) {
            if (!fit(d))
                continue;
            if (!text.isEmpty())
                text += ", ";
            text += d.sigla;
        }
        return text;
    };
    QByteArray text;
    if (ctx->destinations.size() <= 64) {
        quint64 mask = 0;
        for (size_t i = 0; i < ctx->destinations.size(); ++i)
            mask |= quint64(fit(ctx->destinations[i])) << i;
        auto it = ctx->fitText.constFind(mask);
        if (it == ctx->fitText.constEnd())
            it = ctx->fitText.insert(mask, joined());
        text = *it;
    } else {
        text = joined();
    }
    keepResult(ctx, key, text.isEmpty() ? QByteArray() : text);
    if (text.isEmpty())
        sqlite3_result_null(c);
    else
        sqlite3_result_text(c, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

// The codes a statement yields, each once, in SQL's ascending order (numbers
// by value, before texts), joined with ",": what SELECT DISTINCT ... ORDER BY
// gave, without the temporary table SQLite builds for it on every call.
bool codeList(sqlite3_context* c, sqlite3_stmt* st, QByteArray* result)
{
    struct Code {
        bool isText = false;
        bool isInteger = false;
        sqlite3_int64 integer = 0;
        double real = 0;
        QByteArray text;    // as SQLite writes the value
    };
    const auto less = [](const Code& a, const Code& b) {
        if (a.isText != b.isText)
            return !a.isText;
        if (a.isText)
            return a.text < b.text;
        if (a.isInteger && b.isInteger)
            return a.integer < b.integer;
        return a.real < b.real;
    };
    QVarLengthArray<Code, 8> codes;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const int type = sqlite3_column_type(st, 0);
        if (type == SQLITE_NULL)
            continue;
        Code code;
        code.isText = type == SQLITE_TEXT || type == SQLITE_BLOB;
        code.isInteger = type == SQLITE_INTEGER;
        code.integer = sqlite3_column_int64(st, 0);
        code.real = sqlite3_column_double(st, 0);
        code.text = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        codes.append(std::move(code));
    }
    const bool ok = rc == SQLITE_DONE;
    QByteArray text;
    if (ok) {
        std::sort(codes.begin(), codes.end(), less);
        for (qsizetype i = 0; i < codes.size(); ++i) {
            if (i > 0 && !less(codes[i - 1], codes[i]))
                continue;   // the same code again
            if (!text.isEmpty())
                text += ',';
            text += codes[i].text;
        }
    }
    if (!ok)
        sqlite3_result_error(c, sqlite3_errmsg(sqlite3_db_handle(st)), -1);
    else if (text.isEmpty())
        sqlite3_result_null(c);
    else
        sqlite3_result_text(c, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    finish(st);
    *result = text;
    return ok;
}

// (id, ponto, somente desclassificantes, flag, banda)
void anomalias(sqlite3_context* c, sqlite3_value** argv, StatementId which)
{
    double id = 0, onlyDisq = 0, flag = 0;
    if (!idArg(c, argv[0], id))
        return;
    if (numberArg(c, argv[2], onlyDisq) == Arg::Error || numberArg(c, argv[3], flag) == Arg::Error)
        return;
    Context* ctx = ctxOf(c);
    ctx->caching = ctx->validate();
    ResultKey key;
    const char flags[2] = {onlyDisq != 0 ? '1' : '0', flag != 0 ? '1' : '0'};
    if (!resultKey(&key, which == StAnomaliasPonto ? 'P' : 'M', id, argv, {1, 4}, QByteArrayView(flags, 2)))
        ctx->caching = false;
    if (cachedResult(c, ctx, key))
        return;
    const int anomalous = mayHaveAnomalies(c, ctx, id);
    if (anomalous < 0)
        return;
    if (!anomalous) {
        sqlite3_result_null(c);   // not kept: the window answers as fast
        return;
    }
    sqlite3_stmt* st = prepared(c, which);
    if (!st)
        return;
    bindNumber(st, 1, id);
    bindText(st, 2, argv[1], "CAM");
    sqlite3_bind_int(st, 3, onlyDisq != 0 ? 1 : 0);
    sqlite3_bind_int(st, 4, flag != 0 ? 1 : 0);
    bindText(st, 5, argv[4], "AB");
    QByteArray text;
    if (codeList(c, st, &text))
        keepResult(ctx, key, text);
}

void fnAnomaliasPonto(sqlite3_context* c, int, sqlite3_value** argv) { anomalias(c, argv, StAnomaliasPonto); }
void fnAnomaliasMaiorQ(sqlite3_context* c, int, sqlite3_value** argv) { anomalias(c, argv, StAnomaliasMaiorQ); }

void lotText(sqlite3_context* c, sqlite3_value** argv, StatementId which)
{
    double id = 0;
    if (!idArg(c, argv[0], id))
        return;
    sqlite3_stmt* st = prepared(c, which);
    if (!st)
        return;
    bindNumber(st, 1, id);
    resultRows(c, st, nullptr);
}

void fnPecuarista(sqlite3_context* c, int, sqlite3_value** argv) { lotText(c, argv, StPecuarista); }
void fnPropriedade(sqlite3_context* c, int, sqlite3_value** argv) { lotText(c, argv, StPropriedade); }

struct Routine { const char* dotted; int args; bool procedure; Fn fn; };

const Routine kRoutines[] = {
    {"KORVA.SET_NLS_PARAMETERS", 0, true, fnSetNls},
    {"KORVA.PKG_KORVA.SET_EMPRESA", 1, true, fnSetEmpresa},
    {"KORVA.PKG_KORVA.GET_EMPRESA", 0, false, fnGetEmpresa},
    {"KORVA.PERMISSAO_EMPRESA", 1, false, fnPermissaoEmpresa},
    {"KORVA_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO_CAMARA", 2, false, fnDestinoCamara},
    {"KORVA_PEC.PKG_HISTORICO_ANOMALIA.CONCATENA_ANOMALIAS_PONTO_CTRL", 5, false, fnAnomaliasPonto},
    {"KORVA_PEC.PKG_HISTORICO_ANOMALIA.CONCAT_ANOMALIAS_MAIOR_Q_PONTO", 5, false, fnAnomaliasMaiorQ},
    {"KORVA_PEC.PKG_LOTE_ABATE.NOME_PECUARISTA_LOTE", 1, false, fnPecuarista},
    {"KORVA_PEC.PKG_LOTE_ABATE.PROPRIEDADE_RURAL_LOTE", 1, false, fnPropriedade},
};

void deleteHolder(void* p) { delete static_cast<Holder*>(p); }

// Every routine is the server's own code: its statements read what the
// session's user may not (the catalogue's grants).
void asServer(sqlite3_context* c, int argc, sqlite3_value** argv)
{
    const Holder* h = static_cast<Holder*>(sqlite3_user_data(c));
    const ServerWork work(h->context->session);
    h->fn(c, argc, argv);
}

// SQLite reports a close before it checks for open statements: finalizing the cached
// ones here lets the connection's owner close it without knowing about them.
int onTrace(unsigned type, void*, void* p, void*)
{
    if (type == SQLITE_TRACE_CLOSE)
        releaseServerRoutines(static_cast<sqlite3*>(p));
    return 0;
}

} // namespace

void registerServerRoutines(sqlite3* db, ServerSession* session)
{
    if (!db || !session)
        throw ServerError("registerServerRoutines needs a connection and a session");
    releaseServerRoutines(db);
    auto ctx = std::make_shared<Context>();
    ctx->db = db;
    ctx->session = session;
    {
        QMutexLocker lock(&registryMutex);
        registry().insert(db, ctx);
    }
    sqlite3_trace_v2(db, SQLITE_TRACE_CLOSE, onTrace, nullptr);
    for (const Routine& r : kRoutines) {
        const QByteArray name = sqlFunctionName(QString::fromLatin1(r.dotted)).toUtf8();
        const int rc = sqlite3_create_function_v2(db, name.constData(), r.args, SQLITE_UTF8, new Holder{ctx, r.fn},
                                                  asServer, nullptr, nullptr, deleteHolder);
        if (rc != SQLITE_OK)
            throw ServerError(QStringLiteral("cannot register %1: %2")
                                  .arg(QString::fromLatin1(r.dotted), QString::fromUtf8(sqlite3_errmsg(db))).toStdString());
    }
}

void releaseServerRoutines(sqlite3* db)
{
    std::shared_ptr<Context> ctx;
    {
        QMutexLocker lock(&registryMutex);
        ctx = registry().value(db).lock();
    }
    if (ctx)
        ctx->finalizeAll();
}

QList<RoutineInfo> serverRoutines()
{
    QList<RoutineInfo> list;
    for (const Routine& r : kRoutines)
        list.append({QString::fromLatin1(r.dotted), r.args, r.procedure});
    return list;
}

} // namespace embedded
