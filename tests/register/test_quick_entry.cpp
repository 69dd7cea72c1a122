// The register's quick-entry row, driven by the keyboard alone: a worker and an operation found
// by typed text, saved by Enter with the shift's price and the day cell, the price and amount
// shown before, the choices found again by key when the lists are read again while a second
// connection changes the reference books, and the refusals that leave the input and write
// nothing; "Повторить смену" into a day off, naming what it skipped.
#include "bad_numbers.h"
#include "operations_store.h"
#include "program_fixture.h"
#include "quick_entry_row.h"
#include "register_window.h"
#include "repeat_shift_dialog.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTableView>
#include <QtTest>

namespace {
const QDate kWednesday(2024, 3, 13);
} // namespace

class QuickEntryTest : public FixtureTest {
    Q_OBJECT

    std::unique_ptr<RegisterWindow> reg;
    QuickEntryRow* row = nullptr;
    int fedorov = 0, weld = 0, paint = 0, productX1 = 0;

    void type(QLineEdit* field, const QString& text)
    {
        field->setFocus();
        typeText(field, text);
    }
    void enter(QWidget* field) { QTest::keyClick(field, Qt::Key_Return); }
    // Фёдорова Е.Ю. and the welding of МАРКА-Х1 chosen, 40 pieces, 2 rejects, 8 hours typed; the
    // cursor in "Часы".
    void fillWelding()
    {
        type(row->workerEdit, "Фёдорова");
        enter(row->workerEdit);
        type(row->operationEdit, "х1 свар");
        enter(row->operationEdit);
        typeText(row->quantityEdit, "40");
        enter(row->quantityEdit);
        typeText(row->rejectsEdit, "2");
        enter(row->rejectsEdit);
        typeText(row->hoursEdit, "8");
    }
    QString savedRow()
    {
        return tdb->value("select string_agg(w_id || '|' || o_id || '|' || i_id || '|' || cena, ',') from "
                          "accounts_dep.smena")
            .toString();
    }

private slots:
    void init()
    {
        makeFixture();
        tdb->addWorker("Федоров А.А.");
        fedorov = tdb->addWorker("Фёдорова Е.Ю.");
        tdb->addWorker("Алфёров Б.Б.");
        productX1 = tdb->addProduct("МАРКА-Х1");
        weld = tdb->addOperation(tdb->addKind("Сварка шва"), productX1);
        tdb->addNorm(weld, 10.5);
        tdb->addNorm(weld, 12);
        paint = tdb->addOperation(tdb->addKind("Краска"), tdb->addProduct("МАРКА-Х2"));
        tdb->addNorm(paint, 3);
        reg = std::make_unique<RegisterWindow>(*dm);
        reg->beginSession(Role::FullRights);
        reg->show();
        reg->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(reg.get()));
        reg->dateEdit->setDate(kWednesday);
        reg->changeDate();
        reg->chooseShift(3);
        row = reg->quickRow;
    }
    void cleanup()
    {
        reg.reset();
        dropFixture();
    }

    // "фёдоро" finds both spellings, the one starting so first; Down and Enter take the second
    // match; "Х1 свар" finds the operation; Enter in "Часы" saves at the third shift's ×1.2.
    void keyboardEntry()
    {
        type(row->workerEdit, "федоро");
        QVERIFY(row->matchList->isVisible());
        QCOMPARE(row->matchList->count(), 2);
        QVERIFY(row->matchList->item(1)->text().startsWith("Фёдорова Е.Ю."));
        QTest::keyClick(row->workerEdit, Qt::Key_Down);
        QTest::keyClick(row->workerEdit, Qt::Key_Down);
        enter(row->workerEdit);
        QCOMPARE(row->workerEdit->text(), QStringLiteral("Фёдорова Е.Ю."));
        QVERIFY(row->operationEdit->hasFocus());
        type(row->operationEdit, "х1 свар");
        QCOMPARE(row->matchList->count(), 1);
        enter(row->operationEdit);
        QVERIFY(!row->colourEdit->isEnabled());
        typeText(row->quantityEdit, "40");
        enter(row->quantityEdit);
        typeText(row->rejectsEdit, "2");
        enter(row->rejectsEdit);
        typeText(row->hoursEdit, "8");
        enter(row->hoursEdit);

        QCOMPARE(messages->texts(), QStringList{});
        QCOMPARE(tdb->count("select count(*) from accounts_dep.smena where w_id=:w and o_id=:o and smena=3 and "
                            "kol_vo=40 and brak=2 and time=8 and cena=12.6 and data=:d",
                            {{"w", fedorov}, {"o", weld}, {"d", kWednesday}}),
                 1);
        QCOMPARE(tdb->count("select count(*) from accounts_dep.h_tabel where w_id=:w and smena=3 and d13=8",
                            {{"w", fedorov}}),
                 1);
    }

    // Enter after the save: the saved entry is the one selected among the shift's others (its
    // id, not a position); the numbers are cleared, the worker and the operation stay, and once
    // the register has done its part the cursor is on "Операция", where the next Enter goes on to
    // "Кол-во". No Enter ever reaches the register.
    void enterAfterTheSave()
    {
        struct EnterCounter : QObject {
            int seen = 0;
            bool eventFilter(QObject*, QEvent* event) override
            {
                if (event->type() == QEvent::KeyPress
                    && (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return
                        || static_cast<QKeyEvent*>(event)->key() == Qt::Key_Enter))
                    ++seen;
                return false;
            }
        } register_;
        reg->installEventFilter(&register_);
        const int other = tdb->addWorker("Федоров А.А.");
        tdb->addEntry({other, weld, kWednesday, 3, 1, 0, 1, 12.6});
        tdb->addEntry({fedorov, paint, kWednesday, 3, 1, 0, 1, 3.6, 7});
        reg->refresh();
        fillWelding();
        enter(row->hoursEdit);
        QCOMPARE(messages->texts(), QStringList{});
        const int saved = tdb->count("select id from accounts_dep.smena where w_id=:w and o_id=:o",
                                     {{"w", fedorov}, {"o", weld}});
        QCOMPARE(dm->shiftList3.recordCount(), 3);
        QCOMPARE(dm->shiftList3.field("id").asInteger(), saved);
        QVERIFY(row->quantityEdit->text().isEmpty() && row->hoursEdit->text().isEmpty());
        QCOMPARE(row->workerEdit->text(), QStringLiteral("Фёдорова Е.Ю."));
        QCoreApplication::processEvents();
        QVERIFY(row->operationEdit->hasFocus());
        enter(row->operationEdit);
        QVERIFY(row->quantityEdit->hasFocus());
        QCOMPARE(row->operationEdit->text(), QStringLiteral("МАРКА-Х1; Сварка шва; Готовая продукция"));
        QCOMPARE(row->priceLabel->text(), QStringLiteral("Цена 12,6 · Сумма 0"));
        QCOMPARE(register_.seen, 0);
        QVERIFY(reg->isVisible());
    }

    // The unit price and the amount ((quantity − rejects) × price) before Enter, following the
    // fields and the register's shift and day-off mark, as the save will price them.
    void priceShownBeforeEnter()
    {
        QCOMPARE(row->priceLabel->text(), QStringLiteral("Цена —"));
        fillWelding();
        QCOMPARE(row->priceLabel->text(), QStringLiteral("Цена 12,6 · Сумма 478,8"));
        reg->dayOffBox->setChecked(true);
        QCOMPARE(row->priceLabel->text(), QStringLiteral("Цена 25,2 · Сумма 957,6"));
        reg->chooseShift(4);
        QCOMPARE(row->priceLabel->text(), QStringLiteral("Цена 31,5 · Сумма 1197"));
        row->rejectsEdit->setText("41");
        QCOMPARE(row->priceLabel->text(), QStringLiteral("Цена 31,5 · Сумма -31,5"));
        row->rejectsEdit->setText("2");
        enter(row->hoursEdit);
        QCOMPARE(savedRow(), QStringLiteral("%1|%2|%3|31.5").arg(fedorov).arg(weld).arg(productX1));
    }

    // The lists read again ("Обновить") while a second connection changes the reference books:
    // the choices are found again by key. The saved row has the chosen ids and the price stored
    // when it is saved, or nothing is saved and the row says why; a second Enter then saves what
    // the row shows.
    void refills_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("readBefore");  // the lists read again before the change
        QTest::addColumn<QString>("notice");   // in the row after the first Enter
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("price");    // of the one entry saved in the end; empty: none
        QTest::newRow("an operation inserted before the chosen one")
            << "insert" << false << "" << QStringList{} << "12.6";
        QTest::newRow("the chosen operation deleted")
            << "delete" << false
            << "Операции «МАРКА-Х1; Сварка шва; Готовая продукция» больше нет в справочнике: выберите операцию заново."
            << QStringList{"Все поля должны быть заполнены!"} << "";
        QTest::newRow("its norm changed before the lists are read")
            << "norm" << false << "Норматив операции «МАРКА-Х1; Сварка шва; Готовая продукция» изменился: цена по "
                                  "нормативу 11 (была 10,5)."
            << QStringList{} << "13.2";
        QTest::newRow("its norm changed between the reading and Enter")
            << "norm" << true << "Норматив операции «МАРКА-Х1; Сварка шва; Готовая продукция» изменился: цена по "
                                 "нормативу 11 (была 10,5)."
            << QStringList{"Норматив операции изменился: цена теперь 13,2 (была 12,6). Позиция не записана; "
                           "проверьте цену и запишите снова."}
            << "13.2";
        // Another copy saves the norm while the cursor stays in the row: the row reads its lists
        // at once and shows the new price before Enter, which saves it.
        QTest::newRow("another copy's norm, live") << "live norm" << false << "" << QStringList{} << "13.2";
    }
    void refills()
    {
        QFETCH(QString, change);
        QFETCH(bool, readBefore);
        QFETCH(QString, notice);
        QFETCH(QStringList, messages);
        QFETCH(QString, price);
        fillWelding();
        QCOMPARE(row->priceLabel->text(), QStringLiteral("Цена 12,6 · Сумма 478,8"));
        if (change == "live norm") {
            QVERIFY(dm->changes.start());
            DataModule other;
            other.db.open(tdb->settings());
            other.db.loginRole = Role::FullRights;
            const int norm = tdb->value("select id from accounts_dep.norm where o_id=:o and price=10.5", {{"o", weld}}).toInt();
            int stored = 0;
            QVERIFY(OperationsStore(other).storeNorm(weld, {norm, "1", "11", "0"}, &stored));
            QTRY_COMPARE(row->priceLabel->text(), QStringLiteral("Цена 13,2 · Сумма 501,6"));
            QVERIFY(row->noticeLabel->text().startsWith("Норматив операции «МАРКА-Х1; Сварка шва; Готовая продукция» изменился"));
            QVERIFY(row->hoursEdit->hasFocus());
        } else {
            reg->refresh();
        }
        if (readBefore) {
            row->quantityEdit->setFocus();  // back in the row: the lists are read again
            row->hoursEdit->setFocus();
            QVERIFY(row->noticeLabel->isHidden());
        }
        if (change == "insert") {
            const int before = tdb->addOperation(tdb->addKind("Гибка"), tdb->addProduct("АА-0"));
            tdb->addNorm(before, 1);
        } else if (change == "delete") {
            tdb->run("delete from accounts_dep.oper where id=:o", {{"o", weld}});
        } else if (change == "norm") {
            tdb->run("update accounts_dep.norm set price=11 where o_id=:o and price=10.5", {{"o", weld}});
        }
        enter(row->hoursEdit);
        QCOMPARE(row->noticeLabel->text(), notice);
        QCOMPARE(row->noticeLabel->isVisible(), !notice.isEmpty());
        if (tdb->count("select count(*) from accounts_dep.smena") == 0)
            enter(row->hoursEdit);
        QCOMPARE(this->messages->texts(), messages);
        QCOMPARE(savedRow(), price.isEmpty() ? QString()
                                             : QStringLiteral("%1|%2|%3|%4").arg(fedorov).arg(weld).arg(productX1).arg(price));
        if (!price.isEmpty())
            QCOMPARE(row->noticeLabel->isVisible(), false);
    }

    // Every bad number of the hours, and one of the quantity, refused with the field's message;
    // nothing written, the text kept.
    void badNumbers_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("hours");
        QTest::addColumn<QString>("message");
        for (const BadNumber& bad : ::badNumbers())
            QTest::newRow(bad.name) << "40" << bad.text
                                    << (bad.fault == NumberFault::NotANumber ? "Число в поле \"Время\" должно быть целым."
                                        : bad.fault == NumberFault::AboveMost ? "Число в поле \"Время\" слишком велико."
                                                                              : "Время должно быть от 0 до 24 часов.");
        QTest::newRow("quantity with a NUL") << QStringLiteral("4") + QChar(u'\0') << "8"
                                             << "Число в поле \"Кол-во\" должно быть целым.";
    }
    void badNumbers()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, hours);
        QFETCH(QString, message);
        fillWelding();
        row->quantityEdit->setText(quantity);
        row->hoursEdit->setText(hours);
        enter(row->hoursEdit);
        QCOMPARE(messages->texts(), QStringList{message});
        QCOMPARE(tdb->count("select count(*) from accounts_dep.smena"), 0);
        QCOMPARE(row->hoursEdit->text(), hours);
    }

    // The register's date keeps to the program's dates: a date past them is not taken, and the
    // row saves into a date that Qt writes and the server stores.
    void dateOfTheProgram()
    {
        reg->dateEdit->setDate(QDate(9999, 12, 31));
        reg->changeDate();
        QCOMPARE(reg->date(), QDate(9998, 12, 31));
        fillWelding();
        enter(row->hoursEdit);
        QCOMPARE(messages->texts(), QStringList{});
        QCOMPARE(tdb->value("select to_char(data, 'DD.MM.YYYY') from accounts_dep.smena").toString(),
                 QStringLiteral("31.12.9998"));
    }

    // A worker's number takes that worker; a painting operation asks for the colour, and Enter
    // there saves; Escape clears the row without closing the register.
    void numberColourAndEscape()
    {
        type(row->workerEdit, QString::number(fedorov));
        enter(row->workerEdit);
        QCOMPARE(row->workerEdit->text(), QStringLiteral("Фёдорова Е.Ю."));
        type(row->operationEdit, "краск");
        enter(row->operationEdit);
        QVERIFY(row->colourEdit->isEnabled());
        typeText(row->quantityEdit, "5");
        typeText(row->hoursEdit, "4");
        enter(row->hoursEdit);
        QVERIFY(row->colourEdit->hasFocus());
        typeText(row->colourEdit, "3005");
        enter(row->colourEdit);
        QCOMPARE(tdb->count("select count(*) from accounts_dep.smena where color=3005 and brak=0"), 1);
        QTest::keyClick(row->quantityEdit, Qt::Key_Escape);
        QVERIFY(row->workerEdit->text().isEmpty() && row->operationEdit->text().isEmpty());
        QVERIFY(reg->isVisible());
    }

    // Refused with the dialog's message, the input kept and nothing written.
    void refusals_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("rejects");
        QTest::addColumn<QString>("message");
        QTest::newRow("duplicate") << "3" << "" << "Позиция с такими параметрами уже заведена!";
        QTest::newRow("rejects above quantity") << "3" << "4" << "Брак не может быть больше количества.";
        QTest::newRow("no quantity") << "" << "" << "Все поля должны быть заполнены!";
    }
    void refusals()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, rejects);
        QFETCH(QString, message);
        tdb->addEntry({fedorov, weld, kWednesday, 3, 1, 0, 1, 12.6});
        type(row->workerEdit, "Фёдорова");
        enter(row->workerEdit);
        type(row->operationEdit, "свар");
        enter(row->operationEdit);
        row->quantityEdit->setText(quantity);
        row->rejectsEdit->setText(rejects);
        row->hoursEdit->setText("8");
        enter(row->hoursEdit);
        QCOMPARE(messages->texts(), QStringList{message});
        QCOMPARE(tdb->count("select count(*) from accounts_dep.smena"), 1);
        QCOMPARE(row->hoursEdit->text(), QStringLiteral("8"));
        QCOMPARE(row->quantityEdit->text(), quantity);
    }

    // The source is the same shift on the last date with entries, sorted by worker; "Снять все"
    // and "Отметить все" uncheck and check every row. The checked rows go into the Saturday at
    // twice their lowest norm price, the hours changed in the grid written and set in the day
    // cell; the one already entered there, and the second of two source entries of one key, are
    // skipped and named (worker, mark, operation, colour); the unchecked row is not written.
    void repeatShift()
    {
        const QDate tuesday(2024, 3, 12), saturday(2024, 3, 16);
        const int other = tdb->addWorker("Петров П.П.");
        const int third = tdb->addWorker("Сидоров С.С.");
        tdb->addEntry({fedorov, weld, tuesday, 1, 5, 1, 8, 10.5});
        tdb->addEntry({other, weld, tuesday, 1, 7, 0, 8, 10.5});
        tdb->addEntry({other, paint, tuesday, 1, 1, 0, 1, 3, 5});
        tdb->addEntry({other, paint, tuesday, 1, 2, 0, 1, 3, 5});  // the same key once more
        tdb->addEntry({third, weld, tuesday, 1, 3, 0, 2, 10.5});
        tdb->addEntry({fedorov, weld, saturday, 1, 2, 0, 4, 21});
        tdb->addEntry({fedorov, weld, QDate(2024, 3, 14), 2, 1, 0, 1, 1});  // another shift: not a source
        RepeatShiftDialog dialog(*dm);
        auto checked = [&] {
            QList<bool> out;
            for (int r = 0; r < dialog.grid->rowCount(); ++r)
                out << (dialog.grid->item(r, RepeatShiftDialog::Check)->checkState() == Qt::Checked);
            return out;
        };
        whenShown([&] {
            QCOMPARE(dialog.sourceDateEdit->date(), tuesday);
            QStringList workers;
            for (int r = 0; r < dialog.grid->rowCount(); ++r)
                workers << dialog.grid->item(r, RepeatShiftDialog::Worker)->text();
            QCOMPARE(workers, (QStringList{"Петров П.П.", "Петров П.П.", "Петров П.П.", "Сидоров С.С.", "Фёдорова Е.Ю."}));
            dialog.uncheckAllButton->click();
            QCOMPARE(checked(), QList<bool>(5, false));
            dialog.checkAllButton->click();
            QCOMPARE(checked(), QList<bool>(5, true));
            dialog.grid->item(3, RepeatShiftDialog::Check)->setCheckState(Qt::Unchecked);
            dialog.grid->item(0, RepeatShiftDialog::Hours)->setText("6");
            QVERIFY(dialog.save());
        });
        QVERIFY(dialog.openFor(saturday, true, 1));
        QCOMPARE(messages->texts(), QStringList{"Пропущено 2 позиции: уже заведены\n"
                                                "Петров П.П.: МАРКА-Х2, Краска, цвет 5\n"
                                                "Фёдорова Е.Ю.: МАРКА-Х1, Сварка шва"});
        const auto onSaturday = [&](const QString& condition, const Params& params) {
            return tdb->count("select count(*) from accounts_dep.smena where data='2024-03-16' and " + condition, params);
        };
        QCOMPARE(onSaturday("true", {}), 3);
        QCOMPARE(onSaturday("w_id=:w and o_id=:o and kol_vo=7 and time=6 and cena=21", {{"w", other}, {"o", weld}}), 1);
        QCOMPARE(onSaturday("w_id=:w and o_id=:o and kol_vo=1 and color=5 and cena=6", {{"w", other}, {"o", paint}}), 1);
        QCOMPARE(onSaturday("w_id=:w and kol_vo=2", {{"w", fedorov}}), 1);
        QCOMPARE(onSaturday("w_id=:w", {{"w", third}}), 0);
        QCOMPARE(tdb->count("select count(*) from accounts_dep.h_tabel where w_id=:w and smena=1 and d16=7",
                            {{"w", other}}),
                 1);
    }

    // A bad number in a cell of "Повторить смену" is refused with the field's message, nothing
    // written.
    void repeatShiftBadNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        for (const BadNumber& bad : ::badNumbers())
            QTest::newRow(bad.name) << bad.text
                                    << (bad.fault == NumberFault::NotANumber ? "Число в поле \"Кол-во\" должно быть целым."
                                        : bad.fault == NumberFault::AboveMost ? "Число в поле \"Кол-во\" слишком велико."
                                                                              : "Количество не может быть отрицательным.");
    }
    void repeatShiftBadNumbers()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        tdb->addEntry({fedorov, weld, QDate(2024, 3, 12), 1, 5, 1, 8, 10.5});
        RepeatShiftDialog dialog(*dm);
        whenShown([&] {
            dialog.grid->item(0, RepeatShiftDialog::Quantity)->setText(text);
            QVERIFY(!dialog.save());
            dialog.reject();
        });
        QVERIFY(!dialog.openFor(kWednesday, false, 1));
        QCOMPARE(messages->texts(), QStringList{message});
        QCOMPARE(tdb->count("select count(*) from accounts_dep.smena"), 1);
    }

    // A cancelled repeat writes nothing.
    void repeatCancelled()
    {
        tdb->addEntry({fedorov, weld, QDate(2024, 3, 12), 1, 5, 1, 8, 10.5});
        RepeatShiftDialog dialog(*dm);
        whenShown([&] { dialog.cancelButton->click(); });
        QVERIFY(!dialog.openFor(kWednesday, false, 1));
        QCOMPARE(tdb->count("select count(*) from accounts_dep.smena"), 1);
    }

    // The viewer and the warehouse do not see the row.
    void hiddenForRolesThatMayNotAdd()
    {
        for (Role role : {Role::Viewer, Role::Warehouse, Role::Foremen}) {
            reg->beginSession(role);
            QCOMPARE(row->isVisible(), role == Role::Foremen);
        }
    }
};

QTEST_MAIN(QuickEntryTest)
#include "test_quick_entry.moc"
