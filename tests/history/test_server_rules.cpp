// The rules the server keeps for every writer, tried with plain connections as psql or the
// enterprise system would write: a closed month refuses every write of its data, for the owner
// and for a plain login; every written row of the program's tables leaves its history row, a
// rolled-back one none, a month rebuild one row with only what it changed; the history cannot be
// changed or removed; a login with part of the rights is told which it lacks.
#include "change_seam.h"
#include "db_messages.h"
#include "month_rebuild.h"
#include "test_database.h"

#include <QCoreApplication>
#include <QFile>
#include <QtTest>
#include <memory>

namespace {

const QString kMarchClosed = QStringLiteral("Месяц 03.2024 закрыт. Изменения запрещены.");
const QString kProgramTables = QStringLiteral(
    "accounts_dep.smena, accounts_dep.fatigue, accounts_dep.h_tabel, accounts_dep.ver, accounts_dep.person, "
    "accounts_dep.oper, accounts_dep.norm, accounts_dep.vid_oper");

} // namespace

class ServerRulesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> tdb;
    QString clerk;  // a plain login with the rights to write the program's tables
    int worker = 0, operation = 0, entry = 0, april = 0, works = 0, cells = 0;

    std::unique_ptr<Database> connectAs(const QString& user, const char* name)
    {
        ConnectionSettings s = tdb->settings();
        s.user = user;
        if (user != tdb->settings().user)
            s.password.clear();
        auto db = std::make_unique<Database>(QString::fromLatin1(name));
        db->open(s);
        return db;
    }
    // The SQLSTATE of a statement's failure, empty when it ran.
    static QString failureOf(Database& db, const QString& statement, QString* message = nullptr)
    {
        try {
            db.exec(statement);
        } catch (const DbError& e) {
            if (message)
                *message = userMessage(e);
            return e.sqlState();
        }
        return {};
    }
    // Everything a refused write must leave alone.
    QString everything()
    {
        QStringList all;
        for (const QString table : {"accounts_dep.smena", "accounts_dep.fatigue", "accounts_dep.h_tabel", "tabel.change_log"})
            all << tdb->value(QStringLiteral("select coalesce(string_agg(t::text, '|' order by t.id), '') from %1 t")
                                  .arg(table))
                       .toString();
        return all.join(u'\n');
    }
    qint64 lastLogged() { return tdb->value("select coalesce(max(id), 0) from tabel.change_log").toLongLong(); }

