#include "entry_store.h"

#include "database.h"
#include "date_range.h"
#include "entry_input.h"
#include "lock_keys.h"
#include "operations_list.h"
#include "timesheet_cell.h"

#include <QStringList>

const QString kEntryChangedMeanwhile =
    QStringLiteral("Позиция изменена или удалена другим пользователем. Список перечитан.");

namespace {

const QString kDuplicate = QStringLiteral("Позиция с такими параметрами уже заведена!");

// The columns an add or a change writes, each bound as the parameter of its name. A change
// leaves the acceptance mark alone; an add starts it at "no".
Params columnValues(const EntryValues& e)
{
    return {{QStringLiteral("w_id"), e.workerId},
            {QStringLiteral("i_id"), e.productId},
            {QStringLiteral("o_id"), e.operationId},
            // As exact decimal text: the database converts it, no binary fraction on the way.
            {QStringLiteral("cena"), e.price.toString()},
            {QStringLiteral("kol_vo"), e.quantity},
            {QStringLiteral("brak"), e.rejects},
            {QStringLiteral("data"), e.date},
            {QStringLiteral("smena"), e.shiftNo},
            {QStringLiteral("color"), e.colour},
            {QStringLiteral("time"), e.hours},
            {QStringLiteral("vvod"), QDate::currentDate()},
            {QStringLiteral("prize"), 0},
            {QStringLiteral("id_doc"), 0},
            {QStringLiteral("id_doc_item"), 0},
            {QStringLiteral("f_gds_qty_use"), 0},
            {QStringLiteral("id_gds_use"), 0},
            {QStringLiteral("id_cons_use"), 0}};
}

QStringList names(const Params& params)
{
    QStringList out;
    for (const auto& p : params)
        out << p.first;
    return out;
}

// No other entry (but :id) has the entry's key: worker, operation, product, date, shift, colour.
const QString kNoDuplicate = QStringLiteral(
    "not exists (select 1 from accounts_dep.smena other where other.w_id=:w_id and other.o_id=:o_id "
    "and other.i_id=:i_id and other.data=:data and other.smena=:smena and other.color=:color and other.id<>:id)");

} // namespace

const QStringList& entryFields()
{
    static const QStringList fields{QStringLiteral("w_id"),   QStringLiteral("i_id"), QStringLiteral("o_id"),
                                    QStringLiteral("cena"),   QStringLiteral("kol_vo"), QStringLiteral("brak"),
                                    QStringLiteral("data"),   QStringLiteral("smena"), QStringLiteral("color"),
                                    QStringLiteral("time"),   QStringLiteral("ok")};
    return fields;
}

// The stored entry of `id`, locked until the transaction ends; nullopt when it is gone.
static std::optional<Row> lockStoredEntry(Database& db, int id)
{
    return firstRow(db,
                    QStringLiteral("select %1 from accounts_dep.smena where id=:id for update")
                        .arg(entryFields().join(QStringLiteral(", "))),
                    {{QStringLiteral("id"), id}});
}

Change entryChange(ChangeAction action, const QDate& date, int shiftNo, int workerId)
{
    return {.kind = DataKind::Entry,
            .action = action,
            .table = QStringLiteral("accounts_dep.smena"),
            .days = {date},
            .shiftNo = shiftNo,
            .workerId = workerId};
}

std::optional<EntryFault> entryFault(const EntryValues& e)
{
    const QString incomplete = QStringLiteral("Все поля должны быть заполнены!");
    if (e.workerId <= 0)
        return EntryFault{EntryField::Worker, incomplete};
    if (e.operationId <= 0 || e.productId <= 0)
        return EntryFault{EntryField::Operation, incomplete};
    if (!e.date.isValid())
        return EntryFault{EntryField::Date, incomplete};
    if (!dates::inRange(e.date))
        return EntryFault{EntryField::Date, dates::outOfRangeMessage()};
    if (e.shiftNo < 1 || e.shiftNo > 4)
        return EntryFault{EntryField::Shift, QStringLiteral("Смена должна быть от 1 до 4.")};
    if (e.quantity < 0)
        return EntryFault{EntryField::Quantity, QStringLiteral("Количество не может быть отрицательным.")};
    if (e.rejects < 0)
        return EntryFault{EntryField::Rejects, QStringLiteral("Брак не может быть отрицательным.")};
    if (e.rejects > e.quantity)
        return EntryFault{EntryField::Rejects, QStringLiteral("Брак не может быть больше количества.")};
    if (e.hours < 0 || e.hours > 24)
        return EntryFault{EntryField::Hours, QStringLiteral("Время должно быть от 0 до 24 часов.")};
    if (e.colour < 0)
        return EntryFault{EntryField::Colour, QStringLiteral("Цвет не может быть отрицательным.")};
    if (e.price.isNegative())
        return EntryFault{EntryField::Price, QStringLiteral("Цена не может быть отрицательной.")};
    return std::nullopt;
}

