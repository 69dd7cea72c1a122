// The entry dialog: completeness, duplicates, the written row and price, the price made from the
// norm as stored when the save runs, bad numbers and dates, the timesheet cells after adding and
// changing, and saves of one key from two connections at once.
#include "bad_numbers.h"
#include "data_module.h"
#include "entry_dialog.h"
#include "message_recorder.h"
#include "program_fixture.h"
#include "test_database.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMutex>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <latch>
#include <memory>

namespace {
// The date fill() gives every entry, so cell(13) is the cell these entries land in; later tests
// reach cells 15 and 20 with addDays.
const QDate kDay(2024, 3, 13);
} // namespace

// Each slot gets a fresh fixture and dialog from init() and loses both in cleanup(), so no test
// sees rows that another test wrote.
class EntryTest : public FixtureTest {
    Q_OBJECT

    std::unique_ptr<EntryDialog> dialog;
    // Set in init(). plain is added with flag 0 and paint with flag 1, and fill() expects the
    // colour field to be enabled only for paint.
    int worker = 0, product = 0, plain = 0, paint = 0;
    // fill() sets this before chooseOperation(); the operation picker from init() returns it
    // whatever argument it gets.
    OperationChoice nextOperation;  // what the operation picker hands back

    // Fills the dialog as a foreman does: worker and operation from the pickers, then the numbers.
    void fill(int operation, const QString& qty, const QString& hours, const QString& colour = {})
    {
        // Decides both the caption handed to the dialog and the colour-field state that fill()
        // checks right after the pick.
        const bool isPaint = operation == paint;
        // The choice carries the decimals 12.34567 and 10, while init() stores the norm as
        // 12.3457.
        nextOperation = {product, operation, *Decimal4::fromText("12.34567"), *Decimal4::fromText("10"),
                         isPaint ? "КМ-1; Покраска; Заготовки" : "КМ-1; Сборка; Готовая продукция"};
        dialog->chooseWorker();
        dialog->chooseOperation();
        // The check runs after the pick and before any text is typed. A failure here records the
        // fault and returns from fill() before the numbers are set.
        QCOMPARE(dialog->colourEdit->isEnabled(), isPaint);
        dialog->quantityEdit->setText(qty);
        dialog->rejectsEdit->setText("0");
        dialog->hoursEdit->setText(hours);
        dialog->colourEdit->setText(colour);
        // The date goes in last. The date edit keeps only dates in its own range, which
        // dateKeepsToTheProgramsRange relies on.
        dialog->dateEdit->setDate(kDay);
    }
    int cell(int day, int shift = 1)
    {
        // Reads column d<day> of the worker's timesheet row for one shift; coalesce turns a null
        // cell into -1, so an empty cell is not confused with 0 hours.
        return tdb->value(QStringLiteral("select coalesce(d%1, -1) from accounts_dep.h_tabel where w_id=:w and "
                                         "smena=:s")
                              .arg(day),
                          {{"w", worker}, {"s", shift}})
            .toInt();
    }

private slots:
    void init()
    {
        makeFixture();
        // The dialog is built on the data module that makeFixture() creates, so the fixture must
        // exist first.
        dialog = std::make_unique<EntryDialog>(*dm);
        worker = tdb->addWorker("Д'Артаньян Ш.Б.");
        // Both pickers ignore their input and never return an empty choice. The worker picker
        // reads worker when it is called, so assigning worker before any pick is enough.
        dialog->setPickers({[this] { return Row::of({{"id", worker}, {"fio", "Д'Артаньян Ш.Б.  "}}); },
                            [this](int) { return std::optional<OperationChoice>(nextOperation); }});
        product = tdb->addProduct("КМ-1");
        plain = tdb->addOperation(tdb->addKind("Сборка"), product, 0);
        paint = tdb->addOperation(tdb->addKind("Покраска"), product, 1);
        // The norm the pickers' choice (fill) is priced from.
        tdb->addNorm(plain, 12.3457);
        // Both operations share one norm, so which of them fill() picks changes only the colour
        // rule and the caption, not the price.
        tdb->addNorm(paint, 12.3457);
    }
    void cleanup()
    {
        // The dialog goes before the fixture it was built on is dropped.
        dialog.reset();
        dropFixture();
    }

