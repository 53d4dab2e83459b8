#include "ClientDataSet.h"

#include "DatabaseError.h"
#include "TypeMap.h"

#include <cmath>

namespace data {

struct ClientDataSet::Private {
    Query* query = nullptr;
    std::vector<std::unique_ptr<Field>> fields;
    std::vector<std::vector<QVariant>> rows;
    int current = -1;
    bool active = false;
    bool bof = true;
    bool eof = true;
    bool editing = false;
    std::vector<QVariant> buffer;
};

namespace {

bool isDateType(FieldType t) { return t == FieldType::Date || t == FieldType::DateTime || t == FieldType::DateTimeStamp; }

bool isNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::Double: case QMetaType::UInt:
    case QMetaType::ULongLong: case QMetaType::Float: case QMetaType::Short: case QMetaType::Long:
        return true;
    default:
        return false;
    }
}

QDateTime toDateTime(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
    if (v.typeId() == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0));
    return dateTimeFromText(v.toString());
}

bool sameValue(const QVariant& a, const QVariant& b, bool caseInsensitive)
{
    if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
    if (isNumber(a) || isNumber(b)) {
        bool okA = false, okB = false;
        const double x = a.toDouble(&okA), y = b.toDouble(&okB);
        return okA && okB && x == y;
    }
    if (a.typeId() == QMetaType::QDateTime || b.typeId() == QMetaType::QDateTime
        || a.typeId() == QMetaType::QDate || b.typeId() == QMetaType::QDate)
        return toDateTime(a) == toDateTime(b);
    return a.toString().compare(b.toString(), caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0;
}

} // namespace

QVariant Field::value() const
{
    const auto& d = m_set->d;
    if (!d->active || d->current < 0) return {};
    return d->editing ? d->buffer[m_index] : d->rows[d->current][m_index];
}

bool Field::isNull() const { return value().isNull(); }

QString Field::asString() const
{
    const QVariant v = value();
    if (v.isNull()) return {};
    if (isDateType(m_def.type) || v.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = toDateTime(v);
        // The module's short date format; the time only when there is one.
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("dd/MM/yyyy"))
                                        : dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    if (v.typeId() == QMetaType::Double) return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

double Field::asFloat() const
{
    const QVariant v = value();
    return v.isNull() ? 0.0 : v.toDouble();
}

qint32 Field::asInteger() const { return qint32(asLargeInt()); }

qint64 Field::asLargeInt() const
{
    const QVariant v = value();
    if (v.isNull()) return 0;
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) return v.toLongLong();
    bool ok = false;
    const double x = v.toDouble(&ok);
    if (!ok) throw DatabaseError(QStringLiteral("'%1' is not a valid integer value for field '%2'").arg(v.toString(), fieldName()));
    return std::llround(x);
}

QDateTime Field::asDateTime() const
{
    const QVariant v = value();
    return v.isNull() ? QDateTime() : toDateTime(v);
}

void Field::setValue(const QVariant& v)
{
    auto& d = m_set->d;
    if (!d->editing) throw DatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    d->buffer[m_index] = convertValue(v, m_def.type);
}

ClientDataSet::ClientDataSet(QObject* parent) : QObject(parent), d(std::make_unique<Private>()) {}
ClientDataSet::~ClientDataSet() = default;

void ClientDataSet::setQuery(Query* query) { d->query = query; }
Query* ClientDataSet::query() const { return d->query; }

void ClientDataSet::open()
{
    if (d->active) return;
    if (!d->query) throw DatabaseError(QStringLiteral("Missing data provider or data packet"));
    d->query->open();
    auto rows = d->query->takeRows();
    auto defs = d->query->fieldDefs();
    d->query->close();
    loadRows(defs, std::move(rows));
}

void ClientDataSet::loadRows(const std::vector<FieldDef>& defs, std::vector<std::vector<QVariant>> rows)
{
    if (d->active) close();
    d->fields.clear();
    for (size_t i = 0; i < defs.size(); ++i) {
        auto f = std::make_unique<Field>();
        f->m_set = this;
        f->m_def = defs[i];
        f->m_index = int(i);
        f->displayLabel = defs[i].name;
        d->fields.push_back(std::move(f));
    }
    for (auto& row : rows) row.resize(defs.size());
    d->rows = std::move(rows);
    d->active = true;
    d->editing = false;
    d->current = d->rows.empty() ? -1 : 0;
    d->bof = true;
    d->eof = d->rows.empty();
    emit afterOpen();
    emit afterScroll();
}

