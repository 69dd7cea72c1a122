// The works list and dialog: the price with its factors, the refusals in order, the day cells
// after add, change and delete, a record changed meanwhile, a failed save, the month's average
// piece-rate prices, bad numbers and the last month of the program's dates.
#include "bad_numbers.h"
#include "program_fixture.h"
#include "works_dialog.h"
#include "works_list.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

namespace {
const QDate kDay(2024, 3, 13);  // a Wednesday
}

class WorksTest : public FixtureTest {
    Q_OBJECT

    std::unique_ptr<WorksDialog> dialog;
    std::unique_ptr<WorksList> list;
    // These ids of the two workers and the group are set anew by init for each test.
    int antonov = 0, borisov = 0, item = 0;
    // The picker reads this value only when chooseWorker runs inside the shown dialog, so tests
    // set it before addRecord or changeRecord opens the dialog.
    int nextWorker = 0;  // what the worker picker hands back

    // The day cell of the worker's works row of the kind and flag; -1 when there is no row.
    int cell(int worker, int day, int kind = 7777, int night = 0)
    {
        // Reads one day column of the worker's non-shift row. A null cell also comes back as -1,
        // so a result of 0 means the cell really holds zero.
        const QVariant v = tdb->value(QStringLiteral("select coalesce(d%1, -1) from accounts_dep.h_tabel where w_id=:w and "
                                                     "smena=0 and i_type=:k and i_night=:n and month=3 and year=2024")
                                          .arg(day),
                                      {{"w", worker}, {"k", kind}, {"n", night}});
        // When there is no row the value is invalid, and it becomes -1.
        return v.isValid() ? v.toInt() : -1;
    }
    // Fills the open dialog as a foreman does and saves it.
    bool fillAndSave(const QString& hours, bool night = false)
    {
        // The pickers set up in init answer these two calls, with nextWorker and with the one
        // group.
        dialog->chooseWorker();
        dialog->chooseNomenclature();
        dialog->hoursEdit->setText(hours);
        dialog->nightBox->setChecked(night);
        return dialog->save();
    }
    bool add(int worker, const QString& hours, bool night = false)
    {
        nextWorker = worker;
        bool saved = false;
        // whenShown registers the filling to run once the dialog is shown. addRecord then opens
        // it, and saved carries the result out of the callback.
        whenShown([&] { saved = fillAndSave(hours, night); });
        list->addRecord();
        return saved;
    }
    // Locates the record of the list (re-read) with `hours` hours.
    bool locate(int hours)
    {
        // Re-reading the same date picks up records written by the dialog and those put straight
        // into the database with tdb.
        list->prepare(list->date());
        return list->records.locate("cnt", hours);
    }

private slots:
    void init()
    {
        makeFixture();
        // The dialog opens on kind 7777. Kind 7778 is the average piece-rate kind, and the norm
        // prices 100 and 80 are what the dialog shows as price for each.
        tdb->addKind("Хозяйственные работы", 7777);
        tdb->addKind("Средне-сдельные работы", 7778);
        tdb->addNorm(tdb->addOperation(7777, 7777), 100);
        tdb->addNorm(tdb->addOperation(7778, 7778), 80);
        antonov = tdb->addWorker("Антонов А.А.");
        borisov = tdb->addWorker("Борисов Б.Б.");
        item = tdb->addGroup("Стеллажи");
        dialog = std::make_unique<WorksDialog>(*dm);
        // The worker picker hands back nextWorker under a placeholder name; the item picker always
        // hands back the one group.
        dialog->setPickers({[this] { return std::optional(Row::of({{"id", nextWorker}, {"fio", "Работник  "}})); },
                            [this] { return std::optional(Row::of({{"id", item}, {"s_caption", "Стеллажи"}})); }});
        list = std::make_unique<WorksList>(*dm, *dialog);
        list->prepare(kDay);
    }
    void cleanup()
    {
        // The list was built on the dialog, so it is destroyed first, and both go before the
        // database they use.
        list.reset();
        dialog.reset();
        dropFixture();
    }

