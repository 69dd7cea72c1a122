/*
 * Validation and writes for the products reference book. factorText is the one reader of a typed
 * factor, used by productFault, by the dialog and when the value is written. save validates,
 * checks the permission, opens a transaction, tests the mark for duplicates and writes through
 * applyRowChange, committing only at the end, so any refusal leaves nothing written. remove
 * deletes entries, operations and the product in that order in one transaction, and deleteEntries
 * recomputes the timesheet day cells the deleted entries fed; operationCount and entryCount supply
 * the numbers for the delete question.
 */
#include "products_store.h"

#include "change_seam.h"
#include "data_module.h"
#include "lock_keys.h"
#include "number_text.h"
#include "operations_list_store.h"
#include "text_rules.h"
#include "timesheet_cell.h"
#include "unique_name.h"

#include <QSet>

namespace {
// Insert, update and delete of a product all go to this goods table.
const QString kGoods = QStringLiteral("cmn_gds_and_srv.gds_and_srv");
} // namespace

const QString kFactorFault = QStringLiteral("Расценка должна быть числом от 0 до 999999, например 1,5.");

std::optional<QString> factorText(const QString& typed)
{
    const NumberBounds bounds{6, 0, 999999999999};
    // Anything readNumber does not accept within these bounds gives nullopt; the text returned is
    // rebuilt from the units read, not from the typed string, so a typed comma reaches the
    // database as a point.
    const NumberReading reading = readNumber(typed, bounds);
    if (!reading)
        return std::nullopt;
    return numberText(reading.units, bounds.places);
}

Outcome productFault(const ProductValues& product)
{
    // A group of 0 or below counts as missing, a little stricter than the dialog's test for 0.
    if (product.mark.trimmed().isEmpty() || product.factor.trimmed().isEmpty() || product.groupId <= 0)
        return Outcome::refused(QStringLiteral("Все поля должны быть заполнены!"));
    // The mark is checked trimmed, so surrounding blanks do not count toward its 254 characters.
    if (Outcome mark = checkText(product.mark.trimmed(), QStringLiteral("Марка"), 254); !mark)
        return mark;
    if (!factorText(product.factor))
        return Outcome::refused(kFactorFault);
    return Outcome::done();
}

Outcome ProductsStore::save(int productId, const ProductValues& typed)
{
    if (Outcome valid = productFault(typed); !valid)
        return valid;
    // The permission is checked after validation and before any transaction is opened.
    if (Outcome allowed = dm_.db.permits(Command::EditReferenceBooks); !allowed)
        return allowed;
    const ProductValues product{typed.mark.trimmed(), typed.factor.trimmed(), typed.groupId};
    Database& db = dm_.db;
    // Every return before tx.commit leaves the transaction uncommitted, including a duplicate mark
    // and a failed write.
    Transaction tx(db);
    // upper() on both sides makes the mark test ignore letter case, so "ab-1" and "AB-1" count as
    // the same mark.
    if (const Outcome test = uniqueName(
            dm_, QStringLiteral("izdel"),
            QStringLiteral("select count(*) from accounts_dep.izdel where upper(marka)=upper(:name)"), product.mark,
            productId, QStringLiteral("Такая марка изделия уже заведена!"));
        !test)
        return test;
    const Params params{{QStringLiteral("marka"), product.mark},
                        {QStringLiteral("massa"), *factorText(product.factor)},
                        {QStringLiteral("grp"), product.groupId},
                        {QStringLiteral("id"), productId}};
    // Id 0 inserts a row and any other id updates that row; both branches set the same columns
    // from the same parameters.
    const Outcome written =
        productId == 0
            ? applyRowChange(db, DataKind::Product, ChangeAction::Add, kGoods,
                             rowWrite::insert(kGoods, QStringLiteral("s_caption, s_description, id_msm_bs, massa, id_class_item"),
                                              QStringLiteral(":marka, '', 6, :massa::numeric, :grp")),
                             params)
            : applyRowChange(db, DataKind::Product, ChangeAction::Change, kGoods,
                             rowWrite::updateById(kGoods, QStringLiteral("s_caption=:marka, s_description='', id_msm_bs=6, "
                                                                         "massa=:massa::numeric, id_class_item=:grp")),
                             params);
    if (!written)
        return written;
    tx.commit();
    return Outcome::done();
}

