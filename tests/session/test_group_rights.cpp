// The rights of the four group roles, tried with plain connections as a person's login in psql
// would write: every write a role may not make is refused and leaves everything as it was; what it
// may make goes through; a day cell follows the register whoever asks for it.
#include "test_database.h"

#include <QCoreApplication>
#include <QtTest>
#include <memory>

namespace {

// The writes no group but the full one may make, each refused for the viewer, the foremen and the
// warehouse ("%w" a worker, "%e" an entry).
const char* const kFullOnly[][2] = {
    {"entry change", "update accounts_dep.smena set time = 1 where id = %e"},
    {"entry price", "update accounts_dep.smena set cena = 99 where id = %e"},
    {"entry delete", "delete from accounts_dep.smena where id = %e"},
    {"works change", "update accounts_dep.fatigue set cnt = 1"},
    {"works delete", "delete from accounts_dep.fatigue"},
    {"day cell", "update accounts_dep.h_tabel set d13 = 99"},
    {"timesheet row", "insert into accounts_dep.h_tabel(w_id, month, year, smena) values (%w, 5, 2024, 3)"},
    {"timesheet delete", "delete from accounts_dep.h_tabel"},
    {"worker", "insert into accounts_dep.person(fio) values ('Чужой')"},
    {"worker rename", "update accounts_dep.person set fio = 'Чужой'"},
    {"worker delete", "delete from accounts_dep.person where id = %w"},
    {"enterprise person", "update cmn_contractor.person set s_caption = 'Чужой'"},
    {"kind", "insert into accounts_dep.vid_oper(vid) values ('Чужая')"},
    {"operation", "update accounts_dep.oper set cena_new = '1'"},
    {"norm", "update accounts_dep.norm set price = 99"},
    {"product", "update cmn_gds_and_srv.gds_and_srv set s_caption = 'Чужое'"},
    {"group", "insert into cmn_classifier.item(s_caption) values ('Чужая')"},
    {"close month", "select tabel.close_month(2024, 5)"},
    {"open month", "select tabel.open_month(2024, 5, 'причина')"},
};

// The writes no group may make.
const char* const kNobody[][2] = {
    {"build record", "update accounts_dep.ver set d = 20990101"},
    {"day cell of its choosing", "select tabel.put_day_cell(99, %w, 1, 0, 0, '2024-03-13', true)"},
    {"history add", "insert into tabel.change_log(action, table_name) values ('add', 'accounts_dep.smena')"},
    {"history change", "update tabel.change_log set login = 'кто-то'"},
    {"history delete", "delete from tabel.change_log"},
    {"history row of its choosing",
     "select tabel.log_month_rows('accounts_dep.smena', 'add', '{}', '[]', '[]')"},
    {"history partition", "select tabel.add_history_year(2090)"},
    {"closed months", "insert into tabel.closed_month values (2024, 6, now(), 'кто-то')"},
    {"settings", "update tabel.settings set value = 'off'"},
    {"schema steps", "delete from tabel.schema_version"},
    {"function of its own", "create function tabel.mine() returns int language sql as 'select 1'"},
    {"function in public", "create function public.mine() returns int language sql as 'select 1'"},
    {"role of the plant", "set role sys"},
};

} // namespace

