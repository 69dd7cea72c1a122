// Operations and their norms: the list with its lowest price and norm count, the operation
// dialog with its duplicate test and first norm row, the norms grid, deleting, the
// spreadsheet export, and choosing an operation for an entry.
#include "xlsx_reader.h"
#include "data_module.h"
#include "message_recorder.h"
#include "program_fixture.h"
#include "norms_window.h"
#include "operation_dialog.h"
#include "operations_list.h"
#include "lock_keys.h"
#include "test_database.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

// Each test starts from the fixture that init builds. It has two kinds, three products and three
// operations: opKm with two norm rows, opDart with one, and opPaint with none. The list is open
// for browsing, and the dialog and the norms window are wired in as its editors. cleanup destroys
// the three windows before the fixture is dropped.
class OperationsTest : public FixtureTest {
    Q_OBJECT

    std::unique_ptr<OperationsList> list;
    // Both windows are built from *dm in init and reset in cleanup before dropFixture. The list
    // reaches them only through the callbacks handed to setEditors.
    std::unique_ptr<OperationDialog> dialog;
    std::unique_ptr<NormsWindow> norms;
    // Ids returned by tdb in init; each test reads them to name rows, compare stored values and
    // build lock keys.
    int assembly = 0, painting = 0;
    int km1 = 0, dart = 0, bl3 = 0;
    int opKm = 0, opDart = 0, opPaint = 0;

    // What the operations list shows: "mark|kind|lowest price|norm rows" per row.
    QStringList listed()
    {
        QStringList out;
        Dataset& ds = dm->operations;
        // The current record is saved and put back, so reading every row leaves the position the
        // tests check afterwards unchanged, e.g. record 2 after the norms window closes.
        const int remembered = ds.recNo();
        // Records are numbered from 1 to recordCount. The lowest price goes through asFloat and
        // QString::number, so 8.00 is shown as "8" and 6.125 as "6.125".
        for (int rec = 1; rec <= ds.recordCount(); ++rec) {
            ds.setRecNo(rec);
            out << QStringLiteral("%1|%2|%3|%4")
                       .arg(ds["marka"].asString().trimmed(), ds["vid"].asString().trimmed(),
                            QString::number(ds["cena"].asFloat()), ds["norma"].asString());
        }
        ds.setRecNo(remembered);
        return out;
    }
    // The norms grid as shown: "norm|price|premium" per row, the new-norm row last.
    QStringList gridRows()
    {
        QStringList out;
        // Every model row is read, including the trailing new-norm row, which comes out as "||".
        for (int r = 0; r < norms->model->rowCount(); ++r)
            out << QStringLiteral("%1|%2|%3")
                       .arg(norms->model->index(r, 0).data().toString(), norms->model->index(r, 1).data().toString(),
                            norms->model->index(r, 2).data().toString());
        return out;
    }
    QStringList storedNorms(int operation)
    {
        QStringList out;
        // Reads through the test's own connection straight from the table, so values appear as
        // stored ("10", "6.125"), not as the grid formats them. Ordering by norma, then id,
        // matches the grid's order.
        QSqlQuery q = tdb->db().exec(
            "select norma, price, prize from accounts_dep.norm where o_id=:o order by norma, id", {{"o", operation}});
        while (q.next())
            out << QStringLiteral("%1|%2|%3").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
        return out;
    }
    void edit(int row, int column, const QString& text)
    {
        // Commits text as an editor would, through setData with EditRole. If the model refuses,
        // QVERIFY marks the test failed and returns from this helper only.
        QVERIFY(norms->model->setData(norms->model->index(row, column), text, Qt::EditRole));
    }
    // Moves the grid's current cell, as a click or a cursor key does.
    void enterCell(int row, int column)
    {
        // In the tests below, leaving a row this way is what stores it or rejects it.
        norms->normsGrid->setCurrentIndex(norms->model->index(row, column));
    }
    void pickForDialog(int product, const QString& mark, int kind, const QString& kindName)
    {
        // The pickers capture by value, so they stay valid after this helper returns.
        // chooseProduct and chooseKind then take these fixed rows as if the user had picked them.
        dialog->setPickers({[=] { return std::optional<Row>(Row::of({{"id", product}, {"marka", mark}})); },
                            [=] { return std::optional<Row>(Row::of({{"id", kind}, {"vid", kindName}})); }});
        dialog->chooseProduct();
        dialog->chooseKind();
    }

private slots:
    void init()
    {
        makeFixture();
        // The point separator is set for the data module; the grid expectations below still show
        // commas.
        dm->decimalSeparator = QStringLiteral(".");
        list = std::make_unique<OperationsList>(*dm);
        dialog = std::make_unique<OperationDialog>(*dm);
        norms = std::make_unique<NormsWindow>(*dm);
        // Add, change and norms editing are callbacks, so the list opens these same window objects
        // that the tests drive through whenShown.
        list->setEditors({[this] { return dialog->openForAdd(); },
                          [this](const Row& operation) { return dialog->openForChange(operation); },
                          [this](const Row& operation) { return norms->editNorms(operation); }});

        assembly = tdb->addKind("Сборка");
        painting = tdb->addKind("Покраска");
        km1 = tdb->addProduct("КМ-1");
        dart = tdb->addProduct("Д'Арт-2");
        bl3 = tdb->addProduct("БЛ-3");
        opKm = tdb->addOperation(assembly, km1, 0);
        // addNorm takes price, then norm. The call (10, 5) is stored as norm 5 at price 10, so
        // opKm's lowest price is 8 and it has two rows.
        tdb->addNorm(opKm, 10, 5);
        tdb->addNorm(opKm, 8, 10);
        opDart = tdb->addOperation(assembly, dart, 2);
        tdb->addNorm(opDart, 5, 1);
        opPaint = tdb->addOperation(painting, km1, 1);  // no norms: not listed
        // cena_new is the operation's own price. It appears in the export, not in the list's
        // lowest-price column.
        tdb->run("update accounts_dep.oper set cena_new='12.5' where id=:id", {{"id", opPaint}});
        // The list is opened only after all rows exist, so it sees the two operations that have
        // norms.
        list->prepareBrowsing();
    }
    void cleanup()
    {
        // Windows go first, then the fixture they were built on.
        norms.reset();
        dialog.reset();
        list.reset();
        dropFixture();
    }

