/*
 * Shows one shift's entries for a chosen date in a fixed-size dialog: a grid over the chosen
 * shift's list, a quick entry row under it, buttons, menus and a status line. Menu items and most
 * buttons call out through the optional `links_` callbacks. Each one does nothing while its
 * callback is unset. A date change rests on a timer and then sets the date on all four shift lists
 * and reopens them, while choosing a shift only swaps the grid model's list. `beginSession` sets
 * the role and marks the window for one activation at its next show. Change notices only mark
 * shifts or the month close as stale; a gathered reread later reads them again through
 * `rereadKeepingPlace`, which keeps the selected entry in every shift list.
 */
#include "register_window.h"

#include "actions.h"
#include "change_listener.h"
#include "change_seam.h"
#include "data_module.h"
#include "date_range.h"
#include "list_support.h"
#include "live_view.h"
#include "messages.h"
#include "month_close_bar.h"
#include "quick_entry_row.h"
#include "widgets.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QShortcut>
#include <QStatusBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// `dayOfWeek` counts Monday as 1 and Sunday as 7, so 6 and 7 are Saturday and Sunday.
bool isWeekend(const QDate& d) { return d.dayOfWeek() >= 6; }

// Formatter for the "vvod" column. A null value shows as empty text, and a date-time value loses
// its time, so only dd.MM.yyyy is shown.
QString dateOnly(const QVariant& v)
{
    if (v.isNull())
        return {};
    const QDate d = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
    return d.toString(QStringLiteral("dd.MM.yyyy"));
}

} // namespace

// Each entry gives the list's field name, the header text, a width and an alignment. Only "prize"
// and "vvod" carry extra arguments, and "vvod" is the only one with a formatter.
QVector<GridColumn> RegisterWindow::gridColumns()
{
    const Qt::Alignment centred = Qt::AlignCenter;
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    return {
        {QStringLiteral("fio"), QStringLiteral("Фамилия И.О."), 250, left},
        {QStringLiteral("marka"), QStringLiteral("Марка изделия"), 260, left},
        {QStringLiteral("vid"), QStringLiteral("Операция"), 155, left},
        {QStringLiteral("nmn"), QStringLiteral("Вид"), 157, left},
        {QStringLiteral("color"), QStringLiteral("Цвет"), 64, centred},
        {QStringLiteral("time"), QStringLiteral("Часы"), 64, right},
        {QStringLiteral("kol_vo"), QStringLiteral("Кол-во"), 57, right},
        {QStringLiteral("brak"), QStringLiteral("Брак"), 49, right},
        {QStringLiteral("summa"), QStringLiteral("Итого (р.)"), 78, right},
        {QStringLiteral("prize"), QStringLiteral("Премия (%)"), 64, right, false},
        {QStringLiteral("ok"), QStringLiteral("OK"), 37, centred},
        {QStringLiteral("vvod"), QStringLiteral("Заведен"), 72, centred, true, dateOnly},
    };
}

RegisterWindow::~RegisterWindow() = default;

