/*
 * A fixed-size dialog listing one day's works records in a grid, with a date picker and a day-off
 * mark. openForDate sets the date without triggering changeDate, marks weekends as days off,
 * enables buttons by login role, reads the records, runs modally and closes the records. Adding
 * and changing go through the shared WorksDialog, which gets the list's date and day-off mark;
 * deleting and recomputing run store commands. Each of these rereads the grid and keeps the
 * current row, as do change notices that concern the shown date or the names in the grid.
 */
#include "works_list.h"

#include "actions.h"
#include "data_module.h"
#include "date_range.h"
#include "live_view.h"
#include "messages.h"
#include "money_text.h"
#include "timesheet_month.h"
#include "widgets.h"
#include "works_dialog.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// In Qt, dayOfWeek gives 6 and 7 for Saturday and Sunday.
bool isWeekend(const QDate& d) { return d.dayOfWeek() >= 6; }

} // namespace

// Price and sum are formatted with moneyText; the other columns show their values as they are.
QVector<GridColumn> WorksList::gridColumns()
{
    const Qt::Alignment centred = Qt::AlignCenter;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    return {
        {QStringLiteral("fio"), QStringLiteral("ФИО"), 300, left},
        {QStringLiteral("s_caption"), QStringLiteral("Номенклатура"), 267, left},
        {QStringLiteral("vid"), QStringLiteral("Работа"), 156, left},
        {QStringLiteral("s_price"), QStringLiteral("Цена"), 80, right, true, moneyText},
        {QStringLiteral("cnt"), QStringLiteral("Кол-во"), 64, right},
        {QStringLiteral("summ"), QStringLiteral("Итого"), 80, right, true, moneyText},
        {QStringLiteral("s_holiday"), QStringLiteral("Вых."), 33, centred},
        {QStringLiteral("s_night"), QStringLiteral("Ноч."), 33, centred},
    };
}