QHash<int, StoredOperation> lockStoredOperations(Database& db, const QList<int>& ids)
{
    QStringList list;
    for (int id : ids)
        list << QString::number(id);
    // The lowest price as the operations list reads it (a numeric the driver hands over as a
    // double), so that the store prices exactly as the list's choice did. The mark and the kind
    // by scalar subqueries: a statement planned at every save, and so planned in half the time
    // of the same joins.
    // A database with the roles' functions locks them itself (a foreman may not lock rows of the
    // operations); its function runs the same statement.
    QSqlQuery q = db.exec(
        db.ownSchema().writesThroughFunctions
            ? QStringLiteral("select * from tabel.lock_operations(:ids::int[])")
            : QStringLiteral("select o.id, o.i_id, coalesce((select marka from accounts_dep.izdel where id = o.i_id), '') "
                             "|| '; ' || coalesce((select vid from accounts_dep.vid_oper where id = o.vid), ''), n.norms, "
                             "n.lowest::numeric "
                             "from accounts_dep.oper o, lateral (select count(*) as norms, min(price) as lowest from "
                             "(select price from accounts_dep.norm where o_id = o.id for share) locked) n "
                             "where o.id = any(:ids::int[]) for share of o"),
        {{QStringLiteral("ids"), QStringLiteral("{%1}").arg(list.join(u','))}});
    QHash<int, StoredOperation> out;
    while (q.next()) {
        StoredOperation op;
        op.productId = q.value(1).toInt();
        op.text = q.value(2).toString();
        op.hasNorms = q.value(3).toLongLong() > 0;
        if (op.hasNorms && !q.value(4).isNull())
            op.lowestPrice = Decimal4::fromDouble(q.value(4).toDouble());
        out.insert(q.value(0).toInt(), op);
    }
    return out;
}

std::optional<QString> operationFault(const EntryValues& entry, const StoredOperation* stored, const Pricing& pricing)
{
    if (!stored)
        return QStringLiteral("Такой операции нет в справочнике. Выберите операцию заново.");
    if (stored->productId != entry.productId || !stored->hasNorms)
        return QStringLiteral("Операция не относится к изделию позиции: для этой пары нет нормативов.");
    if (entry.colour != 0 && !isPaintOperation(stored->text))
        return QStringLiteral("Цвет указывается только для операции покраски.");
    if (!pricing.fromNorm)
        return std::nullopt;
    const std::optional<Decimal4> price =
        stored->lowestPrice ? entryPrice(*stored->lowestPrice, pricing.dayOff, entry.shiftNo) : std::nullopt;
    if (!price || price->isNegative())
        return kOperationPriceOutOfRange;
    if (!(*price == entry.price))
        return QStringLiteral("Норматив операции изменился: цена теперь %1 (была %2). Позиция не записана; "
                              "проверьте цену и запишите снова.")
            .arg(price->toDisplayString(), entry.price.toDisplayString());
    return std::nullopt;
}

// The entry a change writes has the operation, product and colour of the stored entry `left`.
static bool keepsItsOperation(const Row& left, const EntryValues& entry)
{
    return !left.isEmpty() && left[QStringLiteral("o_id")].asInteger() == entry.operationId
        && left[QStringLiteral("i_id")].asInteger() == entry.productId
        && left[QStringLiteral("color")].asInteger() == entry.colour;
}

Outcome EntryStore::admit(Command command, const EntryValues& entry) const
{
    if (Outcome allowed = db_.permits(command); !allowed)
        return allowed;
    if (const auto fault = entryFault(entry))
        return Outcome::refused(fault->message);
    return Outcome::done();
}

std::optional<Row> lockShownEntry(Database& db, const Row& shown)
{
    std::optional<Row> stored = lockStoredEntry(db, shown[QStringLiteral("id")].asInteger());
    if (!stored || !stored->sameAs(shown, entryFields()))
        return std::nullopt;
    return stored;
}

