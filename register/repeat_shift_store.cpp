/*
 * Reads a shift's entries as the source for repeating them, and writes a batch of new entries in
 * one transaction. write first checks the login's right and every entry. Then it locks months,
 * norms, entry keys and timesheet rows in sorted order and checks each operation as stored. Next
 * it inserts all entries in a single statement that keeps only the first entry of each key and
 * skips any key already stored. The returned rows then set the workers' day cells, and after
 * commit the entries that were not written are reported by index.
 */
#include "repeat_shift_store.h"

#include "change_seam.h"
#include "database.h"
#include "lock_keys.h"
#include "timesheet_cell.h"

#include <QSet>
#include <QStringList>

// The operation's lowest norm price is cast to text so the caller can read it exactly; it is null
// when the operation has no norm. The left join keeps entries whose worker is not found, with a
// null fio.
QString RepeatShiftStore::sourceStatement()
{
    return QStringLiteral(
        "select s.id, s.w_id, s.i_id, s.o_id, s.color, s.kol_vo, s.brak, s.time, p.fio, i.marka, v.vid, o.naimen, "
        "(select min(n.price) from accounts_dep.norm n where n.o_id = s.o_id)::numeric::text as base "
        "from accounts_dep.smena s join accounts_dep.oper o on o.id = s.o_id "
        "join accounts_dep.vid_oper v on v.id = o.vid join accounts_dep.izdel i on i.id = s.i_id "
        "left join accounts_dep.person p on p.id = s.w_id "
        "where s.data = :data and s.smena = :smena order by p.fio, s.id");
}

// max over no rows gives null, which converts to an invalid QDate. Only dates strictly before
// `before` count.
QDate RepeatShiftStore::lastDateWithEntries(const QDate& before, int shiftNo)
{
    return db_
        .scalar(QStringLiteral("select max(data) from accounts_dep.smena where smena = :smena and data < :before"),
                {{QStringLiteral("smena"), shiftNo}, {QStringLiteral("before"), before}})
        .toDate();
}

namespace {

// One row of the insert's list of values, its parameters numbered by `n`.
QString valuesRow(int n, const EntryValues& e, Params& params)
{
    // Each entry gets its own parameter names by suffix: n = 2 gives :w2, :i2 and so on up to :t2.
    // Its index n is the first value, which the insert uses to keep the earliest of equal keys.
    // The casts give the values list its column types, and the price travels as text.
    const QString s = QString::number(n);
    params += Params{{QStringLiteral("w") + s, e.workerId},   {QStringLiteral("i") + s, e.productId},
                     {QStringLiteral("o") + s, e.operationId}, {QStringLiteral("c") + s, e.price.toString()},
                     {QStringLiteral("q") + s, e.quantity},    {QStringLiteral("b") + s, e.rejects},
                     {QStringLiteral("d") + s, e.date},        {QStringLiteral("s") + s, e.shiftNo},
                     {QStringLiteral("k") + s, e.colour},      {QStringLiteral("t") + s, e.hours}};
    return QStringLiteral("(%1, :w%1::int, :i%1::int, :o%1::int, :c%1::numeric, :q%1::int, :b%1::int, :d%1::date, "
                          ":s%1::int, :k%1::int, :t%1::int)")
        .arg(n);
}

} // namespace