    void listShowsOperationsWithNorms()
    {
        QStringList titles;
        // Only visible columns are collected, so hidden key columns do not change the expected
        // titles.
        for (int c = 0; c < list->grid->model()->columnCount(); ++c)
            if (!list->grid->isColumnHidden(c))
                titles << list->grid->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(titles, (QStringList{"Марка", "Опреция", "Цена (min)", "Вид", "Нормы (шт.)"}));
        // Rows come in mark order. Д'Арт-2 has lowest price 5 and one norm; КМ-1 has min(10, 8) =
        // 8 and two norms; opPaint is missing because it has no norms.
        QCOMPARE(listed(), (QStringList{"Д'Арт-2|Сборка|5|1", "КМ-1|Сборка|8|2"}));
    }

    // Adding, changing and storing norm rows in the grid; the list then stands on the same
    // record and shows the new lowest price and count.
    void normsEditedInTheGrid()
    {
        // Record 2 in mark order is КМ-1's assembly, i.e. opKm.
        dm->operations.setRecNo(2);
        // With "Цены" ticked, a double-click while browsing opens the norms window (the third
        // editor) rather than the change dialog.
        list->pricesCheckBox->setChecked(true);
        whenShown([&] {
            QCOMPARE(norms->operationId(), opKm);
            // The grid is in norm order, 5 before 10, with prices to two places and a comma. The
            // empty new-norm row comes last and is marked "*" in the vertical header.
            QCOMPARE(gridRows(), (QStringList{"5|10,00|0", "10|8,00|0", "||"}));
            QCOMPARE(norms->model->headerData(2, Qt::Vertical, Qt::DisplayRole).toString(), QStringLiteral("*"));

            // A new row typed in and left: stored for the operation, re-read in norm order.
            enterCell(2, 0);
            edit(2, 0, "3");
            // A comma is accepted as the decimal sign. The three places of 6.125 are stored and
            // shown unrounded.
            edit(2, 1, "6,125");
            edit(2, 2, "4");
            // Leaving the new row stores it and re-reads the grid. Norm 3 sorts first, so the
            // former rows shift down: norm 10 is now at row 2.
            enterCell(0, 0);
            QCOMPARE(storedNorms(opKm), (QStringList{"3|6.125|4", "5|10|0", "10|8|0"}));
            QCOMPARE(gridRows(), (QStringList{"3|6,125|4", "5|10,00|0", "10|8,00|0", "||"}));

            // Changing a cell and moving within the row stores it as well.
            enterCell(2, 1);
            // This changes norm 10's price. Moving to another cell of the same row is enough to
            // store it.
            edit(2, 1, "7.5");
            enterCell(2, 2);
            QCOMPARE(storedNorms(opKm), (QStringList{"3|6.125|4", "5|10|0", "10|7.5|0"}));

            // A pending change is stored by "Сохранить".
            enterCell(1, 1);
            // Norm 5 is now at row 1. Its price is left pending in the cell until saveAndClose
            // stores it.
            edit(1, 1, "2");
            norms->saveAndClose();
        });
        // The double-click on the current record is what opens the norms window whose steps run
        // above.
        emit list->grid->doubleClicked(list->grid->currentIndex());
        QCOMPARE(norms->result(), int(QDialog::Accepted));
        QCOMPARE(storedNorms(opKm), (QStringList{"3|6.125|4", "5|2|0", "10|7.5|0"}));
        // The list is re-read and stands on the same record.
        QCOMPARE(dm->operations.recNo(), 2);
        // The lowest price of КМ-1 is now min(6.125, 2, 7.5) = 2 and its norm count is 3.
        QCOMPARE(listed(), (QStringList{"Д'Арт-2|Сборка|5|1", "КМ-1|Сборка|2|3"}));
        QVERIFY(messages->shown.isEmpty());
    }

