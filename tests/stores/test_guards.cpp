// What the stores refuse whoever calls them: values the dialogs would refuse, texts that would
// break a statement, and writes the login's role may not make; each refused with its message
// and nothing written. A save after the server dropped the idle connection succeeds once.
#include "entry_store.h"
#include "groups_store.h"
#include "kinds_store.h"
#include "month_rebuild.h"
#include "products_store.h"
#include "program_fixture.h"
#include "register_store.h"
#include "repeat_shift_store.h"
#include "workers_store.h"
#include "works_dialog.h"
#include "works_list.h"
#include "works_store.h"

#include <QPushButton>
#include <QtTest>
#include <cmath>

namespace {
// Every entry and works row in these tests falls on this day, in March 2024, the month passed as
// {3, 2024} to the average-price recompute and the month rebuild; its day number 13 is why the
// save after a dropped connection checks the timesheet column d13.
const QDate kDay(2024, 3, 13);
} // namespace

// Each slot, and each data row of a slot, starts from a fresh fixture made in init and dropped in
// cleanup, so row counts such as 1 or 2 in the checks count only what that slot wrote.
class GuardsTest : public FixtureTest {
    Q_OBJECT

    int worker = 0, product = 0, operation = 0, group = 0;

    // An entry that passes every guard: the fixture's operation on its own product, whose norm is
    // 8, with 5 made, 1 reject and 8 hours on kDay; each bad case changes one field of it, so the
    // refusal can only come from that field.
    EntryValues goodEntry() const
    {
        EntryValues v;
        v.workerId = worker;
        v.operationId = operation;
        v.productId = product;
        v.price = *Decimal4::fromText("8");
        v.quantity = 5;
        v.rejects = 1;
        v.hours = 8;
        v.date = kDay;
        return v;
    }
    // Works accepted by every guard: the fixture's group as nomenclature, 8 hours at 100 on kDay;
    // its kind is left at the default, and only worksValues sets one.
    WorksValues goodWorks() const
    {
        WorksValues v;
        v.nomenclatureId = group;
        v.workerId = worker;
        v.hours = 8;
        v.price = *Decimal4::fromText("100");
        v.date = kDay;
        return v;
    }
    // A stored row as a list shows it.
    Row stored(const QString& table, int id)
    {
        // The row is dereferenced, so the id must name a stored row; change, remove and
        // toggleAcceptance take this Row as the state they write over.
        return *firstRow(tdb->db(), QStringLiteral("select * from %1 where id=:id").arg(table), {{"id", id}});
    }
    // Every column of a table's rows, as text: what must stay as it was after a refusal.
    QString contents(const QString& table)
    {
        // Rows cast to text and joined by '|' in id order; coalesce turns the null that string_agg
        // gives on no rows into '', so a refused add that still inserted one row into an empty
        // table would change '' into that row's text.
        return tdb->value(QStringLiteral("select coalesce(string_agg(t::text, '|' order by t.id), '') from %1 t")
                              .arg(table))
            .toString();
    }

private slots:
    // The norm of 8 on the operation and its product is the pair that makes goodEntry's operation
    // belong to its product and gives the price the norm checks compare against.
    void init()
    {
        makeFixture();
        worker = tdb->addWorker("Аверин");
        group = tdb->addGroup("Стеллажи");
        product = tdb->addProduct("КМ-1", group);
        operation = tdb->addOperation(tdb->addKind("Сборка"), product);
        tdb->addNorm(operation, 8);
    }
    void cleanup() { dropFixture(); }

