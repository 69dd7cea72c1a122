/*
 * Builds the data module and every window, opens the database connection and links the windows to
 * one another. `start` makes the register and login windows while the driver loads on a second
 * thread, then opens the connection on the calling thread, switches the login window to personal
 * logins where needed, and starts the live change feed. The remaining windows come from
 * `createOtherWindows`, which runs at most once: at once, after the login window's first paint, or
 * from the login's session hook, whichever comes first. Those windows reach each other only
 * through lambdas that capture `this`, so each lambda finds its target already made when it is
 * called.
 */
#include "windows.h"

#include "change_journal_window.h"
#include "data_module.h"
#include "db_messages.h"
#include "entry_dialog.h"
#include "entry_history_window.h"
#include "group_dialog.h"
#include "kind_dialog.h"
#include "kinds_list.h"
#include "login_window.h"
#include "person_login.h"
#include "messages.h"
#include "nomenclature_list.h"
#include "norms_window.h"
#include "repeat_shift_dialog.h"
#include "operation_dialog.h"
#include "operations_list.h"
#include "product_dialog.h"
#include "products_list.h"
#include "register_window.h"
#include "timesheet_window.h"
#include "by_shift_window.h"
#include "charts_window.h"
#include "summary_reports_window.h"
#include "worker_dialog.h"
#include "workers_list.h"
#include "works_dialog.h"
#include "window_memory.h"
#include "works_list.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <functional>
#include <utility>
#include <thread>

Windows::Windows() = default;
Windows::~Windows() = default;

bool Windows::start(const QStringList& arguments, BuildStamp stamp, Others others)
{
    dataModule_ = std::make_unique<DataModule>();
    // The driver (Qt's plugin and libpq) loads on a thread of its own while the windows are
    // made; the connection itself opens on this thread, which uses it from then on (Qt's SQL
    // module binds a connection to the thread that opened it). Without it no window is shown.
    const ConnectionSettings settings = ConnectionSettings::fromArguments(arguments);
    Database& db = dataModule_->db;
    // The thread is joined on both paths below: a `std::thread` destroyed while still joinable
    // calls `std::terminate`, so an exception from `createWindows` must wait for the driver before
    // it propagates.
    std::thread loading([] { Database::loadDriver(); });
    try {
        createWindows(stamp, others);
    } catch (...) {
        loading.join();
        throw;
    }
    loading.join();
    // Stays false only when the server refused the login; every other connection error has already
    // returned false.
    bool connected = false;
    try {
        db.open(settings);
        connected = true;
    } catch (const DbError& error) {
        // A refused login is not fatal: it falls through with `connected` false, so the
        // personal-login branch below takes over.
        if (!isLoginRefused(error)) {
            qWarning("The connection failed: %s", qPrintable(error.message()));
            msg::error(noConnectionMessage(error, Lines::Two), QStringLiteral("Ошибка!"));
            return false;
        }
    }
    // A server that refuses the shared login, or gives persons logins of their own: each
    // person logs in as himself.
    if (!connected || loginWayOf(db) == LoginWay::Person)
        login_->usePersonalLogins(connectedAsPerson(db, settings));
    // Live updates from the other copies, on this thread's event loop.
    dataModule_->changes.start();
    return true;
}

bool Windows::connectedAsPerson(Database& db, const ConnectionSettings& settings)
{
    // An open connection whose login has `groupRole` set already belongs to a person, so nothing
    // more is tried.
    if (db.isOpen() && db.login().groupRole)
        return true;
    // Never the shared login's connection: whatever this computer's libpq gives the person (a
    // password file, a service, Kerberos), else the window asks.
    db.close();
    // Logs in as this computer's user with an empty password; any `DbError` gives false, leaving
    // the login window to ask.
    try {
        return bool(logInAsPerson(db, settings, computerUser(), QString()));
    } catch (const DbError&) {
        return false;
    }
}

void Windows::rememberWindows(const QString& settingsFile)
{
    // A second call replaces the memory. The filter goes on the whole application, so every
    // window's events reach it.
    memory_ = std::make_unique<WindowMemory>(settingsFile);
    qApp->installEventFilter(memory_.get());
}

void Windows::createWindows(BuildStamp stamp, Others others)
{
    // The history records the build of every write.
    dataModule_->db.build = QStringLiteral("%1.%2").arg(stamp.date).arg(stamp.time);
    register_ = std::make_unique<RegisterWindow>(*dataModule_);

    LoginWindow::Hooks hooks;
    hooks.registerWindow = register_.get();
    // `createOtherWindows` must come first: `summaryReports_` and `charts_` are null until it has
    // run.
    hooks.startSession = [this](Role role) {
        createOtherWindows();
        register_->beginSession(role);
        summaryReports_->applyRole(role);
        charts_->applyRole(role);
    };
    login_ = std::make_unique<LoginWindow>(*dataModule_, stamp, std::move(hooks));

    // With `Now` no paint filter is installed, so the other windows are made exactly once, here.
    if (others == Others::Now) {
        createOtherWindows();
        return;
    }
    // Right after the login window's first paint, before the user can answer it.
    struct FirstPaint : QObject {
        std::function<void()> then;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Paint && then) {
                QTimer::singleShot(0, watched, std::exchange(then, {}));
                watched->removeEventFilter(this);
            }
            return false;
        }
    };
    auto* firstPaint = new FirstPaint;
    // Parented to the login window, so it is deleted with it even if no paint ever arrives.
    firstPaint->setParent(login_.get());
    firstPaint->then = [this] { createOtherWindows(); };
    login_->installEventFilter(firstPaint);
}

