/*
 * Saves operations and edits the norm rows of one operation, each write in its own transaction
 * under an advisory lock taken before any test or statement. saveOperation checks the values and
 * the login, runs the duplicate test and then inserts or updates through the change seam; a new
 * operation also gets its first norm row. storeNorm and deleteNorm write norm rows through
 * writeNorm under the operation's norms key, which entry saves hold shared while they price from
 * those norms. checkNorm and normValue share the bounds that reading a typed value and converting
 * it for storage both use.
 */
#include "operations_store.h"

#include "change_seam.h"
#include "data_module.h"
#include "dataset.h"
#include "decimal4.h"
#include "lock_keys.h"
#include "number_text.h"

#include <limits>

namespace {

const QString kOperations = QStringLiteral("accounts_dep.oper");
const QString kNorms = QStringLiteral("accounts_dep.norm");

// A write of norm rows through the change seam; the new or changed row's id into `storedId`.
Outcome writeNorm(Database& db, ChangeAction action, const QString& rows, const Params& params, int* storedId = nullptr)
{
    // Collects the rows the seam reports as written, so that the caller can learn the id of a row
    // just inserted.
    QVector<Row> written;
    if (Outcome applied = applyRowChange(db, DataKind::Norm, action, kNorms, rows, params, &written); !applied)
        return applied;
    // Only the first written row's id is reported; when the seam returns no row, `storedId` keeps
    // what it held.
    if (storedId && !written.isEmpty())
        *storedId = written.first()[QStringLiteral("id")].asInteger();
    return Outcome::done();
}

} // namespace

// Every statement here runs on the data module's single connection.
Database& OperationsStore::db() { return dm_.db; }

const QString OperationsStore::duplicateMessage = QStringLiteral("Операция с такими параметрами уже заведена!");

Outcome OperationsStore::saveOperation(int operationId, const OperationValues& operation)
{
    if (operation.kindId <= 0 || operation.productId <= 0 || operation.productKind < 0 || operation.productKind > 1)
        return Outcome::refused(QStringLiteral("Все поля должны быть заполнены!"));
    if (Outcome allowed = db().permits(Command::EditReferenceBooks); !allowed)
        return allowed;
    Params params{{QStringLiteral("vid"), operation.kindId},
                  {QStringLiteral("naimen"), operation.productKind},
                  {QStringLiteral("i_id"), operation.productId},
                  {QStringLiteral("id"), operationId}};
    Transaction tx(db());
    // Copies saving the same operation at once wait for each other, so the test holds.
    db().lockKey(lock_keys::operation(operation.kindId, operation.productKind, operation.productId));
    // The `id<>:id` term leaves the saved operation out of its own test: changing operation 7 is
    // refused only when a row with another id has the same vid, naimen and i_id. For an add,
    // operationId is 0.
    if (const Outcome test = dm_.checkDuplicate(QStringLiteral("select count(*) from accounts_dep.oper where vid=:vid "
                                                               "and naimen=:naimen and i_id=:i_id and id<>:id"),
                                                duplicateMessage, params);
        !test)
        return test;
    // An operation id of 0 means an add; any other value updates that row by id.
    if (operationId == 0) {
        QVector<Row> added;
        // The new operation starts with cena_new '0'; its price comes from the norm row added
        // next.
        if (Outcome applied = applyRowChange(db(), DataKind::Operation, ChangeAction::Add, kOperations,
                                             rowWrite::insert(kOperations, QStringLiteral("vid, naimen, i_id, cena_new"),
                                                              QStringLiteral(":vid, :naimen, :i_id, '0'")),
                                             params, &added);
            !applied)
            return applied;
        // The norm row points at the id the insert returned, inside the same transaction, so the
        // operation never exists without a norm row.
        if (Outcome norm = writeNorm(db(), ChangeAction::Add,
                                     rowWrite::insert(kNorms, QStringLiteral("o_id, price, norma, prize"),
                                                      QStringLiteral(":o_id, 0, 0, 0")),
                                     {{QStringLiteral("o_id"), added.value(0)[QStringLiteral("id")].asInteger()}});
            !norm)
            return norm;
    } else {
        if (Outcome applied = applyRowChange(db(), DataKind::Operation, ChangeAction::Change, kOperations,
                                             rowWrite::updateById(kOperations, QStringLiteral("vid=:vid, naimen=:naimen, i_id=:i_id")),
                                             params);
            !applied)
            return applied;
    }
    // Every refusal above returns before this commit, so nothing of a refused save is committed.
    tx.commit();
    return Outcome::done();
}

// Each value is returned as trimmed display text, the form the norms grid edits and storeNorm
// reads back.
QVector<NormRow> OperationsStore::norms(int operationId)
{
    QSqlQuery q = db().exec(
        QStringLiteral("select id, norma, price, prize from accounts_dep.norm where o_id=:o_id order by norma, id"),
        {{QStringLiteral("o_id"), operationId}});
    QVector<NormRow> rows;
    while (q.next())
        rows.push_back({q.value(0).toInt(), displayText(q.value(1)).trimmed(), displayText(q.value(2)).trimmed(),
                        displayText(q.value(3)).trimmed()});
    return rows;
}