    // A value that would make wrong money: a message naming the field, nothing stored, the
    // input kept and the window open.
    void refusedNormKeepsInput_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        const QString norm = QStringLiteral("Норматив должен быть целым числом не меньше 0.");
        const QString price = QStringLiteral("Цена должна быть числом от 0 до 999999999.");
        const QString premium = QStringLiteral("Премия должна быть целым числом не меньше 0.");
        QTest::newRow("norm not whole") << 0 << "1.5" << norm;
        QTest::newRow("norm negative") << 0 << "-3" << norm;
        // A norm beyond the int range is refused rather than wrapped.
        QTest::newRow("norm too large") << 0 << "99999999999" << norm;
        QTest::newRow("premium a word") << 2 << "пять" << premium;
        QTest::newRow("premium negative") << 2 << "-1" << premium;
        QTest::newRow("price a word") << 1 << "дорого" << price;
        QTest::newRow("price negative") << 1 << "-5" << price;
        QTest::newRow("price infinite") << 1 << "Infinity" << price;
        QTest::newRow("price NaN") << 1 << "NaN" << price;
        // A finite value that is still above 999999999.
        QTest::newRow("price 1e308") << 1 << "1e308" << price;
        QTest::newRow("price too large") << 1 << "99999999999999" << price;
        QTest::newRow("price two points") << 1 << "1.5.79" << price;
        // A trailing NUL must not be dropped so that "12" is accepted.
        QTest::newRow("price, a NUL after it") << 1 << QStringLiteral("12") + QChar(u'\0') << price;
        // This is in range, but has more decimal places than are accepted; 6.125 above shows three
        // are taken.
        QTest::newRow("price of seven places") << 1 << "1.0000001" << price;
        QTest::newRow("norm, a NUL after it") << 0 << QStringLiteral("3") + QChar(u'\0') << norm;
    }
    void refusedNormKeepsInput()
    {
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        // opDart has one norm at row 0, so row 1 is the new row each case types into.
        norms->prepare(opDart);
        enterCell(1, column);
        edit(1, column, typed);
        // Trying to leave the row runs the check. It must show exactly one message and keep the
        // cursor on row 1.
        enterCell(0, 0);
        QCOMPARE(messages->texts(), QStringList{message});
        QCOMPARE(norms->normsGrid->currentIndex().row(), 1);
        QCOMPARE(norms->model->index(1, column).data(Qt::EditRole).toString(), typed);

        // Saving rechecks the pending cell. A second message appears, the dialog stays unaccepted
        // and the typed text stays in place.
        norms->saveAndClose();
        QCOMPARE(messages->shown.size(), 2);
        QVERIFY(norms->result() != QDialog::Accepted);
        QCOMPARE(norms->model->index(1, column).data(Qt::EditRole).toString(), typed);
        // Only opDart's original norm 1 at price 5 remains.
        QCOMPARE(storedNorms(opDart), (QStringList{"1|5|0"}));
    }

    void deletingNormRows()
    {
        norms->prepare(opKm);
        // A row not stored yet is only dropped.
        enterCell(2, 0);
        // Row 2 is the new row, so the typed 7 exists only in the grid.
        edit(2, 0, "7");
        norms->deleteRow();
        QCOMPARE(gridRows(), (QStringList{"5|10,00|0", "10|8,00|0", "||"}));

        // Deleting norm 5 from row 0 removes it from the table.
        enterCell(0, 1);
        norms->deleteRow();
        QCOMPARE(storedNorms(opKm), (QStringList{"10|8|0"}));
        // The last norm row of an operation stays, silently.
        enterCell(0, 1);
        // Norm 10 is opKm's only row now. Deleting is ignored without a message, so the operation
        // stays listed.
        norms->deleteRow();
        QCOMPARE(storedNorms(opKm), (QStringList{"10|8|0"}));
        QCOMPARE(gridRows(), (QStringList{"10|8,00|0", "||"}));
        QVERIFY(messages->shown.isEmpty());
    }

    // Enter in a cell's editor only finishes the cell; Esc on the window stores and closes.
    void enterAndEscapeOnTheWindow()
    {
        norms->prepare(opDart);
        // The window is shown so that real key events reach the editor and the grid.
        norms->show();
        QVERIFY(QTest::qWaitForWindowExposed(norms.get()));
        const QModelIndex cell = norms->model->index(0, 1);
        norms->normsGrid->setCurrentIndex(cell);
        norms->normsGrid->edit(cell);
        // The test reaches the open editor through indexWidget and fails if it is not a QLineEdit.
        auto* editor = qobject_cast<QLineEdit*>(norms->normsGrid->indexWidget(cell));
        QVERIFY(editor);
        // Selecting all makes the typing replace the old price 5.
        editor->selectAll();
        QTest::keyClicks(editor, "4.25");
        QTest::keyClick(editor, Qt::Key_Return);
        // Waits until the editor has closed, so the cell holds the committed 4.25.
        QTRY_VERIFY(!norms->normsGrid->indexWidget(cell));
        // Enter finished only the cell: the window is still open and not accepted.
        QVERIFY(norms->isVisible());
        QCOMPARE(norms->model->index(0, 1).data().toString(), QStringLiteral("4,25"));

        // Escape on the grid stores the edit and closes the window as accepted.
        QTest::keyClick(norms->normsGrid, Qt::Key_Escape);
        QVERIFY(!norms->isVisible());
        QCOMPARE(norms->result(), int(QDialog::Accepted));
        QCOMPARE(storedNorms(opDart), (QStringList{"1|4.25|0"}));
    }

    // A new operation comes with a norm row of price 0, so it is listed and can be priced.
    void newOperationIsListedWithOneNorm()
    {
        whenShown([&] {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Заведение новой цены за операцию"));
            // БЛ-3 has no operation yet, so the painting of it is not a duplicate.
            pickForDialog(bl3, "БЛ-3", painting, "Покраска");
            dialog->productKindBox->setCurrentIndex(1);
            dialog->save();
        });
        list->addRow();
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QVERIFY(messages->shown.isEmpty());
        // БЛ-3 has no other operation, so this select yields the new operation's id.
        const int id = tdb->count("select id from accounts_dep.oper where i_id=:p", {{"p", bl3}});
        QCOMPARE(tdb->value("select vid||'/'||naimen||'/'||cena_new from accounts_dep.oper where id=:id", {{"id", id}})
                     .toString(),
                 QStringLiteral("%1/1/0").arg(painting));
        // The one norm row has norm 0, price 0 and premium 0, which is what makes the operation
        // listed.
        QCOMPARE(storedNorms(id), (QStringList{"0|0|0"}));
        // The new operation sorts first by mark, with lowest price 0 and one norm.
        QCOMPARE(listed(), (QStringList{"БЛ-3|Покраска|0|1", "Д'Арт-2|Сборка|5|1", "КМ-1|Сборка|8|2"}));
    }

    // The duplicate test: a new operation or a change to another operation's combination is
    // refused; a change to its own combination is not. Missing fields come first.
    void duplicateOperations_data()
    {
        QTest::addColumn<bool>("change");
        QTest::addColumn<bool>("pick");
        QTest::addColumn<QString>("message");
        QTest::newRow("new, taken") << false << true << "Операция с такими параметрами уже заведена!";
        QTest::newRow("change to another's") << true << true << "Операция с такими параметрами уже заведена!";
        // Nothing is picked, so opPaint keeps its own combination. No message appears, and the
        // save succeeds without changing any field.
        QTest::newRow("change to its own") << true << false << "";
        // On a new operation with nothing picked, the missing-field message appears instead of the
        // duplicate one.
        QTest::newRow("nothing picked") << false << false << "Все поля должны быть заполнены!";
    }
    void duplicateOperations()
    {
        QFETCH(bool, change);
        QFETCH(bool, pick);
        QFETCH(QString, message);
        // Every operation is snapshotted before and compared after, proving that no case writes
        // anything.
        const QString all = "select string_agg(id||':'||vid||':'||naimen||':'||i_id, ',' order by id) "
                            "from accounts_dep.oper";
        const QString before = tdb->value(all).toString();
        if (change) {
            // The painting of КМ-1 as blanks; picked: assembly of КМ-1 as finished products.
            tdb->addNorm(opPaint, 3);
            dm->operations.reopen();
            QVERIFY(dm->operations.locate("id", opPaint));
        }
        whenShown([&] {
            if (change) {
                QCOMPARE(dialog->windowTitle(), QStringLiteral("Изменение данных о цене за операцию"));
                QCOMPARE(dialog->kindEdit->text(), QStringLiteral("Покраска"));
                // Index 1 matches opPaint's stored product kind 1.
                QCOMPARE(dialog->productKindBox->currentIndex(), 1);
            }
            if (pick) {
                pickForDialog(km1, "КМ-1", assembly, "Сборка");
                // КМ-1, assembly and index 0 are exactly opKm's combination, so the save must be
                // refused as a duplicate.
                dialog->productKindBox->setCurrentIndex(0);
            }
            dialog->save();
            // A refused save leaves the dialog open. Rejecting it lets openForChange or openForAdd
            // return.
            if (dialog->isVisible())
                dialog->reject();
        });
        // The open call returns whether the dialog saved.
        const bool saved = change ? dialog->openForChange(dm->operations.currentRow()) : dialog->openForAdd();
        QCOMPARE(messages->texts(), message.isEmpty() ? QStringList{} : QStringList{message});
        QCOMPARE(saved, message.isEmpty());
        QCOMPARE(tdb->value(all).toString(), before);
    }

    // Another copy saving the same operation holds its lock: this save waits for it and
    // writes nothing while it cannot get it.
    void saveWaitsForAnotherCopy()
    {
        // The test database's connection plays the other copy of the program.
        Database& other = tdb->db();
        Transaction tx(other);
        // The lock is taken inside an open transaction, so it is held until that transaction ends.
        other.lockKey(lock_keys::operation(painting, 0, bl3));
        // This PostgreSQL setting makes the program's connection give up after 300ms instead of
        // waiting for the lock.
        dm->db.execute("set lock_timeout = '300ms'");
        whenShown([&] {
            pickForDialog(bl3, "БЛ-3", painting, "Покраска");
            dialog->save();
            QCOMPARE(messages->last(), QStringLiteral("Данные заняты другой копией программы. Повторите действие позже."));
            QVERIFY(dialog->isVisible());
            QCOMPARE(tdb->count("select count(*) from accounts_dep.oper where i_id=:p", {{"p", bl3}}), 0);
            // Ending the other transaction releases its lock, so the second save gets the lock and
            // writes.
            tx.commit();
            dialog->save();
        });
        QVERIFY(dialog->openForAdd());
        // Exactly one operation for БЛ-3: the refused first save left nothing behind.
        QCOMPARE(tdb->count("select count(*) from accounts_dep.oper where i_id=:p", {{"p", bl3}}), 1);
    }

    void deleteOperation_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("inRegister");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("No leaves the list") << false << false << false;
        QTest::newRow("Yes deletes with its norms") << true << false << true;
        QTest::newRow("Yes refused while in the register") << true << true << false;
    }
    void deleteOperation()
    {
        QFETCH(bool, yes);
        QFETCH(bool, inRegister);
        QFETCH(bool, deleted);
        if (inRegister)
            tdb->addEntry({tdb->addWorker("Иванов И.И."), opKm});
        QVERIFY(dm->operations.locate("id", opKm));
        // The recorded answer replies to the confirmation question.
        messages->answers = {yes};
        list->deleteRow();
        QCOMPARE(messages->shown.first().text, QStringLiteral("Удалить операцию?"));
        QCOMPARE(messages->shown.first().caption, QStringLiteral("Удаление"));
        QCOMPARE(tdb->count("select count(*) from accounts_dep.oper where id=:id", {{"id", opKm}}), deleted ? 0 : 1);
        // A deletion removes opKm's two norms along with it; otherwise both remain.
        QCOMPARE(tdb->count("select count(*) from accounts_dep.norm where o_id=:id", {{"id", opKm}}), deleted ? 0 : 2);
        QCOMPARE(listed().size(), deleted ? 1 : 2);
        if (inRegister) {
            // A refusal adds a second message after the confirmation.
            QCOMPARE(messages->shown.size(), 2);
            QCOMPARE(messages->last(), QStringLiteral("Операция используется и не может быть удалена."));
        } else {
            QCOMPARE(messages->shown.size(), 1);
        }
    }

    // Every operation, also one without norms, with its own price cena_new.
    void exportReadBack()
    {
        QTemporaryDir folder;
        const QByteArray previous = qgetenv("TABEL_EXPORT_DIR");
        qputenv("TABEL_EXPORT_DIR", folder.path().toUtf8());
        // The scope guard restores the previous export folder even if a check fails early.
        const auto restore = qScopeGuard([&] { qputenv("TABEL_EXPORT_DIR", previous); });
        list->exportList();
        const QStringList files = QDir(folder.path()).entryList({"*.xlsx"}, QDir::Files);
        // Exactly one workbook is written into the empty folder.
        QCOMPARE(files.size(), 1);
        QString error;
        const QJsonObject book = readXlsx(folder.filePath(files.first()), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QJsonObject cells = book["sheets"].toArray().first().toObject()["cells"].toObject();
        QStringList rows;
        // Row 5 is read too, and must be empty, which proves there are only three operation rows
        // below the header. Missing cells read as empty strings.
        for (int row = 1; row <= 5; ++row) {
            QStringList values;
            for (const char* column : {"A", "B", "C", "D"}) {
                const QJsonValue v = cells[QStringLiteral("%1%2").arg(column).arg(row)].toObject()["value"];
                // Numeric cells come back as doubles and are printed without trailing zeros.
                values << (v.isDouble() ? QString::number(v.toDouble()) : v.toString());
            }
            rows << values.join('|');
        }
        // All three operations appear, ordered by mark, then operation, including opPaint without
        // norms. The price column is cena_new: 0, 12.5 and 0.
        QCOMPARE(rows, (QStringList{"Марка|Операция|Цена|Вид", "Д'Арт-2|Сборка|0|Заготовки",
                                    "КМ-1|Покраска|12.5|Заготовки", "КМ-1|Сборка|0|Готовая продукция", "|||"}));
        // The price is written as a number cell, not as text.
        QCOMPARE(cells["C3"].toObject()["type"].toString(), QStringLiteral("n"));
        QVERIFY(messages->shown.isEmpty());
    }

    // The chosen row handed back: ids, the operation text and both prices; the picker's
    // state is put back afterwards.
    void choosingHandsBackTheRow()
    {
        // A grid double-click chooses even with "Цены" ticked.
        list->pricesCheckBox->setChecked(true);
        whenShown([&] {
            // choose starts on the requested operation, opDart.
            QCOMPARE(dm->operations["id"].asInteger(), opDart);
            QVERIFY(list->changeButton->isDefault());
            // Choose mode hides add and delete and relabels the change button as a default
            // "&Выбрать".
            QVERIFY(list->addButton->isHidden() && list->deleteButton->isHidden());
            QCOMPARE(list->changeButton->text(), QStringLiteral("&Выбрать"));
            emit list->grid->doubleClicked(list->grid->currentIndex());
        });
        const std::optional<OperationChoice> c = list->choose(opDart, true, 3);
        QCOMPARE(list->result(), int(QDialog::Accepted));
        QVERIFY(c);
        QCOMPARE(c->productId, dart);
        QCOMPARE(c->operationId, opDart);
        // The base price is opDart's lowest norm price, 5.
        QCOMPARE(c->basePrice.toString(), QStringLiteral("5"));
        QCOMPARE(c->price.toString(), QStringLiteral("12"));  // 5 × 2 × 1.2
        QCOMPARE(c->text, QStringLiteral("Д'Арт-2; Сборка; Заготовки"));
        // The picker's state is put back, and the list closed.
        QVERIFY(!list->changeButton->isDefault());
        QVERIFY(!list->addButton->isHidden());
        // choose closes the dataset when it returns.
        QVERIFY(!dm->operations.isActive());

        // Not listed: the first row.
        whenShown([&] {
            // opPaint is not listed, so choose falls back to record 1.
            QCOMPARE(dm->operations.recNo(), 1);
            // "км" filters to КМ-1's assembly, which changeOrChoose then chooses.
            typeText(list->searchEdit, "км");
            list->changeOrChoose();
        });
        QCOMPARE(list->choose(opPaint, false, 1)->text, QStringLiteral("КМ-1; Сборка; Готовая продукция"));
        // The search filter does not outlast choose.
        QVERIFY(!dm->operations.isFiltered());
    }

    // A norm price the exact decimals cannot hold (stored before prices were checked) is
    // refused when chosen, not taken for 0.
    void priceThatDoesNotFitIsNotChosen()
    {
        // Written straight to the table, bypassing the grid's checks on price.
        tdb->run("update accounts_dep.norm set price='Infinity' where o_id=:o", {{"o", opDart}});
        whenShown([&] { list->changeOrChoose(); });
        // choose returns nothing instead of a zero-priced choice.
        QVERIFY(!list->choose(opDart, true, 4));
        QCOMPARE(messages->texts(),
                 QStringList{"Цена операции вне допустимых пределов. Исправьте нормативы операции."});
    }

    // The search finds the text anywhere in the mark, letter case ignored, taken literally.
    void searchInTheMark_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("shown");
        // The apostrophe is matched literally, and "ар" finds "Ар" because case is ignored.
        QTest::newRow("apostrophe") << "'ар" << QStringList{"Д'Арт-2|Сборка|5|1"};
        QTest::newRow("inside the mark") << "м-1" << QStringList{"КМ-1|Сборка|8|2"};
        // "%" is looked for as a character rather than used as a wildcard, so nothing matches.
        QTest::newRow("pattern signs literal") << "%" << QStringList{};
        // Spaces alone do not filter.
        QTest::newRow("blank shows all") << "  " << QStringList{"Д'Арт-2|Сборка|5|1", "КМ-1|Сборка|8|2"};
    }
    void searchInTheMark()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, shown);
        list->prepareChoosing();
        typeText(list->searchEdit, typed);
        // The typed text is kept as typed, spaces included.
        QCOMPARE(list->searchEdit->text(), typed);
        QCOMPARE(listed(), shown);
        QVERIFY(messages->shown.isEmpty());
    }
};

// QTEST_MAIN runs every private slot, with init before each and cleanup after; _data slots supply
// rows to their tests.
QTEST_MAIN(OperationsTest)
#include "test_operations.moc"
