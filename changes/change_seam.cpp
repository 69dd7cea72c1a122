/*
 * Wraps every write statement so that the same statement notifies other copies and, when the
 * server has the program's schema, gives its history triggers the context. applyChange binds the
 * notice head and any history parameters, builds the statement with statementOf, runs it, turns a
 * closed-month SQLSTATE into a refused Outcome, and collects each returned row_key into
 * change.keys. The rowWrite helpers build the `rows` part for single-row writes by id, each
 * returning the key the wrapper selects. The remaining functions name enum values as stored and
 * report whether, and why not, the history is available.
 */
#include "change_seam.h"

#include "change_notice.h"
#include "db_messages.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSysInfo>
#include <stdexcept>

namespace {

// The SQLSTATE of a write refused by a closed month (the triggers of db/tabel.sql).
const QString kClosedMonthState = QStringLiteral("TB001");

// The first non-empty of the three variables, read once per process and cached; empty when none is
// set.
const QString& computerUser()
{
    // USER and LOGNAME on Linux, USERNAME on Windows.
    static const QString user = [] {
        for (const char* variable : {"USER", "LOGNAME", "USERNAME"})
            if (const QString name = qEnvironmentVariable(variable); !name.isEmpty())
                return name;
        return QString();
    }();
    return user;
}

const QString& computerName()
{
    static const QString host = QSysInfo::machineHostName();
    return host;
}

// Captions used only to compose the default command text that the history records.
QString kindCaption(DataKind kind)
{
    switch (kind) {
    case DataKind::Entry: return QStringLiteral("Позиция");
    case DataKind::Works: return QStringLiteral("Хоз. работы");
    case DataKind::Norm: return QStringLiteral("Норма");
    case DataKind::Operation: return QStringLiteral("Операция");
    case DataKind::Worker: return QStringLiteral("Рабочий");
    case DataKind::Product: return QStringLiteral("Изделие");
    case DataKind::OperationKind: return QStringLiteral("Вид операции");
    case DataKind::Group: return QStringLiteral("Ном. группа");
    case DataKind::Timesheet: return QStringLiteral("Табель");
    case DataKind::Month: return QStringLiteral("Месяц");
    }
    return {};
}

QString actionCaption(ChangeAction action)
{
    switch (action) {
    case ChangeAction::Add: return QStringLiteral("добавление");
    case ChangeAction::Change: return QStringLiteral("изменение");
    case ChangeAction::Delete: return QStringLiteral("удаление");
    case ChangeAction::Accept: return QStringLiteral("приёмка");
    case ChangeAction::Rebuild: return QStringLiteral("перестроение");
    case ChangeAction::Repair: return QStringLiteral("исправление");
    case ChangeAction::Close: return QStringLiteral("закрытие");
    case ChangeAction::Open: return QStringLiteral("открытие");
    }
    return {};
}

// An explicit command wins; otherwise, e.g. a timesheet rebuild of March 2024, the text is
// "Табель: перестроение 03.2024".
QString commandOf(const Change& change)
{
    if (!change.command.isEmpty())
        return change.command;
    QString text = kindCaption(change.kind) + QStringLiteral(": ") + actionCaption(change.action);
    if (change.month.isValid())
        text += change.month.toString(QStringLiteral(" MM.yyyy"));
    return text;
}

// What the history is to say of the change: who and which command for the transaction, and what
// this statement does to its table.
Params historyParams(const Database& db, const Change& change)
{
    // Binds the three named parameters used by historyContextSql and historyNotes.
    return {{QStringLiteral("log_context"), historyContext(db, commandOf(change))},
            {QStringLiteral("log_table"), change.table},
            {QStringLiteral("log_action"), actionName(change.action)}};
}

// The statement's words to the server's history, evaluated with each row it returns, so before
// the triggers that read them run at its end. With a month's key they name that statement only
// (by its start time), so a later statement of the transaction is not taken for a month's write.
QStringList historyNotes(const Write& write)
{
    // set_config's third argument true keeps each setting to the transaction. jsonb_strip_nulls
    // drops 'key' when there is no month key, and monthKey is inserted as SQL text.
    return {historyContextSql() + QStringLiteral(" as log_context"),
            QStringLiteral("set_config('tabel.change', jsonb_strip_nulls(jsonb_build_object('table', :log_table,"
                           " 'action', :log_action, 'key', %1, 'at', statement_timestamp()::text))::text, true)"
                           " as log_change")
                .arg(write.monthKey.isEmpty() ? QStringLiteral("null::jsonb") : write.monthKey)};
}

QString statementOf(const Write& write, bool history)
{
    // The store's own with-parts come first so that `rows` can read them; every select then reads
    // the CTE `changed`.
    QStringList with;
    if (!write.with.isEmpty())
        with << write.with;
    with << QStringLiteral("changed as (%1)").arg(write.rows);
    // row_key comes first, because applyChange reads column 0 as the key.
    QStringList select{QStringLiteral("changed.row_key::text as row_key")};
    if (!write.readBack.isEmpty())
        select << write.readBack;
    if (!write.then.isEmpty())
        select << write.then;
    // The other copies are told once, when something was written: the value is computed for
    // the first row returned, and with it the notification is queued to go out at the commit.
    select << QStringLiteral("(select pg_notify('%1', (:live_notice::jsonb || jsonb_build_object('rows', count(*), "
                             "'keys', case when count(*) <= %2 then jsonb_agg(row_key) end))::text) from changed) "
                             "as notified")
                  .arg(QLatin1String(kChangeChannel))
                  .arg(kNoticeKeysAtMost);
    // The notes use :log_context, :log_table and :log_action, which applyChange binds only under
    // the same flag, so both must switch together.
    if (history)
        select << historyNotes(write);
    // One result row per written row; when nothing was written there are no rows, so pg_notify is
    // never evaluated.
    return QStringLiteral("with %1 select %2 from changed")
        .arg(with.join(QStringLiteral(",\n")), select.join(QStringLiteral(", ")));
}

} // namespace