    void priceWithFactors_data()
    {
        QTest::addColumn<bool>("dayOff");
        QTest::addColumn<bool>("night");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("marks");  // "Вых." and "Ноч." as the list shows them
        // Factors traced from the norm price of 100: a day off doubles it to 200, night multiplies
        // it by 1.2 to 120, and both together give 100 × 2 × 1.2 = 240.
        QTest::newRow("plain") << false << false << "100.0000" << "|";
        QTest::newRow("day off") << true << false << "200.0000" << "+|";
        QTest::newRow("night") << false << true << "120.0000" << "|+";
        QTest::newRow("day off at night") << true << true << "240.0000" << "+|+";
    }
    void priceWithFactors()
    {
        QFETCH(bool, dayOff);
        QFETCH(bool, night);
        QFETCH(QString, price);
        QFETCH(QString, marks);
        // The day-off mark comes from the list, not from the dialog, so it is set before the
        // record is added.
        list->dayOffBox->setChecked(dayOff);
        nextWorker = antonov;
        whenShown([&] {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Хоз. работы/среднесдельная (24)"));
            QCOMPARE(dialog->workKindBox->currentText(), QStringLiteral("Хозяйственные работы"));
            // A new record opens with 0 hours and the norm price of its first kind.
            QCOMPARE(dialog->hoursEdit->text(), QStringLiteral("0"));
            QCOMPARE(dialog->priceEdit->text(), QStringLiteral("100"));
            dialog->hoursEdit->setText("3");
            // The amount ignores the day-off and night factors, which show only in the stored
            // price.
            QCOMPARE(dialog->amountEdit->text(), QStringLiteral("300"));  // hours × price as typed
            QVERIFY(fillAndSave("3", night));
        });
        list->addRecord();
        QVERIFY(messages->shown.isEmpty());
        // Exactly one row is expected: group, kind, worker, the list's date with its month and
        // year, then the hours, the price with its factors at four decimals, and the two flags as
        // 0 or 1.
        QCOMPARE(tdb->value("select concat_ws('|', id_nom, id_o, id_p, d_date, i_mnth, i_year, i_smena, cnt, price, "
                            "i_holiday, i_night) from accounts_dep.fatigue")
                     .toString(),
                 QStringLiteral("%1|7777|%2|2024-03-13|3|2024|1|3|%3|%4|%5")
                     .arg(item)
                     .arg(antonov)
                     .arg(price)
                     .arg(int(dayOff))
                     .arg(int(night)));
        QCOMPARE(list->records.recordCount(), 1);
        // Each mark is "+" when set and empty otherwise, and the two are joined by "|".
        QCOMPARE(list->records["s_holiday"].asString() + "|" + list->records["s_night"].asString(), marks);
        // The hours go to the day cell of the worker's kind 7777 row that has the record's night
        // flag.
        QCOMPARE(cell(antonov, 13, 7777, int(night)), 3);
    }

    void refusalsInOrder_data()
    {
        QTest::addColumn<bool>("worker");
        QTest::addColumn<bool>("nomenclature");
        QTest::addColumn<QString>("hours");
        QTest::addColumn<QString>("message");
        QTest::addColumn<double>("normPrice");
        const QString incomplete = "Все поля должны быть заполнены!";
        // Each row breaks one check and passes the checks listed before it. "no worker" with 0
        // hours still gets the incomplete-fields message, so completeness is checked before the
        // hours.
        QTest::newRow("no worker") << false << true << "0" << incomplete << 100.0;
        QTest::newRow("no item") << true << false << "5" << incomplete << 100.0;
        QTest::newRow("no hours") << true << true << "" << "Нужно завести количество!" << 100.0;
        QTest::newRow("0 hours") << true << true << "0" << "Нужно завести количество!" << 100.0;
        QTest::newRow("25 hours") << true << true << "25" << "Количество часов не может быть больше 24." << 100.0;
        QTest::newRow("negative price") << true << true << "5" << "Цена не может быть отрицательной." << -1.5;
        QTest::newRow("NaN norm price") << true << true << "5" << "Цена нормы вида работ не является числом." << qQNaN();
        QTest::newRow("infinite norm price") << true << true << "5" << "Цена вне допустимых пределов." << qInf();
        // 1e308 is a finite number, yet it is refused like infinity.
        QTest::newRow("norm price 1e308") << true << true << "5" << "Цена вне допустимых пределов." << 1e308;
        // Every bad number is typed in as hours. Non-numbers ask for an integer, numbers above the
        // most get the 24-hour message, and all others count as no hours.
        for (const BadNumber& bad : badNumbers())
            QTest::newRow(bad.name) << true << true << bad.text
                                    << (bad.fault == NumberFault::NotANumber ? "Число в поле \"Часы\" должно быть целым."
                                        : bad.fault == NumberFault::AboveMost ? "Количество часов не может быть больше 24."
                                                                              : "Нужно завести количество!")
                                    << 100.0;
    }
    void refusalsInOrder()
    {
        QFETCH(bool, worker);
        QFETCH(bool, nomenclature);
        QFETCH(QString, hours);
        QFETCH(QString, message);
        QFETCH(double, normPrice);
        // Every norm takes the row's price before the dialog opens, so the dialog starts with that
        // price.
        tdb->run("update accounts_dep.norm set price=:p", {{"p", normPrice}});
        nextWorker = antonov;
        whenShown([&] {
            if (worker)
                dialog->chooseWorker();
            if (nomenclature)
                dialog->chooseNomenclature();
            dialog->hoursEdit->setText(hours);
            // A refused save keeps the dialog open; reject then closes it without a record.
            QVERIFY(!dialog->save());
            QVERIFY(dialog->isVisible());
            dialog->reject();
        });
        list->addRecord();
        // Exactly one message is shown, so no other check fired along with the expected one.
        QCOMPARE(messages->texts(), QStringList{message});
        QCOMPARE(messages->shown.first().caption, QStringLiteral("Ошибка"));
        QCOMPARE(tdb->count("select count(*) from accounts_dep.fatigue"), 0);
    }