private slots:
    void init()
    {
        tdb = std::make_unique<TestDatabase>();
        clerk = QStringLiteral("clerk_%1").arg(QCoreApplication::applicationPid());
        tdb->run(QStringLiteral("create role %1 login").arg(clerk));
        tdb->run(QStringLiteral("grant usage on schema accounts_dep, tabel to %1; grant select, insert, update, delete "
                                "on %2 to %1; grant usage on all sequences in schema accounts_dep to %1; "
                                "grant select on tabel.schema_version to %1")
                     .arg(clerk, kProgramTables));
        worker = tdb->addWorker("Аверин");
        const int product = tdb->addProduct("КМ-1");
        operation = tdb->addOperation(tdb->addKind("Сборка"), product);
        entry = tdb->addEntry({worker, operation, QDate(2024, 3, 13), 1, 5, 0, 8, 8});
        april = tdb->addEntry({worker, operation, QDate(2024, 4, 2), 1, 5, 0, 8, 8});
        works = tdb->addWorks({worker, QDate(2024, 3, 13), 7777, 8, 100});
        tdb->db().loginRole = Role::FullRights;
        QVERIFY(rebuildMonth(tdb->db(), MonthRows::PieceWork, {3, 2024}));
        cells = tdb->value("select min(id) from accounts_dep.h_tabel where month = 3").toInt();
    }
    void cleanup()
    {
        tdb->run(QStringLiteral("drop owned by %1; drop role %1").arg(clerk));
        tdb.reset();
    }

    // Each write of a closed month's data, by the owner and by a plain login, is refused with
    // its SQLSTATE and the user's message, and nothing is written; the month after is open.
    void closedMonthRefusesEveryWriter_data()
    {
        QTest::addColumn<QString>("statement");
        const std::pair<const char*, const char*> writes[] = {
            {"entry add", "insert into accounts_dep.smena(w_id, o_id, data, smena, time) select w_id, o_id, "
                          "'2024-03-20', 2, 4 from accounts_dep.smena limit 1"},
            {"entry change", "update accounts_dep.smena set time = 1 where data = '2024-03-13'"},
            {"entry acceptance", "update accounts_dep.smena set ok = 'ok' where data = '2024-03-13'"},
            {"entry moved out", "update accounts_dep.smena set data = '2024-04-20' where data = '2024-03-13'"},
            {"entry moved in", "update accounts_dep.smena set data = '2024-03-20' where data = '2024-04-02'"},
            {"entry delete", "delete from accounts_dep.smena"},
            {"works change", "update accounts_dep.fatigue set cnt = 1"},
            {"works delete", "delete from accounts_dep.fatigue"},
            {"day cell", "update accounts_dep.h_tabel set d13 = 1 where month = 3 and year = 2024"},
            {"timesheet row", "insert into accounts_dep.h_tabel(w_id, month, year, smena) values (1, 3, 2024, 3)"},
        };
        for (const char* who : {"owner", "plain login"})
            for (const auto& [name, statement] : writes)
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(who), QLatin1String(name))))
                    << QString::fromLatin1(statement);
    }
    void closedMonthRefusesEveryWriter()
    {
        QFETCH(QString, statement);
        tdb->run("select tabel.close_month(2024, 3)");
        const bool owner = QByteArray(QTest::currentDataTag()).startsWith("owner");
        auto db = connectAs(owner ? tdb->settings().user : clerk, "writer");
        const QString before = everything();
        QString message;
        QCOMPARE(failureOf(*db, statement, &message), QStringLiteral("TB001"));
        QCOMPARE(message, kMarchClosed);
        QCOMPARE(everything(), before);
        QCOMPARE(failureOf(*db, "update accounts_dep.smena set time = 2 where data = '2024-04-02'"), QString());
        db->close();
    }

    // The database's setting lets the writers that do not say they are the program (the
    // enterprise system's logins) write into a closed month; the program is still refused.
    void closedMonthForOtherWritersIsASetting()
    {
        tdb->run("select tabel.close_month(2024, 3)");
        tdb->run("update tabel.settings set value = 'off' where name = 'closed_month_holds_other_writers'");
        auto db = connectAs(clerk, "enterprise");
        QCOMPARE(failureOf(*db, "update accounts_dep.smena set time = 3 where data = '2024-03-13'"), QString());
        db->exec("begin");
        db->exec(QStringLiteral("select set_config('tabel.context', '{\"role\": \"full\"}', true)"));
        QCOMPARE(failureOf(*db, "update accounts_dep.smena set time = 4 where data = '2024-03-13'"),
                 QStringLiteral("TB001"));
        db->exec("rollback");
        QCOMPARE(tdb->count("select time from accounts_dep.smena where data = '2024-03-13'"), 3);
        db->close();
    }

    // The rows each write leaves, by a plain login saying nothing: one per written row, with the
    // login and "вне программы"; a statement of several rows writes them all at once; a rolled
    // back write leaves none; the build record is in it too.
    void historyOfEveryWriter()
    {
        auto db = connectAs(clerk, "psql");
        qint64 mark = lastLogged();
        db->exec("update accounts_dep.h_tabel set d14 = 2 where month = 3");
        db->exec("insert into accounts_dep.smena(w_id, o_id, data, smena, time) select w_id, o_id, data + 1, smena, "
                 "time from accounts_dep.smena");
        db->exec("update accounts_dep.ver set t = t + 1");
        QCOMPARE(tdb->value("select string_agg(table_name || ' ' || action || ' ' || login || ' ' || command, ', ' "
                            "order by id) from tabel.change_log where id > :m",
                            {{"m", mark}})
                     .toString(),
                 QStringLiteral("accounts_dep.h_tabel change %1 вне программы, accounts_dep.smena add %1 вне программы, "
                                "accounts_dep.smena add %1 вне программы, accounts_dep.ver change %1 вне программы")
                     .arg(clerk));
        QCOMPARE(tdb->count("select count(*) from tabel.change_log where id > :m and table_name = 'accounts_dep.h_tabel'"
                            " and (old_row->>'d14') is null and new_row->>'d14' = '2' and row_key->>'id' = :cells",
                            {{"m", mark}, {"cells", QString::number(cells)}}),
                 1);

        mark = lastLogged();
        db->exec("begin");
        db->exec("delete from accounts_dep.fatigue");
        db->exec("rollback");
        QCOMPARE(tdb->count("select count(*) from accounts_dep.fatigue"), 1);
        QCOMPARE(lastLogged(), mark);
        db->close();
    }

    // A month rebuild is one history row of the rows it changed: all of them the first time,
    // the one row whose cells differ after a change outside it, none when the month is right
    // (and then the month's rows keep their ids).
    void rebuildKeepsWhatItChanged()
    {
        Database& db = tdb->db();
        const auto logged = [&] {
            return tdb->value("select jsonb_array_length(old_row) || ' ' || jsonb_array_length(new_row) || ' ' || "
                              "command from tabel.change_log where action = 'rebuild' order by id desc limit 1")
                .toString();
        };
        QCOMPARE(logged(), QStringLiteral("0 1 Перестроение табеля 03.2024"));
        tdb->run("update accounts_dep.smena set time = 6 where id = :id", {{"id", entry}});
        QVERIFY(rebuildMonth(db, MonthRows::PieceWork, {3, 2024}));
        QCOMPARE(logged(), QStringLiteral("1 1 Перестроение табеля 03.2024"));
        const QString ids = tdb->value("select string_agg(id::text, ',' order by id) from accounts_dep.h_tabel").toString();
        const qint64 mark = lastLogged();
        QVERIFY(rebuildMonth(db, MonthRows::PieceWork, {3, 2024}));
        QCOMPARE(logged(), QStringLiteral("0 0 Перестроение табеля 03.2024"));
        QCOMPARE(tdb->count("select count(*) from tabel.change_log where id > :m", {{"m", mark}}), 1);
        QCOMPARE(tdb->value("select string_agg(id::text, ',' order by id) from accounts_dep.h_tabel").toString(), ids);
    }

    // Nobody updates, deletes or truncates the history, the owner neither; a plain login cannot
    // insert into it.
    void historyIsAppendOnly_data()
    {
        QTest::addColumn<bool>("owner");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("state");
        const std::pair<const char*, const char*> writes[] = {
            {"update", "update tabel.change_log set command = 'подлог'"},
            {"delete", "delete from tabel.change_log"},
            {"truncate", "truncate tabel.change_log"},
            {"truncate a year", "truncate tabel.change_log_older"},
            {"delete from a year", "delete from tabel.change_log_older"},
        };
        for (const auto& [name, statement] : writes) {
            QTest::newRow(qPrintable(QStringLiteral("owner, %1").arg(QLatin1String(name))))
                << true << QString::fromLatin1(statement) << "TB002";
            QTest::newRow(qPrintable(QStringLiteral("plain login, %1").arg(QLatin1String(name))))
                << false << QString::fromLatin1(statement) << "42501";
        }
        QTest::newRow("plain login, insert")
            << false << "insert into tabel.change_log(action, table_name) values ('add', 'accounts_dep.smena')"
            << "42501";
    }
    void historyIsAppendOnly()
    {
        QFETCH(bool, owner);
        QFETCH(QString, statement);
        QFETCH(QString, state);
        // A row of an earlier year, so that the default partition holds one too.
        tdb->run("insert into tabel.change_log(at, action, table_name) values ('2001-01-01', 'add', 'accounts_dep.smena')");
        const QString before = tdb->value("select string_agg(t::text, '|' order by id) from tabel.change_log t").toString();
        auto db = connectAs(owner ? tdb->settings().user : clerk, "eraser");
        QCOMPARE(failureOf(*db, statement), state);
        QCOMPARE(tdb->value("select string_agg(t::text, '|' order by id) from tabel.change_log t").toString(), before);
        db->close();
    }

    // A database of step 1 (the history written by the copies) takes step 2 with its history
    // kept, each row in its year's partition; until then the program says the schema is older.
    void upgradeFromStepOne()
    {
        TestDatabase older(TestDatabase::OwnSchema::Without);
        QFile file(TestDatabase::ownSchemaPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        const qsizetype stepTwo = text.indexOf("-- Step 2");
        QVERIFY(stepTwo > 0);
        older.run(text.left(stepTwo) + "commit;");
        older.run("insert into tabel.change_log(at, login_role, action, table_name, row_key, new_row) values "
                  "(now(), 'full', 'add', 'accounts_dep.smena', '{\"id\": 1}', '{\"id\": 1}'), "
                  "('2001-05-01', 'foremen', 'delete', 'accounts_dep.smena', '{\"id\": 2}', null)");
        auto db = std::make_unique<Database>(QStringLiteral("step_one"));
        db->open(older.settings());
        QVERIFY(!serverKeepsHistory(*db));
        QVERIFY(historyUnavailableReason(*db).contains("шаг 1 из 2"));
        db->close();

        older.run(text);
        QCOMPARE(older.count("select max(step) from tabel.schema_version"), 3);
        QCOMPARE(older.value("select string_agg(id || ' ' || action || ' ' || tableoid::regclass::text, ', ' "
                             "order by id) from tabel.change_log")
                     .toString(),
                 QStringLiteral("1 add tabel.change_log_%1, 2 delete tabel.change_log_older")
                     .arg(QDate::currentDate().year()));
        older.run("insert into accounts_dep.person(fio) values ('Новый')");
        QCOMPARE(older.value("select string_agg(id::text, ',' order by id) from tabel.change_log").toString(),
                 QStringLiteral("1,2,3"));
        db->open(older.settings());
        QVERIFY(historyAvailable(*db));
        db->close();
    }

    // A login with part of the rights the program uses is told, once, which it lacks: history
    // and month close are off, and its writes are still in the history.
    void missingRightsNamed()
    {
        tdb->run(QStringLiteral("grant select on tabel.change_log to %1").arg(clerk));
        auto db = connectAs(clerk, "partial");
        QCOMPARE(db->ownSchema().missingRights,
                 QStringList({"чтение tabel.closed_month", "выполнение tabel.close_month", "выполнение tabel.open_month"}));
        QVERIFY(serverKeepsHistory(*db));
        QVERIFY(!historyAvailable(*db));
        QCOMPARE(historyUnavailableReason(*db),
                 QStringLiteral("Не хватает прав в базе данных: чтение tabel.closed_month, выполнение tabel.close_month, "
                                "выполнение tabel.open_month. История изменений и закрытие месяцев недоступны."));
        tdb->run(QStringLiteral("grant select on tabel.closed_month to %1; grant execute on function "
                                "tabel.close_month(integer, integer), tabel.open_month(integer, integer, text) to %1")
                     .arg(clerk));
        db->close();
        db = connectAs(clerk, "whole");
        QVERIFY(historyAvailable(*db));
        db->close();
    }
};

QTEST_MAIN(ServerRulesTest)
#include "test_server_rules.moc"