// These names are also what change_notice matches notification and history actions against.
QString actionName(ChangeAction action)
{
    switch (action) {
    case ChangeAction::Add: return QStringLiteral("add");
    case ChangeAction::Change: return QStringLiteral("change");
    case ChangeAction::Delete: return QStringLiteral("delete");
    case ChangeAction::Accept: return QStringLiteral("accept");
    case ChangeAction::Rebuild: return QStringLiteral("rebuild");
    case ChangeAction::Repair: return QStringLiteral("repair");
    case ChangeAction::Close: return QStringLiteral("close");
    case ChangeAction::Open: return QStringLiteral("open");
    }
    return {};
}

QString roleName(Role role)
{
    switch (role) {
    case Role::FullRights: return QStringLiteral("full");
    case Role::Viewer: return QStringLiteral("viewer");
    case Role::Foremen: return QStringLiteral("foremen");
    case Role::Warehouse: return QStringLiteral("warehouse");
    }
    return {};
}

Outcome applyChange(Database& db, Change& change, const Write& write, QVector<Row>* readBack)
{
    // Decided once, so that the bound parameters and the built statement agree.
    const bool history = serverKeepsHistory(db);
    Params params = write.params;
    // The head carries this connection's copy id, so listeners can tell which copy wrote.
    params.push_back({QStringLiteral("live_notice"), noticeHead(db.copyId(), change)});
    if (history)
        params += historyParams(db, change);
    QSqlQuery query;
    try {
        query = db.exec(statementOf(write, history), params);
    } catch (const DbError& e) {
        // Only a closed-month refusal becomes an outcome; every other DbError is rethrown to the
        // caller.
        if (e.sqlState() == kClosedMonthState)
            return Outcome::refused(userMessage(e));
        throw;
    }
    // Cleared first, so a reused Change holds only this statement's keys.
    change.keys.clear();
    while (query.next()) {
        change.keys << query.value(0).toString();
        if (readBack)
            readBack->push_back(Row::fromQuery(query));
    }
    return Outcome::done();
}

