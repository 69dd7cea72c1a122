/*
 * Builds the SQL for the charts and reads their figures: output per day and shift, rejects per
 * product, pay per worker for a month, and one worker's month by day. Each reader covers a
 * half-open period from :first up to :next. Money arrives as text and is turned into Decimal4 so
 * sums stay exact. Statements with grouping sets also return a row with a null day, which the
 * readers take as the period's total. previousPeriod and median are helpers for comparing periods
 * and summarising pay.
 */
#include "charts_store.h"

#include "database.h"
#include "dataset.h"
#include "timesheet_store.h"

#include <QSqlQuery>
#include <algorithm>

namespace {

// The operations of a kind of product, as the reports' "Вид продукции" chooses their rows.
QString kindClause(ProductKind kind)
{
    // Finished products are operations with naimen 0 and blanks have naimen 1; All adds no
    // condition. The clause uses the alias o, so any statement using it must join oper as o.
    switch (kind) {
    case ProductKind::Finished: return QStringLiteral(" and o.naimen=0");
    case ProductKind::Blanks: return QStringLiteral(" and o.naimen=1");
    case ProductKind::All: break;
    }
    return {};
}

// Null or unreadable text counts as zero money.
Decimal4 moneyOf(const QVariant& value) { return Decimal4::fromText(value.toString()).value_or(Decimal4()); }

// `units` (ten-thousandths) divided by `count`, rounded half away from zero to kopecks.
Decimal4 roundedToKopecks(qint64 units, qint64 count)
{
    // Half of the divisor's kopeck step is added to the doubled magnitude before dividing, so
    // halves round away from zero. Example: units 12345 with count 1 give (24690 + 100) / 200 =
    // 123 kopecks, which is 1.23. Units 12350 give 124, and -12350 gives -124.
    const qint64 step = 100 * count;
    const qint64 whole = (units < 0 ? -units : units) * 2 + step;
    const qint64 kopecks = whole / (2 * step);
    return Decimal4::fromUnits((units < 0 ? -kopecks : kopecks) * 100);
}

Params periodParams(const QDate& from, const QDate& to)
{
    return {{QStringLiteral("first"), from}, {QStringLiteral("next"), to}};
}

} // namespace

// A day's money as the timesheets count an entry's (exact), summed per day and shift and for
// the whole period (the last row, without a day), each rounded once. Every entry of the period
// counts, as in the timesheets; a kind of product keeps the entries of its operations.
QString ChartsStore::outputStatement(ProductKind kind)
{
    // oper is joined only when a kind filters, because All's clause is empty and never refers to
    // o.
    return QStringList{
        QStringLiteral("select s.data, s.smena, sum(%1)::numeric(20,2)::text as amount, coalesce(sum(s.time),0) as hours")
            .arg(TimesheetStore::entryEarnings()),
        QStringLiteral("from accounts_dep.smena s%1")
            .arg(kind == ProductKind::All ? QString() : QStringLiteral(" join accounts_dep.oper o on o.id=s.o_id")),
        QStringLiteral("where s.data>=:first and s.data<:next%1").arg(kindClause(kind)),
        QStringLiteral("group by grouping sets ((s.data, s.smena), ())"),
        QStringLiteral("order by s.data nulls last, s.smena")}
        .join(u'\n');
}

// The quantities and rejects of the detailed production report's rows (the same joins), summed
// per product.
QString ChartsStore::rejectsStatement(ProductKind kind)
{
    return QStringList{
        QStringLiteral("select izdel.nom, izdel.marka, sum(smena.kol_vo) as kolvo, sum(smena.brak) as brk"),
        QStringLiteral("from accounts_dep.izdel, accounts_dep.oper o, accounts_dep.smena, accounts_dep.vid_oper"),
        QStringLiteral("where smena.o_id=o.id and smena.i_id=izdel.id and o.vid=vid_oper.id"),
        QStringLiteral("and smena.data<:next and smena.data>=:first%1").arg(kindClause(kind)),
        QStringLiteral("group by izdel.nom, izdel.marka")}
        .join(u'\n');
}

