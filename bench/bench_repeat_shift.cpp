// "Повторить смену" of 60 entries as the register's dialog writes them (checked, priced, the
// history and the day cells written, one transaction under the entries' locks) against the same
// rows written by one plain insert statement. Each run writes into a day of its own after the
// generated history, so that nothing is skipped.
#include "bench_data.h"
#include "bench_support.h"
#include "data_module.h"
#include "decimal4.h"
#include "repeat_shift_store.h"

#include <QSet>
#include <QSqlQuery>

namespace bench {

namespace {

constexpr int kEntries = 60;

// The first 60 entries of the measured day's first shift, priced anew for a working day's first
// shift as the dialog prices them (from their operation's lowest norm price).
QVector<EntryValues> sourceEntries(Database& db)
{
    QSqlQuery q = db.exec(RepeatShiftStore::sourceStatement(),
                          {{QStringLiteral("data"), data::workingDay(0)}, {QStringLiteral("smena"), 1}});
    QVector<EntryValues> entries;
    QSet<QString> keys;  // one entry of a key: none of them is skipped
    while (q.next() && entries.size() < kEntries) {
        const Row row = Row::fromQuery(q);
        const QString key = QStringList{row[QStringLiteral("w_id")].asString(), row[QStringLiteral("o_id")].asString(),
                                        row[QStringLiteral("i_id")].asString(), row[QStringLiteral("color")].asString()}
                                .join(u':');
        if (keys.contains(key))
            continue;
        keys.insert(key);
        EntryValues e;
        e.workerId = row[QStringLiteral("w_id")].asInteger();
        e.operationId = row[QStringLiteral("o_id")].asInteger();
        e.productId = row[QStringLiteral("i_id")].asInteger();
        e.colour = row[QStringLiteral("color")].asInteger();
        e.quantity = row[QStringLiteral("kol_vo")].asInteger();
        e.rejects = row[QStringLiteral("brak")].asInteger();
        e.hours = row[QStringLiteral("time")].asInteger();
        e.shiftNo = 1;
        const auto base = Decimal4::fromText(row[QStringLiteral("base")].asString());
        const auto price = base ? entryPrice(*base, false, 1) : std::nullopt;
        if (!price)
            throw std::runtime_error("an operation of the source has no norm price");
        e.price = *price;
        entries << e;
    }
    if (entries.size() < kEntries)
        throw std::runtime_error("the measured day's first shift has fewer than 60 entries");
    return entries;
}

QVector<EntryValues> on(QVector<EntryValues> entries, const QDate& date)
{
    for (EntryValues& e : entries)
        e.date = date;
    return entries;
}

// The same rows in one insert statement: no locks, no checks, no history, no day cells.
void plainInsert(Database& db, const QVector<EntryValues>& entries)
{
    QStringList rows;
    Params params{{QStringLiteral("vvod"), QDate::currentDate()}};
    for (int n = 0; n < entries.size(); ++n) {
        const EntryValues& e = entries[n];
        const QString s = QString::number(n);
        params += Params{{QStringLiteral("w") + s, e.workerId},   {QStringLiteral("i") + s, e.productId},
                         {QStringLiteral("o") + s, e.operationId}, {QStringLiteral("c") + s, e.price.toString()},
                         {QStringLiteral("q") + s, e.quantity},    {QStringLiteral("b") + s, e.rejects},
                         {QStringLiteral("d") + s, e.date},        {QStringLiteral("k") + s, e.colour},
                         {QStringLiteral("t") + s, e.hours}};
        rows << QStringLiteral("('no', :w%1, :i%1, :o%1, :c%1::numeric, :q%1, :b%1, :d%1, 1, :k%1, :t%1, :vvod, "
                               "0, 0, 0, 0, 0, 0)")
                    .arg(n);
    }
    db.exec(QStringLiteral("insert into accounts_dep.smena(ok, w_id, i_id, o_id, cena, kol_vo, brak, data, smena, "
                           "color, time, vvod, prize, id_doc, id_doc_item, f_gds_qty_use, id_gds_use, id_cons_use) "
                           "values %1")
                .arg(rows.join(QStringLiteral(", "))),
            params);
}

// The rows written on `date`, but their ids and date, in the order of their key.
QString writtenOn(Database& db, const QDate& date)
{
    return rowsText(db,
                    QStringLiteral("select w_id, i_id, o_id, cena, kol_vo, brak, smena, color, time, ok, vvod, prize, "
                                   "id_doc, id_doc_item, f_gds_qty_use, id_gds_use, id_cons_use from accounts_dep.smena "
                                   "where data = :d order by w_id, o_id, i_id, color"),
                    {{QStringLiteral("d"), date}});
}

} // namespace

void repeatShiftMeasure(Context& c)
{
    Database& db = c.dm().db;
    Measure repeat;
    repeat.group = QStringLiteral("register");
    repeat.name = QStringLiteral("repeat a shift of 60 entries");
    repeat.limit = QStringLiteral("the same rows by one plain insert; ≤ 1 s");
    repeat.rows = kEntries;
    repeat.runs = 15;
    QVector<EntryValues> source;
    const QDate firstDay = data::historyEnd().addDays(1);
    QDate nextDay = firstDay;
    auto take = [&] {
        const QDate day = nextDay;
        nextDay = nextDay.addDays(1);
        return day;
    };
    auto programWrite = [&](const QDate& day) {
        QVector<int> skipped;
        const Outcome written = RepeatShiftStore(db).write(on(source, day), &skipped);
        if (!written || !skipped.isEmpty())
            throw std::runtime_error(qPrintable(QStringLiteral("the repeat wrote %1 of 60 entries: %2")
                                                    .arg(kEntries - skipped.size())
                                                    .arg(written.refusal())));
    };
    repeat.setup = [&] {
        source = sourceEntries(db);
        repeat.traced = &db;
    };
    repeat.check = [&]() -> QString {
        const QDate mine = take(), theirs = take();
        programWrite(mine);
        plainInsert(db, on(source, theirs));
        const QString program = writtenOn(db, mine), reference = writtenOn(db, theirs);
        if (program != reference)
            return QStringLiteral("the program and the limit wrote different rows: %1 against %2").arg(program, reference);
        return {};
    };
    repeat.program = [&](int) { programWrite(take()); };
    repeat.reference = [&](int) { plainInsert(db, on(source, take())); };
    repeat.teardown = [&] {
        db.execute(QStringLiteral("delete from accounts_dep.smena where data >= :d"), {{QStringLiteral("d"), firstDay}});
    };
    c.runner.run(repeat);
}

} // namespace bench
