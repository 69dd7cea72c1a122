// The register's "Справочники" items open the reference books in browsing mode, "Графики" the
// charts of the previous month; "Сбросить расположение окон" forgets what the windows remembered.
#include "charts_window.h"
#include "data_module.h"
#include "kinds_list.h"
#include "message_recorder.h"
#include "program_fixture.h"
#include "nomenclature_list.h"
#include "products_list.h"
#include "register_window.h"
#include "test_database.h"
#include "windows.h"
#include "workers_list.h"

#include <QAction>
#include <QChart>
#include <QDateEdit>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

// Each test starts the program through Windows over its own test database, triggers a register
// menu action and inspects the modal window from the callback given to whenShown. That callback
// closes the window itself, so trigger() returns, and its seen flag proves a window really opened.
// MessageRecorder collects message boxes, and the first two tests require that none were shown.
class MenuTest : public QObject {
    Q_OBJECT

private slots:
    void menuOpensBrowsingLists()
    {
        MessageRecorder messages;
        TestDatabase tdb;
        tdb.addWorker(QStringLiteral("Аверин"));
        Windows windows;
        QVERIFY(windows.start({tdb.settings().database, tdb.settings().host}, {20240227, 0}));
        RegisterWindow& reg = windows.registerWindow();
        DataModule& dm = windows.dataModule();

        // A picker left the lists in choosing mode, with a search typed; the menu puts them back,
        // with an empty search over the whole list.
        tdb.addWorker(QStringLiteral("Белов"));
        // Each list goes through prepareChoosing and finish so that it is left in choosing mode.
        // The workers list also keeps the search "Бел", which the final checks require to be gone.
        windows.workersList().prepareChoosing();
        windows.workersList().searchEdit->setText(QStringLiteral("Бел"));
        windows.workersList().finish();
        windows.productsList().prepareChoosing();
        windows.productsList().finish();
        windows.kindsList().prepareChoosing();
        windows.kindsList().finish();
        windows.nomenclatureList().prepareChoosing();
        windows.nomenclatureList().finish();

        // One menu action, with what its dialog must show: the title, the dataset that must be
        // open while it shows, and the names of the buttons that browsing mode must not hide.
        struct Case {
            QAction* action;
            QString title;
            Dataset* list;
            QString change;  // objectName of the "Изменить" button
            QStringList shownButtons;
        };
        // The nomenclature case watches the list's own groups dataset rather than one of the data
        // module's, and its change button is Button3 instead of Button2.
        const QList<Case> cases{
            {reg.workersAction, "Список рабочих", &dm.workers, "Button2", {"Button1", "Button3", "Edit1"}},
            {reg.productsAction, "Изделия (3)", &dm.products, "Button2", {"Button1", "Button3", "Edit1"}},
            {reg.operationKindsAction, "Виды операций (8)", &dm.operationKinds, "Button2", {"Button1", "Button3"}},
            {reg.nomenclatureAction, "Номенклатура (26)", &windows.nomenclatureList().groups, "Button3", {"Button1", "Button2"}},
        };
        for (const Case& c : cases) {
            bool seen = false;
            whenShown([&] {
                auto* list = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                QVERIFY(list);
                seen = true;
                QCOMPARE(list->windowTitle(), c.title);
                // While the dialog shows, its dataset is open and unfiltered, so the whole list is
                // offered.
                QVERIFY(c.list->isActive());
                QVERIFY(!c.list->isFiltered());
                auto* change = list->findChild<QPushButton*>(c.change);
                QCOMPARE(change->text(), QStringLiteral("&Изменить"));
                // Only choosing makes this button the default, as the products test checks, so
                // browsing must leave it plain.
                QVERIFY(!change->isDefault());
                for (const QString& name : c.shownButtons)
                    QVERIFY2(!list->findChild<QWidget*>(name)->isHidden(), qPrintable(c.title + " " + name));
                list->reject();
            });
            // trigger() returns only after the callback's reject() closes the dialog, and the
            // dataset must then be closed again.
            c.action->trigger();
            QVERIFY2(seen, qPrintable(c.title));
            QVERIFY(!c.list->isActive());
        }
        QCOMPARE(windows.workersList().mode(), ListMode::Browse);
        QCOMPARE(windows.workersList().searchEdit->text(), QString());
        QCOMPARE(windows.nomenclatureList().mode(), ListMode::Browse);
        QVERIFY(messages.shown.isEmpty());
    }