// The worker's lines of the pay statement summed per day (the register's and the works'
// amounts apart), and for the month (the last row) as the statement's subtotals sum them.
QString ChartsStore::workerMonthStatement()
{
    return QStringList{
        QStringLiteral("select x.day, sum(x.piece)::numeric(20,2)::text as piece, sum(x.works)::numeric(20,2)::text as works"),
        QStringLiteral("from (select s.data as day, %1 as piece, null::numeric as works")
            .arg(TimesheetStore::entryEarnings()),
        QStringLiteral("  from accounts_dep.smena s where s.w_id=:worker and s.data>=:first and s.data<:next"),
        QStringLiteral("  union all select f.d_date, null, f.cnt*f.price"),
        QStringLiteral("  from accounts_dep.fatigue f where f.id_p=:worker and f.d_date>=:first and f.d_date<:next) x"),
        QStringLiteral("group by grouping sets ((x.day), ())"),
        QStringLiteral("order by x.day nulls last")}
        .join(u'\n');
}

OutputFigures ChartsStore::output(const QDate& from, const QDate& to, ProductKind kind)
{
    QSqlQuery q = db_->exec(outputStatement(kind), periodParams(from, to), QSql::HighPrecision);
    OutputFigures out;
    while (q.next()) {
        const Decimal4 amount = moneyOf(q.value(2));
        const qint64 hours = q.value(3).toLongLong();
        // The grouping-sets total row has a null day and holds the whole period's amount and
        // hours.
        if (q.value(0).isNull()) {
            out.amount = amount;
            out.hours = hours;
            continue;
        }
        const QDate day = q.value(0).toDate();
        // Rows arrive ordered by day, so a new DayOutput starts whenever the day changes.
        if (out.days.isEmpty() || out.days.last().day != day)
            out.days.push_back(DayOutput{day, {}, {}});
        // Shifts 1..3 and overtime (4); any other number counts as overtime too.
        const int shift = std::clamp(q.value(1).toInt(), 1, 4) - 1;
        // Traced: shift 7 clamps to 4 and fills slot 3, while shift 0 clamps to 1 and fills slot
        // 0.
        out.days.last().amount[shift] += amount;
        out.days.last().hours[shift] += hours;
    }
    return out;
}

RejectsFigures ChartsStore::rejects(const QDate& from, const QDate& to, ProductKind kind)
{
    QSqlQuery q = db_->exec(rejectsStatement(kind), periodParams(from, to));
    QVector<ProductRejects> all;
    while (q.next()) {
        ProductRejects p{q.value(0).toString().trimmed(), q.value(1).toString().trimmed(), q.value(2).toLongLong(),
                         q.value(3).toLongLong()};
        // Products with no quantity are dropped, so every share compared below has a positive
        // denominator.
        if (p.quantity > 0)
            all.push_back(p);
    }
    // The largest share first; of equal shares the larger rejects, then by name.
    std::sort(all.begin(), all.end(), [](const ProductRejects& a, const ProductRejects& b) {
        // a.rejects / a.quantity > b.rejects / b.quantity, without a fraction.
        const __int128 left = __int128(a.rejects) * b.quantity, right = __int128(b.rejects) * a.quantity;
        if (left != right)
            return left > right;
        if (a.rejects != b.rejects)
            return a.rejects > b.rejects;
        return std::tie(a.product, a.group) < std::tie(b.product, b.group);
    });
    RejectsFigures out;
    // Up to kTopProducts products are returned as they are. Beyond that, the rest are summed into
    // one "прочие" row appended last.
    if (all.size() <= RejectsFigures::kTopProducts) {
        out.products = all;
        return out;
    }
    out.products = all.mid(0, RejectsFigures::kTopProducts);
    ProductRejects others{QString(), QStringLiteral("прочие"), 0, 0};
    for (qsizetype i = RejectsFigures::kTopProducts; i < all.size(); ++i) {
        others.quantity += all[i].quantity;
        others.rejects += all[i].rejects;
    }
    out.products.push_back(others);
    return out;
}