    // Two records of a day make the day's cell; a change of hours recomputes it, a change of
    // worker or kind moves the hours from the cell it left to the one it joins; a delete leaves
    // the day's other hours and the row's other days.
    void dayCellsFollowTheRecords()
    {
        // Antonov already has 4 hours on the 14th, with a matching timesheet row. This lets the
        // later steps show that the row's other days are left alone.
        tdb->addWorks({antonov, kDay.addDays(1), 7777, 4});
        rebuildMonthRows();
        QVERIFY(add(antonov, "3"));
        QVERIFY(add(antonov, "5"));
        // 3 + 5 hours on the 13th.
        QCOMPARE(cell(antonov, 13), 8);

        QVERIFY(locate(3));
        whenShown([&] {
            // When a record is changed the night flag can't be edited. The worker's name comes
            // from the stored record, since chooseWorker is not called here.
            QVERIFY(!dialog->nightBox->isEnabled());
            QCOMPARE(dialog->workerEdit->text(), QStringLiteral("Антонов А.А."));
            dialog->hoursEdit->setText("6");
            QVERIFY(dialog->save());
        });
        list->changeRecord();
        // The 3 hours became 6, so the cell holds 6 + 5 = 11.
        QCOMPARE(cell(antonov, 13), 11);

        QVERIFY(locate(6));
        nextWorker = borisov;
        whenShown([&] {
            dialog->chooseWorker();
            QVERIFY(dialog->save());
        });
        list->changeRecord();
        // The 6 hours leave Antonov's cell (11 − 6 = 5) and appear in Borisov's, who had no row
        // before.
        QCOMPARE(cell(antonov, 13), 5);
        QCOMPARE(cell(borisov, 13), 6);

        QVERIFY(locate(5));
        whenShown([&] {
            dialog->workKindBox->setCurrentIndex(dialog->workKindBox->findData(7778));
            // Choosing the kind loads its norm price of 80 in place of 100.
            QCOMPARE(dialog->priceEdit->text(), QStringLiteral("80"));
            QVERIFY(dialog->save());
        });
        list->changeRecord();
        // The kind 7777 cell keeps a 0 rather than becoming empty, which cell would report as -1.
        QCOMPARE(cell(antonov, 13), 0);
        QCOMPARE(cell(antonov, 13, 7778), 5);
        QCOMPARE(tdb->value("select price::text from accounts_dep.fatigue where cnt=5").toString(),
                 QStringLiteral("80.0000"));

        QVERIFY(locate(6));
        // The delete confirmation is answered yes.
        messages->answers = {true};
        list->deleteRecord();
        QCOMPARE(messages->shown.last().text, QStringLiteral("Удалить позицию из списка?"));
        QCOMPARE(messages->shown.last().caption, QStringLiteral("Удаление"));
        // Deleting Borisov's only record sets his cell to 0, and Antonov's 14th keeps its 4 hours.
        QCOMPARE(cell(borisov, 13), 0);
        QCOMPARE(cell(antonov, 14), 4);
        QCOMPARE(list->records.recordCount(), 1);

        // Answering no leaves the record and its cell unchanged.
        messages->answers = {false};
        list->deleteRecord();
        QCOMPARE(list->records.recordCount(), 1);
        QCOMPARE(cell(antonov, 13, 7778), 5);
    }

