#include "history_store.h"

#include "database.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

using Captions = QVector<std::pair<QString, QString>>;

// The columns a window shows of each table, in its order, with their captions; the others (keys,
// bookkeeping) are left out. A table not listed here shows every column by its name.
const Captions* captionsOf(const QString& table)
{
    static const QHash<QString, Captions> tables{
        {QStringLiteral("accounts_dep.smena"),
         {{"w_id", "Рабочий"}, {"i_id", "Изделие"}, {"o_id", "Операция"}, {"data", "Дата"}, {"smena", "Смена"},
          {"kol_vo", "Кол-во"}, {"brak", "Брак"}, {"time", "Часы"}, {"cena", "Цена"}, {"color", "Цвет"},
          {"ok", "OK"}, {"prize", "Премия"}, {"vvod", "Заведен"}}},
        {QStringLiteral("accounts_dep.fatigue"),
         {{"id_p", "Рабочий"}, {"id_nom", "Номенклатура"}, {"id_o", "Вид работ"}, {"d_date", "Дата"},
          {"cnt", "Часы"}, {"price", "Цена"}, {"i_holiday", "Выходной"}, {"i_night", "Ночные"}}},
        {QStringLiteral("accounts_dep.norm"),
         {{"o_id", "Операция"}, {"norma", "Норматив"}, {"price", "Цена"}, {"prize", "Премия"}}},
        {QStringLiteral("accounts_dep.oper"),
         {{"vid", "Вид операции"}, {"naimen", "Вид"}, {"i_id", "Изделие"}, {"cena_new", "Цена"}}},
        {QStringLiteral("accounts_dep.person"), {{"fio", "ФИО"}, {"s_staffpos_hl", "Должность"}}},
        {QStringLiteral("cmn_gds_and_srv.gds_and_srv"),
         {{"s_caption", "Марка"}, {"massa", "Расценка"}, {"id_class_item", "Ном. группа"}}},
        {QStringLiteral("accounts_dep.vid_oper"), {{"vid", "Вид операции"}}},
        {QStringLiteral("cmn_classifier.item"), {{"s_caption", "Наименование"}}},
        {QStringLiteral("tabel.closed_month"),
         {{"year", "Год"}, {"month", "Месяц"}, {"closed_at", "Закрыт"}, {"closed_by", "Кем закрыт"},
          {"reason", "Причина открытия"}}},
    };
    const auto found = tables.constFind(table);
    return found == tables.constEnd() ? nullptr : &*found;
}

// A stored value as a window shows it: dates as dd.MM.yyyy, times to the minute, numbers with a
// decimal comma, texts without their padding.
QString shownValue(const QJsonValue& value)
{
    static const QRegularExpression date(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    static const QRegularExpression dateTime(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}"));
    switch (value.type()) {
    case QJsonValue::Double:
        return displayText(value.toDouble());
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("да") : QStringLiteral("нет");
    case QJsonValue::String: {
        const QString text = value.toString().trimmed();
        if (date.match(text).hasMatch())
            return QDate::fromString(text, Qt::ISODate).toString(QStringLiteral("dd.MM.yyyy"));
        if (dateTime.match(text).hasMatch())
            return QDateTime::fromString(text.left(19), Qt::ISODate).toString(QStringLiteral("dd.MM.yyyy hh:mm"));
        return text;
    }
    default:
        return {};
    }
}

QJsonValue parsed(const QVariant& text)
{
    if (text.isNull())
        return QJsonValue::Null;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toString().toUtf8());
    if (doc.isArray())
        return doc.array();
    if (doc.isObject())
        return doc.object();
    return QJsonValue::Null;
}

// The value of the caption `caption` of the row `id` of the logged table `table` (all three SQL
// expressions) as the history holds it from before the history row `logId`: its value before the
// first change of that row logged after it; null when the history holds no later change of it.
QString valueBeforeLaterChange(const QString& table, const QString& caption, const QString& id, const QString& logId)
{
    return QStringLiteral("(select h.old_row->>%2 from tabel.change_log h where h.table_name = %1"
                          " and h.row_key = jsonb_build_object('id', (%3)::numeric) and h.id > %4 order by h.id limit 1)")
        .arg(table, caption, id, logId);
}