// `store_` works on the same database as the data module. The grid model starts on shift 1's list
// until `chooseShift` swaps it.
RegisterWindow::RegisterWindow(DataModule& dm, QWidget* parent) : QDialog(parent), dm_(dm), store_(dm.db)
{
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(QStringLiteral("Табель"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setFixedSize(1281, 585);
    model_ = new DatasetModel(dm_.shiftList1, gridColumns(), this);
    // Only the "ok" column gets a style: its text is shown in dark green when the store reads it
    // as accepted, in red otherwise.
    model_->setCellRule([](const Dataset& ds, int rec, const QString& field) -> std::optional<CellStyle> {
        if (field != QLatin1String("ok"))
            return std::nullopt;
        const bool accepted = RegisterStore::isAccepted(ds.valueAt(rec, ds.fieldIndex(field)).toString());
        return CellStyle{accepted ? QColor(Qt::darkGreen) : QColor(Qt::red), std::nullopt, true};
    });
    buildControls();
    buildMenu();

    // The timer fires every 30 seconds from construction on, whether or not the window is shown.
    versionCheckTimer.setObjectName(QStringLiteral("Timer1"));
    versionCheckTimer.setInterval(30000);
    connect(&versionCheckTimer, &QTimer::timeout, this, [this] {
        if (links_.versionCheck)
            links_.versionCheck();
    });
    versionCheckTimer.start();

    // After a lost connection came back, the lists are read again rather than left empty.
    connect(&dm_.changes, &ChangeListener::reconnected, this, [this] {
        // A hidden window reads nothing here; `activate` reads the lists at the next login.
        if (isVisible())
            refresh();
    });
    // `takeNotice` only records what went stale and asks this object for a reread; `rereadChanged`
    // does the reading.
    liveReread_ = new Gathered([this] { rereadChanged(); }, this);
    connect(&dm_.changes, &ChangeListener::changed, this, &RegisterWindow::takeNotice);
    // Each active list stamps the time it was last read. Only the shown shift updates the label at
    // once; the others keep their stamp for `chooseShift` to show later.
    for (int shift = 1; shift <= 4; ++shift)
        connect(&dm_.shiftList(shift), &Dataset::rowsReset, this, [this, shift] {
            if (!dm_.shiftList(shift).isActive())
                return;
            readAt_[shift] = QDateTime::currentDateTime();
            if (shift == shiftNo_)
                showLastRead();
        });
}

void RegisterWindow::buildControls()
{
    shift1Button = new QRadioButton(QStringLiteral("Смена №&1"), this);
    shift2Button = new QRadioButton(QStringLiteral("Смена №&2"), this);
    shift3Button = new QRadioButton(QStringLiteral("Смена №&3"), this);
    overtimeButton = new QRadioButton(QStringLiteral("&Переработка"), this);
    dateEdit = new QDateEdit(QDate::currentDate(), this);
    dayOffBox = new QCheckBox(QStringLiteral("В&ыходной"), this);
    closedMonthMark = new QLabel(this);
    closedMonthMark->setObjectName(QStringLiteral("closedMonthMark"));
    closedMonthMark->setStyleSheet(QStringLiteral("QLabel { color: #c00000; font-weight: bold; }"));
    entriesGrid = new QTableView(this);
    addButton = makeButton(QStringLiteral("Button1"), QStringLiteral("&Добавить"), this);
    changeButton = makeButton(QStringLiteral("Button2"), QStringLiteral("&Изменить"), this);
    deleteButton = makeButton(QStringLiteral("Button3"), QStringLiteral("&Удалить"), this);
    refreshButton = makeButton(QStringLiteral("Button8"), QStringLiteral("Об&новить"), this);
    worksButton = makeButton(QStringLiteral("Button5"), QStringLiteral("Ср.сд./&хоз. работы"), this);
    repeatShiftButton = makeButton(QStringLiteral("repeatShiftButton"), QStringLiteral("Повторить смену"), this);
    repeatShiftButton->setToolTip(QStringLiteral("Повторить смену (Ctrl+R)"));
    // The key checks the button itself, so a role whose button is hidden by `beginSession` cannot
    // repeat a shift by Ctrl+R either.
    auto* repeatKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_R), this);
    connect(repeatKey, &QShortcut::activated, this, [this] {
        if (repeatShiftButton->isVisible() && repeatShiftButton->isEnabled())
            repeatShift();
    });
    exitButton = makeButton(QStringLiteral("Button4"), QStringLiteral("Выход"), this);

    shift1Button->setObjectName(QStringLiteral("RadioButton1"));
    shift2Button->setObjectName(QStringLiteral("RadioButton2"));
    shift3Button->setObjectName(QStringLiteral("RadioButton3"));
    overtimeButton->setObjectName(QStringLiteral("RadioButton4"));
    dateEdit->setObjectName(QStringLiteral("DateT"));
    dateEdit->setCalendarPopup(true);
    dateEdit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    dates::limit(dateEdit);
    dateEdit->setAccessibleName(QStringLiteral("Дата"));
    dayOffBox->setObjectName(QStringLiteral("CBox1"));
    entriesGrid->setObjectName(QStringLiteral("DBGrid2"));
    entriesGrid->setAccessibleName(QStringLiteral("Позиции смены"));
    shift1Button->setChecked(true);

    bindGrid(entriesGrid, model_);
    entriesGrid->horizontalHeader()->setHighlightSections(false);

    auto* top = new QHBoxLayout;
    for (QRadioButton* b : {shift1Button, shift2Button, shift3Button, overtimeButton})
        top->addWidget(b);
    top->addStretch();
    top->addWidget(closedMonthMark);
    top->addWidget(dateEdit);
    top->addWidget(dayOffBox);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {addButton, changeButton, deleteButton, refreshButton, worksButton, repeatShiftButton})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(exitButton);
    // The lambda is called whenever the row asks, so it always reads the current date, day-off
    // mark and shift.
    quickRow = new QuickEntryRow(dm_, [this] { return QuickEntryRow::Target{date(), dayOff(), shiftNo_}; }, this);
    connect(quickRow, &QuickEntryRow::saved, this, &RegisterWindow::showSavedEntry);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(entriesGrid, 1);
    layout->addWidget(quickRow);
    layout->addLayout(buttons);
    buildStatusLine(layout);
    // The buttons and the day-off box are painted once here, before any toggle has fired.
    paintShiftButtons();
    paintDayOff();

    for (int shift = 1; shift <= 4; ++shift)
        connect(shiftButton(shift), &QRadioButton::toggled, this, [this, shift](bool on) {
            if (on)
                chooseShift(shift);
        });
    // Every change of the date (typed, arrows, wheel, calendar) is applied once it rests for a
    // moment, so typing a date digit by digit re-reads the lists once; Enter applies at once.
    dateRest_.setSingleShot(true);
    // Each `dateChanged` restarts the timer. Three changes 100 ms apart thus lead to one
    // `changeDate`, 400 ms after the last change.
    dateRest_.setInterval(400);
    connect(&dateRest_, &QTimer::timeout, this, &RegisterWindow::changeDate);
    connect(dateEdit, &QDateEdit::dateChanged, this, [this] { dateRest_.start(); });
    // The filter lets Enter in the date field apply the date at once; see `eventFilter`.
    dateEdit->installEventFilter(this);
    connect(dayOffBox, &QCheckBox::toggled, this, [this] {
        paintDayOff();
        quickRow->showPrice();
    });
    connect(entriesGrid, &QTableView::doubleClicked, this, [this] { toggleAcceptance(); });
    connect(addButton, &QPushButton::clicked, this, &RegisterWindow::addEntry);
    connect(changeButton, &QPushButton::clicked, this, &RegisterWindow::changeEntry);
    connect(deleteButton, &QPushButton::clicked, this, &RegisterWindow::deleteEntry);
    connect(refreshButton, &QPushButton::clicked, this, &RegisterWindow::refresh);
    connect(repeatShiftButton, &QPushButton::clicked, this, &RegisterWindow::repeatShift);
    connect(worksButton, &QPushButton::clicked, this, [this] {
        if (links_.works)
            links_.works(date());
    });
    // Exit closes the dialog by rejecting it.
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
}

