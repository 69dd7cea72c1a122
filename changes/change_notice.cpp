/*
 * Builds and reads the JSON notification that copies of the program exchange about a committed
 * write, and derives the same kind of notice from one history row. noticeHead writes every field
 * except "rows" and "keys", which the writing statement appends. parseNotice accepts only an
 * object of version 1 with exactly the ten known fields, and turns it into a ChangeNotice.
 * noticeOfHistoryRow maps a history table name and the row before and after into a notice whose
 * copy is empty. A listener then asks touches, touchesMonth or touchesTimesheetOf whether a notice
 * concerns what it shows.
 */
#include "change_notice.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <limits>
#include <utility>

namespace {

// Written into "v" by noticeHead, and the only value of "v" that parseNotice accepts.
constexpr int kNoticeVersion = 1;

// Every DataKind. named() matches a payload's kind name only against this array, so a kind missing
// here would be refused by parseNotice.
const DataKind kKinds[] = {DataKind::Entry,    DataKind::Works,         DataKind::Norm,  DataKind::Operation,
                           DataKind::Worker,   DataKind::Product,       DataKind::OperationKind,
                           DataKind::Group,    DataKind::Timesheet,     DataKind::Month};
// Every ChangeAction. parseNotice and noticeOfHistoryRow match action text only against these,
// through actionName.
const ChangeAction kActions[] = {ChangeAction::Add,     ChangeAction::Change, ChangeAction::Delete,
                                 ChangeAction::Accept,  ChangeAction::Rebuild, ChangeAction::Repair,
                                 ChangeAction::Close,   ChangeAction::Open};

QString isoDate(const QDate& date) { return date.toString(Qt::ISODate); }

// A date written as yyyy-MM-dd, and nothing else.
std::optional<QDate> dateOf(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    const QDate date = QDate::fromString(text, Qt::ISODate);
    // The length check lets only exactly ten characters through, e.g. "2024-03-13" and not
    // "2024-03-13T10:00", whatever the ISO parser would read from a longer text.
    if (!date.isValid() || text.size() != 10)
        return std::nullopt;
    return date;
}

// A whole number in [low, high], and nothing else.
std::optional<int> wholeOf(const QJsonValue& value, int low, int high)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // A fraction fails the round trip through qint64: 2.0 passes, but 2.5 becomes 2 and is
    // refused. The bounds are inclusive, so wholeOf(v, 1, 1) accepts only 1.
    if (number != double(qint64(number)) || number < low || number > high)
        return std::nullopt;
    return int(number);
}

// Returns the first element whose name equals the JSON string, compared case-sensitively. A
// non-string value or an unknown name gives nullopt.
template <typename T, std::size_t N, typename Name>
std::optional<T> named(const T (&values)[N], Name nameOf, const QJsonValue& value)
{
    for (const T& v : values)
        if (value.isString() && nameOf(v) == value.toString())
            return v;
    return std::nullopt;
}

} // namespace

// The inverse of named(kKinds, kindName, …). The names must stay distinct and equal to what the
// other copies parse; an out-of-range value gives an empty name.
QString kindName(DataKind kind)
{
    switch (kind) {
    case DataKind::Entry: return QStringLiteral("entry");
    case DataKind::Works: return QStringLiteral("works");
    case DataKind::Norm: return QStringLiteral("norm");
    case DataKind::Operation: return QStringLiteral("operation");
    case DataKind::Worker: return QStringLiteral("worker");
    case DataKind::Product: return QStringLiteral("product");
    case DataKind::OperationKind: return QStringLiteral("operation_kind");
    case DataKind::Group: return QStringLiteral("group");
    case DataKind::Timesheet: return QStringLiteral("timesheet");
    case DataKind::Month: return QStringLiteral("month");
    }
    return {};
}

// A notice with neither days nor month touches every date. Otherwise, with month 2024-03-01 it
// touches 2024-03-13; with only days {2024-03-13} it does not touch 2024-03-14.
bool ChangeNotice::touches(const QDate& date) const
{
    if (days.isEmpty() && !month.isValid())
        return true;
    if (days.contains(date))
        return true;
    return month.isValid() && month.year() == date.year() && month.month() == date.month();
}

// Only year and month are compared, so `first` need not actually be day 1. The month is checked
// first, then each day.
bool ChangeNotice::touchesMonth(const QDate& first) const
{
    if (days.isEmpty() && !month.isValid())
        return true;
    if (month.isValid() && month.year() == first.year() && month.month() == first.month())
        return true;
    for (const QDate& day : days)
        if (day.year() == first.year() && day.month() == first.month())
            return true;
    return false;
}

bool ChangeNotice::touchesTimesheetOf(const QDate& first) const
{
    // A worker change affects timesheets of any month. Entry, works, timesheet and month changes
    // affect only the months they touch, and the other kinds affect none.
    switch (kind) {
    case DataKind::Worker: return true;
    case DataKind::Entry:
    case DataKind::Works:
    case DataKind::Timesheet:
    case DataKind::Month: return touchesMonth(first);
    default: return false;
    }
}