WorksList::WorksList(DataModule& dm, WorksDialog& dialog, QWidget* parent)
    : QDialog(parent),
      records(dm.db, QStringLiteral("fatigue"), WorksStore::listStatement()),
      dm_(dm),
      dialog_(dialog),
      store_(dm.db)
{
    setObjectName(QStringLiteral("TForm25"));
    setWindowTitle(QStringLiteral("Хоз. работы (25)"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(1054, 650);
    model_ = new DatasetModel(records, gridColumns(), this);
    buildControls();
    // Another copy's works of the day, and the names the list shows, are read again.
    followChanges(
        this, dm_.changes,
        [this](const ChangeNotice& n) {
            // Works notices count only when they touch the shown date; worker, kind and group
            // notices always count, since the grid shows their names.
            return (n.kind == DataKind::Works && n.touches(date())) || n.kind == DataKind::Worker
                   || n.kind == DataKind::OperationKind || n.kind == DataKind::Group;
        },
        [this] { keepingPlace(grid, records, QStringLiteral("id"), [this] { records.reopen(); }); });
}

void WorksList::buildControls()
{
    grid = new QTableView(this);
    grid->setObjectName(QStringLiteral("DBGrid1"));
    grid->setAccessibleName(QStringLiteral("Хоз. работы"));
    bindGrid(grid, model_);
    addButton = makeButton(QStringLiteral("Button5"), QStringLiteral("&Добавить"), this);
    changeButton = makeButton(QStringLiteral("Button6"), QStringLiteral("&Изменить"), this);
    deleteButton = makeButton(QStringLiteral("Button7"), QStringLiteral("&Удалить"), this);
    recomputeButton = makeButton(QStringLiteral("Button1"), QStringLiteral("&Расчитать ср.сд."), this);
    exitButton = makeButton(QStringLiteral("Button8"), QStringLiteral("Вы&ход"), this);
    dateEdit = new QDateEdit(QDate::currentDate(), this);
    dateEdit->setObjectName(QStringLiteral("DTPcker1"));
    dateEdit->setCalendarPopup(true);
    dateEdit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    dates::limit(dateEdit);
    auto* dateLabel = new QLabel(QStringLiteral("Да&та:"), this);
    dateLabel->setBuddy(dateEdit);
    dayOffBox = new QCheckBox(QStringLiteral("В&ыходной"), this);
    dayOffBox->setObjectName(QStringLiteral("CBox1"));

    auto* top = new QHBoxLayout;
    top->addWidget(dateLabel);
    top->addWidget(dateEdit);
    top->addWidget(dayOffBox);
    top->addStretch();
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {addButton, changeButton, deleteButton, recomputeButton})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(exitButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grid, 1);
    layout->addLayout(buttons);

    connect(dateEdit, &QDateEdit::dateChanged, this, [this] {
        // prepare sets the date itself and then rereads; without this guard the programmatic
        // change would also run changeDate and read the records twice.
        if (!settingDate_)
            changeDate();
    });
    connect(dayOffBox, &QCheckBox::toggled, this, [this] { paintDayOff(); });
    connect(grid, &QTableView::doubleClicked, this, [this] { changeRecord(); });
    connect(addButton, &QPushButton::clicked, this, &WorksList::addRecord);
    connect(changeButton, &QPushButton::clicked, this, &WorksList::changeRecord);
    connect(deleteButton, &QPushButton::clicked, this, &WorksList::deleteRecord);
    connect(recomputeButton, &QPushButton::clicked, this, &WorksList::recomputeAveragePrices);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
}

void WorksList::openForDate(const QDate& date)
{
    prepare(date);
    exec();
    finish();
}

void WorksList::prepare(const QDate& date)
{
    settingDate_ = true;
    dateEdit->setDate(date);
    settingDate_ = false;
    // The day-off mark follows the date from the start, not only after the user changes it.
    dayOffBox->setChecked(isWeekend(date));
    paintDayOff();
    enableWrites();
    reread(false);
    // The layout is activated first so that widenToFit works on settled geometry.
    layout()->activate();
    widenToFit(this, grid);
}

void WorksList::finish() { records.close(); }

void WorksList::enableWrites()
{
    // The buttons show what the store will allow the login.
    const std::optional<Role> role = dm_.db.loginRole;
    // With no login role, every write button is disabled.
    const auto allowed = [&](Command command) { return role && mayDo(*role, command); };
    addButton->setEnabled(allowed(Command::AddWorks));
    changeButton->setEnabled(allowed(Command::ChangeWorks));
    deleteButton->setEnabled(allowed(Command::DeleteWorks));
    recomputeButton->setEnabled(allowed(Command::RecomputeWorks));
}

QDate WorksList::date() const { return dateEdit->date(); }

bool WorksList::dayOff() const { return dayOffBox->isChecked(); }

// A user's date change resets the day-off mark to the weekend rule and overrides a manual tick:
// picking a Saturday ticks it, and picking a Monday clears it.
void WorksList::changeDate()
{
    dayOffBox->setChecked(isWeekend(date()));
    reread(false);
}

void WorksList::paintDayOff()
{
    // A day off is shown in bold on red.
    dayOffBox->setStyleSheet(dayOffBox->isChecked()
                                 ? QStringLiteral("QCheckBox { background-color: #ff0000; font-weight: bold; }")
                                 : QString());
}

// With sameRow, the grid returns to the record with the same id; otherwise the cursor stays
// wherever opening the records puts it.
void WorksList::reread(bool sameRow)
{
    const auto read = [this] {
        runAction(dm_.db, [this] {
            records.close();
            records.setParam(QStringLiteral("d_date"), date());
            records.open();
        });
    };
    if (sameRow)
        keepingPlace(grid, records, QStringLiteral("id"), read);
    else
        read();
}

void WorksList::addRecord()
{
    // The list is reread only when the dialog was accepted.
    if (dialog_.openForAdd(date(), dayOff()))
        reread(true);
}

void WorksList::changeRecord()
{
    // A double click changes a record only where the button would.
    if (records.isEmpty() || !changeButton->isEnabled())
        return;
    // Re-read whatever the dialog did: it may have found the record changed by another user.
    dialog_.openForChange(records.currentRow(), dayOff());
    reread(true);
}

void WorksList::deleteRecord()
{
    // With no records there is no current row to delete.
    if (records.isEmpty())
        return;
    // The row is taken before the question is asked, so the record deleted is the one that was
    // current when Delete was pressed.
    const Row record = records.currentRow();
    if (!msg::askYesNo(QStringLiteral("Удалить позицию из списка?"), QStringLiteral("Удаление")))
        return;
    // The outcome is not checked; the list is reread whether or not the delete succeeded.
    runCommand(dm_.db, [&] { return store_.remove(record); });
    reread(true);
}

void WorksList::recomputeAveragePrices()
{
    {
        // The busy cursor is scoped to this block, so it is restored before the reread; the
        // recompute covers the month of the shown date.
        BusyCursor busy;
        runCommand(dm_.db, [this] { return store_.recomputeAveragePrices(TimesheetMonth::of(date())); });
    }
    reread(true);
}