// The live-state label takes the stretch, while the last-read label stays at the right. The state
// text turns red whenever the listener is not following changes; it is set once here and again on
// each `stateChanged`.
void RegisterWindow::buildStatusLine(QLayout* layout)
{
    auto* line = new QStatusBar(this);
    line->setObjectName(QStringLiteral("statusLine"));
    line->setSizeGripEnabled(false);
    liveStateLabel = new QLabel(this);
    liveStateLabel->setObjectName(QStringLiteral("liveStateLabel"));
    lastReadLabel = new QLabel(this);
    lastReadLabel->setObjectName(QStringLiteral("lastReadLabel"));
    line->addWidget(liveStateLabel, 1);
    line->addPermanentWidget(lastReadLabel);
    layout->addWidget(line);
    auto showLiveState = [this] {
        liveStateLabel->setText(dm_.changes.stateText());
        liveStateLabel->setStyleSheet(dm_.changes.isFollowing() ? QString()
                                                                : QStringLiteral("QLabel { color: #c00000; }"));
    };
    showLiveState();
    connect(&dm_.changes, &ChangeListener::stateChanged, this, showLiveState);
}

// A stamp from today shows only its time; an older stamp shows its date and time. A shift never
// read shows nothing.
void RegisterWindow::showLastRead()
{
    const QDateTime& at = readAt_[shiftNo_];
    if (!at.isValid())
        lastReadLabel->clear();
    else if (at.date() == QDate::currentDate())
        lastReadLabel->setText(QStringLiteral("Список прочитан в %1").arg(at.toString(QStringLiteral("HH:mm:ss"))));
    else
        lastReadLabel->setText(
            QStringLiteral("Список прочитан %1").arg(at.toString(QStringLiteral("dd.MM.yyyy 'в' HH:mm:ss"))));
}