void Windows::createOtherWindows()
{
    // `workersList_` is set only by `createReferenceBooks`, so a second call from the session hook
    // or the paint filter returns here.
    if (workersList_)
        return;
    // Order matters: `createRegisterDialogs` calls `operationsList_->setEditors`, and
    // `wireRegister` links to windows from every step before it.
    createReferenceBooks();
    createRegisterDialogs();
    createTimesheets();
    createReports();
    wireRegister();
}

void Windows::createReferenceBooks()
{
    DataModule& dm = *dataModule_;
    QWidget* owner = register_.get();
    workerDialog_ = std::make_unique<WorkerDialog>(dm, owner);
    workersList_ = std::make_unique<WorkersList>(dm, *workerDialog_, owner);
    productDialog_ = std::make_unique<ProductDialog>(dm, owner);
    productsList_ = std::make_unique<ProductsList>(dm, *productDialog_, owner);
    kindDialog_ = std::make_unique<KindDialog>(dm, owner);
    kindsList_ = std::make_unique<KindsList>(dm, *kindDialog_, owner);
    // The group dialog and the nomenclature list get no owner, unlike the other reference books.
    groupDialog_ = std::make_unique<GroupDialog>(dm);
    nomenclatureList_ = std::make_unique<NomenclatureList>(dm, *groupDialog_);
    operationsList_ = std::make_unique<OperationsList>(dm, owner);
}

void Windows::createRegisterDialogs()
{
    DataModule& dm = *dataModule_;
    QWidget* owner = register_.get();
    operationDialog_ = std::make_unique<OperationDialog>(dm, owner);
    // The pickers call the lists only when a pick is made; they never reach a list while it is
    // being built.
    operationDialog_->setPickers({[this] { return productsList_->choose(); }, [this] { return kindsList_->choose(); }});
    normsWindow_ = std::make_unique<NormsWindow>(dm, owner);
    operationsList_->setEditors({[this] { return operationDialog_->openForAdd(); },
                                 [this](const Row& operation) { return operationDialog_->openForChange(operation); },
                                 [this](const Row& operation) { return normsWindow_->editNorms(operation); }});

    entryDialog_ = std::make_unique<EntryDialog>(dm, owner);
    EntryDialog::Pickers pickers;
    pickers.worker = [this] { return workersList_->choose(); };
    // The register's day-off flag and shift are read at each pick, not when the dialog is made.
    pickers.operation = [this](int locateOperationId) {
        return operationsList_->choose(locateOperationId, register_->dayOff(), register_->shift());
    };
    entryDialog_->setPickers(std::move(pickers));
    repeatShiftDialog_ = std::make_unique<RepeatShiftDialog>(dm, owner);
    entryHistory_ = std::make_unique<EntryHistoryWindow>(dm, owner);
    changeJournal_ = std::make_unique<ChangeJournalWindow>(dm, owner);
}

void Windows::createTimesheets()
{
    DataModule& dm = *dataModule_;
    QWidget* owner = register_.get();
    timesheetWindow_ = std::make_unique<TimesheetWindow>(dm, owner);
    timesheetByShiftWindow_ = std::make_unique<TimesheetByShiftWindow>(dm, owner);
    worksDialog_ = std::make_unique<WorksDialog>(dm, owner);
    worksDialog_->setPickers({[this] { return workersList_->choose(); }, [this] { return nomenclatureList_->choose(); }});
    worksList_ = std::make_unique<WorksList>(dm, *worksDialog_, owner);
}

void Windows::createReports()
{
    summaryReports_ = std::make_unique<SummaryReportsWindow>(*dataModule_, register_.get());
    charts_ = std::make_unique<ChartsWindow>(*dataModule_, register_.get());
}

void Windows::wireRegister()
{
    RegisterWindow::Links links;
    links.versionCheck = [this] { login_->runVersionCheck(); };
    links.workers = [this] { workersList_->browse(); };
    links.products = [this] { productsList_->browse(); };
    links.kinds = [this] { kindsList_->browse(); };
    links.prices = [this] { operationsList_->browse(); };
    links.nomenclature = [this] { nomenclatureList_->browse(); };
    links.timesheet = [this](TimesheetMode mode) { timesheetWindow_->open(mode); };
    links.works = [this](const QDate& date) { worksList_->openForDate(date); };
    links.timesheetByShifts = [this](const QDate& date) { timesheetByShiftWindow_->openFor(date); };
    links.summaryReports = [this] { summaryReports_->openReports(); };
    links.charts = [this] { charts_->openCharts(); };
    links.addEntry = [this](const QDate& date, int shiftNo) { return entryDialog_->openForAdd(date, shiftNo); };
    links.changeEntry = [this](const Row& entry, int shiftNo) { return entryDialog_->openForChange(entry, shiftNo); };
    links.repeatShift = [this](const QDate& date, bool dayOff, int shiftNo) {
        return repeatShiftDialog_->openFor(date, dayOff, shiftNo);
    };
    links.entryHistory = [this](const Row& entry) { entryHistory_->showFor(entry); };
    links.changeJournal = [this] { changeJournal_->open(); };
    links.forgetWindowLayout = [this] {
        // `memory_` stays null unless `rememberWindows` ran, and then forgetting the layout does
        // nothing.
        if (memory_)
            memory_->forgetAll();
    };
    register_->setLinks(std::move(links));
}