    // After a change the list stands on the same record, found by its id, though another copy
    // added one before it meanwhile.
    void changeKeepsTheRecord()
    {
        QVERIFY(add(borisov, "3"));
        QVERIFY(add(borisov, "5"));
        QVERIFY(locate(5));
        const int chosen = list->records.field("id").asInteger();
        // Another copy adds a 2-hour record for Antonov straight into the database, and the list
        // has not read it.
        tdb->addWorks({antonov, kDay, 7777, 2, 100, 0, item});
        whenShown([&] {
            dialog->hoursEdit->setText("6");
            QVERIFY(dialog->save());
        });
        list->changeRecord();
        // The re-read list holds all three records but still stands on the chosen id, which now
        // has 6 hours.
        QCOMPARE(list->records.recordCount(), 3);
        QCOMPARE(list->records.field("id").asInteger(), chosen);
        QCOMPARE(list->records.field("cnt").asInteger(), 6);
    }

    // Another copy changed the record after the list was read: nothing is written.
    void recordChangedMeanwhile()
    {
        QVERIFY(add(antonov, "3"));
        QVERIFY(locate(3));
        // Another copy changes the record and its cell to 4 while the list still holds 3.
        tdb->run("update accounts_dep.fatigue set cnt=4");
        tdb->run("update accounts_dep.h_tabel set d13=4");
        whenShown([&] {
            dialog->hoursEdit->setText("7");
            QVERIFY(!dialog->save());
        });
        list->changeRecord();
        QCOMPARE(messages->texts(), QStringList{kWorksChangedMeanwhile});
        // Neither the record nor its cell took the 7 hours.
        QCOMPARE(tdb->value("select cnt from accounts_dep.fatigue").toInt(), 4);
        QCOMPARE(cell(antonov, 13), 4);
        QCOMPARE(list->records["cnt"].asInteger(), 4);  // the list was read anew

        // The record changes again after the re-read, so the delete meets the same refusal and the
        // record stays.
        tdb->run("update accounts_dep.fatigue set cnt=2");
        messages->answers = {true};
        list->deleteRecord();
        QCOMPARE(messages->last(), kWorksChangedMeanwhile);
        QCOMPARE(tdb->count("select count(*) from accounts_dep.fatigue"), 1);
    }

    // A save whose day cell fails writes nothing: the record and its cell are one transaction.
    void failedSaveWritesNothing()
    {
        // A trigger makes every insert into h_tabel fail. The month has no timesheet row yet, so
        // the save's cell write must insert one.
        tdb->run("create function accounts_dep.fail() returns trigger language plpgsql as $$ begin raise exception "
                 "'injected failure'; end $$");
        tdb->run("create trigger fail before insert on accounts_dep.h_tabel for each row execute function "
                 "accounts_dep.fail()");
        whenShown([&] {
            QVERIFY(!fillAndSave("3"));
            dialog->reject();
        });
        // This is set before addRecord opens the dialog, because the callback registered above
        // reads it only at that point.
        nextWorker = antonov;
        list->addRecord();
        // The server's message reaches the user, and the works record written before the cell is
        // rolled back with it.
        QVERIFY2(messages->last().contains("injected failure"), qPrintable(messages->last()));
        QCOMPARE(tdb->count("select count(*) from accounts_dep.fatigue"), 0);
    }