void RegisterWindow::buildMenu()
{
    auto* bar = new QMenuBar(this);
    // The helper keeps a pointer to the `links_` member, not a copy. A link set after the menu is
    // built is therefore still called, and it is tested at each trigger.
    auto item = [this](QMenu* menu, const QString& name, const QString& text, std::function<void()>* link) {
        QAction* a = menu->addAction(text);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, [link] {
            if (*link)
                (*link)();
        });
        return a;
    };
    referenceBooksMenu = bar->addMenu(QStringLiteral("&Справочники"));
    referenceBooksMenu->setObjectName(QStringLiteral("N2"));
    workersAction = item(referenceBooksMenu, QStringLiteral("N1"), QStringLiteral("Рабочие"), &links_.workers);
    productsAction = item(referenceBooksMenu, QStringLiteral("N3"), QStringLiteral("Изделия"), &links_.products);
    pricesAction = item(referenceBooksMenu, QStringLiteral("N4"), QStringLiteral("Цены"), &links_.prices);
    operationKindsAction = item(referenceBooksMenu, QStringLiteral("N6"), QStringLiteral("Операции"), &links_.kinds);
    nomenclatureAction =
        item(referenceBooksMenu, QStringLiteral("N8"), QStringLiteral("Ном. группы"), &links_.nomenclature);

    timesheetsMenu = bar->addMenu(QStringLiteral("&Табель"));
    timesheetsMenu->setObjectName(QStringLiteral("N11"));
    auto timesheet = [this](const QString& name, const QString& text, TimesheetMode mode) {
        QAction* a = timesheetsMenu->addAction(text);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, [this, mode] {
            if (links_.timesheet)
                links_.timesheet(mode);
        });
        return a;
    };
    pieceWorkTimesheetAction =
        timesheet(QStringLiteral("N9"), QStringLiteral("Табель сделка"), TimesheetMode::PieceWork);
    // This command passes the register's date instead of a mode, so it is built by hand rather
    // than through `timesheet`.
    timesheetByShiftsAction = timesheetsMenu->addAction(QStringLiteral("Табель по сменам"));
    timesheetByShiftsAction->setObjectName(QStringLiteral("N13"));
    connect(timesheetByShiftsAction, &QAction::triggered, this, [this] {
        if (links_.timesheetByShifts)
            links_.timesheetByShifts(date());
    });
    householdTimesheetAction =
        timesheet(QStringLiteral("N14"), QStringLiteral("Табель хоз. работ"), TimesheetMode::Household);
    averagePieceRateTimesheetAction =
        timesheet(QStringLiteral("N15"), QStringLiteral("Табель ср. сдельная"), TimesheetMode::AveragePieceRate);
    generalTimesheetAction = timesheet(QStringLiteral("N17"), QStringLiteral("Общий табель"), TimesheetMode::General);

    reportsMenu = bar->addMenu(QStringLiteral("&Отчеты"));
    reportsMenu->setObjectName(QStringLiteral("N7"));
    summaryReportsAction =
        item(reportsMenu, QStringLiteral("N10"), QStringLiteral("Сводные отчеты"), &links_.summaryReports);
    chartsAction = item(reportsMenu, QStringLiteral("chartsAction"), QStringLiteral("Графики"), &links_.charts);

    buildHistoryMenu(bar);

    windowsMenu = bar->addMenu(QStringLiteral("О&кна"));
    windowsMenu->setObjectName(QStringLiteral("windowsMenu"));
    forgetLayoutAction = windowsMenu->addAction(QStringLiteral("Сбросить расположение окон"));
    forgetLayoutAction->setObjectName(QStringLiteral("forgetLayoutAction"));
    connect(forgetLayoutAction, &QAction::triggered, this, &RegisterWindow::forgetWindowLayout);

    exitAction = bar->addAction(QStringLiteral("&Выход"));
    exitAction->setObjectName(QStringLiteral("N5"));
    connect(exitAction, &QAction::triggered, this, &QDialog::reject);
    // `layout()` is the layout made in `buildControls`, so that method must run first, as the
    // constructor orders it.
    layout()->setMenuBar(bar);
}

