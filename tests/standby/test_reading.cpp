// Reading from a hot standby (TABEL_REPORT_SERVER): the timesheet reads its rows there and still
// shows what this copy has just written on the main server; a standby that cannot serve, or has
// not replayed the write yet, is passed over for the main server, and the log says why. The test
// command starts the standby (TABEL_TEST_STANDBY); the test waits for its replay position, not
// for a time.
#include "program_fixture.h"
#include "timesheet_window.h"
#include "works_store.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QThread>

namespace {

QStringList logged;

void keepLog(QtMsgType, const QMessageLogContext&, const QString& text) { logged << text; }

bool inRecovery(Database& db)
{
    QSqlQuery q = db.exec(QStringLiteral("select pg_is_in_recovery()"));
    return q.next() && q.value(0).toBool();
}

} // namespace

class ReadingTest : public FixtureTest {
    Q_OBJECT

    QString standby_;

    // The fixture made with the report server set.
    void makeFixtureReadingFrom(const QString& server)
    {
        qputenv("TABEL_REPORT_SERVER", server.toUtf8());
        makeFixture();
        qunsetenv("TABEL_REPORT_SERVER");
    }
    // A connection of the test's own to the standby's server (its database "postgres", which it
    // has from the start).
    void openStandby(Database& standby)
    {
        ConnectionSettings settings = tdb->settings();
        const int colon = standby_.lastIndexOf(u':');
        settings.host = standby_.left(colon);
        settings.port = standby_.mid(colon + 1).toInt();
        settings.database = QStringLiteral("postgres");
        standby.open(settings);
    }
    // Waits until the standby has replayed what the main server has written by now (the test's
    // database and rows included). An empty text when it has, else why not: the positions and the
    // standby's receiver. Gives up when the receiver has not been streaming for half a minute (it
    // restarts now and then, and is missing meanwhile), or after five minutes.
    QString standbyReplayed(Database& standby)
    {
        QElapsedTimer notStreaming;
        QSqlQuery main = tdb->db().exec(QStringLiteral("select pg_current_wal_insert_lsn()::text"));
        main.next();
        const QString position = main.value(0).toString();
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            QSqlQuery q = standby.exec(
                QStringLiteral("select coalesce(pg_last_wal_replay_lsn() >= :position::pg_lsn, false), "
                               "coalesce(pg_last_wal_replay_lsn()::text, 'none'), "
                               "coalesce((select status || ', received up to ' || coalesce(flushed_lsn::text, 'none') "
                               "from pg_stat_wal_receiver), 'no receiver')"),
                {{QStringLiteral("position"), position}});
            q.next();
            if (q.value(0).toBool())
                return {};
            const QString receiver = q.value(2).toString();
            if (receiver.startsWith(QStringLiteral("streaming")))
                notStreaming.invalidate();
            else if (!notStreaming.isValid())
                notStreaming.start();
            if ((notStreaming.isValid() && notStreaming.elapsed() > 30000) || waited.elapsed() > 300000)
                return QStringLiteral("the standby has replayed up to %1 of the main server's %2 after %3 ms; its "
                                      "receiver: %4")
                    .arg(q.value(1).toString(), position)
                    .arg(waited.elapsed())
                    .arg(receiver);
            QThread::msleep(20);
        }
    }