PayFigures ChartsStore::pay(TimesheetMonth month)
{
    Dataset timesheet(*db_, QStringLiteral("H_Tabel_all"), TimesheetStore::statement(TimesheetMode::General));
    // High precision keeps f_price as text, so money never passes through floating point.
    timesheet.setNumericalPrecisionPolicy(QSql::HighPrecision);
    TimesheetStore::setMonth(timesheet, TimesheetMode::General, month);
    timesheet.open();
    PayFigures out;
    const int id = timesheet.fieldIndex(QStringLiteral("id")), fio = timesheet.fieldIndex(QStringLiteral("fio")),
              total = timesheet.fieldIndex(QStringLiteral("f_price"));
    qint64 sum = 0;
    for (int rec = 0; rec < timesheet.recordCount(); ++rec) {
        WorkerPay w{timesheet.valueAt(rec, id).toInt(), timesheet.valueAt(rec, fio).toString().trimmed(),
                    moneyOf(timesheet.valueAt(rec, total))};
        sum += w.total.units();
        out.workers.push_back(w);
    }
    timesheet.close();
    // Sorted descending by total; the stable sort keeps equal totals in the timesheet's order.
    std::stable_sort(out.workers.begin(), out.workers.end(),
                     [](const WorkerPay& a, const WorkerPay& b) { return a.total.units() > b.total.units(); });
    if (out.workers.isEmpty())
        return out;
    QVector<Decimal4> totals;
    for (const WorkerPay& w : out.workers)
        totals.push_back(w.total);
    // median receives the totals in descending order, and its middle value is the same in either
    // order.
    out.median = median(totals);
    // Example: totals 1.00 and 2.01 sum to 30100 units over 2 workers, giving (60200 + 200) / 400
    // = 151 kopecks, which is 1.51.
    out.average = roundedToKopecks(sum, out.workers.size());
    return out;
}

WorkerMonthFigures ChartsStore::workerMonth(TimesheetMonth month, int workerId)
{
    Params params = periodParams(month.first(), month.next());
    params.push_back({QStringLiteral("worker"), workerId});
    QSqlQuery q = db_->exec(workerMonthStatement(), params, QSql::HighPrecision);
    WorkerMonthFigures out;
    while (q.next()) {
        const Decimal4 piece = moneyOf(q.value(1)), works = moneyOf(q.value(2));
        // The null-day row holds the month's totals of piece work and works; every other row is a
        // day.
        if (q.value(0).isNull()) {
            out.pieceWork = piece;
            out.works = works;
        } else {
            out.days.push_back({q.value(0).toDate(), piece, works});
        }
    }
    return out;
}

std::pair<QDate, QDate> ChartsStore::previousPeriod(const QDate& from, const QDate& to)
{
    // A period that runs from the first of one month to the first of a later month shifts back by
    // whole months, so two calendar months give the two months before them. Any other period
    // shifts back by its length in days, at least one day. As a result, a period whose end equals
    // or precedes its start gives the single day before it.
    if (from.day() == 1 && to.day() == 1 && to > from) {
        const int months = (to.year() - from.year()) * 12 + to.month() - from.month();
        return {from.addMonths(-months), from};
    }
    const qint64 days = std::max<qint64>(from.daysTo(to), 1);
    return {from.addDays(-days), from};
}

Decimal4 ChartsStore::median(const QVector<Decimal4>& sorted)
{
    if (sorted.isEmpty())
        return {};
    const qsizetype n = sorted.size();
    // An odd count takes the middle element. An even count averages the two middle ones, rounded
    // to kopecks: 1.00 and 1.01 give (40200 + 200) / 400 = 101 kopecks, which is 1.01.
    if (n % 2 == 1)
        return sorted[n / 2];
    return roundedToKopecks(sorted[n / 2 - 1].units() + sorted[n / 2].units(), 2);
}