// Uses `entriesGrid`, so this also needs `buildControls` to have run.
void RegisterWindow::buildHistoryMenu(QMenuBar* bar)
{
    historyMenu = bar->addMenu(QStringLiteral("&История"));
    historyMenu->setObjectName(QStringLiteral("historyMenu"));
    // A disabled command says why in its tooltip.
    historyMenu->setToolTipsVisible(true);
    entryHistoryAction = historyMenu->addAction(QStringLiteral("История позиции"));
    entryHistoryAction->setObjectName(QStringLiteral("entryHistoryAction"));
    entryHistoryAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    connect(entryHistoryAction, &QAction::triggered, this, &RegisterWindow::showEntryHistory);
    changeJournalAction = historyMenu->addAction(QStringLiteral("Журнал изменений"));
    changeJournalAction->setObjectName(QStringLiteral("changeJournalAction"));
    connect(changeJournalAction, &QAction::triggered, this, [this] {
        if (links_.changeJournal)
            links_.changeJournal();
    });
    // The grid's context menu.
    entriesGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
    // With `ActionsContextMenu`, the grid's right-click menu lists the grid's actions, which here
    // are only the entry history.
    entriesGrid->addAction(entryHistoryAction);
}

// 2, 3 and 4 pick their buttons, with 4 picking overtime; 1 or any other number falls to shift 1.
QRadioButton* RegisterWindow::shiftButton(int shiftNo) const
{
    switch (shiftNo) {
    case 2: return shift2Button;
    case 3: return shift3Button;
    case 4: return overtimeButton;
    default: return shift1Button;
    }
}

QDate RegisterWindow::date() const { return dateEdit->date(); }

bool RegisterWindow::dayOff() const { return dayOffBox->isChecked(); }

Dataset& RegisterWindow::shiftList() const { return dm_.shiftList(shiftNo_); }

