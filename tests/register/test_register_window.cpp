// The register window: shift lists, dates and the day-off mark, acceptance, deleting with
// the timesheet cell, the entry kept selected by its id whatever reads the list again, and the
// role restrictions.
#include "change_listener.h"
#include "data_module.h"
#include "entry_store.h"
#include "message_recorder.h"
#include "program_fixture.h"
#include "quick_entry_row.h"
#include "register_window.h"
#include "repeat_shift_store.h"
#include "sample_entry.h"
#include "test_database.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>
#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <QtTest>
#include <memory>

namespace {
// The ordinary working day of these tests: opening the register on it leaves the day-off box
// unchecked, as dateChangeRereadsAndMarksWeekend checks.
const QDate kWednesday(2024, 3, 13);
// The weekend date: opening on it checks the day-off box, and it is the other date that
// fourListsReadAtOnceAsEachAlone reads shift 3 on.
const QDate kSaturday(2024, 3, 16);
} // namespace

// Each test gets a fresh fixture and a new RegisterWindow over the fixture's data module from
// init; cleanup takes both down again.
class RegisterTest : public FixtureTest {
    Q_OBJECT

    std::unique_ptr<RegisterWindow> reg;
    // Ids created in init; entryOf and hTabelDay read them, so they hold real ids only once init
    // has run.
    int worker = 0, operation = 0, product = 0;

    // Opens the register for a date as a date change would.
    void openOn(const QDate& date)
    {
        // Setting the date alone is applied only after a delay (everyDateChangeIsApplied waits for
        // it), so changeDate is called at once to read the lists before the test goes on.
        reg->dateEdit->setDate(date);
        reg->changeDate();
    }
    // Gathers the displayed text of every column bound to the given field, row by row, and returns
    // an empty list when no column is bound to it.
    QStringList shownColumn(const QString& field)
    {
        QStringList out;
        auto* model = reg->entriesGrid->model();
        for (int col = 0; col < model->columnCount(); ++col) {
            // The model is cast to DatasetModel to read its column bindings, so the grid's model
            // must be one. Matching by field name rather than header also reaches hidden columns.
            if (static_cast<DatasetModel*>(model)->columns()[col].field != field)
                continue;
            for (int row = 0; row < model->rowCount(); ++row)
                out << model->index(row, col).data().toString();
        }
        return out;
    }
    // A new entry of `who` on the date and shift, as a dialog would save it.
    EntryValues entryOf(int who, const QDate& date, int shift) const
    {
        // sampleEntry fixes the operation and product created in init; the shift is set afterwards
        // so each caller chooses it.
        EntryValues v = sampleEntry(who, operation, product, date, 1);
        v.shiftNo = shift;
        return v;
    }
    int hTabelDay(int day)
    {
        // coalesce turns a null day cell into -1, so a cell never written (-1) is told apart from
        // one set to 0. The query filters by worker only, so it assumes the worker has a single
        // h_tabel row.
        return tdb->value(QStringLiteral("select coalesce(d%1, -1) from accounts_dep.h_tabel where w_id=:w").arg(day),
                          {{"w", worker}})
            .toInt();
    }

private slots:
    void init()
    {
        makeFixture();
        reg = std::make_unique<RegisterWindow>(*dm);
        // The apostrophe checks that a name goes through the queries and the grid unchanged
        // (listsEntriesByMark compares it).
        worker = tdb->addWorker("Д'Артаньян Ш.Б.");
        const int kind = tdb->addKind("Сборка");
        product = tdb->addProduct("КМ-1");
        operation = tdb->addOperation(kind, product);
        tdb->addNorm(operation, 10);
    }
    void cleanup()
    {
        // The window was built over *dm, so it is destroyed before the fixture that owns the data
        // module.
        reg.reset();
        dropFixture();
    }