QDate ProductsStore::entriesSince(const QDate& today)
{
    // January maps to 13 so that month - 1 gives December; today 2024-03-15 gives 2000-02-01, and
    // any day in January gives 2000-12-01.
    const int month = today.month() == 1 ? 13 : today.month();
    return QDate(2000, month - 1, 1);
}

int ProductsStore::operationCount(int productId)
{
    return dm_.db
        .scalar(QStringLiteral("select count(*) from accounts_dep.oper o where o.i_id=:id_ii"),
                {{QStringLiteral("id_ii"), productId}})
        .toInt();
}

int ProductsStore::entryCount(int productId, const QDate& today)
{
    return dm_.db
        .scalar(QStringLiteral("select count(*) from accounts_dep.smena s where s.i_id=:id_ii and s.\"data\">=:dt"),
                {{QStringLiteral("id_ii"), productId}, {QStringLiteral("dt"), entriesSince(today)}})
        .toInt();
}

// A call that asks for nothing returns done at once, before the permission check and without a
// transaction; withEntries takes effect only together with product.
Outcome ProductsStore::remove(int productId, bool operations, bool product, bool withEntries)
{
    if (!operations && !product)
        return Outcome::done();
    if (Outcome allowed = dm_.db.permits(Command::EditReferenceBooks); !allowed)
        return allowed;
    Database& db = dm_.db;
    const Params id{{QStringLiteral("id"), productId}};
    Transaction tx(db);
    // Entries go before the operations they refer to; the day cells they leave are recomputed.
    if (product && withEntries) {
        // An entries failure returns before anything else is deleted, and the uncommitted
        // transaction then holds every deletion already made.
        if (Outcome cells = deleteEntries(productId); !cells)
            return cells;
    }
    if (operations) {
        if (Outcome deleted = deleteOperations(db, QStringLiteral("o.i_id=:id"), id); !deleted)
            return deleted;
    }
    if (product) {
        if (Outcome deleted = applyRowChange(db, DataKind::Product, ChangeAction::Delete, kGoods,
                                             rowWrite::deleteById(kGoods), id);
            !deleted)
            return deleted;
    }
    tx.commit();
    return Outcome::done();
}

// The deleted entries come back through the returning clause, and each distinct worker, shift and
// date among them names one day cell to recompute.
Outcome ProductsStore::deleteEntries(int productId)
{
    Database& db = dm_.db;
    struct Cell {
        int worker, shift;
        QDate date;
    };
    // Each entry with its history row; an entry of a closed month refuses the whole delete.
    Change change{.kind = DataKind::Entry,
                  .action = ChangeAction::Delete,
                  .table = QStringLiteral("accounts_dep.smena")};
    QVector<Row> gone;
    if (Outcome deleted = applyChange(db, change,
                                      {.rows = QStringLiteral("delete from accounts_dep.smena t where t.i_id=:id "
                                                              "returning w_id, smena, data, ")
                                               + rowWrite::deleted(QStringLiteral("t")),
                                       .params = {{QStringLiteral("id"), productId}},
                                       .readBack = QStringLiteral("w_id, smena, data")},
                                      &gone);
        !deleted)
        return deleted;
    QVector<Cell> cells;
    QSet<QString> seen;
    QStringList keys;
    QList<QDate> dates;
    // Two entries of the same worker, shift and date make one cell, recomputed once; entries on
    // different days of one month share a row key but make separate cells.
    for (const Row& entry : gone) {
        const Cell cell{entry[QStringLiteral("w_id")].asInteger(), entry[QStringLiteral("smena")].asInteger(),
                        entry[QStringLiteral("data")].asDate()};
        const QString rowKey = lock_keys::timesheetRow(cell.worker, cell.shift, cell.date.month(), cell.date.year());
        const QString dayKey = rowKey + u':' + QString::number(cell.date.day());
        if (seen.contains(dayKey))
            continue;
        seen.insert(dayKey);
        cells.push_back(cell);
        dates << cell.date;
        keys << rowKey;
    }
    // The row keys are sorted and made unique before locking, so the same set of keys is always
    // locked in one order.
    keys.sort();
    keys.removeDuplicates();
    // The timesheet rows and their months are locked before any day cell is recomputed.
    db.lockKeys(lock_keys::timesheetMonths(dates), keys);
    for (const Cell& cell : cells)
        if (Outcome updated = updateDayCell(db, cell.worker, cell.shift, cell.date, false); !updated)
            return updated;
    return Outcome::done();
}