// Must be called before the window is shown for a login: it sets the role, marks the window for
// activation at the next show and selects shift 1.
void RegisterWindow::beginSession(Role role)
{
    role_ = role;
    activationPending_ = true;
    chooseShift(1);
    const bool full = role == Role::FullRights;
    // Reference books and timesheets are open only to full rights; the reports menu is left as it
    // is.
    referenceBooksMenu->menuAction()->setEnabled(full);
    timesheetsMenu->menuAction()->setEnabled(full);
    addButton->setEnabled(mayDo(role, Command::AddEntry));
    changeButton->setEnabled(mayDo(role, Command::ChangeEntry));
    deleteButton->setEnabled(mayDo(role, Command::DeleteEntry));
    // The quick row and the repeat button follow the add right, since both create entries.
    quickRow->setVisible(mayDo(role, Command::AddEntry));
    repeatShiftButton->setVisible(mayDo(role, Command::AddEntry));
    // The history is read by every role, its journal by full rights and the viewer.
    const bool history = historyAvailable(dm_.db);
    const QString why = historyUnavailableReason(dm_.db);
    const bool journal = role == Role::FullRights || role == Role::Viewer;
    entryHistoryAction->setEnabled(history);
    entryHistoryAction->setToolTip(why);
    changeJournalAction->setEnabled(history && journal);
    // The tooltip names the first reason that applies: history unavailable, then a role without
    // the journal.
    changeJournalAction->setToolTip(!history ? why
                                    : journal ? QString()
                                              : QStringLiteral("Журнал изменений доступен полным правам и просмотру."));
    // A viewer is held to shift 1 and to the date set at activation, because the shift buttons,
    // the date and the refresh button are all disabled.
    if (role == Role::Viewer) {
        // The grid stays enabled so that the viewer can scroll it; it changes nothing.
        for (QWidget* w : std::initializer_list<QWidget*>{refreshButton, shift1Button, shift2Button, shift3Button,
                                                          overtimeButton, dayOffBox, dateEdit})
            w->setEnabled(false);
    }
}

void RegisterWindow::showEvent(QShowEvent* event)
{
    // `activate` runs only on the first show after `beginSession` has set the flag.
    QDialog::showEvent(event);
    // Once per login: a window restored from the task bar keeps its date and lists.
    if (activationPending_) {
        activationPending_ = false;
        activate();
    }
}

void RegisterWindow::activate()
{
    // Setting the date starts the rest timer through `dateChanged`. Stopping the timer keeps the
    // lists from being read a second time, since they are opened directly just below.
    dateEdit->setDate(QDate::currentDate());
    dateRest_.stop();
    // Here a weekend only sets the day-off mark and never clears it, unlike `changeDate`.
    if (isWeekend(date()))
        dayOffBox->setChecked(true);
    runAction(dm_.db, [this] { openShiftLists(); });
    showMonthClose(true);
}

// The shown close is keyed by the month's first day. Without `reread`, a date moved within the
// same month makes no query. `closesSeen_` saves the store's change count so that `changeEvent`
// can tell whether closes changed since then.
void RegisterWindow::showMonthClose(bool reread)
{
    const TimesheetMonth month = TimesheetMonth::of(date());
    if (!reread && closeShownFor_ == month.first())
        return;
    closeShownFor_ = month.first();
    closesSeen_ = MonthCloseStore::changesMade();
    std::optional<MonthClose> close;
    runAction(dm_.db, [&] { close = MonthCloseStore(dm_.db).closeOf(month); });
    closedMonthMark->setText(close ? closedMonthText(month, *close) : QString());
}

// All four lists get the date before one reopen of all of them, so any shift chosen later already
// shows that date.
void RegisterWindow::openShiftLists()
{
    for (int shift = 1; shift <= 4; ++shift)
        dm_.shiftList(shift).setParam(QStringLiteral("data"), date());
    dm_.reopenShiftLists();
}

// `role_` is set only after `beginSession`. Before a login the month close is not read on
// activation.
void RegisterWindow::changeEvent(QEvent* event)
{
    // Back from a timesheet window that closed or opened a month.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && role_
        && closesSeen_ != MonthCloseStore::changesMade())
        showMonthClose(true);
    QDialog::changeEvent(event);
}

// Enter in the date field applies the date at once and is consumed, so the key goes no further
// into the dialog.
bool RegisterWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == dateEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            changeDate();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void RegisterWindow::changeDate()
{
    // Stopping the timer keeps a pending timeout from applying the same date twice when Enter came
    // first.
    dateRest_.stop();
    {
        BusyCursor busy;
        runAction(dm_.db, [this] { openShiftLists(); });
        // Unlike `activate`, this also clears the day-off mark on a weekday.
        dayOffBox->setChecked(isWeekend(date()));
        showMonthClose(false);
    }
    entriesGrid->setFocus();
}