// One test database and one set of login roles serve every test here: initTestCase makes the roles
// and rows once, refusedWrites runs once per data row against them, and allowedWrites changes them
// in place, with its writes building on one another in order.
class GroupRightsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> tdb;
    // Roles belong to the whole server and outlive the test database, so each login name carries
    // the process id, and two runs on one server never share a role name.
    QString prefix;
    // Ids of the rows made in initTestCase, zero until then; withRows puts worker and entry into
    // the statements, and allowedWrites uses operation for its new entries.
    int worker = 0, operation = 0, entry = 0;

    // mid(6) drops the "tabel_" of the group, so "tabel_foremen" gives prefix + "foremen", e.g.
    // "rights_4242_foremen".
    QString loginOf(const QString& group) { return prefix + group.mid(6); }
    // The connection is the test database's own, with the user swapped for the group's login and
    // no password, since these logins are made without one; each Database gets a name of its own,
    // "as_" plus the group.
    std::unique_ptr<Database> connectAs(const QString& group)
    {
        ConnectionSettings s = tdb->settings();
        s.user = loginOf(group);
        s.password.clear();
        auto db = std::make_unique<Database>(QStringLiteral("as_") + group);
        db->open(s);
        return db;
    }
    // The statement is taken by value so replace works on a copy: "delete … where id = %e" with
    // entry 5 becomes "… where id = 5"; "%1" is left for a later arg.
    QString withRows(QString statement) const
    {
        return statement.replace(QLatin1String("%w"), QString::number(worker))
            .replace(QLatin1String("%e"), QString::number(entry));
    }
    // Returns the SQLSTATE of the DbError that exec throws, or an empty string if the statement
    // goes through, so a comparison with "42501" fails both when the write succeeds and when it is
    // refused for another reason; other exceptions pass on.
    static QString failureOf(Database& db, const QString& statement)
    {
        try {
            db.exec(statement);
        } catch (const DbError& e) {
            return e.sqlState();
        }
        return {};
    }
    // A snapshot of everything a refused write could touch, read through the test database's own
    // connection: each table's rows as text, sorted so that scan order cannot change the result,
    // and coalesced to an empty string for an empty table.
    QString everything()
    {
        QStringList all;
        for (const char* table : {"accounts_dep.smena", "accounts_dep.fatigue", "accounts_dep.h_tabel",
                                  "accounts_dep.person", "accounts_dep.vid_oper", "accounts_dep.oper",
                                  "accounts_dep.norm", "accounts_dep.ver", "cmn_contractor.person",
                                  "cmn_gds_and_srv.gds_and_srv", "cmn_classifier.item", "tabel.change_log",
                                  "tabel.closed_month", "tabel.settings", "tabel.schema_version"})
            all << tdb->value(QStringLiteral("select coalesce(string_agg(t::text, '|' order by t::text), '') from %1 t")
                                  .arg(QLatin1String(table)))
                       .toString();
        // Creating a function changes no table, so the count of functions named "mine" is what
        // shows the two create-function statements failing.
        all << tdb->value("select count(*) from pg_proc where proname = 'mine'").toString();
        return all.join(u'\n');
    }