// The rows the history names by id, by kind: the logged table and the caption's column; an
// operation's caption is its kind's (its own "vid" is the kind's id).
const QString kNamedKinds = QStringLiteral(
    "(values ('worker', 'accounts_dep.person', 'fio'), ('product', 'cmn_gds_and_srv.gds_and_srv', 's_caption'),"
    " ('kind', 'accounts_dep.vid_oper', 'vid'), ('group', 'cmn_classifier.item', 's_caption'),"
    " ('operation', 'accounts_dep.oper', 'vid')) k(kind, log_table, caption)");
// The columns of each logged table that name a row, and its kind.
const QString kNamingColumns = QStringLiteral(
    "(values ('accounts_dep.smena', 'w_id', 'worker'), ('accounts_dep.smena', 'i_id', 'product'),"
    " ('accounts_dep.smena', 'o_id', 'operation'), ('accounts_dep.fatigue', 'id_p', 'worker'),"
    " ('accounts_dep.fatigue', 'id_nom', 'group'), ('accounts_dep.fatigue', 'id_o', 'kind'),"
    " ('accounts_dep.norm', 'o_id', 'operation'), ('accounts_dep.oper', 'vid', 'kind'),"
    " ('accounts_dep.oper', 'i_id', 'product'), ('cmn_gds_and_srv.gds_and_srv', 'id_class_item', 'group'))"
    " c(tbl, col, kind)");
// The named rows' values now, by kind.
const QString kValueNow = QStringLiteral(
    "case n.kind when 'worker' then (select r.fio::text from accounts_dep.person r where r.id = n.ref_id::int)"
    " when 'product' then (select r.s_caption::text from cmn_gds_and_srv.gds_and_srv r where r.id = n.ref_id::numeric)"
    " when 'kind' then (select r.vid::text from accounts_dep.vid_oper r where r.id = n.ref_id::int)"
    " when 'group' then (select r.s_caption::text from cmn_classifier.item r where r.id = n.ref_id::numeric)"
    " when 'operation' then (select r.vid::text from accounts_dep.oper r where r.id = n.ref_id::int) end");

// Who wrote, as the windows' "Пользователь": the computer's user the program told, or the
// database login of a writer that told nothing.
const QString kWriter = QStringLiteral("coalesce(l.os_user, l.login)");

// The history rows that `where` (a condition on l) selects, in `order`, with the captions of the
// rows they name by id (old_captions, new_captions: jsonb by column), each as it was when the
// change was made: before the named row's first change logged after it, else as it is now. Set
// by set, in one statement however many rows it reads; only the rows that the history holds any
// change of are looked up in it.
QString loggedStatement(const QString& where, const QString& order)
{
    const QString logged = QStringLiteral("(select * from logged)");
    return QStringLiteral(
               "with l as (select l.id, l.at, l.login_role, %9 as os_user, l.host, l.action, l.table_name, l.old_row,"
               "   l.new_row from tabel.change_log l where %1),"
               " logged as (select table_name, row_key->>'id' from tabel.change_log where table_name in"
               "   ('accounts_dep.person', 'cmn_gds_and_srv.gds_and_srv', 'accounts_dep.vid_oper', 'cmn_classifier.item',"
               "   'accounts_dep.oper')),"
               " named as (select l.id as log_id, s.side, c.col, c.kind, k.log_table, k.caption, s.ref_id from l"
               "   join %2 on c.tbl = l.table_name join %3 on k.kind = c.kind"
               "   cross join lateral (values ('old', l.old_row->>c.col), ('new', l.new_row->>c.col)) s(side, ref_id)"
               "   where s.ref_id is not null),"
               " valued as (select n.log_id, n.side, n.col, n.kind, coalesce(case when (n.log_table, n.ref_id) in %4"
               "   then %5 end, %6) as value from named n),"
               " captioned as (select v.log_id,"
               "   jsonb_object_agg(v.col, v.caption) filter (where v.side = 'old') as old_captions,"
               "   jsonb_object_agg(v.col, v.caption) filter (where v.side = 'new') as new_captions"
               "   from (select v.log_id, v.side, v.col, case when v.kind <> 'operation' then v.value else"
               "     coalesce(case when ('accounts_dep.vid_oper', v.value) in %4 then %7 end,"
               "     (select r.vid::text from accounts_dep.vid_oper r where r.id = v.value::int)) end as caption"
               "     from valued v) v group by v.log_id)"
               " select l.id, l.at, l.login_role, l.os_user, l.host, l.action, l.table_name, l.old_row::text,"
               "   l.new_row::text, c.old_captions::text, c.new_captions::text"
               " from l left join captioned c on c.log_id = l.id order by %8")
        .arg(where, kNamingColumns, kNamedKinds, logged,
             valueBeforeLaterChange(QStringLiteral("n.log_table"), QStringLiteral("n.caption"), QStringLiteral("n.ref_id"),
                                    QStringLiteral("n.log_id")),
             kValueNow,
             valueBeforeLaterChange(QStringLiteral("'accounts_dep.vid_oper'"), QStringLiteral("'vid'"),
                                    QStringLiteral("v.value"), QStringLiteral("v.log_id")),
             order, kWriter);
}