namespace {

// Norm and premium: whole numbers from 0 up to the largest int.
const NumberBounds kCount = NumberBounds::whole(0, std::numeric_limits<int>::max());
// A norm price of up to six places (the double column holds them), at most kMaxNormPrice.
const NumberBounds kNormPrice{6, 0, kMaxNormPrice * 1000000};

// A norm row's value as it is stored: null for an empty text, else the number read, as a text
// with a point; nullopt when the text is no value of the field.
std::optional<QVariant> normValue(const QString& text, const NumberBounds& bounds)
{
    // A blank field is accepted and stored as SQL null, so checkNorm never refuses an empty value.
    if (text.trimmed().isEmpty())
        return QVariant();
    const NumberReading reading = readNumber(text, bounds);
    // Nullopt only when the text does not read within the bounds; a null QVariant still counts as
    // a value.
    if (!reading)
        return std::nullopt;
    // The value is rebuilt from the units read, with `places` decimals, so a typed "1,5" is stored
    // as a text with a point.
    return QVariant(numberText(reading.units, bounds.places));
}

} // namespace

Outcome OperationsStore::checkNorm(const NormRow& row)
{
    // The optional's test is false only for unreadable text, so blank norm, price or premium pass.
    if (!normValue(row.norm, kCount))
        return Outcome::refused(QStringLiteral("Норматив должен быть целым числом не меньше 0."));
    if (!normValue(row.price, kNormPrice))
        return Outcome::refused(QStringLiteral("Цена должна быть числом от 0 до %1.").arg(kMaxNormPrice));
    if (!normValue(row.premium, kCount))
        return Outcome::refused(QStringLiteral("Премия должна быть целым числом не меньше 0."));
    return Outcome::done();
}

Outcome OperationsStore::storeNorm(int operationId, const NormRow& row, int* storedId)
{
    if (Outcome checked = checkNorm(row); !checked)
        return checked;
    if (Outcome allowed = db().permits(Command::EditReferenceBooks); !allowed)
        return allowed;
    // checkNorm has already read each text with the same bounds, so every normValue here holds a
    // value.
    Params params{{QStringLiteral("norma"), *normValue(row.norm, kCount)},
                  {QStringLiteral("price"), *normValue(row.price, kNormPrice)},
                  {QStringLiteral("prize"), *normValue(row.premium, kCount)}};
    Transaction tx(db());
    // An entry saved at this moment prices from the norms as they were or as they are, never
    // from a norm written between its reading and its write (it holds this key shared).
    db().lockKey(lock_keys::norms(operationId));
    Outcome written = Outcome::done();
    // Row id 0 inserts a row of this operation; any other id updates that row by id.
    if (row.id == 0) {
        params.push_back({QStringLiteral("o_id"), operationId});
        written = writeNorm(db(), ChangeAction::Add,
                            rowWrite::insert(kNorms, QStringLiteral("o_id, norma, price, prize"),
                                             QStringLiteral(":o_id, :norma, :price, :prize")),
                            params, storedId);
    } else {
        params.push_back({QStringLiteral("id"), row.id});
        *storedId = row.id;
        written = writeNorm(db(), ChangeAction::Change,
                            rowWrite::updateById(kNorms, QStringLiteral("norma=:norma, price=:price, prize=:prize")),
                            params);
    }
    if (!written)
        return written;
    tx.commit();
    return Outcome::done();
}

Outcome OperationsStore::deleteNorm(int operationId, int normId)
{
    if (Outcome allowed = db().permits(Command::EditReferenceBooks); !allowed)
        return allowed;
    Transaction tx(db());
    // Two copies deleting the last two rows at once must not leave the operation without norms.
    db().lockKey(lock_keys::norms(operationId));
    // The count is taken while holding the norms key, so a delete running at the same time in
    // another copy waits and then sees this one's result.
    const qlonglong rows = db().scalar(QStringLiteral("select count(*) from accounts_dep.norm where o_id=:o_id"),
                                      {{QStringLiteral("o_id"), operationId}})
                               .toLongLong();
    // Deleting the only remaining row is skipped and still reported as done.
    if (rows <= 1)
        return Outcome::done();
    // The `o_id` term restricts the delete to this operation's rows; `returning` hands the deleted
    // row to the change seam.
    if (Outcome deleted = writeNorm(db(), ChangeAction::Delete,
                                    QStringLiteral("delete from accounts_dep.norm t where id=:id and o_id=:o_id returning ")
                                        + rowWrite::deleted(QStringLiteral("t")),
                                    {{QStringLiteral("id"), normId}, {QStringLiteral("o_id"), operationId}});
        !deleted)
        return deleted;
    tx.commit();
    return Outcome::done();
}