    // Every average piece-rate record of the month gets the worker's earnings per hour on the
    // record's group: doubled on a day off, 0 without piece-work; other months and kinds keep
    // their prices.
    void averagePrices()
    {
        const int product = tdb->addProduct("КМ-1", item);
        const int op = tdb->addOperation(tdb->addKind("Сборка"), product);
        const QDate december(2024, 12, 10);
        // The December entry supplies the 125 and 8 of the average below. The entries on 1 January
        // and 30 November fall outside the month and would change the average if counted.
        tdb->addEntry({antonov, op, {2024, 12, 2}, 1, 10, 0, 8, 12.5});
        tdb->addEntry({antonov, op, {2025, 1, 1}, 1, 100, 0, 1, 99});
        tdb->addEntry({antonov, op, {2024, 11, 30}, 1, 100, 0, 1, 99});
        // Kind 7778 records in December on a plain day and on a day off, one for Borisov who has
        // no piece-work, and two that must keep a price of 1: one in January and one of kind 7777.
        const int plain = tdb->addWorks({antonov, december, 7778, 4, 1, 0, item});
        const int dayOff = tdb->addWorks({.worker = antonov, .date = december.addDays(1), .kind = 7778, .hours = 4, .price = 1, .groupId = item, .dayOff = 1});
        const int noPieceWork = tdb->addWorks({borisov, december, 7778, 4, 1, 0, item});
        const int january = tdb->addWorks({antonov, {2025, 1, 2}, 7778, 4, 1, 0, item});
        const int household = tdb->addWorks({antonov, december, 7777, 4, 1, 0, item});
        // The list's date picks December as the month to recompute.
        list->prepare(december);
        list->recomputeAveragePrices();
        QVERIFY(messages->shown.isEmpty());
        auto price = [&](int id) {
            return tdb->value("select price::text from accounts_dep.fatigue where id=:id", {{"id", id}}).toString();
        };
        // 15.625 is stored rounded to two decimals.
        QCOMPARE(price(plain), QStringLiteral("15.6300"));  // 125 / 8
        // The price is doubled before rounding: 2 × 15.625 = 31.25, not 2 × 15.63.
        QCOMPARE(price(dayOff), QStringLiteral("31.2500"));
        QCOMPARE(price(noPieceWork), QStringLiteral("0.0000"));
        QCOMPARE(price(january), QStringLiteral("1.0000"));
        QCOMPARE(price(household), QStringLiteral("1.0000"));
        QVERIFY(list->records.locate("id", plain));
        // The re-read list's sum is 4 hours × 15.63 = 62.52.
        QCOMPARE(list->records["summ"].asString(), QStringLiteral("62.5200"));
    }

    // December 9999 is past the program's dates: the date field takes 31.12.9998 at most, whose
    // month ends on 01.01.9999, and "Расчитать ср.сд." of that month runs without an error.
    void lastMonthOfTheProgram()
    {
        const QDate last(9998, 12, 31);
        const int record = tdb->addWorks({antonov, last, 7778, 4, 1, 0, item});
        // A later date is clamped to the last day the field accepts.
        list->dateEdit->setDate(QDate(9999, 12, 15));
        QCOMPARE(list->date(), last);
        list->recomputeAveragePrices();
        QCOMPARE(messages->texts(), QStringList{});
        // No piece-work backs the record, so the recompute replaces its price of 1 with 0.
        QCOMPARE(tdb->value("select price::text from accounts_dep.fatigue where id=:id", {{"id", record}}).toString(),
                 QStringLiteral("0.0000"));
        QCOMPARE(list->records.recordCount(), 1);
    }

    // The day-off mark follows the date from the moment the list opens.
    void dayOffFollowsTheDate()
    {
        // 16 March 2024 is a Saturday and the 17th a Sunday. Both prepare and a date set in the
        // field update the mark.
        list->prepare({2024, 3, 16});
        QVERIFY(list->dayOffBox->isChecked());
        list->prepare(kDay);
        QVERIFY(!list->dayOffBox->isChecked());
        list->dateEdit->setDate({2024, 3, 17});
        QVERIFY(list->dayOffBox->isChecked());
    }

private:
    void rebuildMonthRows()
    {
        // Writes the timesheet row that matches the 4 hours Antonov has on the 14th: kind 7777,
        // day work, shift 0.
        tdb->run("insert into accounts_dep.h_tabel(w_id, month, year, smena, i_type, i_night, d14) "
                 "values(:w, 3, 2024, 0, 7777, 0, 4)",
                 {{"w", antonov}});
    }
};

QTEST_MAIN(WorksTest)
#include "test_works.moc"