// The worker a history row is of: the register's, the works' and the timesheet row's worker, or
// the worker record.
const QString kWorkerOf = QStringLiteral(
    "case l.table_name when 'accounts_dep.smena' then coalesce(l.new_row->>'w_id', l.old_row->>'w_id')"
    " when 'accounts_dep.fatigue' then coalesce(l.new_row->>'id_p', l.old_row->>'id_p')"
    " when 'accounts_dep.h_tabel' then coalesce(l.new_row->>'w_id', l.old_row->>'w_id')"
    " when 'accounts_dep.person' then l.row_key->>'id' end");

QString journalConditions(const JournalFilter& filter)
{
    QStringList conditions{QStringLiteral("l.at >= :from and l.at < :to")};
    if (filter.workerId > 0)
        conditions << QStringLiteral(
            "(l.new_row->>'w_id' = :worker or l.old_row->>'w_id' = :worker or l.new_row->>'id_p' = :worker"
            " or l.old_row->>'id_p' = :worker or (l.table_name = 'accounts_dep.person' and l.row_key->>'id' = :worker))");
    if (!filter.table.isEmpty())
        conditions << QStringLiteral("l.table_name = :table");
    if (!filter.action.isEmpty())
        conditions << QStringLiteral("l.action = :action");
    return conditions.join(QStringLiteral(" and "));
}

} // namespace

QString historyCaptionsNote()
{
    return QStringLiteral("Рядом с номерами — имена и названия на момент изменения: по журналу, если их меняли "
                          "позже, иначе такие, как сейчас.");
}

QString captionedId(const QString& caption, const QString& id)
{
    const QString shown = caption.trimmed();
    return shown.isEmpty() || id.isEmpty() ? id : QStringLiteral("%1 (%2)").arg(shown, id);
}

QString shiftCaption(int shiftNo)
{
    return shiftNo == 4 ? QStringLiteral("Переработка") : QStringLiteral("Смена №%1").arg(shiftNo);
}