void ClientDataSet::close()
{
    if (!d->active) return;
    d->editing = false;
    d->active = false;
    d->rows.clear();
    d->fields.clear();
    d->current = -1;
    d->bof = d->eof = true;
    emit afterClose();
}

bool ClientDataSet::isActive() const { return d->active; }

void ClientDataSet::refresh()
{
    close();
    open();
}

int ClientDataSet::recordCount() const { return d->active ? int(d->rows.size()) : 0; }
bool ClientDataSet::isEmpty() const { return recordCount() == 0; }
int ClientDataSet::recNo() const { return d->active ? d->current : -1; }

void ClientDataSet::first()
{
    if (!d->active) return;
    if (d->editing) post();
    d->current = d->rows.empty() ? -1 : 0;
    d->bof = true;
    d->eof = d->rows.empty();
    emit afterScroll();
}

void ClientDataSet::last()
{
    if (!d->active) return;
    if (d->editing) post();
    d->current = int(d->rows.size()) - 1;
    d->eof = true;
    d->bof = d->rows.empty();
    emit afterScroll();
}

void ClientDataSet::next()
{
    if (!d->active) return;
    if (d->editing) post();
    if (d->current + 1 < int(d->rows.size())) {
        ++d->current;
        d->bof = d->eof = false;
        emit afterScroll();
    } else {
        d->eof = true;
    }
}

void ClientDataSet::prior()
{
    if (!d->active) return;
    if (d->editing) post();
    if (d->current > 0) {
        --d->current;
        d->bof = d->eof = false;
        emit afterScroll();
    } else {
        d->bof = true;
    }
}

void ClientDataSet::moveTo(int row)
{
    if (!d->active || row < 0 || row >= int(d->rows.size())) return;
    if (d->editing) post();
    d->current = row;
    d->bof = d->eof = false;
    emit afterScroll();
}

bool ClientDataSet::eof() const { return d->eof; }
bool ClientDataSet::bof() const { return d->bof; }

QList<Field*> ClientDataSet::fields() const
{
    QList<Field*> out;
    for (const auto& f : d->fields) out << f.get();
    return out;
}

Field* ClientDataSet::findField(const QString& name) const
{
    for (const auto& f : d->fields)
        if (f->fieldName().compare(name, Qt::CaseInsensitive) == 0) return f.get();
    return nullptr;
}

Field& ClientDataSet::fieldByName(const QString& name) const
{
    if (Field* f = findField(name)) return *f;
    throw DatabaseError(QStringLiteral("Field '%1' not found").arg(name));
}

QVariant ClientDataSet::value(int row, int column) const
{
    if (!d->active || row < 0 || row >= int(d->rows.size()) || column < 0 || column >= int(d->fields.size())) return {};
    if (d->editing && row == d->current) return d->buffer[column];
    return d->rows[row][column];
}

bool ClientDataSet::locate(const QStringList& fieldNames, const QVariantList& values, bool caseInsensitive)
{
    if (!d->active || fieldNames.size() != values.size()) return false;
    std::vector<int> cols;
    for (const QString& n : fieldNames) cols.push_back(fieldByName(n).index());
    for (int r = 0; r < int(d->rows.size()); ++r) {
        bool match = true;
        for (size_t k = 0; k < cols.size() && match; ++k)
            match = sameValue(d->rows[r][cols[k]], values[int(k)], caseInsensitive);
        if (match) {
            if (d->editing) post();
            moveTo(r);
            return true;
        }
    }
    return false;
}

void ClientDataSet::edit()
{
    if (!d->active) throw DatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
    if (d->current < 0) throw DatabaseError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    if (d->editing) return;
    d->buffer = d->rows[d->current];
    d->editing = true;
}

void ClientDataSet::post()
{
    if (!d->editing) return;
    d->rows[d->current] = d->buffer;
    d->editing = false;
    emit dataChanged(d->current);
}

void ClientDataSet::cancel()
{
    d->editing = false;
    d->buffer.clear();
}

bool ClientDataSet::isEditing() const { return d->editing; }

ClientDataSet::Bookmark ClientDataSet::bookmark() const { return recNo(); }

void ClientDataSet::gotoBookmark(Bookmark b)
{
    if (!d->active || b < 0 || b >= int(d->rows.size())) throw DatabaseError(QStringLiteral("Bookmark not found"));
    moveTo(b);
}

} // namespace data