Outcome EntryStore::lockAndCheck(const EntryValues& entry, const Pricing& pricing, const QList<QDate>& otherDates,
                                 const QStringList& otherCells, const Row& left)
{
    QStringList cells = otherCells;
    cells << lock_keys::timesheetRow(entry.workerId, entry.shiftNo, entry.date.month(), entry.date.year());
    cells.sort();
    cells.removeDuplicates();
    // Locks in one order everywhere (lock_keys.h): the months and the operation's norms (shared),
    // the entry's key, the timesheet rows.
    db_.lockKeys(lock_keys::timesheetMonths(QList<QDate>{entry.date} + otherDates)
                     << lock_keys::norms(entry.operationId),
                 QStringList{lock_keys::entry(entry.workerId, entry.operationId, entry.productId, entry.date,
                                              entry.shiftNo, entry.colour)}
                     + cells);
    // A change that keeps the stored operation, product and colour (and its stored price) is not
    // checked against the reference books again: the entry may predate a norm's removal.
    if (!pricing.fromNorm && keepsItsOperation(left, entry))
        return Outcome::done();
    const QHash<int, StoredOperation> stored = lockStoredOperations(db_, {entry.operationId});
    const auto found = stored.constFind(entry.operationId);
    if (const auto fault = operationFault(entry, found == stored.constEnd() ? nullptr : &*found, pricing))
        return Outcome::refused(*fault);
    return Outcome::done();
}

Outcome EntryStore::add(const EntryValues& entry, const Pricing& pricing, int* entryId)
{
    if (Outcome admitted = admit(Command::AddEntry, entry); !admitted)
        return admitted;
    Transaction tx(db_);
    if (Outcome checked = lockAndCheck(entry, pricing, {}, {}); !checked)
        return checked;
    if (Outcome written = write(entry, 0, {}, entryId); !written)
        return written;
    if (Outcome cell = updateDayCell(db_, entry.workerId, entry.shiftNo, entry.date, true); !cell)
        return cell;
    tx.commit();
    return Outcome::done();
}

Outcome EntryStore::change(const Row& shown, const EntryValues& entry, const Pricing& pricing)
{
    if (Outcome admitted = admit(Command::ChangeEntry, entry); !admitted)
        return admitted;
    const int id = shown[QStringLiteral("id")].asInteger();
    Transaction tx(db_);
    // The stored row first (every writer of an entry locks it before any advisory lock).
    const std::optional<Row> stored = lockShownEntry(db_, shown);
    if (!stored)
        return Outcome::changedMeanwhile(kEntryChangedMeanwhile);
    const int oldWorker = (*stored)[QStringLiteral("w_id")].asInteger();
    const int oldShift = (*stored)[QStringLiteral("smena")].asInteger();
    const QDate oldDate = (*stored)[QStringLiteral("data")].asDate();
    if (Outcome checked = lockAndCheck(entry, pricing, {oldDate},
                                       {lock_keys::timesheetRow(oldWorker, oldShift, oldDate.month(), oldDate.year())},
                                       *stored);
        !checked)
        return checked;
    if (Outcome written = write(entry, id, *stored); !written)
        return written;
    if (Outcome cell = updateDayCell(db_, entry.workerId, entry.shiftNo, entry.date, true); !cell)
        return cell;
    // The cell the entry left keeps no hours of it.
    const bool moved = oldWorker != entry.workerId || oldShift != entry.shiftNo || oldDate != entry.date;
    if (moved) {
        if (Outcome cell = updateDayCell(db_, oldWorker, oldShift, oldDate, false); !cell)
            return cell;
    }
    tx.commit();
    return Outcome::done();
}

// Inserts (entryId 0) or updates the entry unless another entry has its key, in one statement.
Outcome EntryStore::write(const EntryValues& entry, int entryId, const Row& left, int* writtenId)
{
    Params values = columnValues(entry);
    const QStringList columns = names(values);
    values.push_back({QStringLiteral("id"), entryId});
    Change change = entryChange(entryId == 0 ? ChangeAction::Add : ChangeAction::Change, entry.date, entry.shiftNo,
                                entry.workerId);
    // A moved entry leaves its day too.
    if (!left.isEmpty() && left[QStringLiteral("data")].asDate() != entry.date)
        change.days << left[QStringLiteral("data")].asDate();
    Write write{.params = values, .readBack = QStringLiteral("changed.id")};
    if (entryId == 0) {
        write.rows = QStringLiteral("insert into accounts_dep.smena as t(ok, %1) select 'no', :%2 where %3 returning %4")
                         .arg(columns.join(QStringLiteral(", ")), columns.join(QStringLiteral(", :")), kNoDuplicate,
                              rowWrite::added(QStringLiteral("t")));
    } else {
        QStringList assignments;
        for (const QString& column : columns)
            assignments << column + QStringLiteral("=:") + column;
        write.rows = rowWrite::updateById(QStringLiteral("accounts_dep.smena"), assignments.join(QStringLiteral(", ")),
                                          kNoDuplicate);
    }
    QVector<Row> stored;
    if (Outcome applied = applyChange(db_, change, write, &stored); !applied)
        return applied;
    if (stored.isEmpty())
        return Outcome::refused(kDuplicate);
    if (writtenId)
        *writtenId = stored.first()[QStringLiteral("id")].asInteger();
    return Outcome::done();
}
