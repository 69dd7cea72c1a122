/*
 * Closes and reopens a timesheet month by calling the schema functions tabel.close_month and
 * tabel.open_month inside a transaction. Both public calls first pass admit, which checks rights
 * and then the history schema. They then go through write, which sets the history context, runs
 * the function through applyChange and commits only when the function reports a write. A
 * process-wide counter counts the closes and openings that were committed.
 */
#include "month_close_store.h"

#include "database.h"
#include "text_rules.h"

namespace {

const QString kMonthKey = QStringLiteral("jsonb_build_object('year', :year, 'month', :month)");
// This counter lives at file level, so it counts the changes of every MonthCloseStore in the
// program, not just one.
int changesMade_ = 0;

} // namespace

QString MonthCloseStore::monthText(TimesheetMonth month)
{
    return month.first().toString(QStringLiteral("MM.yyyy"));
}

std::optional<MonthClose> MonthCloseStore::closeOf(TimesheetMonth month)
{
    // Without the history schema there is no closed_month table to read, so the month counts as
    // not closed.
    if (!historyAvailable(db_))
        return std::nullopt;
    const std::optional<Row> row =
        firstRow(db_, QStringLiteral("select closed_at, closed_by from tabel.closed_month where year=:year and month=:month"),
                 {{QStringLiteral("year"), month.year}, {QStringLiteral("month"), month.month}});
    if (!row)
        return std::nullopt;
    return MonthClose{(*row)[QStringLiteral("closed_at")].asDateTime(), (*row)[QStringLiteral("closed_by")].asString()};
}

Outcome MonthCloseStore::admit() const
{
    if (Outcome allowed = db_.permits(Command::CloseMonth); !allowed)
        return allowed;
    // Rights are checked first, so a login without them gets that refusal even where the schema is
    // missing.
    if (!historyAvailable(db_))
        return Outcome::refused(historyUnavailableReason(db_));
    return Outcome::done();
}

Outcome MonthCloseStore::close(TimesheetMonth month)
{
    if (Outcome admitted = admit(); !admitted)
        return admitted;
    return write(month, ChangeAction::Close, QStringLiteral("tabel.close_month(:year, :month)"), {},
                 QStringLiteral("Месяц %1 уже закрыт."));
}

Outcome MonthCloseStore::open(TimesheetMonth month, const QString& reason)
{
    if (Outcome admitted = admit(); !admitted)
        return admitted;
    // The reason is trimmed before both checks and stored trimmed, so a reason of spaces only
    // counts as none.
    const QString why = reason.trimmed();
    if (why.isEmpty())
        return Outcome::refused(QStringLiteral("Укажите причину открытия месяца."));
    if (Outcome valid = checkText(why, QStringLiteral("Причина"), 1000); !valid)
        return valid;
    return write(month, ChangeAction::Open, QStringLiteral("tabel.open_month(:year, :month, :reason)"),
                 {{QStringLiteral("reason"), why}}, QStringLiteral("Месяц %1 не закрыт."));
}

Outcome MonthCloseStore::write(TimesheetMonth month, ChangeAction action, const QString& call, const Params& params,
                               const QString& notDone)
{
    Params all = params;
    // Year and month are added to the caller's parameters because both the call text and kMonthKey
    // use them.
    all += Params{{QStringLiteral("year"), month.year}, {QStringLiteral("month"), month.month}};
    Change change{.kind = DataKind::Month,
                  .action = action,
                  .table = QStringLiteral("tabel.closed_month"),
                  .month = month.first(),
                  .command = (action == ChangeAction::Close ? QStringLiteral("Закрыть месяц ")
                                                            : QStringLiteral("Открыть месяц "))
                             + monthText(month)};
    Transaction tx(db_);
    // Who closes is told before the function's own write (its history row reads it); the
    // function takes the month's lock exclusively, and the month's writers hold it shared.
    db_.exec(QStringLiteral("select ") + historyContextSql(),
             {{QStringLiteral("log_context"), historyContext(db_, change.command)}});
    QVector<Row> written;
    // A row is produced only when the function returns true, so written stays empty when it
    // changed nothing, for example when closing a month that is already closed.
    const Write statement = {.rows = QStringLiteral("select %1 as row_key from (select %2 as done) c where c.done")
                                     .arg(kMonthKey, call),
                         .params = all};
    if (Outcome applied = applyChange(db_, change, statement, &written); !applied)
        return applied;
    // The month is put into the message, for example "Месяц 02.2024 уже закрыт."
    if (written.isEmpty())
        return Outcome::refused(notDone.arg(monthText(month)));
    tx.commit();
    // Only committed changes are counted, so windows re-read a close only after a change that took
    // effect.
    ++changesMade_;
    return Outcome::done();
}

int MonthCloseStore::changesMade() { return changesMade_; }