QString changeTimeText(const QVariant& at)
{
    if (at.isNull())
        return {};
    // The journal reads the time as seconds since the epoch: converting each row's time stamp
    // text into a date and time costs more than the statement itself on a month's changes.
    const QDateTime time = at.typeId() == QMetaType::QDateTime
                               ? at.toDateTime()
                               : QDateTime::fromMSecsSinceEpoch(qRound64(at.toDouble() * 1000));
    return time.toLocalTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

QString roleCaption(const QString& role)
{
    static const QHash<QString, QString> captions{{"full", "Полные права"},
                                                  {"viewer", "Просмотр"},
                                                  {"foremen", "Мастер"},
                                                  {"warehouse", "Склад"}};
    // A writer that did not say it was the program (psql, the enterprise system).
    if (role.isEmpty())
        return QStringLiteral("вне программы");
    return captions.value(role, role);
}

const QStringList& loggedActions()
{
    static const QStringList actions{"add", "change", "delete", "accept", "rebuild", "repair", "close", "open"};
    return actions;
}

QString actionCaption(const QString& action)
{
    static const QHash<QString, QString> captions{
        {"add", "Добавление"},  {"change", "Изменение"},         {"delete", "Удаление"},
        {"accept", "Приёмка"},  {"rebuild", "Перестроение"},     {"repair", "Исправление"},
        {"close", "Закрытие месяца"}, {"open", "Открытие месяца"}};
    return captions.value(action, action);
}

const QStringList& loggedTables()
{
    static const QStringList tables{"accounts_dep.smena",  "accounts_dep.fatigue",        "accounts_dep.h_tabel",
                                    "accounts_dep.norm",   "accounts_dep.oper",           "accounts_dep.person",
                                    "cmn_gds_and_srv.gds_and_srv", "accounts_dep.vid_oper", "cmn_classifier.item",
                                    "tabel.closed_month", "accounts_dep.ver"};
    return tables;
}

QString tableCaption(const QString& table)
{
    static const QHash<QString, QString> captions{
        {"accounts_dep.smena", "Позиция"},        {"accounts_dep.fatigue", "Хоз. работы"},
        {"accounts_dep.h_tabel", "Табель"},       {"accounts_dep.norm", "Норма"},
        {"accounts_dep.oper", "Операция"},        {"accounts_dep.person", "Рабочий"},
        {"cmn_gds_and_srv.gds_and_srv", "Изделие"}, {"accounts_dep.vid_oper", "Вид операции"},
        {"cmn_classifier.item", "Ном. группа"},   {"tabel.closed_month", "Месяц"},
        {"accounts_dep.ver", "Версия программы"}};
    return captions.value(table, table);
}

namespace {

// A stored value of `column` as a window shows it, its id captioned or its shift named.
QString shownField(const QString& table, const QString& column, const QJsonValue& value, const QJsonObject& captions)
{
    const QString shown = shownValue(value);
    if (table == QLatin1String("accounts_dep.smena") && column == QLatin1String("smena") && value.isDouble())
        return shiftCaption(value.toInt());
    return captions.contains(column) ? captionedId(captions.value(column).toString(), shown) : shown;
}

} // namespace

QVector<FieldChange> changedFields(const LoggedChange& change)
{
    const QString& table = change.table;
    const QJsonValue& before = change.before;
    const QJsonValue& after = change.after;
    if (before.isArray() || after.isArray())
        return {{QStringLiteral("Строк"), before.isArray() ? QString::number(before.toArray().size()) : QString(),
                 after.isArray() ? QString::number(after.toArray().size()) : QString()}};
    const QJsonObject was = before.toObject();
    const QJsonObject is = after.toObject();
    Captions columns;
    if (const Captions* known = captionsOf(table)) {
        columns = *known;
    } else {
        QStringList names = was.keys() + is.keys();
        names.sort();
        names.removeDuplicates();
        for (const QString& name : names)
            columns.push_back({name, name});
    }
    QVector<FieldChange> changes;
    for (const auto& [column, caption] : columns) {
        if (shownValue(was.value(column)) == shownValue(is.value(column)))
            continue;
        changes.push_back({caption, shownField(table, column, was.value(column), change.beforeCaptions),
                           shownField(table, column, is.value(column), change.afterCaptions)});
    }
    return changes;
}

QString changesText(const LoggedChange& change)
{
    QStringList parts;
    for (const FieldChange& f : changedFields(change))
        parts << QStringLiteral("%1: %2 → %3").arg(f.field, f.before, f.after);
    return parts.join(QStringLiteral("; "));
}

QStringList historyLineFields()
{
    return {"at", "role", "os_user", "host", "action", "field", "before", "after"};
}

QVector<QVector<QVariant>> historyLines(const QVector<LoggedChange>& changes)
{
    QVector<QVector<QVariant>> lines;
    for (const LoggedChange& c : changes) {
        QVector<FieldChange> fields = changedFields(c);
        if (fields.isEmpty())
            fields.push_back({});
        bool first = true;
        for (const FieldChange& f : fields) {
            if (first)
                lines.push_back({c.at, roleCaption(c.role), c.osUser, c.host, actionCaption(c.action), f.field,
                                 f.before, f.after});
            else
                lines.push_back({QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), f.field, f.before, f.after});
            first = false;
        }
    }
    return lines;
}