// Checking the button emits `toggled`, which calls back here once. The inner call finds the button
// checked and sets the model. The outer call then goes on and sets the same list again.
void RegisterWindow::chooseShift(int shiftNo)
{
    shiftNo_ = shiftNo;
    if (!shiftButton(shiftNo)->isChecked())
        shiftButton(shiftNo)->setChecked(true);
    model_->setDataset(dm_.shiftList(shiftNo));
    paintShiftButtons();
    quickRow->showPrice();
    showLastRead();
}

void RegisterWindow::paintShiftButtons()
{
    // The current shift stands out in bold on green; the others are plain.
    for (int shift = 1; shift <= 4; ++shift)
        shiftButton(shift)->setStyleSheet(shift == shiftNo_
                                              ? QStringLiteral("QRadioButton { background-color: #008000; "
                                                               "color: white; font-weight: bold; }")
                                              : QString());
}

void RegisterWindow::paintDayOff()
{
    // A day off is shown in bold on red.
    dayOffBox->setStyleSheet(dayOffBox->isChecked()
                             ? QStringLiteral("QCheckBox { background-color: #ff0000; font-weight: bold; }")
                             : QString());
}

// With no session yet, the role check passes. After a login, a role without the accept right stops
// here.
void RegisterWindow::toggleAcceptance()
{
    if (role_ && !mayDo(*role_, Command::AcceptEntry))
        return;
    Dataset& ds = shiftList();
    if (ds.isEmpty())
        return;
    // The row is copied before the command, so the store acts on the entry as it was shown.
    const Row entry = ds.currentRow();
    const Outcome toggled = runCommand(dm_.db, [&] { return store_.toggleAcceptance(entry); });
    // A refusal of a stale row re-reads the list (as its message says), keeping the entry.
    if (toggled || toggled.isStale())
        rereadKeepingPlace([&] { ds.reopen(); });
}

// Places are keyed by the "id" field. The other three lists are recorded before the read and
// restored after it, while `keepingPlace` handles the shown list around the read. With
// `Errors::Logged`, a failed read raises no message; this mode serves the live rereads.
void RegisterWindow::rereadKeepingPlace(const std::function<void()>& read, Errors errors)
{
    const QString id = QStringLiteral("id");
    // The other shifts' lists keep their entries too, for when the user turns to them.
    std::vector<std::pair<Dataset*, ListPlace>> others;
    for (int shift = 1; shift <= 4; ++shift)
        if (shift != shiftNo_)
            others.emplace_back(&dm_.shiftList(shift), ListPlace(dm_.shiftList(shift), id));
    keepingPlace(entriesGrid, shiftList(), id, [&] {
        if (errors == Errors::Shown)
            runAction(dm_.db, read);
        else
            runQuietly(read);
    });
    for (const auto& [list, place] : others)
        place.restore(*list);
}

void RegisterWindow::deleteEntry()
{
    Dataset& ds = shiftList();
    // A null id means there is no current entry, for example in an empty list.
    if (ds.field(QStringLiteral("id")).isNull())
        return;
    const Row entry = ds.currentRow();
    if (msg::askYesNo(QStringLiteral("Удалить позицию из списка?"), QStringLiteral("Удаление")))
        runCommand(dm_.db, [&] { return store_.deleteEntry(entry); });
    // The list is re-read even when the user answers no or the delete fails.
    rereadKeepingPlace([&] { ds.reopen(); });
}

// The quick row's drop-downs read workers and operations again at the next keystroke. All four
// lists and the month close are read again.
void RegisterWindow::refresh()
{
    BusyCursor busy;
    quickRow->forgetLists();
    rereadKeepingPlace([this] { dm_.reopenShiftLists(); });
    showMonthClose(true);
}

void RegisterWindow::forgetWindowLayout()
{
    // The question is asked only when there is a callback to act on the answer.
    if (links_.forgetWindowLayout
        && msg::askYesNo(QStringLiteral("Забыть размеры и положение всех окон и ширину столбцов? Окна вернутся к "
                                        "обычному виду."),
                         QStringLiteral("Сбросить расположение окон")))
        links_.forgetWindowLayout();
}