    void gridHasTheRegisterColumns()
    {
        auto* grid = reg->entriesGrid;
        QStringList titles;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            titles << grid->model()->headerData(c, Qt::Horizontal).toString();
        // Twelve headers in display order: "Итого (р.)" is column 8, "Премия (%)" is column 9
        // (expected hidden), and "OK" is column 10, the number the colour tests use.
        QCOMPARE(titles, (QStringList{"Фамилия И.О.", "Марка изделия", "Операция", "Вид", "Цвет", "Часы", "Кол-во",
                                      "Брак", "Итого (р.)", "Премия (%)", "OK", "Заведен"}));
        QCOMPARE(grid->columnWidth(0), 250);
        QCOMPARE(grid->columnWidth(1), 260);
        QCOMPARE(grid->columnWidth(8), 78);
        QVERIFY(grid->isColumnHidden(9));
        QCOMPARE(reg->windowTitle(), QStringLiteral("Табель"));
        // A new window starts on shift 1.
        QVERIFY(reg->shift1Button->isChecked());
    }

    // Marks "no", "ok" and "да" are listed; "ta" and an empty mark are not. A name with an
    // apostrophe is shown as it is.
    void listsEntriesByMark()
    {
        // Five shift-2 entries that differ only in the mark; the update below turns the
        // empty-string mark into null, so the case left out is a null mark, alongside "ta".
        for (const char* mark : {"no", "ok", "да", "ta", ""})
            tdb->addEntry({worker, operation, kWednesday, 2, 3, 1, 8, 2.5, 0, QString::fromUtf8(mark)});
        tdb->run("update accounts_dep.smena set ok=null where ok=''");
        openOn(kWednesday);
        reg->shift2Button->click();
        QCOMPARE(reg->shift(), 2);
        // Only the three accepted spellings are listed, in the order they were inserted.
        QCOMPARE(shownColumn("ok"), (QStringList{"no", "ok", "да"}));
        QCOMPARE(shownColumn("fio").value(0), QStringLiteral("Д'Артаньян Ш.Б."));
        QCOMPARE(shownColumn("summa").value(0), QStringLiteral("5"));  // (3 - 1) × 2.5
    }

    void acceptanceColours()
    {
        // Two shift-1 entries differing only in colour and mark: the first accepted ("ok"), the
        // second open ("no").
        tdb->addEntry({worker, operation, kWednesday, 1, 1, 0, 8, 1, 0, "ok"});
        tdb->addEntry({worker, operation, kWednesday, 1, 1, 0, 8, 1, 1, "no"});
        openOn(kWednesday);
        auto* model = reg->entriesGrid->model();
        // Column 10 is "OK"; rows 0 and 1 follow the insertion order above.
        const QModelIndex accepted = model->index(0, 10), open = model->index(1, 10);
        QCOMPARE(accepted.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::darkGreen));
        QCOMPARE(open.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        QVERIFY(open.data(Qt::FontRole).value<QFont>().bold());
        // Only the OK column is coloured; other cells have no foreground role set.
        QVERIFY(!model->index(0, 0).data(Qt::ForegroundRole).isValid());
    }

    void dateChangeRereadsAndMarksWeekend()
    {
        // One Saturday entry, so shiftList1 holding one row, then none, proves each date change
        // reads the list again.
        tdb->addEntry({worker, operation, kSaturday, 1});
        openOn(kSaturday);
        // A Saturday checks the day-off box by itself and shows it bold.
        QVERIFY(reg->dayOffBox->isChecked());
        QVERIFY(reg->dayOffBox->styleSheet().contains("bold"));
        QCOMPARE(dm->shiftList1.recordCount(), 1);
        openOn(kWednesday);
        QVERIFY(!reg->dayOffBox->isChecked());
        QCOMPARE(dm->shiftList1.recordCount(), 0);
        // A user's own mark stays until the date changes.
        reg->dayOffBox->setChecked(true);
        // Switching the shift does not reset a mark the user set.
        reg->shift3Button->click();
        QVERIFY(reg->dayOffBox->isChecked());
        // Enter in the date picker applies a typed date.
        reg->dateEdit->setDate(kSaturday);
        // Return in the date box applies the typed date without changeDate; the list's "data"
        // parameter shows it, and the Saturday checks the box again.
        QTest::keyClick(reg->dateEdit, Qt::Key_Return);
        QCOMPARE(dm->shiftList1.param("data").toDate(), kSaturday);
        QVERIFY(reg->dayOffBox->isChecked());
    }

