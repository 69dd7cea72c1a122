#include "version_check.h"

#include "change_seam.h"
#include "data_module.h"

BuildStamp buildStampOf(const QDateTime& built)
{
    const QDate d = built.date();
    const QTime t = built.time();
    return {d.year() * 10000 + d.month() * 100 + d.day(), t.hour() * 3600 + t.minute() * 60 + t.second()};
}

namespace {

// Records a newer stamp. The history of the server names this program's command (the context,
// evaluated with the row it writes). Where the database has the roles, the server compares and
// records itself; a login of a group other than the viewer's may call it without the right to
// write the record.
void recordBuild(Database& db, BuildStamp stamp)
{
    const Params params{{QStringLiteral("d"), stamp.date},
                        {QStringLiteral("t"), stamp.time},
                        {QStringLiteral("log_context"), historyContext(db, QStringLiteral("Отметка версии программы"))}};
    if (db.ownSchema().marksBuild) {
        db.exec(QStringLiteral("select tabel.mark_build(:d, :t) from (select %1) c").arg(historyContextSql()), params);
        return;
    }
    if (db.login().groupRole)
        return;
    // Compared again in the statement: another copy may have written a newer stamp meanwhile.
    db.execute(QStringLiteral("update accounts_dep.ver v set d=:d, t=:t from (select %1) c"
                              " where v.d < :d or (v.d = :d and v.t < :t)")
                   .arg(historyContextSql()),
               params);
}

} // namespace

bool checkVersion(DataModule& dm, BuildStamp stamp, BuildRecord record)
{
    Database& db = dm.db;
    QSqlQuery ver = db.exec(QStringLiteral("select d, t, delim from accounts_dep.ver limit 1"));
    if (!ver.next())
        throw DbError(QStringLiteral("Таблица accounts_dep.ver пуста."));
    dm.decimalSeparator = ver.value(2).toString();
    const int d = ver.value(0).toInt();
    const int t = ver.value(1).toInt();
    if (d > stamp.date || (d == stamp.date && t > stamp.time))
        return false;
    if (record == BuildRecord::Write && (d < stamp.date || t < stamp.time))
        recordBuild(db, stamp);
    return true;
}