void RegisterWindow::showEntryHistory()
{
    Dataset& ds = shiftList();
    // Guards an empty list, an unset callback and history made unavailable by `beginSession`.
    if (ds.isEmpty() || !links_.entryHistory || !entryHistoryAction->isEnabled())
        return;
    links_.entryHistory(ds.currentRow());
}

// The callback reports whether it wrote anything; the list is re-read only then.
void RegisterWindow::repeatShift()
{
    if (links_.repeatShift && links_.repeatShift(date(), dayOff(), shiftNo_))
        rereadKeepingPlace([this] { shiftList().reopen(); });
}

// Reached from the quick row's `saved` signal. The list is re-read first, so that the new id is
// there to be found.
void RegisterWindow::showSavedEntry(int entryId)
{
    Dataset& ds = shiftList();
    rereadKeepingPlace([&] { ds.reopen(); });
    // The grid scrolls only as far as needed to show it.
    ds.locate(QStringLiteral("id"), entryId);
}

void RegisterWindow::addEntry()
{
    // The callback gets the date and shift for the new entry and returns true when it added one.
    if (links_.addEntry && links_.addEntry(date(), shiftNo_))
        rereadKeepingPlace([this] { shiftList().reopen(); });
}

void RegisterWindow::changeEntry()
{
    Dataset& ds = shiftList();
    if (ds.isEmpty() || !links_.changeEntry)
        return;
    // Re-read whatever the dialog did: it may have found the entry changed by another user.
    links_.changeEntry(ds.currentRow(), shiftNo_);
    rereadKeepingPlace([&] { ds.reopen(); });
}

// A hidden window, or one waiting for activation, ignores notices, because activation reads all
// the lists anyway.
void RegisterWindow::takeNotice(const ChangeNotice& notice)
{
    if (!isVisible() || activationPending_)
        return;
    switch (notice.kind) {
    case DataKind::Entry:
        // Entry notices for other dates are dropped.
        if (!notice.touches(date()))
            return;
        // A changed entry may have left another shift of the day.
        if (notice.action == ChangeAction::Change || notice.shiftNo < 1 || notice.shiftNo > 4)
            staleShifts_ = {1, 2, 3, 4};
        else
            staleShifts_.insert(notice.shiftNo);
        break;
    case DataKind::Worker:
    case DataKind::Product:
    case DataKind::Operation:
    case DataKind::OperationKind:
        // Names the lists show (a product's delete takes its entries with it).
        staleShifts_ = {1, 2, 3, 4};
        quickRow->forgetLists();
        break;
    case DataKind::Month:
        // Only a notice that touches the shown date's month marks the close stale.
        if (!notice.touchesMonth(TimesheetMonth::of(date()).first()))
            return;
        staleMonthClose_ = true;
        break;
    default:
        // Other kinds request no reread.
        return;
    }
    liveReread_->request();
}

// Several notices gathered into one call are handled together.
void RegisterWindow::rereadChanged()
{
    // Never inside a command of this copy (a question asked in its midst): a moment later.
    if (dm_.db.inTransaction()) {
        liveReread_->request();
        return;
    }
    // The set is emptied before reading, so notices that arrive during the read are kept for the
    // next round.
    const QSet<int> shifts = std::exchange(staleShifts_, {});
    if (!shifts.isEmpty())
        rereadKeepingPlace(
            [&] {
                // When all four shifts are stale, one `reopenShiftLists` call replaces four
                // separate reopens.
                if (shifts.size() == 4) {
                    dm_.reopenShiftLists();
                    return;
                }
                for (int shift : shifts)
                    dm_.shiftList(shift).reopen();
            },
            Errors::Logged);
    // Clears the flag and reads the close again only when a month notice set it.
    if (std::exchange(staleMonthClose_, false))
        showMonthClose(true);
}