private slots:
    void initTestCase()
    {
        // Made before any role, since loginOf depends on it.
        prefix = QStringLiteral("rights_%1_").arg(QCoreApplication::applicationPid());
        tdb = std::make_unique<TestDatabase>();
        // Each login is a member of its group and so has only its group's rights.
        for (const char* group : {"tabel_full", "tabel_viewer", "tabel_foremen", "tabel_warehouse"})
            tdb->run(QStringLiteral("create role %1 login in role %2").arg(loginOf(QLatin1String(group)), QLatin1String(group)));
        worker = tdb->addWorker("Аверин");
        operation = tdb->addOperation(tdb->addKind("Сборка"), tdb->addProduct("КМ-1"));
        tdb->addNorm(operation, 10);
        entry = tdb->addEntry({worker, operation, QDate(2024, 3, 13), 1, 5, 0, 8, 8});
        tdb->addWorks({worker, QDate(2024, 3, 13), 7777, 8, 100});
        tdb->run("select tabel.set_day_cell(:w, 1, '2024-03-13', true)", {{"w", worker}});
        // February 2024 is closed here so that allowedWrites can see a foremen's February entry
        // refused for the closed month.
        tdb->run("select tabel.close_month(2024, 2)");
    }
    // The roles are dropped through tdb, so this happens before tdb is reset; "if exists" keeps
    // cleanup working after a failed initTestCase.
    void cleanupTestCase()
    {
        for (const char* group : {"tabel_full", "tabel_viewer", "tabel_foremen", "tabel_warehouse"})
            tdb->run(QStringLiteral("drop role if exists %1").arg(loginOf(QLatin1String(group))));
        tdb.reset();
    }

    // Every write a group may not make is refused for lack of the right, and nothing changes.
    void refusedWrites_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("statement");
        // The 19 full-only writes for the three other groups give 57 rows, the 13 writes nobody
        // may make for all four give 52 more, and the 10 below give 10, 119 in all; "group: name"
        // keeps each row name unique.
        for (const char* group : {"tabel_viewer", "tabel_foremen", "tabel_warehouse"})
            for (const auto& [name, statement] : kFullOnly)
                QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(group), QLatin1String(name))))
                    << QString::fromLatin1(group) << QString::fromUtf8(statement);
        for (const char* group : {"tabel_full", "tabel_viewer", "tabel_foremen", "tabel_warehouse"})
            for (const auto& [name, statement] : kNobody)
                QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(group), QLatin1String(name))))
                    << QString::fromLatin1(group) << QString::fromUtf8(statement);
        // Writes that one group lacks while another has them, so they fit neither table; a group
        // that may make them is tested in allowedWrites.
        const std::pair<const char*, const char*> others[] = {
            {"tabel_viewer", "insert into accounts_dep.smena(w_id, o_id, data, smena, time) values (%w, 1, '2024-03-20', 1, 4)"},
            {"tabel_viewer", "update accounts_dep.smena set ok = 'ok'"},
            {"tabel_viewer", "insert into accounts_dep.fatigue(id_p, id_o, d_date, cnt) values (%w, 7777, '2024-03-20', 4)"},
            {"tabel_viewer", "select tabel.set_day_cell(%w, 1, '2024-03-13', true)"},
            {"tabel_viewer", "select tabel.mark_build(20240101, 0)"},
            {"tabel_warehouse", "insert into accounts_dep.smena(w_id, o_id, data, smena, time) values (%w, 1, '2024-03-20', 1, 4)"},
            {"tabel_warehouse", "select tabel.set_day_cell(%w, 1, '2024-03-13', true)"},
            {"tabel_foremen", "update accounts_dep.smena set ok = 'ok'"},
            {"tabel_viewer", "set role tabel_full"},
            {"tabel_foremen", "set role tabel_full"},
        };
        // These rows have no short name, so the statement itself follows the group in the row
        // name.
        for (const auto& [group, statement] : others)
            QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(group), QLatin1String(statement))))
                << QString::fromLatin1(group) << QString::fromUtf8(statement);
    }
    void refusedWrites()
    {
        QFETCH(QString, group);
        QFETCH(QString, statement);
        auto db = connectAs(group);
        const QString before = everything();
        // 42501 is PostgreSQL's insufficient_privilege; a constraint or syntax error would give
        // another code and fail here.
        QCOMPARE(failureOf(*db, withRows(statement)), QStringLiteral("42501"));
        QCOMPARE(everything(), before);
    }

    // What each group's windows do goes through for a plain connection: the foremen add an entry
    // and works and have their day cells recomputed (the value is the register's, not the
    // caller's), the warehouse accepts, the viewer reads, full rights close a month; a closed
    // month holds for the groups too.
    void allowedWrites()
    {
        // March 2024 is open, so the foremen's entry for the 13th goes in; it is added with ok =
        // 'no'.
        auto foremen = connectAs("tabel_foremen");
        foremen->exec(withRows("insert into accounts_dep.smena(w_id, o_id, data, smena, time, ok) "
                               "values (%w, %1, '2024-03-13', 1, 3, 'no')").arg(operation));
        // The caller passes false, yet the cell comes back as 11, the value the register gives for
        // that day.
        QCOMPARE(foremen->scalar(withRows("select tabel.set_day_cell(%w, 1, '2024-03-13', false)")).toInt(), 11);
        // Read back through the test database's own connection, so the stored cell must match what
        // the foremen were returned.
        QCOMPARE(tdb->count("select d13 from accounts_dep.h_tabel where smena = 1 and month = 3"), 11);
        foremen->exec(withRows("insert into accounts_dep.fatigue(id_p, id_o, d_date, cnt, i_night) "
                               "values (%w, 7777, '2024-03-14', 5, 0)"));
        QCOMPARE(foremen->scalar(withRows("select tabel.set_works_day_cell(%w, 7777, 0, '2024-03-14', true)")).toInt(), 5);
        QCOMPARE(tdb->count("select d14 from accounts_dep.h_tabel where i_type = 7777 and month = 3"), 5);
        // Refused with TB001, not 42501: the foremen have the right, but February was closed in
        // initTestCase.
        QCOMPARE(failureOf(*foremen, withRows("insert into accounts_dep.smena(w_id, o_id, data, smena, time) "
                                              "values (%w, %1, '2024-02-13', 1, 3)").arg(operation)),
                 QStringLiteral("TB001"));
        // The history names the personal login of the connection, not its group.
        QCOMPARE(foremen->scalar("select login from tabel.change_log where table_name = 'accounts_dep.smena' "
                                 "order by id desc limit 1").toString(),
                 loginOf("tabel_foremen"));

        auto warehouse = connectAs("tabel_warehouse");
        // The warehouse may set ok on the one entry with that id, so one row changes.
        QCOMPARE(warehouse->execute(withRows("update accounts_dep.smena set ok = 'ok' where id = %e")), 1);
        auto viewer = connectAs("tabel_viewer");
        // The join needs read rights on all four tables at once; change_log already has rows from
        // the foremen's writes above.
        QCOMPARE(viewer->scalar("select count(*) from accounts_dep.smena s join accounts_dep.izdel i on i.id = s.i_id "
                                "join accounts_dep.h_tabel h on h.w_id = s.w_id join tabel.change_log l on true")
                     .toInt() > 0,
                 true);
        auto full = connectAs("tabel_full");
        // July, not February, so the month is not yet closed and close_month returns true.
        QCOMPARE(full->scalar("select tabel.close_month(2024, 7)").toBool(), true);
        // The price change that kFullOnly refuses to every other group goes through for full
        // rights.
        QCOMPARE(full->execute(withRows("update accounts_dep.smena set cena = 12 where id = %e")), 1);
    }
};

// The tests need no widgets, so the case runs under a QCoreApplication.
QTEST_GUILESS_MAIN(GroupRightsTest)
#include "test_group_rights.moc"