    // Each row empties one input, named by its object name Edit1 to Edit6; whichever one is
    // emptied, exactly one message is expected.
    void completenessInOrder_data()
    {
        QTest::addColumn<QString>("emptied");
        QTest::newRow("worker") << "Edit1";
        QTest::newRow("operation") << "Edit2";
        QTest::newRow("quantity") << "Edit3";
        QTest::newRow("rejects") << "Edit4";
        QTest::newRow("colour of a paint operation") << "Edit5";
        QTest::newRow("hours") << "Edit6";
    }
    void completenessInOrder()
    {
        QFETCH(QString, emptied);
        fill(paint, "5", "8", "3005");
        // Two spaces, not an empty string: text that is blank after trimming must still count as
        // not filled.
        dialog->findChild<QLineEdit*>(emptied)->setText("  ");
        QVERIFY(!dialog->save());
        QCOMPARE(messages->texts(), QStringList{"Все поля должны быть заполнены!"});
        QCOMPARE(messages->shown.last().caption, QStringLiteral("Ошибка"));
        QCOMPARE(tdb->count("select count(*) from accounts_dep.smena"), 0);
        // The input stays as the user left it.
        QCOMPARE(dialog->quantityEdit->text(), emptied == "Edit3" ? QStringLiteral("  ") : QStringLiteral("5"));
    }

    // The written row: price with a point rounded to four places, mark "no", today's entry
    // date, colour 0 for a plain operation; the fields are empty afterwards.
    void addWritesTheEntryAndTheDayCell()
    {
        fill(plain, "5", "3");
        QVERIFY(dialog->save());
        QVERIFY(messages->shown.isEmpty());
        // One joined string checks every column at once. A price of 12.3457 matches both the norm
        // and 12.34567 rounded to four places; priceFromTheNormAsStored tells the two apart.
        QCOMPARE(tdb->value("select cena::text || '|' || kol_vo || '|' || brak || '|' || time || '|' || color || '|' "
                            "|| ok || '|' || data || '|' || vvod::date || '|' || smena from accounts_dep.smena")
                     .toString(),
                 QStringLiteral("12.3457|5|0|3|0|no|2024-03-13|%1|1").arg(QDate::currentDate().toString(Qt::ISODate)));
        // Only edits named Edit plus one digit must clear after a save; fields with other names
        // are not checked.
        for (QLineEdit* e : dialog->findChildren<QLineEdit*>(QRegularExpression("^Edit\\d$")))
            QVERIFY2(e->text().isEmpty(), qPrintable(e->objectName()));
        QCOMPARE(cell(13), 3);

        // A second entry of the day: the cell holds the day's total.
        fill(paint, "2", "4", "1");
        QVERIFY(dialog->save());
        QCOMPARE(cell(13), 7);
        QCOMPARE(tdb->count("select count(*) from accounts_dep.h_tabel"), 1);
    }

    void duplicates()
    {
        // The duplicate key ignores quantity and hours: "9"/"2" with colour 3005 is refused after
        // "1"/"1" with colour 3005. Colour 5015 makes a new key, and a second plain entry repeats
        // the first, so 3 rows remain.
        fill(paint, "1", "1", "3005");
        QVERIFY(dialog->save());
        fill(paint, "9", "2", "3005");
        QVERIFY(!dialog->save());
        QCOMPARE(messages->texts(), QStringList{"Позиция с такими параметрами уже заведена!"});
        QCOMPARE(dialog->quantityEdit->text(), QStringLiteral("9"));  // the input stays
        fill(paint, "9", "2", "5015");
        QVERIFY(dialog->save());
        fill(plain, "1", "1");
        QVERIFY(dialog->save());
        fill(plain, "1", "1");
        QVERIFY(!dialog->save());
        QCOMPARE(tdb->count("select count(*) from accounts_dep.smena"), 3);
    }