    // Any change of the date, however made, is applied once it rests; the arrows of the box
    // step the date without the calendar.
    void everyDateChangeIsApplied()
    {
        openOn(kWednesday);
        // Counts the resets of shiftList1, that is, how often the list is read again.
        QSignalSpy reads(&dm->shiftList1, &Dataset::rowsReset);
        reg->dateEdit->setFocus();
        reg->dateEdit->setCurrentSection(QDateTimeEdit::DaySection);
        // Three Up presses in the day section step 13 → 14 → 15 → 16, the Saturday.
        QTest::keyClick(reg->dateEdit, Qt::Key_Up);
        QTest::keyClick(reg->dateEdit, Qt::Key_Up);
        QTest::keyClick(reg->dateEdit, Qt::Key_Up);
        QCOMPARE(reg->dateEdit->date(), kSaturday);
        // QTRY because the applied date arrives only after the delay.
        QTRY_COMPARE(dm->shiftList1.param("data").toDate(), kSaturday);
        // Waits past any further delayed application, so a late extra read would still be counted
        // below.
        QTest::qWait(600);
        // Closed and opened once for the three steps.
        QCOMPARE(reads.count(), 2);
        // The day-off mark follows the applied Saturday.
        QVERIFY(reg->dayOffBox->isChecked());
    }

    // Activation (today's date, the lists) comes once per login, not on every restore.
    void activationOncePerLogin()
    {
        // Starting a session and showing the window sets today's date.
        reg->beginSession(Role::FullRights);
        reg->show();
        QCOMPARE(reg->dateEdit->date(), QDate::currentDate());
        reg->dateEdit->setDate(kWednesday);
        reg->changeDate();
        reg->hide();
        reg->show();  // as a restore from the task bar shows it again
        // Date and list parameter survive hide and show, so the activation did not run a second
        // time.
        QCOMPARE(reg->dateEdit->date(), kWednesday);
        QCOMPARE(dm->shiftList1.param("data").toDate(), kWednesday);
        reg->hide();
    }

    // Tab leaves the grid for the next control; the grid keeps the acceptance colours on the
    // selected row.
    void gridKeysAndSelectedColours()
    {
        // One accepted entry; after opening it is the selected row, as checked below.
        tdb->addEntry({worker, operation, kWednesday, 1, 1, 0, 8, 1, 0, "ok"});
        reg->show();
        openOn(kWednesday);
        reg->entriesGrid->setFocus();
        // Tab and Backtab take the focus out of the grid instead of moving between cells.
        QTest::keyClick(reg->entriesGrid, Qt::Key_Tab);
        QVERIFY(!reg->entriesGrid->hasFocus());
        reg->entriesGrid->setFocus();
        QTest::keyClick(reg->entriesGrid, Qt::Key_Backtab);
        QVERIFY(!reg->entriesGrid->hasFocus());
        const int okColumn = 10;
        QStyleOptionViewItem option;
        option.state |= QStyle::State_Selected;
        const QModelIndex cell = reg->entriesGrid->model()->index(0, okColumn);
        QVERIFY(reg->entriesGrid->selectionModel()->isSelected(cell));
        // dynamic_cast gives null unless the grid's delegate is a KeepColoursDelegate, which the
        // next check catches.
        auto* delegate = dynamic_cast<KeepColoursDelegate*>(reg->entriesGrid->itemDelegate());
        QVERIFY(delegate);
        // With State_Selected set, initStyleOption puts the cell's dark green into the
        // highlighted-text colour, so acceptance stays visible on a selected row.
        delegate->initStyleOption(&option, cell);
        QCOMPARE(option.palette.color(QPalette::HighlightedText), QColor(Qt::darkGreen));
        reg->hide();
    }

    void switchingShiftsDoesNotReread()
    {
        openOn(kWednesday);
        // Added after the date was read: switching to shift 3 shows nothing, because lists are
        // read on a date change or refresh, not on a shift switch.
        tdb->addEntry({worker, operation, kWednesday, 3});
        reg->shift3Button->click();
        QCOMPARE(reg->entriesGrid->model()->rowCount(), 0);
        // The chosen shift's button is bold; the others have no style sheet.
        QVERIFY(reg->shift3Button->styleSheet().contains("bold"));
        QVERIFY(reg->shift1Button->styleSheet().isEmpty());
        reg->shift1Button->click();
        reg->shift3Button->click();
        QCOMPARE(reg->entriesGrid->model()->rowCount(), 0);
        reg->refreshButton->click();
        QCOMPARE(reg->entriesGrid->model()->rowCount(), 1);
    }

