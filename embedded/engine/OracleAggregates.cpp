#include "OracleAggregates.h"

#include "OracleValues.h"

#include <sqlite3.h>

#include <QString>

#include <algorithm>
#include <vector>

namespace embedded::engine {

namespace {

using namespace value;

// A sort key as read from SQLite: NULL, a number or a text (dates are text).
struct Key {
    int type = SQLITE_NULL;
    double number = 0;
    QString text;
};

Key keyOf(sqlite3_value* v)
{
    Key k;
    k.type = sqlite3_value_type(v);
    if (k.type == SQLITE_INTEGER || k.type == SQLITE_FLOAT) { k.type = SQLITE_FLOAT; k.number = sqlite3_value_double(v); }
    else if (k.type != SQLITE_NULL) { k.type = SQLITE_TEXT; k.text = value::text(v); }
    return k;
}

// Negative, zero or positive; NULL is the greatest value, as Oracle sorts it.
int compareKeys(const Key& a, const Key& b)
{
    if (a.type == SQLITE_NULL || b.type == SQLITE_NULL) return (a.type == SQLITE_NULL) - (b.type == SQLITE_NULL);
    if (a.type == SQLITE_FLOAT && b.type == SQLITE_FLOAT) return (a.number > b.number) - (a.number < b.number);
    if (a.type != b.type) return a.type == SQLITE_FLOAT ? -1 : 1;
    return a.text.compare(b.text);
}

struct ListaggItem {
    std::vector<Key> keys;
    QString value;
};

struct Listagg {
    QString separator;
    std::vector<int> flags;
    std::vector<ListaggItem> items;
};

void listaggStep(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    auto** state = static_cast<Listagg**>(sqlite3_aggregate_context(ctx, sizeof(Listagg*)));
    if (!state) { sqlite3_result_error_nomem(ctx); return; }
    if (!*state) {
        *state = new Listagg;
        (*state)->separator = text(argv[1]);
        for (int i = 2; i + 1 < argc; i += 2) (*state)->flags.push_back(sqlite3_value_int(argv[i]));
    }
    if (isNull(argv[0])) return;
    ListaggItem item;
    item.value = text(argv[0]);
    for (int i = 3; i < argc; i += 2) item.keys.push_back(keyOf(argv[i]));
    (*state)->items.push_back(std::move(item));
}

void listaggFinal(sqlite3_context* ctx)
{
    auto** state = static_cast<Listagg**>(sqlite3_aggregate_context(ctx, 0));
    if (!state || !*state) { sqlite3_result_null(ctx); return; }
    Listagg* l = *state;
    std::stable_sort(l->items.begin(), l->items.end(), [l](const ListaggItem& a, const ListaggItem& b) {
        for (size_t k = 0; k < l->flags.size(); ++k) {
            const int f = l->flags[k];
            const bool descending = f & kListaggDescending;
            const bool nullA = a.keys[k].type == SQLITE_NULL, nullB = b.keys[k].type == SQLITE_NULL;
            if (nullA != nullB) {
                const bool nullsFirst = (f & kListaggNullsFirst) || (descending && !(f & kListaggNullsLast));
                return nullsFirst ? nullA : nullB;
            }
            const int c = compareKeys(a.keys[k], b.keys[k]);
            if (c != 0) return descending ? c > 0 : c < 0;
        }
        return false;
    });
    QString out;
    for (size_t i = 0; i < l->items.size(); ++i) {
        if (i) out += l->separator;
        out += l->items[i].value;
    }
    delete l;
    *state = nullptr;
    // Oracle's VARCHAR2 result holds 4,000 bytes.
    if (out.toUtf8().size() > 4000) {
        sqlite3_result_error(ctx, "ORA-01489: result of string concatenation is too large", -1);
        return;
    }
    resultText(ctx, out);
}

void scalarStep(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    auto** kept = static_cast<sqlite3_value**>(sqlite3_aggregate_context(ctx, sizeof(sqlite3_value*)));
    if (!kept) { sqlite3_result_error_nomem(ctx); return; }
    if (*kept) { sqlite3_result_error(ctx, "ORA-01427: single-row subquery returns more than one row", -1); return; }
    *kept = sqlite3_value_dup(argv[0]);
    if (!*kept) sqlite3_result_error_nomem(ctx);
}

// Also called when a statement stops early, so it always frees what it kept.
void scalarFinal(sqlite3_context* ctx)
{
    auto** kept = static_cast<sqlite3_value**>(sqlite3_aggregate_context(ctx, 0));
    if (!kept || !*kept) { sqlite3_result_null(ctx); return; }
    sqlite3_result_value(ctx, *kept);
    sqlite3_value_free(*kept);
    *kept = nullptr;
}

} // namespace

void registerAggregates(sqlite3* db, const std::function<void(int, const char*)>& check)
{
    check(sqlite3_create_function_v2(db, "ORA_LISTAGG", -1, SQLITE_UTF8, nullptr, nullptr, listaggStep, listaggFinal, nullptr),
          "ORA_LISTAGG");
    check(sqlite3_create_function_v2(db, "ORA_SCALAR", 1, SQLITE_UTF8, nullptr, nullptr, scalarStep, scalarFinal, nullptr),
          "ORA_SCALAR");
}

} // namespace embedded::engine