QString noticeHead(const QString& copy, const Change& change)
{
    // Invalid days are left out, because parseNotice refuses the whole notice for any day that is
    // not a date.
    QJsonArray days;
    for (const QDate& day : change.days)
        if (day.isValid())
            days.append(isoDate(day));
    // The month is written as null when invalid, which parseNotice reads back as no month. Shift
    // and worker go out as given, with 0 for none; a listener accepts only shift 0..4 and worker 0
    // or more.
    const QJsonObject head{{QStringLiteral("v"), kNoticeVersion},
                           {QStringLiteral("copy"), copy},
                           {QStringLiteral("kind"), kindName(change.kind)},
                           {QStringLiteral("action"), actionName(change.action)},
                           {QStringLiteral("days"), days},
                           {QStringLiteral("month"), change.month.isValid() ? QJsonValue(isoDate(change.month))
                                                                             : QJsonValue(QJsonValue::Null)},
                           {QStringLiteral("shift"), change.shiftNo},
                           {QStringLiteral("worker"), change.workerId}};
    return QString::fromUtf8(QJsonDocument(head).toJson(QJsonDocument::Compact));
}

std::optional<ChangeNotice> parseNotice(const QString& payload, QString* why)
{
    // Stores the reason when `why` is non-null and yields nullopt, so each check below is a single
    // return.
    auto refuse = [why](const QString& reason) -> std::optional<ChangeNotice> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(payload.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return refuse(QStringLiteral("not a JSON object"));
    const QJsonObject o = doc.object();
    static const QSet<QString> fields{QStringLiteral("v"),     QStringLiteral("copy"),  QStringLiteral("kind"),
                                      QStringLiteral("action"), QStringLiteral("days"), QStringLiteral("month"),
                                      QStringLiteral("shift"), QStringLiteral("worker"), QStringLiteral("rows"),
                                      QStringLiteral("keys")};
    // Unknown keys are refused first. Since JSON object keys are unique, a size equal to the set's
    // ten then means every field is present, so noticeHead's output alone, lacking "rows" and
    // "keys", is refused.
    for (auto it = o.begin(); it != o.end(); ++it)
        if (!fields.contains(it.key()))
            return refuse(QStringLiteral("unknown field \"%1\"").arg(it.key()));
    if (o.size() != fields.size())
        return refuse(QStringLiteral("missing fields"));
    // "v" must be exactly 1; the JSON number 1.0 also passes.
    if (wholeOf(o.value(QStringLiteral("v")), kNoticeVersion, kNoticeVersion) == std::nullopt)
        return refuse(QStringLiteral("not version %1").arg(kNoticeVersion));

    ChangeNotice notice;
    const QJsonValue copy = o.value(QStringLiteral("copy"));
    if (!copy.isString() || copy.toString().isEmpty())
        return refuse(QStringLiteral("no sending copy"));
    notice.copy = copy.toString();
    const auto kind = named(kKinds, kindName, o.value(QStringLiteral("kind")));
    const auto action = named(kActions, actionName, o.value(QStringLiteral("action")));
    if (!kind || !action)
        return refuse(QStringLiteral("unknown kind or action"));
    notice.kind = *kind;
    notice.action = *action;
    const QJsonValue days = o.value(QStringLiteral("days"));
    if (!days.isArray())
        return refuse(QStringLiteral("days are not a list"));
    // One malformed day refuses the whole notice. Repeated days are kept as they come.
    for (const QJsonValue& day : days.toArray()) {
        const auto date = dateOf(day);
        if (!date)
            return refuse(QStringLiteral("a day is not a date"));
        notice.days << *date;
    }
    const QJsonValue month = o.value(QStringLiteral("month"));
    // A null month means none. Any other value must be a yyyy-MM-dd first day: "2024-03-01" is
    // accepted and "2024-03-13" is refused.
    if (!month.isNull()) {
        const auto first = dateOf(month);
        if (!first || first->day() != 1)
            return refuse(QStringLiteral("the month is not a month's first day"));
        notice.month = *first;
    }
    // "rows" must be at least 1, so a notice of zero written rows is refused.
    const auto shift = wholeOf(o.value(QStringLiteral("shift")), 0, 4);
    const auto worker = wholeOf(o.value(QStringLiteral("worker")), 0, std::numeric_limits<int>::max());
    const auto rows = wholeOf(o.value(QStringLiteral("rows")), 1, std::numeric_limits<int>::max());
    if (!shift || !worker || !rows)
        return refuse(QStringLiteral("shift, worker or rows out of range"));
    notice.shiftNo = *shift;
    notice.workerId = *worker;
    notice.rows = *rows;
    const QJsonValue keys = o.value(QStringLiteral("keys"));
    // Null keys stand for a write of many rows. Each key object is re-serialized compactly, giving
    // text such as {"id":5}.
    if (!keys.isNull()) {
        if (!keys.isArray())
            return refuse(QStringLiteral("keys are not a list"));
        for (const QJsonValue& key : keys.toArray()) {
            if (!key.isObject())
                return refuse(QStringLiteral("a key is not an object"));
            notice.keys << QString::fromUtf8(QJsonDocument(key.toObject()).toJson(QJsonDocument::Compact));
        }
    }
    return notice;
}

namespace {

// Text that does not parse as a JSON object gives an empty object, which the callers treat as an
// absent row or key.
QJsonObject objectOf(const QString& json) { return QJsonDocument::fromJson(json.toUtf8()).object(); }

// The kind of the data a table of the history (schema-qualified) holds.
std::optional<DataKind> kindOfTable(const QString& table)
{
    static const QList<std::pair<QString, DataKind>> kinds{
        {QStringLiteral("smena"), DataKind::Entry},        {QStringLiteral("fatigue"), DataKind::Works},
        {QStringLiteral("h_tabel"), DataKind::Timesheet},  {QStringLiteral("oper"), DataKind::Operation},
        {QStringLiteral("norm"), DataKind::Norm},          {QStringLiteral("vid_oper"), DataKind::OperationKind},
        {QStringLiteral("person"), DataKind::Worker},      {QStringLiteral("gds_and_srv"), DataKind::Product},
        {QStringLiteral("item"), DataKind::Group},         {QStringLiteral("closed_month"), DataKind::Month}};
    // Takes the text after the last dot; a name without a schema passes unchanged.
    const QString name = table.section(u'.', -1);  // "accounts_dep.smena"
    for (const auto& [tableName, kind] : kinds)
        if (tableName == name)
            return kind;
    return std::nullopt;
}

// The first day of the month of a row's "year" and "month" fields, or an invalid date.
QDate monthOfRow(const QJsonObject& row)
{
    // A missing or out-of-range field gives an invalid date; year 2024 and month 3 give
    // 2024-03-01.
    const auto year = wholeOf(row.value(QStringLiteral("year")), 1, 9999);
    const auto month = wholeOf(row.value(QStringLiteral("month")), 1, 12);
    return year && month ? QDate(*year, *month, 1) : QDate();
}

} // namespace

std::optional<ChangeNotice> noticeOfHistoryRow(const QString& table, const QString& action, const QString& rowKey,
                                               const QString& oldRow, const QString& newRow)
{
    const std::optional<DataKind> kind = kindOfTable(table);
    // An unknown table or action text means the row belongs to no window, hence nullopt.
    const auto act = named(kActions, actionName, QJsonValue(action));
    if (!kind || !act)
        return std::nullopt;
    ChangeNotice notice;
    notice.kind = *kind;
    notice.action = *act;
    notice.rows = 1;
    const QJsonObject key = objectOf(rowKey);
    // An empty or unparseable key leaves keys empty.
    if (!key.isEmpty())
        notice.keys << QString::fromUtf8(QJsonDocument(key).toJson(QJsonDocument::Compact));
    // The day field of the table's rows, and its worker's.
    const QString dayField = *kind == DataKind::Entry ? QStringLiteral("data")
                             : *kind == DataKind::Works ? QStringLiteral("d_date")
                                                        : QString();
    // Read only for entries, works and timesheets.
    const QString workerField = *kind == DataKind::Works ? QStringLiteral("id_p") : QStringLiteral("w_id");
    bool first = true;
    // An insert has only a new row and a delete only an old one; the old row is read before the
    // new.
    for (const QJsonObject& row : {objectOf(oldRow), objectOf(newRow)}) {
        if (row.isEmpty())
            continue;
        // True only for the first non-empty row, whichever of the two that is.
        const bool firstRow = std::exchange(first, false);
        // A day already listed is not repeated, so a change that keeps its day names it once and
        // one that moves the date names both days.
        if (const auto day = dateOf(row.value(dayField)); !dayField.isEmpty() && day && !notice.days.contains(*day))
            notice.days << *day;
        if (*kind == DataKind::Entry) {
            // An entry moved to another shift names none: both shifts' lists are concerned.
            const int shift = wholeOf(row.value(QStringLiteral("smena")), 0, 4).value_or(0);
            // Example: smena 1 before and 2 after gives 0; 1 before and 1 after gives 1. A missing
            // or out-of-range smena counts as 0.
            notice.shiftNo = firstRow || notice.shiftNo == shift ? shift : 0;
        }
        if (*kind == DataKind::Entry || *kind == DataKind::Works || *kind == DataKind::Timesheet)
            notice.workerId = wholeOf(row.value(workerField), 0, std::numeric_limits<int>::max()).value_or(notice.workerId);
        if (*kind == DataKind::Timesheet)
            notice.month = monthOfRow(row);
    }
    // A closed-month row's month comes from its key's year and month fields.
    if (*kind == DataKind::Month)
        notice.month = monthOfRow(key);
    return notice;
}