    // A date change reads the four lists with one statement; each list gets exactly the fields,
    // the rows and the order its own statement gives: two workers of one name, a worker matched
    // by s_code only, one matched twice (by id and by another person's code), marks left out,
    // another date. Lists whose dates differ read each with its own statement.
    void fourListsReadAtOnceAsEachAlone_data()
    {
        QTest::addColumn<bool>("oneDate");
        // All four lists on Wednesday.
        QTest::newRow("one date") << true;
        // Shift 3 on Saturday, so its list reads with its own statement.
        QTest::newRow("shift 3 on another date") << false;
    }
    void fourListsReadAtOnceAsEachAlone()
    {
        QFETCH(bool, oneDate);
        // Same name as the fixture's worker, so rows must not merge by name.
        const int namesake = tdb->addWorker("Д'Артаньян Ш.Б.");
        const int byCode = tdb->addWorker("Кодов К.К.");
        const int twice = tdb->addWorker("Дважды Д.Д.");
        // Moving the person's id by 900000 leaves the entries' worker id matching this person only
        // through s_code.
        tdb->run("update cmn_contractor.person set id = id + 900000 where id = :w", {{"w", byCode}});
        // A second person whose s_code is the id of "Дважды", so that worker matches once by id
        // and once by another person's code.
        tdb->run("insert into cmn_contractor.person(id, s_code, s_caption) values(800000, :w, 'Другой Д.Д.')",
                 {{"w", QString::number(twice)}});
        const int paint = tdb->addKind("Покраска");
        const int product = tdb->addProduct("АБ-2");
        const int painting = tdb->addOperation(paint, product, 1);
        const int blank = tdb->addOperation(paint, tdb->addProduct("АА-1"), 0);
        int n = 0;
        // 4 shifts × 4 workers × 3 operations give 48 entries with n running 1..48.
        for (int shift = 1; shift <= 4; ++shift)
            for (int w : {worker, namesake, byCode, twice})
                for (int op : {operation, painting, blank}) {
                    // Every 7th n gets "ta", which the lists leave out; other multiples of 3 get
                    // "ok", the rest "no". For example, n = 21 is "ta", n = 3 is "ok", n = 4 is
                    // "no".
                    const char* mark = ++n % 7 == 0 ? "ta" : n % 3 == 0 ? "ok" : "no";
                    // Quantity n, rejects n % 2, hours 1 + n % 8, price 1.25 × n and a colour only
                    // on painting vary from row to row, so rows or lists mixed up show as wrong
                    // values.
                    tdb->addEntry({w, op, kWednesday, shift, n, n % 2, 1 + n % 8, 1.25 * n, op == painting ? n % 3 : 0,
                                   QString::fromUtf8(mark)});
                }
        // The only Saturday entry, and it is on shift 3.
        tdb->addEntry({worker, operation, kSaturday, 3});
        // Nulls the mark of every entry whose id is a multiple of 11, adding null marks to the
        // mix.
        tdb->run("update accounts_dep.smena set ok = null where id % 11 = 0");

        for (int shift = 1; shift <= 4; ++shift)
            dm->shiftList(shift).setParam("data", oneDate || shift != 3 ? kWednesday : kSaturday);
        // Reads all four lists at once, with the parameters set just above.
        dm->reopenShiftLists();
        for (int shift = 1; shift <= 4; ++shift) {
            Dataset& list = dm->shiftList(shift);
            // A separate dataset runs the list's own SQL with the same "data" and "ok" parameters;
            // its rows are the reference.
            Dataset alone(dm->db, "alone", list.sql());
            alone.setParam("data", list.param("data"));
            alone.setParam("ok", list.param("ok"));
            alone.open();
            QVERIFY(list.isActive());
            QCOMPARE(list.fieldNames(), alone.fieldNames());
            // Keeps the comparison from passing on an empty result; the message names the shift.
            QVERIFY2(alone.recordCount() > 0, qPrintable(QString::number(shift)));
            QCOMPARE(list.fetchedRows().size(), alone.fetchedRows().size());
            for (int row = 0; row < alone.fetchedRows().size(); ++row)
                for (int f = 0; f < alone.fieldNames().size(); ++f) {
                    const QVariant mine = list.fetchedRows()[row][f], own = alone.fetchedRows()[row][f];
                    // Type ids are compared as well as values, so a field read back with another
                    // type fails even where the two QVariants compare equal.
                    QVERIFY2(mine.typeId() == own.typeId() && mine == own,
                             qPrintable(QStringLiteral("shift %1, row %2, %3: %4 against %5")
                                            .arg(shift)
                                            .arg(row)
                                            .arg(alone.fieldNames()[f], mine.toString(), own.toString())));
                }
        }
        // Read on Saturday, shift 3 holds only the single entry added for that day.
        QCOMPARE(dm->shiftList3.recordCount(), oneDate ? dm->shiftList2.recordCount() : 1);
    }

