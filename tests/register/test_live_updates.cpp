// Two copies of the program on one database: what one commits appears in the other's register
// unasked, keeping the other's place; its own writes, rolled-back writes and foreign payloads
// re-read nothing; a dropped connection listens again.
#include "actions.h"
#include "change_listener.h"
#include "change_notice.h"
#include "entry_store.h"
#include "live_view.h"
#include "timesheet_window.h"
#include "worker_dialog.h"
#include "workers_list.h"
#include "workers_store.h"
#include "works_dialog.h"
#include "works_list.h"
#include "program_fixture.h"
#include "quick_entry_row.h"
#include "register_store.h"
#include "register_window.h"

#include <QDateEdit>
#include <QLabel>
#include <QProcess>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

namespace {
const QDate kDay(2024, 3, 13);
// A notification as another copy sends it: an entry added on kDay, shift 1.
const QString kSent = QStringLiteral(R"({"v":1,"copy":"c","kind":"entry","action":"add","days":["2024-03-13"],)"
                                     R"("month":null,"shift":1,"worker":7,"rows":1,"keys":[{"id":5}]})");
constexpr int kSeen = 3000;  // ms: "within a second", with room for a loaded machine
} // namespace

class LiveUpdatesTest : public FixtureTest {
    Q_OBJECT

    // Copy B is the fixture's data module with its register; copy A writes.
    std::unique_ptr<RegisterWindow> reg;
    std::unique_ptr<DataModule> copyA;
    int operation = 0;
    QList<int> workers;

    EntryValues entryOf(int worker, int hours = 8)
    {
        EntryValues v;
        v.workerId = worker;
        v.operationId = operation;
        v.productId = tdb->value("select i_id from accounts_dep.oper where id=:o", {{"o", operation}}).toInt();
        v.price = *Decimal4::fromText("8");
        v.quantity = 2;
        v.hours = hours;
        v.date = kDay;
        return v;
    }
    Dataset& shownList() { return dm->shiftList1; }
    int shownId() { return shownList().field("id").asInteger(); }
    QList<int> shownIds()
    {
        QList<int> ids;
        const int column = shownList().fieldIndex("id");
        for (int r = 0; r < shownList().recordCount(); ++r)
            ids << shownList().valueAt(r, column).toInt();
        return ids;
    }
    int idOf(int worker)
    {
        return tdb->value("select max(id) from accounts_dep.smena where w_id=:w", {{"w", worker}}).toInt();
    }
    // Lets every notification sent so far arrive and be handled (gathering included).
    void settle() { QTest::qWait(Gathered::kInterval + 200); }

private slots:
    void init()
    {
        makeFixture();
        operation = tdb->addOperation(tdb->addKind("Сборка"), tdb->addProduct("КМ-1"));
        tdb->addNorm(operation, 8);
        workers.clear();
        for (int n = 0; n < 60; ++n) {
            workers << tdb->addWorker(QStringLiteral("Рабочий %1").arg(n, 2, 10, QChar(u'0')));
            tdb->addEntry({.worker = workers.last(), .operation = operation, .date = kDay});
        }
        QVERIFY(dm->changes.start());
        reg = std::make_unique<RegisterWindow>(*dm);
        reg->beginSession(Role::FullRights);
        reg->show();
        reg->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(reg.get()));
        reg->dateEdit->setDate(kDay);
        reg->changeDate();