    // Each bad value refused by an add and by a change of a stored entry, nothing written.
    void entryValues_data()
    {
        QTest::addColumn<int>("quantity");
        QTest::addColumn<int>("rejects");
        QTest::addColumn<int>("hours");
        QTest::addColumn<QString>("price");
        QTest::addColumn<int>("shift");
        QTest::addColumn<QString>("message");
        // Only the named field differs from goodEntry in each row; the "no worker" row keeps valid
        // numbers and gets its fault from its data tag.
        QTest::newRow("25 hours") << 5 << 0 << 25 << "8" << 1 << "Время должно быть от 0 до 24 часов.";
        QTest::newRow("-3 hours") << 5 << 0 << -3 << "8" << 1 << "Время должно быть от 0 до 24 часов.";
        QTest::newRow("rejects above quantity") << 5 << 6 << 8 << "8" << 1 << "Брак не может быть больше количества.";
        QTest::newRow("quantity -5") << -5 << 0 << 8 << "8" << 1 << "Количество не может быть отрицательным.";
        QTest::newRow("rejects -1") << 5 << -1 << 8 << "8" << 1 << "Брак не может быть отрицательным.";
        QTest::newRow("price -10") << 5 << 0 << 8 << "-10" << 1 << "Цена не может быть отрицательной.";
        QTest::newRow("shift 5") << 5 << 0 << 8 << "8" << 5 << "Смена должна быть от 1 до 4.";
        QTest::newRow("no worker") << 5 << 0 << 8 << "8" << 1 << "Все поля должны быть заполнены!";
    }
    void entryValues()
    {
        QFETCH(int, quantity);
        QFETCH(int, rejects);
        QFETCH(int, hours);
        QFETCH(QString, price);
        QFETCH(int, shift);
        QFETCH(QString, message);
        // A valid stored entry so that change has a row to be refused against.
        const int id = tdb->addEntry({worker, operation, kDay, 1, 5, 0, 8, 8});
        const QString before = contents("accounts_dep.smena");
        EntryValues bad = goodEntry();
        bad.quantity = quantity;
        bad.rejects = rejects;
        bad.hours = hours;
        bad.price = *Decimal4::fromText(price);
        bad.shiftNo = shift;
        // The table has no worker column, so the one case that empties the worker is picked out by
        // its data tag.
        if (QByteArray(QTest::currentDataTag()) == "no worker")
            bad.workerId = 0;
        EntryStore store(dm->db);
        // The add and the change of the stored row must give the very same message.
        QCOMPARE(store.add(bad).refusal(), message);
        QCOMPARE(store.change(stored("accounts_dep.smena", id), bad).refusal(), message);
        QCOMPARE(contents("accounts_dep.smena"), before);
        // The timesheet table stays empty after the stored entry is set up, so any row here would
        // come from a refused call.
        QCOMPARE(tdb->count("select count(*) from accounts_dep.h_tabel"), 0);
    }