    void doubleClickTogglesAcceptance_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("mark");
        QTest::addColumn<QString>("after");
        // Full rights flip "no" and "ok"; the warehouse role turns "да" into "no"; foremen and
        // viewers leave the mark as it is.
        QTest::newRow("no becomes ok") << int(Role::FullRights) << "no" << "ok";
        QTest::newRow("ok becomes no") << int(Role::FullRights) << "ok" << "no";
        QTest::newRow("да becomes no") << int(Role::Warehouse) << "да" << "no";
        QTest::newRow("foremen change nothing") << int(Role::Foremen) << "no" << "no";
        QTest::newRow("viewers change nothing") << int(Role::Viewer) << "no" << "no";
    }
    void doubleClickTogglesAcceptance()
    {
        QFETCH(int, role);
        QFETCH(QString, mark);
        // A first entry ahead, so the toggled one is record 2 and grid row 1; its colour 5 keeps
        // it apart from the first.
        tdb->addEntry({worker, operation, kWednesday, 1, 1, 0, 8, 1, 0, "no"});
        const int id = tdb->addEntry({worker, operation, kWednesday, 1, 1, 0, 8, 1, 5, mark});
        openOn(kWednesday);
        reg->beginSession(Role(role));
        // recNo counts from 1, the grid's rows from 0.
        dm->shiftList1.setRecNo(2);
        reg->toggleAcceptance();
        // trim strips any padding of the stored mark before comparing.
        QTEST(tdb->value("select trim(ok) from accounts_dep.smena where id=:id", {{"id", id}}).toString(), "after");
        // Toggling keeps the same record selected, in the list and in the grid.
        QCOMPARE(dm->shiftList1.recNo(), 2);
        QCOMPARE(reg->entriesGrid->currentIndex().row(), 1);
    }

    // Deleting one of two entries leaves the day cell at the other entry's hours; deleting
    // the last one sets it to 0; the row's other days stay; declining changes nothing.
    void deleteKeepsTimesheetCell()
    {
        const int first = tdb->addEntry({worker, operation, kWednesday, 1, 1, 0, 5});
        tdb->addEntry({worker, operation, kWednesday, 1, 1, 0, 3, 1, 7});
        // The day cell starts at 8, the sum of both entries' hours (5 + 3); d1 = 7 is another day
        // that must stay untouched.
        tdb->run("insert into accounts_dep.h_tabel(w_id, month, year, smena, d1, d13) values(:w, 3, 2024, 1, 7, 8)",
                 {{"w", worker}});
        openOn(kWednesday);
        QVERIFY(dm->shiftList1.locate("id", first));

        // The answer false declines the confirmation, so nothing is deleted and the cell stays 8.
        messages->answers = {false};
        reg->deleteEntry();
        QCOMPARE(messages->shown.last().caption, QStringLiteral("Удаление"));
        QCOMPARE(messages->last(), QStringLiteral("Удалить позицию из списка?"));
        QCOMPARE(tdb->count("select count(*) from accounts_dep.smena"), 2);
        QCOMPARE(hTabelDay(13), 8);

        QVERIFY(dm->shiftList1.locate("id", first));
        messages->answers = {true};
        reg->deleteEntry();
        QCOMPARE(tdb->count("select count(*) from accounts_dep.smena"), 1);
        // With the 5-hour entry gone the cell becomes the other entry's 3 hours.
        QCOMPARE(hTabelDay(13), 3);
        QCOMPARE(dm->shiftList1.recordCount(), 1);

        messages->answers = {true};
        reg->deleteEntry();
        QCOMPARE(hTabelDay(13), 0);
        // The last entry gone, d13 is 0 while d1 keeps its 7, and no h_tabel row is added.
        QCOMPARE(hTabelDay(1), 7);
        QCOMPARE(tdb->count("select count(*) from accounts_dep.h_tabel"), 1);
        // On an empty list nothing is asked.
        messages->clear();
        // With an empty list, deleteEntry returns without asking.
        reg->deleteEntry();
        QVERIFY(messages->shown.isEmpty());
    }

    // The date box moved on (not applied yet): the entry's own date is the cell it leaves.
    void deleteKeepsTheEntrysOwnDay()
    {
        tdb->addEntry({worker, operation, kWednesday, 1, 1, 0, 5});
        tdb->run("insert into accounts_dep.h_tabel(w_id, month, year, smena, d13) values(:w, 3, 2024, 1, 5)",
                 {{"w", worker}});
        openOn(kWednesday);
        // The box moves to the 14th without changeDate, so the lists still show Wednesday.
        reg->dateEdit->setDate(kWednesday.addDays(1));
        messages->answers = {true};
        reg->deleteEntry();
        QCOMPARE(hTabelDay(13), 0);
        // d13 was written and d14 stays null, so the cell comes from the entry's own date, not the
        // box.
        QCOMPARE(hTabelDay(14), -1);
    }

    void failedDeleteLeavesEntryAndCell()
    {
        tdb->addEntry({worker, operation, kWednesday, 1, 1, 0, 5});
        tdb->run("insert into accounts_dep.h_tabel(w_id, month, year, smena, d13) values(:w, 3, 2024, 1, 5)",
                 {{"w", worker}});
        // A trigger that raises an exception on every h_tabel update makes the cell change fail on
        // the server.
        tdb->run("create function fail() returns trigger language plpgsql as $$ begin raise exception "
                 "'таблица заблокирована'; end $$");
        tdb->run("create trigger h_fail before update on accounts_dep.h_tabel for each row execute function fail()");
        openOn(kWednesday);
        messages->answers = {true};
        reg->deleteEntry();
        // The server's message reaches the user; the entry stays, the cell keeps 5 and the list
        // still has its row.
        QVERIFY(messages->last().contains(QStringLiteral("таблица заблокирована")));
        QCOMPARE(tdb->count("select count(*) from accounts_dep.smena"), 1);
        QCOMPARE(hTabelDay(13), 5);
        QCOMPARE(dm->shiftList1.recordCount(), 1);
    }

    // Another copy changes the list between this copy's reading and its next one: an entry
    // inserted before the selected one, or the selected one deleted. Whatever reads the list
    // again, the selected entry stays the same entry (found by its id, not its position); a gone
    // one gives its place to the entry after it; the quick row's save selects the saved entry;
    // the grid keeps its scroll position.
    void selectionFollowsTheEntry_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("meanwhile");
        // Nine paths × two changes give 18 rows, each named "path, change".
        for (const char* path : {"Обновить", "reconnect", "live update", "Изменить", "acceptance", "Добавить",
                                 "Повторить смену", "quick row", "Удалить"})
            for (const char* meanwhile : {"inserted before", "selected deleted"})
                QTest::addRow("%s, %s", path, meanwhile) << QString::fromUtf8(path) << QString::fromUtf8(meanwhile);
    }
    void selectionFollowsTheEntry()
    {
        QFETCH(QString, path);
        QFETCH(QString, meanwhile);
        QList<int> ids;
        // 40 entries whose workers' numbers are zero-padded, so name order follows n and ids[29]
        // is the 30th row.
        for (int n = 0; n < 40; ++n)
            ids << tdb->addEntry({tdb->addWorker(QStringLiteral("Рабочий %1").arg(n, 2, 10, QChar(u'0'))), operation,
                                  kWednesday});
        // Sorting first, an entry added for this worker lands before the selected one and moves
        // its position.
        const int newcomer = tdb->addWorker("Абрамов А.А.");  // sorts first
        RegisterWindow::Links links;
        // The links stand in for the dialogs: changeEntry writes hours 5 through EntryStore,
        // addEntry adds the newcomer, and repeatShift writes one newcomer entry through
        // RepeatShiftStore.
        links.changeEntry = [&](const Row& shown, int shift) {
            EntryValues v = entryOf(shown["w_id"].asInteger(), kWednesday, shift);
            v.hours = 5;
            return bool(EntryStore(dm->db).change(shown, v));
        };
        links.addEntry = [&](const QDate& date, int shift) {
            return bool(EntryStore(dm->db).add(entryOf(newcomer, date, shift)));
        };
        links.repeatShift = [&](const QDate& date, bool, int shift) {
            QVector<int> skipped;
            return bool(RepeatShiftStore(dm->db).write({entryOf(newcomer, date, shift)}, &skipped));
        };
        reg->setLinks(links);
        reg->beginSession(Role::FullRights);
        reg->show();
        openOn(kWednesday);
        Dataset& list = dm->shiftList1;
        QVERIFY(list.locate("id", ids[29]));
        QScrollBar* scroll = reg->entriesGrid->verticalScrollBar();
        // The list is long enough to scroll; position 8 is checked afterwards to be kept.
        QVERIFY(scroll->maximum() > 10);
        scroll->setValue(8);

        // The other copy.
        if (meanwhile == "inserted before")
            tdb->addEntry({tdb->addWorker("Аавик А.А."), operation, kWednesday});
        else
            tdb->run("delete from accounts_dep.smena where id=:id", {{"id", ids[29]}});

        // The change above went straight to the database through tdb, so only the path taken now
        // can bring it into this window.
        if (path == "Обновить") {
            reg->refreshButton->click();
        } else if (path == "reconnect") {
            // Emitting reconnected acts as the change listener coming back after a lost
            // connection.
            emit dm->changes.reconnected();
        } else if (path == "live update") {
            // Feeds one change notice as JSON text: an entry added on 13 March, shift 1.
            dm->changes.take(QStringLiteral(R"({"v":1,"copy":"c","kind":"entry","action":"add","days":["2024-03-13"],)"
                                            R"("month":null,"shift":1,"worker":7,"rows":1,"keys":null})"));
        } else if (path == "Изменить") {
            reg->changeButton->click();
        } else if (path == "acceptance") {
            reg->toggleAcceptance();
        } else if (path == "Добавить") {
            reg->addButton->click();
        } else if (path == "Повторить смену") {
            reg->repeatShiftButton->click();
        } else if (path == "quick row") {
            // Each field gets its text and Return as a user would type it; the rejects are left
            // empty.
            QuickEntryRow* row = reg->quickRow;
            for (const auto& [field, text] : {std::pair{row->workerEdit, QStringLiteral("Абрамов")},
                                               std::pair{row->operationEdit, QStringLiteral("сборка")},
                                               std::pair{row->quantityEdit, QStringLiteral("1")},
                                               std::pair{row->rejectsEdit, QString()},
                                               std::pair{row->hoursEdit, QStringLiteral("8")}}) {
                field->setFocus();
                typeText(field, text);
                QTest::keyClick(field, Qt::Key_Return);
            }
        } else {
            messages->answers = {true};
            reg->deleteButton->click();
        }

        // Each path did its work and read the other copy's change.
        const bool inserted = meanwhile == "inserted before";
        const bool adds = path == "Добавить" || path == "Повторить смену" || path == "quick row";
        // Starts at 40: an insert adds 1, a delete removes 1, each adding path adds 1, and
        // deleting after the insert removes 1 more. "Удалить, inserted before" gives 40 + 1 − 1 =
        // 40; "quick row, selected deleted" gives 40 − 1 + 1 = 40.
        QTRY_COMPARE(list.recordCount(), 40 + (inserted ? 1 : -1) + (adds ? 1 : 0) - (inserted && path == "Удалить" ? 1 : 0));
        // After the insert, the change or toggle reached ids[29] itself rather than the entry now
        // at its old position.
        if (inserted && (path == "Изменить" || path == "acceptance"))
            QCOMPARE(tdb->count("select count(*) from accounts_dep.smena where id=:id and (time=5 or ok='ok')",
                                {{"id", ids[29]}}),
                     1);
        const int saved = tdb->value("select id from accounts_dep.smena where w_id=:w", {{"w", newcomer}}).toInt();
        // The quick row selects what it saved; after a deletion the next entry, ids[30], takes the
        // place; otherwise ids[29] stays selected.
        const int expected = path == "quick row"                                      ? saved
            : path == "Удалить" || meanwhile == "selected deleted" ? ids[30]
                                                                                      : ids[29];
        QVERIFY(expected != 0);
        QTRY_COMPARE(list.field("id").asInteger(), expected);
        // The grid's current row (from 0) follows the list's record (from 1).
        QCOMPARE(reg->entriesGrid->currentIndex().row() + 1, list.recNo());
        // The scroll position is kept on every path but the quick row.
        if (path != "quick row")
            QCOMPARE(scroll->value(), 8);
        reg->hide();
    }

    void rolesRestrictTheWindow_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("disabled");
        QTest::newRow("full") << int(Role::FullRights) << "";
        // Widget object names of the window; N2 and N11 stand for the reference-books and
        // timesheets menus checked at the end.
        QTest::newRow("viewer") << int(Role::Viewer)
                                << "Button1 Button2 Button3 Button8 RadioButton1 RadioButton2 RadioButton3 "
                                   "RadioButton4 CBox1 DateT N2 N11";
        QTest::newRow("foremen") << int(Role::Foremen) << "Button2 Button3 N2 N11";
        QTest::newRow("warehouse") << int(Role::Warehouse) << "Button1 Button2 Button3 N2 N11";
    }
    void rolesRestrictTheWindow()
    {
        QFETCH(int, role);
        QFETCH(QString, disabled);
        reg->beginSession(Role(role));
        const QStringList off = disabled.split(' ', Qt::SkipEmptyParts);
        // Button5, Button4 and DBGrid2 are in no disabled list, so they must stay enabled for
        // every role.
        for (const char* name : {"Button1", "Button2", "Button3", "Button8", "Button5", "Button4", "RadioButton1",
                                 "RadioButton2", "RadioButton3", "RadioButton4", "CBox1", "DBGrid2", "DateT"}) {
            auto* w = reg->findChild<QWidget*>(name);
            // Fails naming the widget when no child has that object name.
            QVERIFY2(w, name);
            QCOMPARE(w->isEnabled(), !off.contains(name));
        }
        QCOMPARE(reg->referenceBooksMenu->menuAction()->isEnabled(), !off.contains("N2"));
        QCOMPARE(reg->timesheetsMenu->menuAction()->isEnabled(), !off.contains("N11"));
        // Reports and exit stay available whatever the role.
        QVERIFY(reg->reportsMenu->menuAction()->isEnabled());
        QVERIFY(reg->exitAction->isEnabled());
    }

    void menuHasEveryItem()
    {
        QStringList items;
        // Only actions with an object name are counted; "&" accelerators are stripped from their
        // texts.
        for (QAction* a : reg->findChildren<QAction*>())
            if (!a->objectName().isEmpty())
                items << a->objectName() + "=" + a->text().remove('&');
        items.sort();
        QStringList expected{"N1=Рабочие", "N10=Сводные отчеты", "chartsAction=Графики", "N13=Табель по сменам",
                                     "N14=Табель хоз. работ", "N15=Табель ср. сдельная", "N17=Общий табель",
                                     "N3=Изделия", "N4=Цены", "N5=Выход", "N6=Операции", "N8=Ном. группы",
                                     "N9=Табель сделка", "entryHistoryAction=История позиции",
                                     "changeJournalAction=Журнал изменений",
                                     "forgetLayoutAction=Сбросить расположение окон"};
        // Both lists are sorted, so the order the actions are created in does not matter.
        expected.sort();
        QCOMPARE(items, expected);
    }
};

// QTEST_MAIN runs every private slot, with init and cleanup around each; the moc include is needed
// because the Q_OBJECT class is in this .cpp.
QTEST_MAIN(RegisterTest)
#include "test_register_window.moc"