    void chartsOpenOnThePreviousMonth()
    {
        MessageRecorder messages;
        TestDatabase tdb;
        Windows windows;
        QVERIFY(windows.start({tdb.settings().database, tdb.settings().host}, {20240227, 0}));
        bool seen = false;
        whenShown([&] {
            auto* charts = qobject_cast<ChartsWindow*>(QApplication::activeModalWidget());
            QVERIFY(charts);
            seen = true;
            QCOMPARE(charts->windowTitle(), QStringLiteral("Графики"));
            // The expected range comes from the real current date, not from the start argument.
            // Run on 14 March 2025, it expects 1 February 2025 to 1 March 2025.
            const QDate month(QDate::currentDate().year(), QDate::currentDate().month(), 1);
            QCOMPARE(charts->fromDate->date(), month.addMonths(-1));
            QCOMPARE(charts->toDate->date(), month);
            // The fresh test database holds no entries, so the output chart shows its no-data
            // title.
            QCOMPARE(charts->chart(ChartsWindow::Tab::Output)->title(), QStringLiteral("Нет данных за период"));
            charts->reject();
        });
        windows.registerWindow().chartsAction->trigger();
        QVERIFY(seen);
        QVERIFY(messages.shown.isEmpty());
    }

    // Every window's remembered size, position and column widths are forgotten after Yes (No
    // changes nothing); the open register and a list shown before go back to the size and the
    // column widths they were built with.
    void forgettingTheWindowLayout()
    {
        MessageRecorder messages;
        TestDatabase tdb;
        QTemporaryDir folder;
        const QString file = folder.filePath("windows.ini");
        Windows windows;
        // Window geometry goes to a temporary ini file, set before start so that the windows write
        // there.
        windows.rememberWindows(file);
        QVERIFY(windows.start({tdb.settings().database, tdb.settings().host}, {20240227, 0}));
        RegisterWindow& reg = windows.registerWindow();
        reg.beginSession(Role::FullRights);
        WorkersList& workers = windows.workersList();
        // Sizes and the first column's width are taken before any window is shown, as they were
        // built; the forget action must bring these back.
        const QSize registerBuilt = reg.size(), workersBuilt = workers.size();
        const int columnBuilt = reg.entriesGrid->columnWidth(0);
        // While shown, the workers list is enlarged by 300 by 200 and closed, so it leaves a
        // remembered geometry under its object name.
        whenShown([&] {
            workers.resize(workersBuilt + QSize(300, 200));
            workers.reject();
        });
        reg.workersAction->trigger();
        reg.show();
        reg.resize(registerBuilt + QSize(400, 300));
        reg.entriesGrid->setColumnWidth(0, 480);
        // The keys are checked after this hide, so the register's changed size is stored by then;
        // showing it again keeps it open for the forget action.
        reg.hide();
        reg.show();
        // A new QSettings on each call rereads the file, so the check sees what the program last
        // wrote.
        auto remembered = [&] { return QSettings(file, QSettings::IniFormat).allKeys(); };
        QVERIFY(remembered().contains("TForm1/geometry"));
        QVERIFY(remembered().contains(workers.objectName() + "/geometry"));

        // No to the confirmation: the enlarged size and the stored keys stay.
        messages.answers = {false};
        reg.forgetLayoutAction->trigger();
        QCOMPARE(messages.last(), QStringLiteral("Забыть размеры и положение всех окон и ширину столбцов? Окна вернутся "
                                                 "к обычному виду."));
        QCOMPARE(reg.size(), registerBuilt + QSize(400, 300));
        QVERIFY(!remembered().isEmpty());

        // Yes empties the file and returns the open register, its column and the earlier shown
        // workers list to their built sizes.
        messages.answers = {true};
        reg.forgetLayoutAction->trigger();
        QCOMPARE(remembered(), QStringList());
        QCOMPARE(reg.size(), registerBuilt);
        QCOMPARE(reg.entriesGrid->columnWidth(0), columnBuilt);
        QCOMPARE(workers.size(), workersBuilt);
        reg.hide();
    }
};

QTEST_MAIN(MenuTest)
#include "test_menu.moc"