    // A change excludes the entry itself from the duplicate test; moving it to another date
    // recomputes both the cell it left and the one it joined.
    void changeMovesHoursBetweenCells()
    {
        // cell(13) falls to 2 once the second entry leaves, so this entry gives 2 hours and the
        // second gives 5; together they match the seeded d13 value of 7.
        const int other = tdb->addEntry({worker, plain, kDay, 1, 1, 0, 2, 1, 9});
        const int id = tdb->addEntry({worker, plain, kDay, 1, 1, 0, 5});
        tdb->run("insert into accounts_dep.h_tabel(w_id, month, year, smena, d13) values(:w, 3, 2024, 1, 7)",
                 {{"w", worker}});
        // openForChange takes the current row of shiftList1, so the list is opened on kDay and
        // positioned on the entry first.
        dm->shiftList1.setParam("data", kDay);
        dm->shiftList1.open();
        QVERIFY(dm->shiftList1.locate("id", id));
        // The checks and the save are queued to run once the dialog is shown; openForChange then
        // opens it.
        whenShown([&] {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Изменение данных о позиции (11)"));
            QCOMPARE(dialog->workerEdit->text(), QStringLiteral("Д'Артаньян Ш.Б."));
            QCOMPARE(dialog->operationEdit->text(), QStringLiteral("КМ-1; Сборка; Готовая продукция"));
            QVERIFY(!dialog->colourEdit->isEnabled());
            // Unchanged: saved over itself.
            QVERIFY(dialog->save());
        });
        dialog->openForChange(dm->shiftList1.currentRow(), 1);
        QVERIFY(messages->shown.isEmpty());
        // Saving the entry over itself raises no duplicate message, and the recomputed cell stays
        // at 7.
        QCOMPARE(cell(13), 7);

        QVERIFY(dm->shiftList1.locate("id", id));
        whenShown([&] {
            dialog->dateEdit->setDate(kDay.addDays(2));
            dialog->hoursEdit->setText("6");
            QVERIFY(dialog->save());
        });
        dialog->openForChange(dm->shiftList1.currentRow(), 1);
        // After the move, day 13 keeps only the other entry's 2 hours and day 15 holds the new 6.
        QCOMPARE(cell(13), 2);
        QCOMPARE(cell(15), 6);
        QCOMPARE(tdb->value("select data from accounts_dep.smena where id=:id", {{"id", id}}).toDate(), kDay.addDays(2));
        // The other entry of the day keeps its mark "no" through both saves.
        QCOMPARE(tdb->count("select count(*) from accounts_dep.smena where id=:id and ok='no'", {{"id", other}}), 1);
    }

    void paintEntryOpensWithColour()
    {
        // The stored paint operation enables the colour field and its label and shows the stored
        // colour. reject() closes the dialog without writing.
        tdb->addEntry({worker, paint, kDay, 1, 1, 0, 5, 1, 3005});
        dm->shiftList1.setParam("data", kDay);
        dm->shiftList1.open();
        whenShown([&] {
            QVERIFY(dialog->colourEdit->isEnabled());
            QVERIFY(dialog->colourLabel->isEnabled());
            QCOMPARE(dialog->colourEdit->text(), QStringLiteral("3005"));
            dialog->reject();
        });
        dialog->openForChange(dm->shiftList1.currentRow(), 1);
    }

    void numberTooLongIsRefused_data()
    {
        QTest::addColumn<QString>("field");
        QTest::newRow("colour") << "Edit5";
        QTest::newRow("hours") << "Edit6";
    }
    void numberTooLongIsRefused()
    {
        QFETCH(QString, field);
        fill(paint, "1", "1", "1");
        // Eleven digits exceed what both colour and hours accept; the message names the size and
        // nothing is written.
        dialog->findChild<QLineEdit*>(field)->setText("99999999999");
        QVERIFY(!dialog->save());
        QVERIFY(messages->last().contains(QStringLiteral("слишком велико")));
        QCOMPARE(tdb->count("select count(*) from accounts_dep.smena"), 0);
    }