QVector<LoggedChange> HistoryStore::read(const QString& statement, const Params& params)
{
    QSqlQuery q = db_.exec(statement, params);
    QVector<LoggedChange> changes;
    while (q.next())
        changes.push_back({q.value(0).toLongLong(), q.value(1).toDateTime(), q.value(2).toString(), q.value(3).toString(),
                           q.value(4).toString(), q.value(5).toString(), q.value(6).toString(), parsed(q.value(7)),
                           parsed(q.value(8)), parsed(q.value(9)).toObject(), parsed(q.value(10)).toObject()});
    return changes;
}

QVector<LoggedChange> HistoryStore::ofRow(const QString& table, int id)
{
    return read(loggedStatement(QStringLiteral("l.table_name = :table and l.row_key = jsonb_build_object('id', :id)"),
                                QStringLiteral("l.id")),
                {{QStringLiteral("table"), table}, {QStringLiteral("id"), id}});
}

QVector<LoggedChange> HistoryStore::ofJournal(const JournalFilter& filter)
{
    return read(loggedStatement(journalConditions(filter), QStringLiteral("l.at, l.id")), journalParams(filter));
}

LoggedChange HistoryStore::change(qint64 id)
{
    return read(loggedStatement(QStringLiteral("l.id = :id"), QStringLiteral("l.id")), {{QStringLiteral("id"), id}})
        .value(0);
}

QString HistoryStore::journalStatement(const JournalFilter& filter)
{
    // In the order of the index on (at, id): no sort. The worker's name as it was is looked up in
    // the history only for the workers whose record the history holds a change of.
    const QString name = QStringLiteral(
                             "coalesce(case when w.worker in (select (c.row_key->>'id')::int from tabel.change_log c"
                             " where c.table_name = 'accounts_dep.person') then %1 end,"
                             " (select r.fio::text from accounts_dep.person r where r.id = w.worker))")
                             .arg(valueBeforeLaterChange(QStringLiteral("'accounts_dep.person'"), QStringLiteral("'fio'"),
                                                         QStringLiteral("w.worker"), QStringLiteral("l.id")));
    return QStringLiteral("select l.id, extract(epoch from l.at)::float8 as at, l.login_role, ") + kWriter
           + QStringLiteral(" as os_user, l.host,"
                          " l.action, l.table_name, l.row_key->>'id' as row, w.worker,"
                          " case when w.worker is not null then coalesce(nullif(trim(%3), '') || ' (' || w.worker || ')',"
                          " w.worker::text) end as worker_name,"
                          " coalesce(l.new_row->>'data', l.old_row->>'data', l.new_row->>'d_date',"
                          " l.old_row->>'d_date')::date as day"
                          " from tabel.change_log l cross join lateral (select (%1)::numeric::integer as worker) w"
                          " where %2 order by l.at, l.id")
        .arg(kWorkerOf, journalConditions(filter), name);
}

Params HistoryStore::journalParams(const JournalFilter& filter)
{
    return {{QStringLiteral("from"), filter.from},
            {QStringLiteral("to"), filter.to.addDays(1)},
            {QStringLiteral("worker"), QString::number(filter.workerId)},
            {QStringLiteral("table"), filter.table},
            {QStringLiteral("action"), filter.action}};
}