Outcome applyRowChange(Database& db, DataKind kind, ChangeAction action, const QString& table, const QString& rows,
                       const Params& params, QVector<Row>* readBack)
{
    // No days, month, shift or worker are set, so the notice names none, and touches() then treats
    // it as touching every date.
    Change change{.kind = kind, .action = action, .table = table};
    return applyChange(db, change, {.rows = rows, .params = params, .readBack = QStringLiteral("id")}, readBack);
}

// The user part and '@' are dropped when no user variable is set.
QString thisWorkplace() { return computerUser().isEmpty() ? computerName() : computerUser() + u'@' + computerName(); }

QString historyContextSql() { return QStringLiteral("set_config('tabel.context', :log_context, true)"); }

QVariant historyContext(const Database& db, const QString& command)
{
    QJsonObject context{{QStringLiteral("os_user"), computerUser()},
                        {QStringLiteral("host"), computerName()},
                        {QStringLiteral("build"), db.build},
                        {QStringLiteral("command"), command}};
    // The role is included only when the login's role is known.
    if (db.loginRole)
        context.insert(QStringLiteral("role"), roleName(*db.loginRole));
    // Empty values are removed, so the history's context leaves out an unknown user, host, build
    // or command.
    for (const QString& key : context.keys())
        if (context.value(key).toString().isEmpty())
            context.remove(key);
    return QString::fromUtf8(QJsonDocument(context).toJson(QJsonDocument::Compact));
}

// Only the schema steps count; missing rights are judged by historyAvailable.
bool serverKeepsHistory(const Database& db) { return db.ownSchema().steps >= kOwnSchemaSteps; }

bool historyAvailable(const Database& db)
{
    return serverKeepsHistory(db) && db.ownSchema().missingRights.isEmpty();
}

QString historyUnavailableReason(const Database& db)
{
    const Database::OwnSchema& own = db.ownSchema();
    // Checked in order: no schema at all, an older schema, then missing rights. Zero steps
    // together with missing rights falls through to the rights message.
    if (own.steps == 0 && own.missingRights.isEmpty())
        return QStringLiteral("В базе данных нет схемы tabel программы (db/tabel.sql): история изменений и "
                              "закрытие месяцев недоступны.");
    if (own.steps > 0 && own.steps < kOwnSchemaSteps)
        return QStringLiteral("Схема tabel в базе данных старее программы (шаг %1 из %2): примените db/tabel.sql.")
            .arg(own.steps)
            .arg(kOwnSchemaSteps);
    if (!own.missingRights.isEmpty())
        return QStringLiteral("Не хватает прав в базе данных: %1. История изменений и закрытие месяцев недоступны.")
            .arg(own.missingRights.join(QStringLiteral(", ")));
    return {};
}

namespace rowWrite {

QString added(const QString& row)
{
    // For a row aliased t with id 5 this returns {"id": 5} as row_key, plus the id column itself.
    return QStringLiteral("jsonb_build_object('id', %1.id) as row_key, %1.id").arg(row);
}

// A deleted row is returned as an added one: its key and its id.
QString deleted(const QString& row) { return added(row); }

QString insert(const QString& table, const QString& columns, const QString& values)
{
    return QStringLiteral("insert into %1 as t(%2) values(%3) returning ").arg(table, columns, values)
           + added(QStringLiteral("t"));
}

QString updateById(const QString& table, const QString& assignments, const QString& condition)
{
    // The subquery locks row :id before the update, and `condition` may compare against its stored
    // values through `was`. When no row matches, nothing is returned, so no keys are collected and
    // no notification is sent.
    return QStringLiteral("update %1 t set %2 from (select * from %1 where id=:id for update) was"
                          " where t.id=was.id and %3"
                          " returning ")
               .arg(table, assignments, condition)
           + added(QStringLiteral("t"));
}

QString deleteById(const QString& table)
{
    // Returns the deleted row's key and id exactly as an insert would.
    return QStringLiteral("delete from %1 t where id=:id returning ").arg(table) + deleted(QStringLiteral("t"));
}

} // namespace rowWrite