    // Every bad number in "Кол-во" refused with the field's message, nothing written.
    void badNumbersRefused_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // One row per shared bad number. The expected text follows its fault: not a number, above
        // the most, or otherwise the negative-quantity message.
        for (const BadNumber& bad : badNumbers())
            QTest::newRow(bad.name) << bad.text
                                    << (bad.fault == NumberFault::NotANumber ? "Число в поле \"Кол-во\" должно быть целым."
                                        : bad.fault == NumberFault::AboveMost ? "Число в поле \"Кол-во\" слишком велико."
                                                                              : "Количество не может быть отрицательным.");
    }
    void badNumbersRefused()
    {
        QFETCH(QString, text);
        fill(plain, text, "8");
        QVERIFY(!dialog->save());
        QTEST(messages->last(), "message");
        QCOMPARE(tdb->count("select count(*) from accounts_dep.smena"), 0);
        // A refused save leaves the quantity exactly as typed.
        QCOMPARE(dialog->quantityEdit->text(), text);
    }

    // The date field keeps to the program's dates: the entry is written into one Qt writes and
    // the server stores.
    void dateKeepsToTheProgramsRange()
    {
        fill(plain, "5", "3");
        // Both saves succeed with dates outside the edit's range. The stored dates 31.12.9998 and
        // 01.01.1900 show that the edit clamped 9999-12-31 and 1752-09-14 to its own limits.
        dialog->dateEdit->setDate(QDate(9999, 12, 31));
        QVERIFY(dialog->save());
        fill(plain, "5", "3");
        dialog->dateEdit->setDate(QDate(1752, 9, 14));
        QVERIFY(dialog->save());
        QCOMPARE(tdb->value("select string_agg(to_char(data, 'DD.MM.YYYY'), ',' order by data) from accounts_dep.smena")
                     .toString(),
                 QStringLiteral("01.01.1900,31.12.9998"));
    }

    // An operation chosen in this opening is priced from its norm as stored when the save runs:
    // a norm changed meanwhile refuses the save, the dialog shows the new price, and the next save
    // writes it. A change that does not choose its operation again keeps the stored price.
    void priceFromTheNormAsStored()
    {
        fill(plain, "5", "3");
        // The norm changes after the pick and before the save, so the save compares the picked
        // price with the norm as stored. The refusal message gives the old price with a comma, and
        // both price fields take 20.
        tdb->run("update accounts_dep.norm set price=20 where o_id=:o", {{"o", plain}});
        QVERIFY(!dialog->save());
        QCOMPARE(messages->texts(), QStringList{"Норматив операции изменился: цена теперь 20 (была 12,3457). Позиция не "
                                                "записана; проверьте цену и запишите снова."});
        QCOMPARE(tdb->count("select count(*) from accounts_dep.smena"), 0);
        QCOMPARE(dialog->priceEdit->text(), QStringLiteral("20"));
        QCOMPARE(dialog->basePriceEdit->text(), QStringLiteral("20"));
        QVERIFY(dialog->save());
        QCOMPARE(tdb->value("select cena from accounts_dep.smena").toDouble(), 20.0);

        // A stored entry whose price reads 7.5. Changing only its hours, without picking the
        // operation again, keeps 7.5 even though the norm is now 20.
        const int id = tdb->addEntry({worker, plain, kDay.addDays(1), 1, 1, 0, 5, 7.5});
        dm->shiftList1.setParam("data", kDay.addDays(1));
        dm->shiftList1.open();
        QVERIFY(dm->shiftList1.locate("id", id));
        whenShown([&] {
            dialog->hoursEdit->setText("6");
            QVERIFY(dialog->save());
        });
        dialog->openForChange(dm->shiftList1.currentRow(), 1);
        QCOMPARE(tdb->value("select cena || '|' || time from accounts_dep.smena where id=:id", {{"id", id}}).toString(),
                 QStringLiteral("7.5|6"));
    }

    void numbersOutOfRange_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("rejects");
        QTest::addColumn<QString>("hours");
        QTest::addColumn<QString>("message");
        QTest::newRow("more rejects than pieces") << "5" << "10" << "8" << "Брак не может быть больше количества.";
        QTest::newRow("25 hours") << "5" << "0" << "25" << "Время должно быть от 0 до 24 часов.";
        // An empty message means the save must succeed. 24 hours and rejects equal to the quantity
        // are both allowed limits.
        QTest::newRow("24 hours, all rejects") << "5" << "5" << "24" << "";
        // Set by code (as a change of a row stored so shows them): the fields take no sign.
        QTest::newRow("-1 hours") << "5" << "0" << "-1" << "Время должно быть от 0 до 24 часов.";
        QTest::newRow("-1 rejects") << "5" << "-1" << "8" << "Брак не может быть отрицательным.";
        QTest::newRow("-5 pieces") << "-5" << "0" << "8" << "Количество не может быть отрицательным.";
    }
    void numbersOutOfRange()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, rejects);
        QFETCH(QString, hours);
        QFETCH(QString, message);
        fill(plain, quantity, hours);
        // Set after fill(), which always writes 0 rejects.
        dialog->rejectsEdit->setText(rejects);
        // save() returns true exactly when no message is expected, and then exactly one row is
        // written.
        QCOMPARE(dialog->save(), message.isEmpty());
        QCOMPARE(messages->texts(), message.isEmpty() ? QStringList{} : QStringList{message});
        QCOMPARE(tdb->count("select count(*) from accounts_dep.smena"), message.isEmpty() ? 1 : 0);
    }

    void failedCellLeavesNothingWritten()
    {
        tdb->run("create function fail() returns trigger language plpgsql as $$ begin raise exception "
                 "'табель закрыт'; end $$");
        // Any insert into h_tabel now raises. The entry must not remain without its cell, the
        // server's text reaches the message, and the input stays.
        tdb->run("create trigger h_fail before insert on accounts_dep.h_tabel for each row execute function fail()");
        fill(plain, "1", "8");
        QVERIFY(!dialog->save());
        QVERIFY(messages->last().contains(QStringLiteral("табель закрыт")));
        QCOMPARE(tdb->count("select count(*) from accounts_dep.smena"), 0);
        QCOMPARE(dialog->quantityEdit->text(), QStringLiteral("1"));
    }

    void recalculationFillsZerosAndSums()
    {
        // recalculate() writes 0 into empty quantity and hours; with quantity 3 the amount is 3 ×
        // 12,3457 = 37,0371, shown with a comma.
        fill(plain, "", "");
        dialog->recalculate();
        QCOMPARE(dialog->quantityEdit->text(), QStringLiteral("0"));
        QCOMPARE(dialog->hoursEdit->text(), QStringLiteral("0"));
        dialog->quantityEdit->setText("3");
        dialog->recalculate();
        QCOMPARE(dialog->priceEdit->text(), QStringLiteral("12,3457"));
        QCOMPARE(dialog->basePriceEdit->text(), QStringLiteral("10"));
        QCOMPARE(dialog->amountEdit->text(), QStringLiteral("37,0371"));
    }

    // Two copies of the program save the same key at the same moment: one entry and one
    // timesheet row, whatever the timing.
    void concurrentSavesOfOneKey()
    {
        // Each round both threads add the same entry on kDay + round. Exactly one of each pair may
        // be refused, and neither may throw.
        const int rounds = 8;
        std::atomic<int> failures{0}, refusals{0};
        for (int round = 0; round < rounds; ++round) {
            // Both threads arrive at the latch before either calls add, so the two saves start
            // together.
            std::latch start(2);
            auto saver = [&] {
                // Each thread opens its own connection, and the data module with it is not shared
                // across threads.
                DataModule own;
                own.db.open(tdb->settings());
                own.db.loginRole = Role::FullRights;
                EntryStore store(own.db);
                EntryValues v;
                v.workerId = worker;
                v.operationId = plain;
                v.productId = product;
                v.price = *Decimal4::fromText("8");
                v.quantity = 1;
                v.hours = 4;
                v.date = kDay.addDays(round);
                start.arrive_and_wait();
                try {
                    // add() returns false for a refused duplicate; a DbError counts as a failure
                    // instead.
                    if (!store.add(v))
                        ++refusals;
                } catch (const DbError&) {
                    ++failures;
                }
            };
            std::unique_ptr<QThread> a(QThread::create(saver)), b(QThread::create(saver));
            a->start();
            b->start();
            // The 30-second bound turns a stuck save into a test failure instead of a hang.
            QVERIFY(a->wait(30000));
            QVERIFY(b->wait(30000));
        }
        QCOMPARE(failures.load(), 0);
        QCOMPARE(refusals.load(), rounds);
        // EntryStore shows no message when it refuses; the refusal comes back only as the false
        // result.
        QVERIFY(messages->shown.isEmpty());
        QCOMPARE(tdb->count("select count(*) from accounts_dep.smena"), rounds);
        // Days 13 to 20 of March fall in one month, so every round shares one h_tabel row.
        QCOMPARE(tdb->count("select count(*) from accounts_dep.h_tabel"), 1);
        // Each day holds one 4-hour entry; the refused save added nothing to the cell.
        QCOMPARE(cell(13), 4);
        QCOMPARE(cell(20), 4);
    }
};

// The class is declared in this .cpp with Q_OBJECT, so the generated moc file is included here.
QTEST_MAIN(EntryTest)
#include "test_entry.moc"