private slots:
    void initTestCase()
    {
        standby_ = qEnvironmentVariable("TABEL_TEST_STANDBY");
        if (standby_.isEmpty())
            QSKIP("TABEL_TEST_STANDBY names no standby: run the test command (scripts/test.sh), which starts one");
    }
    void cleanup()
    {
        qInstallMessageHandler(nullptr);
        logged.clear();
        dropFixture();
    }

    // A standby that has not replayed this copy's write is passed over for the main server (the
    // log says why), so the write is seen all the same; once it has, the standby is read.
    void timesheetReadsFromTheStandbyAndSeesItsOwnWrite()
    {
        qInstallMessageHandler(keepLog);
        makeFixtureReadingFrom(standby_);
        const int worker = tdb->addWorker("Антонов А.А.");
        const int group = tdb->addGroup("Хоз. нужды");
        Database standby(QStringLiteral("standby_probe"));
        openStandby(standby);
        TimesheetWindow window(*dm);
        const QString behind = standbyReplayed(standby);
        QVERIFY2(behind.isEmpty(), qPrintable(behind));
        window.prepare(TimesheetMode::Household, {3, 2024});
        QVERIFY2(dm->reading.readsFromStandby(), qPrintable(logged.join(u'\n')));

        // Replay held: the write goes to the main server (the standby would refuse it) …
        standby.exec(QStringLiteral("select pg_wal_replay_pause()"));
        auto resume = qScopeGuard([&] {
            try {
                standby.exec(QStringLiteral("select pg_wal_replay_resume()"));
            } catch (const DbError& e) {
                qWarning("the standby's replay could not be resumed: %s", qPrintable(e.message()));
            }
        });
        QTRY_VERIFY_WITH_TIMEOUT(
            standby.scalar(QStringLiteral("select pg_get_wal_replay_pause_state()")).toString() == "paused", 60000);
        WorksValues works;
        works.nomenclatureId = group;
        works.workerId = worker;
        works.hours = 5;
        works.price = *Decimal4::fromText("100");
        works.date = {2024, 3, 5};
        QVERIFY(WorksStore(dm->db).add(works));
        QVERIFY(!inRecovery(dm->db));
        const auto shownDay5 = [&] {
            return window.grid->model()->rowCount() == 1
                       ? window.grid->model()->index(0, TimesheetWindow::columnOf("d5")).data().toString()
                       : QStringLiteral("%1 rows").arg(window.grid->model()->rowCount());
        };

        // … the standby has not replayed it: the re-read is the main server's, and shows it …
        logged.clear();
        window.refresh();
        QVERIFY(!dm->reading.readsFromStandby());
        QCOMPARE(shownDay5(), QStringLiteral("5"));
        QCOMPARE(logged.size(), 1);
        QVERIFY2(logged.first().contains("has not replayed the main server's last commit"), qPrintable(logged.first()));

        // … and once it has, the re-read is the standby's, and shows it too.
        resume.dismiss();
        standby.exec(QStringLiteral("select pg_wal_replay_resume()"));
        const QString stillBehind = standbyReplayed(standby);
        QVERIFY2(stillBehind.isEmpty(), qPrintable(stillBehind));
        window.refresh();
        QVERIFY2(dm->reading.readsFromStandby(), qPrintable(logged.join(u'\n')));
        QVERIFY(inRecovery(dm->reading.forReading()));
        QCOMPARE(shownDay5(), QStringLiteral("5"));
    }

    // A standby that cannot serve: the main server is read, and the log says why, once.
    void passedOverWithTheReason_data()
    {
        QTest::addColumn<bool>("toMainServer");
        QTest::addColumn<QString>("reason");
        QTest::newRow("unreachable") << false << "cannot be reached";
        QTest::newRow("not a standby") << true << "not a standby in recovery";
    }
    void passedOverWithTheReason()
    {
        QFETCH(bool, toMainServer);
        QFETCH(QString, reason);
        qInstallMessageHandler(keepLog);
        // The main server itself is no standby; port 1 answers nobody.
        const QString server = toMainServer ? QStringLiteral("127.0.0.1:%1").arg(qEnvironmentVariable("PGPORT"))
                                            : QStringLiteral("127.0.0.1:1");
        makeFixtureReadingFrom(server);
        for (int read = 0; read < 2; ++read) {
            QCOMPARE(&dm->reading.forReading(), &dm->db);
            QVERIFY(!dm->reading.readsFromStandby());
        }
        QCOMPARE(logged.size(), 1);
        QVERIFY2(logged.first().contains(reason), qPrintable(logged.first()));
    }
};

QTEST_MAIN(ReadingTest)
#include "test_reading.moc"
