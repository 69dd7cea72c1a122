#include "month_rebuild.h"

#include "change_seam.h"
#include "lock_keys.h"

#include <QStringList>

namespace {

// The day cells of the month's rows: the source's hours summed per key and day first (one
// day number per record), then spread over d1..d31 per key, which costs a fraction of summing
// every record into 31 filtered sums.
QString daySums() { return eachDayColumn(QStringLiteral("sum(x.hours) filter (where x.day=%1) as d%1"), QStringLiteral(",\n ")); }

// The month's rows of a family as its source makes them, every column of the monthly table but
// the id, month and year: `keys` the family's key columns, `source` their expressions over the
// source `from` (a table aliased with its filter), `constants` the other key columns' values
// ("0 as smena"), `hours` and `date` the source's hours and date columns.
QString sourceRows(const QString& keys, const QString& source, const QString& constants, const QString& from,
                   const QString& hours, const QString& date)
{
    QStringList positions;  // the keys and the day, by their places in the inner select list
    for (int i = 1; i <= keys.count(u',') + 2; ++i)
        positions << QString::number(i);
    return QStringLiteral("select %1, %2,\n %3\n"
                          "from (select %4, extract(day from %5)::integer as day, sum(%6) as hours\n"
                          "      from %7\n"
                          "      group by %8) x\n"
                          "group by %1")
        .arg(keys, constants, daySums(), source, date, hours, from, positions.join(QStringLiteral(", ")));
}

const QString kRowColumns = QStringLiteral("w_id, smena, i_type, i_night");

// In the rebuild's one statement the rows are deleted (the CTE "before") before the first new row
// goes in: the gate reads that CTE, which runs the delete to its end.
const QString kAlone = QStringLiteral("true");
const QString kAfterDelete = QStringLiteral("(select count(*) from before) >= 0");

// The insert of the month's rows from `rows` (sourceRows), with `gate` a condition without
// columns that must hold before the first row is inserted.
QString insertStatement(const QString& rows, const QString& gate, const QString& unless = QStringLiteral("true"))
{
    return QStringLiteral("insert into accounts_dep.h_tabel(%1, month, year, %2)\n"
                          "select %1, :month, :year, %2 from (%3) t where %4 and %5")
        .arg(kRowColumns, eachDayColumn(QStringLiteral("d%1")), rows, gate, unless);
}

// The stored row h and the computed row t are the same: the same key and the same day cells.
QString sameRow()
{
    return QStringLiteral("t.w_id=h.w_id and t.smena=h.smena and t.i_type=h.i_type and t.i_night=h.i_night"
                          " and (%1) is not distinct from (%2)")
        .arg(eachDayColumn(QStringLiteral("t.d%1")), eachDayColumn(QStringLiteral("h.d%1")));
}

// The rebuild as one statement's CTEs that write only what differs: the month's computed rows
// ("target"), the stored rows of the family that no computed row equals deleted ("before"), and
// the computed rows that no stored row equals inserted after that delete ("after"). A month whose
// cells are right writes nothing, and its history holds only the rows that changed.
QString rewrite(const QString& family, const QString& rows)
{
    const QString stored = QStringLiteral("accounts_dep.h_tabel h where h.month=:month and h.year=:year");
    return QStringLiteral("target as materialized (%1),\n"
                          "before as (delete from %2 and %3 and not exists (select 1 from target t where %4) returning h.id),\n"
                          "after as (%5 returning id)")
        .arg(rows, stored, family, sameRow(),
             insertStatement(QStringLiteral("select * from target"), kAfterDelete,
                             QStringLiteral("not exists (select 1 from %1 and %2)").arg(stored, sameRow())));
}

// A large plant's month of register records (200,000 and more) does not sort within the
// server's default working memory; a sort that spills to disk grows faster than the month.
const QString kSortMemory = QStringLiteral("select set_config('work_mem', '32MB', true)");

RebuildStatements statementsOf(const QString& family, const QString& rows)
{
    return {kSortMemory,
            QStringLiteral("delete from accounts_dep.h_tabel where %1 and month=:month and year=:year").arg(family),
            insertStatement(rows, kAlone), rewrite(QStringLiteral("h.") + family, rows)};
}

RebuildStatements works()
{
    return statementsOf(QStringLiteral("smena=0"),
                        sourceRows(QStringLiteral("i_type, w_id, i_night"),
                                   QStringLiteral("f.id_o as i_type, f.id_p as w_id, f.i_night"),
                                   QStringLiteral("0 as smena"),
                                   QStringLiteral("accounts_dep.fatigue f where f.d_date>=:first and f.d_date<:next"),
                                   QStringLiteral("f.cnt"), QStringLiteral("f.d_date")));
}

RebuildStatements pieceWork()
{
    // Register entries of no shift (0 or none) belong to no piece-work row.
    return statementsOf(QStringLiteral("smena>0"),
                        sourceRows(QStringLiteral("smena, w_id"), QStringLiteral("s.smena, s.w_id"),
                                   QStringLiteral("0 as i_type, 0 as i_night"),
                                   QStringLiteral("accounts_dep.smena s where s.data>=:first and s.data<:next and s.smena>0"),
                                   QStringLiteral("s.time"), QStringLiteral("s.data")));
}

} // namespace

const RebuildStatements& rebuildStatements(MonthRows rows)
{
    static const RebuildStatements worksRows = works();
    static const RebuildStatements pieceWorkRows = pieceWork();
    return rows == MonthRows::Works ? worksRows : pieceWorkRows;
}

Params rebuildParams(TimesheetMonth month)
{
    return {{QStringLiteral("month"), month.month},
            {QStringLiteral("year"), month.year},
            {QStringLiteral("first"), month.first()},
            {QStringLiteral("next"), month.next()}};
}

Write monthRowsWrite(const QString& key, const QString& with, const Params& params)
{
    return {.rows = QStringLiteral("select %1 as row_key").arg(key), .params = params, .with = with, .monthKey = key};
}

Outcome rebuildMonth(Database& db, MonthRows rows, TimesheetMonth month)
{
    if (Outcome allowed = db.permits(Command::RebuildTimesheet); !allowed)
        return allowed;
    const RebuildStatements& statements = rebuildStatements(rows);
    Transaction tx(db);
    db.lockKey(lock_keys::timesheetMonth(month.month, month.year));
    db.exec(statements.memory);
    // One statement writes the month's rows that differ; the history keeps them as one row.
    Change change{.kind = DataKind::Timesheet,
                  .action = ChangeAction::Rebuild,
                  .table = QStringLiteral("accounts_dep.h_tabel"),
                  .month = month.first(),
                  .command = QStringLiteral("Перестроение табеля ") + month.first().toString(QStringLiteral("MM.yyyy"))};
    const QString key = QStringLiteral("jsonb_build_object('year', :year, 'month', :month, 'rows', '%1')")
                            .arg(rows == MonthRows::Works ? QStringLiteral("works") : QStringLiteral("piece-work"));
    if (Outcome applied = applyChange(db, change, monthRowsWrite(key, statements.rewrite, rebuildParams(month)));
        !applied)
        return applied;
    tx.commit();
    return Outcome::done();
}