    // What the reference books store decides, inside the write's transaction: the operation
    // belongs to the entry's product (a norm exists for the pair), a colour only for a painting
    // operation, a price made from the norm only when it is the norm's; and a date the program
    // takes. The entry store's add and change and the repeat of a shift refuse alike, nothing
    // written; the rows allowed are written by all three.
    void entryAgainstTheReferenceBooks_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("message");
        // An operation of another product and an operation with no norm at all fail the same
        // check, so they share one message.
        const QString notOfProduct = "Операция не относится к изделию позиции: для этой пары нет нормативов.";
        QTest::newRow("an operation of another product") << "other product" << notOfProduct;
        QTest::newRow("an operation without norms") << "no norms" << notOfProduct;
        QTest::newRow("no such operation") << "gone" << "Такой операции нет в справочнике. Выберите операцию заново.";
        QTest::newRow("a colour for no painting") << "colour" << "Цвет указывается только для операции покраски.";
        QTest::newRow("a price the norm does not give")
            << "price" << "Норматив операции изменился: цена теперь 8 (была 9). Позиция не записана; проверьте цену и "
                          "запишите снова.";
        QTest::newRow("a date past the program's") << "9999" << "Дата должна быть от 01.01.1900 до 31.12.9998.";
        QTest::newRow("a date before it") << "1899" << "Дата должна быть от 01.01.1900 до 31.12.9998.";
        // An empty message marks a case that must be written rather than refused.
        QTest::newRow("a colour of a painting kind") << "paint kind" << "";
        QTest::newRow("a colour of a painting mark") << "paint mark" << "";
        QTest::newRow("the norm's price of a day off") << "day off" << "";
    }
    void entryAgainstTheReferenceBooks()
    {
        QFETCH(QString, entry);
        QFETCH(QString, message);
        // Reference books for the cases: another product with its own normed operation, an
        // operation on the fixture's product made with the extra argument 1, and an operation on a
        // separate product; each of the two last has a norm of 8.
        const int otherProduct = tdb->addProduct("КМ-2");
        const int otherOperation = tdb->addOperation(tdb->addKind("Резка"), otherProduct);
        tdb->addNorm(otherOperation, 8);
        const int paintKind = tdb->addOperation(tdb->addKind("Окраска краской"), product, 1);
        tdb->addNorm(paintKind, 8);
        const int paintMark = tdb->addOperation(tdb->addKind("Сушка"), tdb->addProduct("Краска-ПФ"));
        tdb->addNorm(paintMark, 8);
        EntryValues v = goodEntry();
        Pricing pricing;
        if (entry == "other product")
            v.operationId = otherOperation;
        else if (entry == "no norms")
            v.operationId = tdb->addOperation(tdb->addKind("Гибка"), product);
        else if (entry == "gone")
            v.operationId = otherOperation + 1000;
        else if (entry == "colour")
            v.colour = 3005;
        else if (entry == "price") {
            // The plain norm pricing refuses 9 and names the norm's 8 in its message, while the
            // day-off case below gets 16 accepted against the same norm of 8.
            v.price = *Decimal4::fromText("9");
            pricing = Pricing::ofNorm(false);
        } else if (entry == "9999")
            v.date = QDate(9999, 1, 1);
        else if (entry == "1899")
            v.date = QDate(1899, 12, 31);
        else if (entry == "paint kind") {
            v.operationId = paintKind;
            v.colour = 3005;
        } else if (entry == "paint mark") {
            v.operationId = paintMark;
            // The entry's product is read back from the operation's own row, so the pair matches
            // and only the colour is under test.
            v.productId = tdb->value("select i_id from accounts_dep.oper where id=:o", {{"o", paintMark}}).toInt();
            v.colour = 1;
        } else {
            v.price = *Decimal4::fromText("16");
            pricing = Pricing::ofNorm(true);
        }
        // A stored entry on the day before kDay for the change to write over; added receives the
        // id of the row the add writes.
        const int id = tdb->addEntry({worker, operation, kDay.addDays(-1), 2, 5, 0, 8, 8});
        const QString before = contents("accounts_dep.smena");
        EntryStore store(dm->db);
        int added = 0;
        QCOMPARE(store.add(v, pricing, &added).refusal(), message);
        EntryValues changed = v;
        // The add, the change and the repeat each use their own shift number.
        changed.shiftNo = 2;
        QCOMPARE(store.change(stored("accounts_dep.smena", id), changed, pricing).refusal(), message);
        EntryValues repeated = v;
        repeated.shiftNo = 3;
        QVector<int> skipped;
        // The repeat writes what it is given at its price: only the reference books and the date.
        if (entry != "price" && entry != "day off")
            QCOMPARE(RepeatShiftStore(dm->db).write({goodEntry(), repeated}, &skipped).refusal(), message);
        // The repeat's list pairs a good entry with the bad one, and the unchanged table shows the
        // good one was not written either.
        if (!message.isEmpty()) {
            QCOMPARE(contents("accounts_dep.smena"), before);
            QCOMPARE(tdb->count("select count(*) from accounts_dep.h_tabel"), 0);
            return;
        }
        // The added row must hold exactly the operation, colour and price it was given.
        QCOMPARE(tdb->value("select o_id || '|' || color || '|' || cena from accounts_dep.smena where id=:id",
                            {{"id", added}})
                     .toString(),
                 QStringLiteral("%1|%2|%3").arg(v.operationId).arg(v.colour).arg(v.price.toString()));
        // Worked count: the add, the changed stored row and the repeated entry each carry
        // v.operationId, giving 3; the day-off case skips the repeat, and goodEntry's operation is
        // the stored one, so the add and the change give 2.
        QCOMPARE(tdb->count("select count(*) from accounts_dep.smena where o_id=:o", {{"o", v.operationId}}),
                 entry == "day off" ? 2 : 3);
    }

    // An entry stored before the reference books changed (its norms removed since, a colour on an
    // operation that paints no more) keeps its operation through a change of its hours; choosing
    // another operation for it is checked.
    void changeKeepingAStoredOperation()
    {
        // The entry is stored with colour 3005, then its operation's norms are deleted, so the
        // pair no longer exists in the reference books.
        const int id = tdb->addEntry({worker, operation, kDay, 1, 5, 1, 8, 8, 3005});
        tdb->run("delete from accounts_dep.norm where o_id=:o", {{"o", operation}});
        EntryValues v = goodEntry();
        v.colour = 3005;
        v.hours = 6;
        EntryStore store(dm->db);
        // Same operation and same colour as stored: the change of hours alone goes through with no
        // norm to back it.
        QCOMPARE(store.change(stored("accounts_dep.smena", id), v).refusal(), QString());
        QCOMPARE(tdb->value("select time || '|' || color from accounts_dep.smena where id=:id", {{"id", id}}).toString(),
                 QStringLiteral("6|3005"));
        // Once the colour differs from the stored 3005 the entry no longer keeps its stored
        // values, and the norm check refuses it.
        v.colour = 0;
        QCOMPARE(store.change(stored("accounts_dep.smena", id), v).refusal(),
                 QStringLiteral("Операция не относится к изделию позиции: для этой пары нет нормативов."));
    }

    // Zero and negative hours share the "enter a quantity" message; kind 5 gets the all-fields
    // message while 7777 and 7778 pass that check.
    void worksValues_data()
    {
        QTest::addColumn<int>("hours");
        QTest::addColumn<QString>("price");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("25 hours") << 25 << "100" << 7777 << "Количество часов не может быть больше 24.";
        QTest::newRow("0 hours") << 0 << "100" << 7777 << "Нужно завести количество!";
        QTest::newRow("-3 hours") << -3 << "100" << 7778 << "Нужно завести количество!";
        QTest::newRow("price -100") << 8 << "-100" << 7777 << "Цена не может быть отрицательной.";
        QTest::newRow("price too large") << 8 << "100000000000" << 7777 << "Цена вне допустимых пределов.";
        QTest::newRow("no kind of works") << 8 << "100" << 5 << "Все поля должны быть заполнены!";
    }
    void worksValues()
    {
        QFETCH(int, hours);
        QFETCH(QString, price);
        QFETCH(int, kind);
        QFETCH(QString, message);
        // The stored works row, 8 hours at 100, that the refused change must leave as it was.
        const int id = tdb->addWorks({worker, kDay, 7777, 8, 100, 0, group});
        const QString before = contents("accounts_dep.fatigue");
        WorksValues bad = goodWorks();
        bad.hours = hours;
        bad.price = *Decimal4::fromText(price);
        bad.kind = kind;
        WorksStore store(dm->db);
        QCOMPARE(store.add(bad).refusal(), message);
        QCOMPARE(store.change(stored("accounts_dep.fatigue", id), bad).refusal(), message);
        QCOMPARE(contents("accounts_dep.fatigue"), before);
    }

    // A text with a control character, or longer than its column, is refused naming the field;
    // a NUL never reaches the server.
    void texts_data()
    {
        QTest::addColumn<QString>("store");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // The NUL is put in with QChar(0) because a string literal would end at it.
        const QString nul = QStringLiteral("Иванов") + QChar(0) + QStringLiteral("Пётр");
        QTest::newRow("worker, NUL") << "worker" << nul << "Поле \"ФИО\" содержит недопустимый символ.";
        QTest::newRow("worker, tab") << "worker" << "Иванов\tП." << "Поле \"ФИО\" содержит недопустимый символ.";
        // One letter past the column's 254; the kind case below is likewise one past its 128.
        QTest::newRow("worker, 255") << "worker" << QString(255, u'я') << "Поле \"ФИО\" вмещает не больше 254 знаков.";
        QTest::newRow("product, NUL") << "product" << nul << "Поле \"Марка\" содержит недопустимый символ.";
        QTest::newRow("kind, NUL") << "kind" << nul << "Поле \"Вид операции\" содержит недопустимый символ.";
        QTest::newRow("kind, 129") << "kind" << QString(129, u'я')
                                   << "Поле \"Вид операции\" вмещает не больше 128 знаков.";
        QTest::newRow("group, NUL") << "group" << nul << "Поле \"Наименование\" содержит недопустимый символ.";
        QTest::newRow("group, line break") << "group" << "Сте\nллажи"
                                           << "Поле \"Наименование\" содержит недопустимый символ.";
    }
    void texts()
    {
        QFETCH(QString, store);
        QFETCH(QString, text);
        QFETCH(QString, message);
        // All four tables are snapshotted, so a refused write to any store is checked against
        // every table, not only its own.
        const QStringList tables{"accounts_dep.person", "cmn_gds_and_srv.gds_and_srv", "accounts_dep.vid_oper",
                                 "cmn_classifier.item"};
        QStringList before;
        for (const QString& table : tables)
            before << contents(table);
        // Both start as failures; kind has no change call, so its changed outcome stays failed and
        // is not compared.
        Outcome added = Outcome::failed(), changed = Outcome::failed();
        if (store == "worker") {
            added = WorkersStore(dm->db).add({text, std::nullopt});
            changed = WorkersStore(dm->db).change(worker, {text, std::nullopt});
        } else if (store == "product") {
            // Saving with id 0 adds a product, saving with the fixture product's id changes it;
            // KindsStore::save with 0 adds the same way.
            added = ProductsStore(*dm).save(0, {text, "1", group});
            changed = ProductsStore(*dm).save(product, {text, "1", group});
        } else if (store == "kind") {
            added = KindsStore(*dm).save(0, text);
        } else {
            added = GroupsStore(dm->db).add(text);
            changed = GroupsStore(dm->db).rename(group, text);
        }
        QCOMPARE(added.refusal(), message);
        if (store != "kind")
            QCOMPARE(changed.refusal(), message);
        for (int i = 0; i < tables.size(); ++i)
            QCOMPARE(contents(tables[i]), before[i]);
    }

    // A NUL in any bound text is refused before the statement is sent, in Russian.
    void nulInAnyStatement()
    {
        // The store layer is bypassed: the database wrapper itself must throw before sending.
        try {
            dm->db.exec("select :t", {{"t", QStringLiteral("a") + QChar(0) + QStringLiteral("b")}});
            QFAIL("a NUL went into a statement");
        } catch (const DbError& e) {
            QCOMPARE(e.message(), QStringLiteral("Текст содержит недопустимый символ с кодом 0."));
        }
        // The connection is still usable after the refused statement.
        QCOMPARE(dm->db.scalar("select 1").toInt(), 1);
    }

    // A name with trailing blanks is the name without them: the column pads every name.
    void kindWithTrailingBlanks()
    {
        // The padded name is saved; the second save differs only by case and its blanks, and is
        // refused as a duplicate.
        QCOMPARE(KindsStore(*dm).save(0, "Сварка  ").refusal(), QString());
        QCOMPARE(KindsStore(*dm).save(0, "СВАРКА ").refusal(), QStringLiteral("Такая операция уже заведена!"));
        // Exactly one row for the name, whatever its case and padding.
        QCOMPARE(tdb->count("select count(*) from accounts_dep.vid_oper where upper(vid)='СВАРКА'"), 1);
    }

    // The works list's buttons and the works store follow one rule: full rights everything,
    // the foremen add only, the viewer and the warehouse nothing.
    void worksByRole_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("allowed");  // a: add, c: change, d: delete, r: recompute
        QTest::newRow("full rights") << int(Role::FullRights) << "acdr";
        QTest::newRow("viewer") << int(Role::Viewer) << "";
        QTest::newRow("foremen") << int(Role::Foremen) << "a";
        QTest::newRow("warehouse") << int(Role::Warehouse) << "";
    }
    void worksByRole()
    {
        QFETCH(int, role);
        QFETCH(QString, allowed);
        // The role is set before the list is built, so both its buttons and the store's checks
        // follow it.
        dm->db.loginRole = Role(role);
        const int id = tdb->addWorks({worker, kDay, 7777, 8, 100, 0, group});
        const Row shown = stored("accounts_dep.fatigue", id);
        WorksDialog dialog(*dm);
        WorksList list(*dm, dialog);
        // The checks run once the list is shown, and reject closes it afterwards.
        whenShown([&] {
            QCOMPARE(list.addButton->isEnabled(), allowed.contains(u'a'));
            QCOMPARE(list.changeButton->isEnabled(), allowed.contains(u'c'));
            QCOMPARE(list.deleteButton->isEnabled(), allowed.contains(u'd'));
            QCOMPARE(list.recomputeButton->isEnabled(), allowed.contains(u'r'));
            QVERIFY(list.exitButton->isEnabled());
            list.reject();
        });
        list.openForDate(kDay);

        WorksStore store(dm->db);
        WorksValues changed = goodWorks();
        changed.hours = 6;
        // A braced list evaluates left to right, so the writes run as change, recompute, remove,
        // add: the remove reads the row after any change, and the add comes last.
        const struct {
            QChar key;
            Outcome outcome;
            QString refusal;
        } writes[] = {
            {u'c', store.change(shown, changed), "Недостаточно прав для изменения хоз. работ."},
            {u'r', store.recomputeAveragePrices({3, 2024}), "Недостаточно прав для расчёта средней сдельной цены."},
            {u'd', store.remove(stored("accounts_dep.fatigue", id)), "Недостаточно прав для удаления хоз. работ."},
            {u'a', store.add(goodWorks()), "Недостаточно прав для добавления хоз. работ."},
        };
        for (const auto& write : writes)
            QCOMPARE(write.outcome.refusal(), allowed.contains(write.key) ? QString() : write.refusal);
        // Worked count: full rights removes the stored row and adds one, 0 + 1 = 1; foremen keep
        // it and add, 1 + 1 = 2; viewer and warehouse leave the one stored row.
        const int left = (allowed.contains(u'd') ? 0 : 1) + (allowed.contains(u'a') ? 1 : 0);
        QCOMPARE(tdb->count("select count(*) from accounts_dep.fatigue"), left);
        // With neither change nor delete allowed, cnt keeps the 8 it was stored with rather than
        // the 6 offered.
        if (!allowed.contains(u'c') && !allowed.contains(u'd'))
            QCOMPARE(stored("accounts_dep.fatigue", id)["cnt"].asInteger(), 8);
    }

    // The register's and the other stores' writes under each role, as the windows enable them.
    void otherWritesByRole_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("allowed");  // a: add, c: change, d: delete, k: accept, b: books, r: rebuild
        QTest::newRow("viewer") << int(Role::Viewer) << "";
        QTest::newRow("foremen") << int(Role::Foremen) << "a";
        QTest::newRow("warehouse") << int(Role::Warehouse) << "k";
        // -1 stands for no login at all and leads to loginRole.reset() below, with its own
        // message.
        QTest::newRow("no login") << -1 << "";
    }
    void otherWritesByRole()
    {
        QFETCH(int, role);
        QFETCH(QString, allowed);
        const int id = tdb->addEntry({worker, operation, kDay, 1, 5, 0, 8, 8});
        if (role < 0)
            dm->db.loginRole.reset();
        else
            dm->db.loginRole = Role(role);
        EntryValues moved = goodEntry();
        moved.date = kDay.addDays(1);
        EntryValues another = goodEntry();
        another.shiftNo = 2;
        // Refusals are compared by prefix only: the no-login message in full, otherwise its start.
        const QString refused = role < 0 ? "Вход в программу не выполнен: запись запрещена." : "Недостаточно прав";
        const struct {
            QChar key;
            Outcome outcome;
        } writes[] = {
            {u'c', EntryStore(dm->db).change(stored("accounts_dep.smena", id), moved)},
            {u'k', RegisterStore(dm->db).toggleAcceptance(stored("accounts_dep.smena", id))},
            {u'd', RegisterStore(dm->db).deleteEntry(stored("accounts_dep.smena", id))},
            {u'a', EntryStore(dm->db).add(another)},
            {u'b', WorkersStore(dm->db).add({"Борисов", std::nullopt})},
            {u'r', rebuildMonth(dm->db, MonthRows::PieceWork, {3, 2024})},
        };
        // A write is done only when its letter is allowed, and every refusal starts with the
        // expected text.
        for (const auto& write : writes) {
            QCOMPARE(write.outcome.isDone(), allowed.contains(write.key));
            QVERIFY(write.outcome.isDone() || write.outcome.refusal().startsWith(refused));
        }
        // Only the add makes a second register row, and only accepting marks the stored one 'ok'.
        QCOMPARE(tdb->count("select count(*) from accounts_dep.smena"), allowed.contains(u'a') ? 2 : 1);
        QCOMPARE(tdb->count("select count(*) from accounts_dep.smena where ok='ok'"), allowed.contains(u'k') ? 1 : 0);
        QCOMPARE(tdb->count("select count(*) from accounts_dep.smena where data=:d", {{"d", kDay}}),
                 allowed.contains(u'a') ? 2 : 1);
        // The fixture's one worker: no role in this table may add to the reference books.
        QCOMPARE(tdb->count("select count(*) from accounts_dep.person"), 1);
    }

    // The server ended the idle connection: the next save reconnects at its begin and writes
    // once.
    void saveAfterDroppedIdleConnection()
    {
        // The program's own backend is ended through the test's separate connection, and the wait
        // lasts until the server no longer lists it.
        const int pid = dm->db.scalar("select pg_backend_pid()").toInt();
        tdb->run("select pg_terminate_backend(:p)", {{"p", pid}});
        QTRY_COMPARE(tdb->count("select count(*) from pg_stat_activity where pid=:p", {{"p", pid}}), 0);
        // The add must reconnect at its start and succeed on the first call.
        QVERIFY(EntryStore(dm->db).add(goodEntry()));
        QCOMPARE(tdb->count("select count(*) from accounts_dep.smena"), 1);
        // Exactly one timesheet row with the 8 hours in day 13's column shows the write went
        // through once.
        QCOMPARE(tdb->count("select count(*) from accounts_dep.h_tabel where d13=8"), 1);
        // A different backend pid shows the save ran on a new connection.
        QVERIFY(dm->db.scalar("select pg_backend_pid()").toInt() != pid);
    }
};

// Builds main() to run every GuardsTest slot, and with each data table to run its slot once per
// row.
QTEST_MAIN(GuardsTest)
#include "test_guards.moc"