Outcome RepeatShiftStore::write(const QVector<EntryValues>& entries, QVector<int>* skipped)
{
    // Cleared first, so after any refusal or failure the caller sees no skipped indexes.
    skipped->clear();
    if (Outcome allowed = db_.permits(Command::AddEntry); !allowed)
        return allowed;
    // Every entry is checked before the transaction, so one wrong entry refuses the whole batch
    // and nothing is written.
    for (const EntryValues& e : entries)
        if (const auto fault = entryFault(e))
            return Outcome::refused(fault->message);
    // An empty batch is done without opening a transaction or taking locks.
    if (entries.isEmpty())
        return Outcome::done();
    QList<QDate> dates;
    QList<int> operations;
    QStringList entryKeys, rows, values, norms;
    Params params{{QStringLiteral("vvod"), QDate::currentDate()}};
    for (int n = 0; n < entries.size(); ++n) {
        const EntryValues& e = entries[n];
        dates << e.date;
        operations << e.operationId;
        norms << lock_keys::norms(e.operationId);
        entryKeys << lock_keys::entry(e.workerId, e.operationId, e.productId, e.date, e.shiftNo, e.colour);
        rows << lock_keys::timesheetRow(e.workerId, e.shiftNo, e.date.month(), e.date.year());
        values << valuesRow(n, e, params);
    }
    // The sorted, deduplicated copies keep the lock order fixed and take each key once. entryKeys
    // itself stays in entry order because the loop at the end indexes it by n.
    QStringList keys = entryKeys;
    keys.sort();
    keys.removeDuplicates();
    rows.sort();
    rows.removeDuplicates();
    norms.sort();
    norms.removeDuplicates();
    Transaction tx(db_);
    // Locks in one order everywhere (lock_keys.h): the months and the operations' norms (shared),
    // the entries' keys, the rows.
    db_.lockKeys(lock_keys::timesheetMonths(dates) + norms, keys + rows);
    // Every entry's operation as stored, read in one statement: the whole repeat is refused when
    // one of them no longer fits its entry.
    const QHash<int, StoredOperation> stored = lockStoredOperations(db_, operations);
    // A missing operation, or one that no longer fits its entry, refuses the batch; returning
    // before tx.commit writes nothing.
    for (const EntryValues& e : entries) {
        const auto found = stored.constFind(e.operationId);
        if (const auto fault = operationFault(e, found == stored.constEnd() ? nullptr : &*found))
            return Outcome::refused(*fault);
    }
    // Through the change seam: a history row for each entry written, a closed month refused.
    Change change{.kind = DataKind::Entry,
                  .action = ChangeAction::Add,
                  .table = QStringLiteral("accounts_dep.smena"),
                  .command = QStringLiteral("Повторить смену"),
                  .days = {entries.first().date},
                  .shiftNo = entries.first().shiftNo};
    Write write;
    write.params = params;
    write.rows =
        QStringLiteral("insert into accounts_dep.smena as t(ok, w_id, i_id, o_id, cena, kol_vo, brak, data, smena, "
                       "color, time, vvod, prize, id_doc, id_doc_item, f_gds_qty_use, id_gds_use, id_cons_use) "
                       "select 'no', v.w_id, v.i_id, v.o_id, v.cena, v.kol_vo, v.brak, v.data, v.smena, v.color, "
                       "v.time, :vvod, 0, 0, 0, 0, 0, 0 from ("
                       // The first of the list's entries of one key.
                       "select distinct on (w_id, o_id, i_id, data, smena, color) * from (values %1) "
                       "v(n, w_id, i_id, o_id, cena, kol_vo, brak, data, smena, color, time) "
                       "order by w_id, o_id, i_id, data, smena, color, n) v "
                       "where not exists (select 1 from accounts_dep.smena other where other.w_id=v.w_id and "
                       "other.o_id=v.o_id and other.i_id=v.i_id and other.data=v.data and other.smena=v.smena and "
                       "other.color=v.color) returning %2, t.w_id, t.o_id, t.i_id, t.smena, t.data, t.color")
            .arg(values.join(QStringLiteral(", ")), rowWrite::added(QStringLiteral("t")));
    write.readBack = QStringLiteral("changed.w_id, changed.o_id, changed.i_id, changed.smena, changed.data, changed.color");
    QVector<Row> written;
    // The rows the insert returned come back in `written`. A refused or failed change returns
    // here, before commit.
    if (Outcome applied = applyChange(db_, change, write, &written); !applied)
        return applied;
    struct Cell {
        int worker, shift;
        QDate date;
    };
    QVector<Cell> cells;
    // A worker with several entries on one date and shift has a single day cell, so cells are
    // deduplicated by a worker:shift:ISO-date key.
    QSet<QString> seen, writtenKeys;
    for (const Row& row : written) {
        writtenKeys.insert(lock_keys::entry(row[QStringLiteral("w_id")].asInteger(), row[QStringLiteral("o_id")].asInteger(),
                                            row[QStringLiteral("i_id")].asInteger(), row[QStringLiteral("data")].asDate(),
                                            row[QStringLiteral("smena")].asInteger(),
                                            row[QStringLiteral("color")].asInteger()));
        const Cell cell{row[QStringLiteral("w_id")].asInteger(), row[QStringLiteral("smena")].asInteger(),
                        row[QStringLiteral("data")].asDate()};
        const QString key =
            QStringLiteral("%1:%2:%3").arg(cell.worker).arg(cell.shift).arg(cell.date.toString(Qt::ISODate));
        if (!seen.contains(key)) {
            seen.insert(key);
            cells.push_back(cell);
        }
    }
    // Each distinct cell is updated once, and the first failure returns before commit.
    for (const Cell& cell : cells)
        if (Outcome updated = updateDayCell(db_, cell.worker, cell.shift, cell.date, true); !updated)
            return updated;
    tx.commit();
    // Each written key is the first entry of that key; the others were skipped.
    for (int n = 0; n < entries.size(); ++n)
        if (!writtenKeys.remove(entryKeys[n]))
            skipped->push_back(n);
    return Outcome::done();
}