        copyA = std::make_unique<DataModule>();
        copyA->db.open(tdb->settings());
        copyA->db.loginRole = Role::FullRights;
        copyA->decimalSeparator = QStringLiteral(".");
    }
    void cleanup()
    {
        copyA.reset();
        reg.reset();
        dropFixture();
    }

    void anotherCopysSaveAppearsKeepingPlace()
    {
        // B scrolled down, on the 20th entry, typing in its quick row.
        QScrollBar* scroll = reg->entriesGrid->verticalScrollBar();
        QVERIFY(scroll->maximum() > 5);
        shownList().setRecNo(20);
        const int selected = shownId();
        scroll->setValue(5);
        reg->quickRow->setFocus();
        QWidget* typing = QApplication::focusWidget();
        QVERIFY(typing && (typing == reg->quickRow || reg->quickRow->isAncestorOf(typing)));

        const int newcomer = tdb->addWorker("Аавик");  // sorts first
        QVERIFY(EntryStore(copyA->db).add(entryOf(newcomer)));
        QTRY_VERIFY_WITH_TIMEOUT(shownIds().contains(idOf(newcomer)), kSeen);
        QCOMPARE(shownList().recordCount(), 61);
        QCOMPARE(shownId(), selected);
        QCOMPARE(scroll->value(), 5);
        QCOMPARE(QApplication::focusWidget(), typing);
    }

    void anotherCopysDeleteSelectsTheRowInItsPlace()
    {
        shownList().setRecNo(2);
        const Row doomed = shownList().currentRow();
        const QList<int> before = shownIds();
        copyA->shiftList1.setParam("data", kDay);
        copyA->shiftList1.setParam("ok", "ta");
        copyA->shiftList1.open();
        QVERIFY(copyA->shiftList1.locate("id", doomed["id"].asInteger()));
        QVERIFY(RegisterStore(copyA->db).deleteEntry(copyA->shiftList1.currentRow()));
        QTRY_COMPARE_WITH_TIMEOUT(shownList().recordCount(), 59, kSeen);
        QCOMPARE(shownList().recNo(), 2);
        QCOMPARE(shownId(), before.at(2));
    }

    // What re-reads nothing: this copy's own write, a write rolled back, a payload that is not
    // a notification of this program. A later write of the other copy still arrives.
    void nothingToReread_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("own write") << "own";
        QTest::newRow("rolled back") << "rolled back";
        QTest::newRow("not JSON") << "garbage";
        QTest::newRow("another version") << "version";
    }
    void nothingToReread()
    {
        QFETCH(QString, what);
        QSignalSpy rereads(&shownList(), &Dataset::rowsReset);
        if (what == "own") {
            QVERIFY(EntryStore(dm->db).add(entryOf(tdb->addWorker("Свой"))));
            rereads.clear();  // the writer's own list is not re-read by the store
        } else if (what == "rolled back") {
            Transaction tx(copyA->db);
            QVERIFY(applyRowChange(copyA->db, DataKind::OperationKind, ChangeAction::Add, "accounts_dep.vid_oper",
                                   rowWrite::insert("accounts_dep.vid_oper", "vid", ":vid"), {{"vid", "Откат"}}));
        } else {
            const QString payload = what == "garbage" ? QStringLiteral("garbage") : QString(kSent).replace("\"v\":1", "\"v\":2");
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Ignored a notification"));
            copyA->db.exec("select pg_notify(:channel, :payload)", {{"channel", kChangeChannel}, {"payload", payload}});
        }
        settle();
        QCOMPARE(rereads.count(), 0);

        QVERIFY(EntryStore(copyA->db).add(entryOf(tdb->addWorker("Чужой"))));
        QTRY_VERIFY_WITH_TIMEOUT(rereads.count() > 0, kSeen);
    }

    // A notification that arrives while this copy's connection is busy with a statement is
    // handled once the statement has ended, not at the next statement.
    void arrivesWhileBusy()
    {
        QSignalSpy rereads(&shownList(), &Dataset::rowsReset);
        const ConnectionSettings& s = tdb->settings();
        QProcess other;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PGPASSWORD", s.password);
        other.setProcessEnvironment(env);
        other.start("psql", {"-X", "-q", "-h", s.host, "-p", QString::number(s.port), "-U", s.user, "-d", s.database,
                             "-c", QStringLiteral("select pg_sleep(0.3); select pg_notify('%1', '%2')")
                                       .arg(QLatin1String(kChangeChannel), kSent)});
        QVERIFY(other.waitForStarted());
        dm->db.exec("select pg_sleep(1)");
        QVERIFY(other.waitForFinished());
        QCOMPARE(other.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(rereads.count() > 0, kSeen);
    }

    void burstIsGathered()
    {
        QSignalSpy rereads(&shownList(), &Dataset::rowsReset);
        Dataset& listA = copyA->shiftList1;
        listA.setParam("data", kDay);
        listA.setParam("ok", "ta");
        listA.open();
        for (listA.first(); !listA.eof(); listA.next())
            QVERIFY(RegisterStore(copyA->db).toggleAcceptance(listA.currentRow()));
        settle();
        // Each re-read of a list resets it twice (closed, opened); 60 commits in far less than
        // a second: the first at once and the rest gathered into few.
        QVERIFY2(rereads.count() / 2 <= 4, qPrintable(QString::number(rereads.count())));
        QCOMPARE(shownList().field("ok").asString().trimmed(), QStringLiteral("ok"));
    }

    void droppedConnectionListensAgain()
    {
        const int pid = dm->db.scalar("select pg_backend_pid()").toInt();
        tdb->value("select pg_terminate_backend(:pid)", {{"pid", pid}});
        // B's next command finds the connection gone and opens it again, then re-reads.
        QVERIFY(EntryStore(dm->db).add(entryOf(tdb->addWorker("После обрыва"))));
        QVERIFY(dm->db.scalar("select pg_backend_pid()").toInt() != pid);
        QVERIFY(dm->changes.isLive());
        QTRY_COMPARE_WITH_TIMEOUT(shownList().recordCount(), 61, kSeen);

        QVERIFY(EntryStore(copyA->db).add(entryOf(tdb->addWorker("Чужой"))));
        QTRY_COMPARE_WITH_TIMEOUT(shownList().recordCount(), 62, kSeen);
    }

    // The register's status line says whether it follows the other copies and why not: live;
    // the connection found lost by what the program does unasked, then restored by the next
    // command; notifications the server stopped delivering (as behind a pooler). It says when
    // the shown list was read.
    void statusLineSaysWhatIsTrue()
    {
        QLabel* live = reg->liveStateLabel;
        const QRegularExpression time(QStringLiteral("\\d\\d:\\d\\d:\\d\\d$"));
        QCOMPARE(live->text(), QStringLiteral("Обновляется автоматически"));
        QVERIFY2(reg->lastReadLabel->text().startsWith(QStringLiteral("Список прочитан в "))
                     && time.match(reg->lastReadLabel->text()).hasMatch(),
                 qPrintable(reg->lastReadLabel->text()));

        const int pid = dm->db.scalar("select pg_backend_pid()").toInt();
        tdb->value("select pg_terminate_backend(:pid)", {{"pid", pid}});
        QVERIFY(!runQuietly([&] { dm->db.exec("select 1"); }));
        QTRY_VERIFY2(live->text().startsWith(
                         QStringLiteral("Автообновление недоступно: соединение с базой данных потеряно в ")),
                     qPrintable(live->text()));
        QVERIFY(time.match(live->text()).hasMatch());

        reg->refresh();
        QTRY_VERIFY2(live->text().startsWith(QStringLiteral("Обновляется автоматически; соединение восстановлено в ")),
                     qPrintable(live->text()));
        QVERIFY(time.match(live->text()).hasMatch());

        // Notifications that stop arriving: the copy follows the history instead, and says so.
        dm->db.exec(QStringLiteral("unlisten %1").arg(QLatin1String(kChangeChannel)));
        dm->changes.checkDelivery(100);
        QTRY_COMPARE(live->text(), QStringLiteral("Обновляется по журналу изменений каждые 3 с: уведомления сервера "
                                                  "не доходят до программы; соединение восстановлено в ")
                                       + live->text().right(8));
        QVERIFY(dm->changes.isFollowing());
    }

    // A copy that receives no notifications (behind a pooler in transaction mode) reads the
    // history every few seconds: another copy's commit appears as a notification would make it,
    // and a transaction that commits after a later one, whose rows have the lower ids, is not
    // missed.
    void historyWhereNotificationsCannotArrive()
    {
        // Behind a pooler the next transaction runs in a server process without the subscription.
        QVERIFY(!dm->changes.behindTransactionPooler());
        dm->db.exec(QStringLiteral("unlisten %1").arg(QLatin1String(kChangeChannel)));
        QVERIFY(dm->changes.behindTransactionPooler());
        QVERIFY(dm->changes.followHistory(QStringLiteral("подключение через пул соединений в режиме транзакций")));
        QTRY_COMPARE(reg->liveStateLabel->text(), QStringLiteral("Обновляется по журналу изменений каждые 3 с: "
                                                                 "подключение через пул соединений в режиме транзакций"));
        const int waitMs = ChangeListener::kHistoryPoll + kSeen;

        // Copy C changes an entry of the shown list in a transaction it keeps open.
        Database copyC;
        copyC.open(tdb->settings());
        const int accepted = shownList().valueAt(0, shownList().fieldIndex("id")).toInt();
        copyC.exec(QStringLiteral("begin"));
        copyC.exec(QStringLiteral("update accounts_dep.smena set ok = 'ok' where id = :id"), {{"id", accepted}});
        // A adds an entry and commits: it appears, read from the history.
        const int newcomer = tdb->addWorker("Аавик");
        QVERIFY(EntryStore(copyA->db).add(entryOf(newcomer)));
        QTRY_VERIFY_WITH_TIMEOUT(shownIds().contains(idOf(newcomer)), waitMs);
        QTest::qWait(ChangeListener::kHistoryPoll + 500);  // a reading after A's, before C commits
        copyC.exec(QStringLiteral("commit"));
        QTRY_VERIFY_WITH_TIMEOUT(shownList().locate("id", accepted)
                                     && shownList().field("ok").asString().trimmed() == QStringLiteral("ok"),
                                 waitMs);
    }

    // The works list and a reference list re-read what they show; a timesheet keeps its rows
    // and says that they changed until F5.
    void otherWindowsFollow()
    {
        reg->hide();
        tdb->addKind("Хозяйственные работы", 7777);
        tdb->addOperation(7777, 7777);
        const int group = tdb->addGroup("Стеллажи");
        WorksDialog worksDialog(*dm);
        WorksList works(*dm, worksDialog);
        works.prepare(kDay);
        works.show();
        WorkerDialog workerDialog(*dm);
        WorkersList workersList(*dm, workerDialog);
        workersList.prepareBrowsing();
        workersList.show();
        const int workersBefore = dm->workers.recordCount();
        TimesheetWindow timesheet(*dm);
        timesheet.prepare(TimesheetMode::PieceWork, TimesheetMonth::of(kDay));
        timesheet.show();
        const int timesheetRows = timesheet.timesheet().recordCount();
        QVERIFY(!timesheet.changedLine->isVisible());

        QVERIFY(WorksStore(copyA->db).add({.nomenclatureId = group, .kind = 7777, .workerId = workers[0], .hours = 4,
                                           .price = *Decimal4::fromText("100"), .date = kDay}));
        QVERIFY(WorkersStore(copyA->db).add({.fio = "Новиков Н.Н.", .position = std::nullopt}));
        QVERIFY(EntryStore(copyA->db).add(entryOf(tdb->addWorker("Новый"))));
        QTRY_COMPARE_WITH_TIMEOUT(works.records.recordCount(), 1, kSeen);
        QTRY_VERIFY_WITH_TIMEOUT(dm->workers.recordCount() > workersBefore, kSeen);
        QTRY_VERIFY_WITH_TIMEOUT(timesheet.changedLine->isVisible(), kSeen);
        QCOMPARE(timesheet.changedLine->text(), QStringLiteral("Данные изменены другим пользователем — Обновить (F5)"));
        QCOMPARE(timesheet.timesheet().recordCount(), timesheetRows);

        QTest::keyClick(&timesheet, Qt::Key_F5);
        QVERIFY(!timesheet.changedLine->isVisible());
        QCOMPARE(timesheet.timesheet().recordCount(), timesheetRows + 1);
        workersList.finish();
        works.finish();
    }

    // A row of the history as the notice its notification would have been: the days, shift and
    // worker of the row before and after, the month of a timesheet row or a closed month.
    void historyRowsAsNotices_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("oldRow");
        QTest::addColumn<QString>("newRow");
        QTest::addColumn<QString>("notice");  // kind, days, month, shift, worker; empty: none
        QTest::newRow("entry added") << "accounts_dep.smena" << "add" << ""
                                     << R"({"id":5,"data":"2024-03-13","smena":2,"w_id":7})"
                                     << "entry 2024-03-13 - 2 7";
        QTest::newRow("entry moved to another day and shift")
            << "accounts_dep.smena" << "change" << R"({"id":5,"data":"2024-03-13","smena":2,"w_id":7})"
            << R"({"id":5,"data":"2024-03-14","smena":3,"w_id":7})" << "entry 2024-03-13,2024-03-14 - 0 7";
        QTest::newRow("works deleted") << "accounts_dep.fatigue" << "delete"
                                       << R"({"id":9,"d_date":"2024-03-02","id_p":4})" << ""
                                       << "works 2024-03-02 - 0 4";
        QTest::newRow("timesheet row") << "accounts_dep.h_tabel" << "change" << R"({"id":1,"w_id":3,"month":3,"year":2024})"
                                       << R"({"id":1,"w_id":3,"month":3,"year":2024})" << "timesheet  2024-03-01 0 3";
        QTest::newRow("month closed") << "tabel.closed_month" << "close" << ""
                                      << R"({"year":2024,"month":2,"closed_at":"x","closed_by":"y"})"
                                      << "month  2024-02-01 0 0";
        QTest::newRow("a product") << "cmn_gds_and_srv.gds_and_srv" << "change" << R"({"id":1})" << R"({"id":1})"
                                   << "product  - 0 0";
        QTest::newRow("the build record") << "accounts_dep.ver" << "change" << "{}" << "{}" << "";
    }
    void historyRowsAsNotices()
    {
        QFETCH(QString, table);
        QFETCH(QString, action);
        QFETCH(QString, oldRow);
        QFETCH(QString, newRow);
        const QString key = table.endsWith("closed_month") ? R"({"year":2024,"month":2})" : R"({"id":1})";
        const std::optional<ChangeNotice> notice = noticeOfHistoryRow(table, action, key, oldRow, newRow);
        QString seen;
        if (notice) {
            QStringList days;
            for (const QDate& day : notice->days)
                days << day.toString(Qt::ISODate);
            seen = QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(kindName(notice->kind), days.join(u','),
                            notice->month.isValid() ? notice->month.toString(Qt::ISODate) : QStringLiteral("-"))
                       .arg(notice->shiftNo)
                       .arg(notice->workerId);
        }
        QTEST(seen, "notice");
    }

    void payloadsAreReadStrictly_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<bool>("valid");
        const QString good = kSent;
        QTest::newRow("as sent") << good << true;
        QTest::newRow("many rows, no keys") << QString(good).replace(R"("keys":[{"id":5}])", R"("keys":null)") << true;
        QTest::newRow("unknown field") << QString(good).replace("\"v\":1", "\"v\":1,\"x\":0") << false;
        QTest::newRow("missing field") << QString(good).replace("\"worker\":7,", "") << false;
        QTest::newRow("unknown kind") << QString(good).replace("\"entry\"", "\"entries\"") << false;
        QTest::newRow("day not ISO") << QString(good).replace("2024-03-13", "13.03.2024") << false;
        QTest::newRow("month not a first day") << QString(good).replace("\"month\":null", "\"month\":\"2024-03-13\"")
                                               << false;
        QTest::newRow("shift 5") << QString(good).replace("\"shift\":1", "\"shift\":5") << false;
        QTest::newRow("worker as text") << QString(good).replace("\"worker\":7", "\"worker\":\"7\"") << false;
        QTest::newRow("no rows") << QString(good).replace("\"rows\":1", "\"rows\":0") << false;
        QTest::newRow("an array") << QStringLiteral("[1]") << false;
    }
    void payloadsAreReadStrictly()
    {
        QFETCH(QString, payload);
        QFETCH(bool, valid);
        const std::optional<ChangeNotice> notice = parseNotice(payload);
        QCOMPARE(notice.has_value(), valid);
        if (valid) {
            QCOMPARE(notice->days, QList<QDate>{kDay});
            QCOMPARE(notice->shiftNo, 1);
            QCOMPARE(notice->workerId, 7);
        }
    }
};

QTEST_MAIN(LiveUpdatesTest)
#include "test_live_updates.moc"
