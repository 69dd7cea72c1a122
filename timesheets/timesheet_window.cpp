/*
 * A dialog that shows one month of a timesheet in one of four modes, each mode with its own
 * dataset over its own statement. prepare picks the mode's dataset, shows or hides the mode's
 * columns and sets the month boxes. applyMonth then reopens the dataset for the chosen month, lays
 * out the day columns and asks for the footer figures in the background. The filling_ flag stops
 * the boxes' change signals from applying a month while the code itself sets them. setBusy
 * disables the controls during long work, and reject refuses to close while busy_ is set.
 */
#include "timesheet_window.h"

#include "actions.h"
#include "data_module.h"
#include "date_range.h"
#include "excel_book.h"
#include "live_view.h"
#include "money_text.h"
#include "month_choice.h"
#include "month_check_dialog.h"
#include "month_close_bar.h"
#include "pay_statement.h"
#include "statement_file.h"
#include "widgets.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QColor kTotalsBackground(225, 228, 255);
// The width of each day column in pixels, also used as the header's minimum section size.
constexpr int kDayWidth = 20;

// What each mode shows.
struct ModeLook {
    // Every caption ends in " (27)", which exportToExcel cuts off for the book's name.
    QString caption;
    // When a month has fewer days, the name column grows by kDayWidth for each hidden day.
    int nameWidth;  // the name column with all 31 days shown
    bool dayNight;  // the day/night column
    bool rate;      // "Час (р.)"
};

ModeLook lookOf(TimesheetMode mode)
{
    switch (mode) {
    case TimesheetMode::PieceWork: return {QStringLiteral("Табель сделка (27)"), 238, false, true};
    case TimesheetMode::Household: return {QStringLiteral("Табель хоз. работы (27)"), 208, true, true};
    case TimesheetMode::AveragePieceRate: return {QStringLiteral("Табель ср. сдельная (27)"), 208, true, true};
    case TimesheetMode::General: return {QStringLiteral("Общий табель (27)"), 304, false, false};
    }
    // Reached only for a value outside the four modes; it gives an empty look.
    return {};
}

bool isTotal(const QString& field)
{
    // The three total columns, drawn bold on kTotalsBackground by the cell rule.
    return field == QLatin1String("f_price") || field == QLatin1String("i_time") || field == QLatin1String("average_price");
}

} // namespace

QVector<GridColumn> TimesheetWindow::gridColumns()
{
    const Qt::Alignment centred = Qt::AlignCenter;
    // The column order is fio, s_night, d1..d31, f_price, i_time, average_price. Column 0 is the
    // name column that layOutDayColumns widens.
    QVector<GridColumn> columns{{QStringLiteral("fio"), QStringLiteral("Фамилия И. О."), 208},
                                {QStringLiteral("s_night"), QStringLiteral(" "), 30, centred}};
    for (int day = 1; day <= 31; ++day)
        columns.push_back({QStringLiteral("d%1").arg(day), QString::number(day), kDayWidth, centred});
    columns.push_back(
        {QStringLiteral("f_price"), QStringLiteral("Итого (р.)"), 66, Qt::AlignRight | Qt::AlignVCenter, true, moneyText});
    columns.push_back({QStringLiteral("i_time"), QStringLiteral("Итого (ч.)"), 66, centred});
    columns.push_back({QStringLiteral("average_price"), QStringLiteral("Час (р.)"), 66, centred, true, moneyText});
    return columns;
}

int TimesheetWindow::columnOf(const QString& field)
{
    // Built once. Returns -1 for a field that is not a column.
    static const QVector<GridColumn> columns = gridColumns();
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].field == field)
            return i;
    return -1;
}

// Each mode has its own dataset, opened later by applyMonth. timesheet_ starts on the piece-work
// rows, and prepare repoints it.
TimesheetWindow::TimesheetWindow(DataModule& dm, QWidget* parent)
    : QDialog(parent),
      pieceWorkRows(dm.db, QStringLiteral("H_Tabel0"), TimesheetStore::statement(TimesheetMode::PieceWork)),
      householdRows(dm.db, QStringLiteral("H_Tabel7777"), TimesheetStore::statement(TimesheetMode::Household)),
      averagePieceRateRows(dm.db, QStringLiteral("H_Tabel7778"),
                           TimesheetStore::statement(TimesheetMode::AveragePieceRate)),
      generalRows(dm.db, QStringLiteral("H_Tabel_all"), TimesheetStore::statement(TimesheetMode::General)),
      dm_(dm),
      store_(dm.db),
      footerQuery_(dm.db),
      timesheet_(&pieceWorkRows)
{
    setObjectName(QStringLiteral("TForm27"));
    setWindowTitle(lookOf(mode_).caption);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setFixedSize(1127, 617);
    // Day titles of weekend days turn red. weekend_ is indexed by the day number 1..31 and filled
    // by layOutDayColumns.
    model_ = new DayColumnsModel(*timesheet_, gridColumns(), [this](int day) -> std::optional<QColor> {
        if (weekend_[day])
            return QColor(Qt::red);
        return std::nullopt;
    }, this);
    // Totals are checked first, so a total column is never styled as a day. Weekend day cells get
    // red text only.
    model_->setCellRule([this](const Dataset&, int, const QString& field) -> std::optional<CellStyle> {
        if (isTotal(field))
            return CellStyle{std::nullopt, kTotalsBackground, true};
        if (const int day = dayOfField(field); day > 0 && weekend_[day])
            return CellStyle{QColor(Qt::red), std::nullopt, false};
        return std::nullopt;
    });
    // Runs after model_ exists, because bindGrid attaches it to the grid.
    buildControls();
}

void TimesheetWindow::buildControls()
{
    // Returns the row layout with the month and year boxes; the month-close bar is added to the
    // end of that row.
    const MonthChoice choice = makeMonthChoice(this, QStringLiteral("cb_year"));
    monthBox = choice.month;
    yearBox = choice.year;
    monthCloseBar = new MonthCloseBar(dm_.db, this);
    choice.row->addWidget(monthCloseBar);

    grid = new QTableView(this);
    grid->setObjectName(QStringLiteral("DBGrid"));
    grid->setAccessibleName(QStringLiteral("Табель"));
    bindGrid(grid, model_);
    // The day columns are narrower than the header's usual minimum; "24" fits without "…".
    grid->horizontalHeader()->setMinimumSectionSize(kDayWidth);
    // Keeps day values from being replaced by "…" in the narrow day columns.
    grid->setTextElideMode(Qt::ElideNone);
    // The name column's width set here is replaced in layOutDayColumns by the mode's width.
    const QVector<GridColumn> columns = gridColumns();
    for (int i = 0; i < columns.size(); ++i)
        grid->setColumnWidth(i, columns[i].width);

    QFont bold = font();
    bold.setBold(true);
    // Makes one bold footer figure with room for a money value.
    auto figure = [&](const QString& name) {
        auto* l = new QLabel(this);
        l->setObjectName(name);
        l->setFont(bold);
        l->setMinimumWidth(90);
        return l;
    };
    averagePieceRateFigure = figure(QStringLiteral("averagePieceRateFigure"));
    householdFigure = figure(QStringLiteral("householdFigure"));
    pieceWorkFigure = figure(QStringLiteral("pieceWorkFigure"));
    totalFigure = figure(QStringLiteral("totalFigure"));
    auto* footer = new QHBoxLayout;
    footer->addStretch();
    // Each caption is followed by its figure, in this order, right-aligned by the stretch before
    // them.
    for (const auto& [caption, value] : {std::pair{QStringLiteral("Ср. сдел.:"), averagePieceRateFigure},
                                          std::pair{QStringLiteral("Хоз. работы:"), householdFigure},
                                          std::pair{QStringLiteral("Сделка:"), pieceWorkFigure},
                                          std::pair{QStringLiteral("Итого:"), totalFigure}}) {
        auto* label = new QLabel(caption, this);
        label->setFont(bold);
        footer->addWidget(label);
        footer->addWidget(value);
    }

    exportButton = makeButton(QStringLiteral("Button2"), QStringLiteral("Excel"), this);
    refreshButton = makeButton(QStringLiteral("Button5"), QStringLiteral("Об&новить"), this);
    rebuildButton = makeButton(QStringLiteral("Button3"), QStringLiteral("&Перестроить"), this);
    checkButton = makeButton(QStringLiteral("checkButton"), QStringLiteral("Пр&оверить"), this);
    checkButton->setToolTip(QStringLiteral("Сравнить табель месяца с записями и работами"));
    statementButton = makeButton(QStringLiteral("statementButton"), QStringLiteral("&Листок"), this);
    statementButton->setToolTip(QStringLiteral("Расчетный листок выбранного работника"));
    allStatementsButton = makeButton(QStringLiteral("allStatementsButton"), QStringLiteral("Листки &всем"), this);
    allStatementsButton->setToolTip(QStringLiteral("Расчетные листки всех работников месяца в один файл PDF"));
    // One check dialog, kept and reused for every check.
    checkDialog = new MonthCheckDialog(dm_.db, dm_.reading, this);
    progressBar = new QProgressBar(this);
    progressBar->setObjectName(QStringLiteral("PB"));
    // A placeholder range; rebuild sets it to the month's days before showing the bar.
    progressBar->setRange(1, 31);
    progressBar->setValue(1);
    progressBar->hide();
    exitButton = makeButton(QStringLiteral("Button1"), QStringLiteral("Вы&ход"), this);

    auto* buttons = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{exportButton, refreshButton, rebuildButton, checkButton,
                                                      statementButton, allStatementsButton})
        buttons->addWidget(w);
    buttons->addWidget(progressBar, 1);
    buttons->addStretch();
    buttons->addWidget(exitButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(choice.row);
    layout->addWidget(grid, 1);
    // The line appears when a change notice touches the timesheet of the chosen month. Its action
    // re-reads the rows and the footer.
    changedLine = new ChangedElsewhereLine(
        this, dm_.changes,
        [this](const ChangeNotice& n) { return n.touchesTimesheetOf(chosenMonth().first()); },
        [this] {
            refresh();
            requestFooter(chosenMonth());
        });
    layout->addWidget(changedLine);
    layout->addLayout(footer);
    layout->addLayout(buttons);

    // Ignored while the code itself is setting the boxes.
    connect(monthBox, &QComboBox::currentIndexChanged, this, [this] {
        if (!filling_)
            applyMonth();
    });
    connect(yearBox, &QComboBox::currentIndexChanged, this, [this] {
        if (!filling_)
            applyMonth();
    });
    connect(exportButton, &QPushButton::clicked, this, &TimesheetWindow::exportToExcel);
    connect(refreshButton, &QPushButton::clicked, this, &TimesheetWindow::refresh);
    connect(rebuildButton, &QPushButton::clicked, this, &TimesheetWindow::rebuild);
    connect(checkButton, &QPushButton::clicked, this, &TimesheetWindow::checkMonth);
    connect(statementButton, &QPushButton::clicked, this, &TimesheetWindow::printStatement);
    connect(allStatementsButton, &QPushButton::clicked, this, &TimesheetWindow::writeAllStatements);
    // Exit goes through reject, so it cannot close the dialog while busy_ is set.
    connect(exitButton, &QPushButton::clicked, this, &TimesheetWindow::reject);
}

// Modal: exec blocks until the dialog closes, then finish closes the dataset.
void TimesheetWindow::open(TimesheetMode mode)
{
    prepare(mode);
    exec();
    finish();
}

void TimesheetWindow::prepare(TimesheetMode mode, TimesheetMonth month)
{
    mode_ = mode;
    switch (mode) {
    case TimesheetMode::PieceWork: timesheet_ = &pieceWorkRows; break;
    case TimesheetMode::Household: timesheet_ = &householdRows; break;
    case TimesheetMode::AveragePieceRate: timesheet_ = &averagePieceRateRows; break;
    case TimesheetMode::General: timesheet_ = &generalRows; break;
    }
    const ModeLook look = lookOf(mode);
    setWindowTitle(look.caption);
    // The dataset is closed before the model takes it; applyMonth reopens it for the month.
    timesheet_->close();
    model_->setDataset(*timesheet_);
    // s_night is shown only for household and average piece-rate works, and average_price is
    // hidden in the general timesheet.
    grid->setColumnHidden(columnOf(QStringLiteral("s_night")), !look.dayNight);
    grid->setColumnHidden(columnOf(QStringLiteral("average_price")), !look.rate);
    // The statements list a worker's piece-work and all works: from the piece-work and the general timesheet.
    const bool statements = mode == TimesheetMode::PieceWork || mode == TimesheetMode::General;
    statementButton->setVisible(statements);
    allStatementsButton->setVisible(statements);
    exportButton->setText(QStringLiteral("Excel"));
    // Setting the boxes would fire applyMonth through their signals. With filling_ set it runs
    // once at the end, after both boxes are set.
    filling_ = true;
    // The month box lists January..December at indexes 0..11.
    monthBox->setCurrentIndex(month.month - 1);
    fillYears(month.year);
    filling_ = false;
    applyMonth();
}

void TimesheetWindow::finish()
{
    timesheet_->close();
    exportButton->setText(QStringLiteral("Excel"));
}

void TimesheetWindow::reject()
{
    // While busy, Escape and the exit button do nothing, so export or statement writing is never
    // cut short by closing.
    if (busy_)
        return;
    exportButton->setText(QStringLiteral("Excel"));
    QDialog::reject();
}

TimesheetMonth TimesheetWindow::chosenMonth() const
{
    const QDate today = QDate::currentDate();
    // A box with no current item falls back to today's month or year. The year comes from the
    // item's data, not its place.
    const int month = monthBox->currentIndex() >= 0 ? monthBox->currentIndex() + 1 : today.month();
    const int year = yearBox->currentIndex() >= 0 ? yearBox->currentData().toInt() : today.year();
    return {month, year};
}

void TimesheetWindow::chooseMonth(TimesheetMonth month)
{
    filling_ = true;
    monthBox->setCurrentIndex(month.month - 1);
    // A year not yet in the box is added by refilling the box, with that year kept and chosen.
    if (const int index = yearBox->findData(month.year); index >= 0)
        yearBox->setCurrentIndex(index);
    else
        fillYears(month.year);
    filling_ = false;
    applyMonth();
}

// The years of the monthly table within the program's dates (date_range.h), today's year and
// `keep`, which is chosen. The box is never empty, so no month is applied without a year.
void TimesheetWindow::fillYears(int keep)
{
    QList<int> years;
    runAction(dm_.db, [&] { years = store_.years(); });
    // Years of stored rows outside the program's dates are not offered.
    years.removeIf([](int year) { return year < dates::earliest().year() || year > dates::latest().year(); });
    years << QDate::currentDate().year() << keep;
    // Sorted and de-duplicated, e.g. 2023, 2024, 2024 (today and `keep`) becomes 2023, 2024.
    std::sort(years.begin(), years.end());
    years.erase(std::unique(years.begin(), years.end()), years.end());
    // The caller's flag is kept, so a call from prepare or chooseMonth still has its guard when
    // this returns.
    const bool wasFilling = filling_;
    filling_ = true;
    yearBox->clear();
    for (int year : years)
        yearBox->addItem(QString::number(year), year);
    yearBox->setCurrentIndex(yearBox->findData(keep));
    filling_ = wasFilling;
}

void TimesheetWindow::applyMonth()
{
    const TimesheetMonth month = chosenMonth();
    // The rows are about to be read fresh, so any notice of a change elsewhere is dropped.
    changedLine->hide();
    timesheet_->close();
    // The month is set while the dataset is closed; readRows then opens it.
    TimesheetStore::setMonth(*timesheet_, mode_, month);
    readRows();
    layOutDayColumns(month);
    monthCloseBar->showMonth(month);
    requestFooter(month);
}

void TimesheetWindow::readRows(bool keepRecord)
{
    runAction(dm_.db, [&] {
        // Every read goes through the reading database handed out by dm_.reading.
        timesheet_->setDatabase(dm_.reading.forReading());
        // `keepRecord` keeps the current record when the rows are re-read by refresh.
        timesheet_->reopen(keepRecord);
    });
}

void TimesheetWindow::requestFooter(TimesheetMonth month)
{
    const QString coming = QStringLiteral("…");
    // All four figures show "…" until the background answer arrives.
    showFooter({coming, coming, coming, coming});
    footerQuery_.request(TimesheetStore::footerStatement(), TimesheetStore::footerParams(month),
                         [this](const BackgroundQuery::Answer& answer) {
                             TimesheetFooter footer;
                             // If reading the answer fails, the error is shown and the footer is
                             // left as a default TimesheetFooter. footerShown is emitted either
                             // way.
                             runShowingError([&] { footer = TimesheetStore::footerOf(answer.rows()); });
                             showFooter(footer);
                             emit footerShown();
                         });
}

void TimesheetWindow::showFooter(const TimesheetFooter& footer)
{
    averagePieceRateFigure->setText(moneyText(footer.averagePieceRate));
    householdFigure->setText(moneyText(footer.household));
    pieceWorkFigure->setText(moneyText(footer.pieceWork));
    totalFigure->setText(moneyText(footer.total));
}

void TimesheetWindow::layOutDayColumns(TimesheetMonth month)
{
    const int days = month.days();
    // Days beyond the month are cleared as well, so no weekend mark is left over from a longer
    // month.
    weekend_.fill(false);
    for (int day = 1; day <= 31; ++day) {
        const bool shown = day <= days;
        if (shown)
            weekend_[day] = QDate(month.year, month.month, day).dayOfWeek() >= 6;
        grid->setColumnHidden(columnOf(QStringLiteral("d%1").arg(day)), !shown);
    }
    // E.g. February 2023 (28 days) in piece-work mode: 238 + 20 × 3 = 298 px.
    grid->setColumnWidth(0, lookOf(mode_).nameWidth + kDayWidth * (31 - days));
    // Tells the model the day titles changed, so their colours follow the new weekends.
    model_->titlesChanged();
    grid->viewport()->update();
}

void TimesheetWindow::refresh()
{
    BusyCursor busy;
    changedLine->hide();
    // Re-reads the rows and keeps the current record; the footer is not asked for again.
    readRows(true);
}

void TimesheetWindow::setBusy(bool busy)
{
    busy_ = busy;
    // The exit button is disabled too, matching reject's refusal while busy.
    for (QWidget* w :
         std::initializer_list<QWidget*>{monthBox, yearBox, exportButton, refreshButton, rebuildButton, checkButton,
                                         statementButton, allStatementsButton, exitButton})
        w->setEnabled(!busy);
}

void TimesheetWindow::rebuild()
{
    const TimesheetMonth month = chosenMonth();
    setBusy(true);
    {
        BusyCursor busy;
        // The dataset is closed while the month's rows are rebuilt, and readRows opens it again
        // afterwards.
        timesheet_->close();
        progressBar->setRange(1, month.days());
        progressBar->setValue(1);
        progressBar->show();
        // No event loop runs during the command, so the bar is painted here by hand. It moves only
        // from the first day to the last once the command ends.
        progressBar->repaint();
        // The rebuild runs as one command through the store, for the chosen month.
        runCommand(dm_.db, [&] { return store_.rebuildWorks(month); });
        progressBar->setValue(month.days());
        readRows();
        progressBar->hide();
    }
    setBusy(false);
}

void TimesheetWindow::exportToExcel()
{
    const TimesheetMonth month = chosenMonth();
    const QString heading = month.heading();
    // E.g. "Табель сделка (27)".chopped(5) gives "Табель сделка", and the book is named "Табель
    // сделка Март 2024".
    ExcelBook book(lookOf(mode_).caption.chopped(5) + u' ' + heading);
    // If the book cannot be opened, nothing is exported and the dialog never becomes busy.
    if (book.OpenExcelBook(QString()) == -1)
        return;
    setBusy(true);
    // Excel stays hidden while the rows are written, and is shown at the end.
    book.ShowExcel(false);
    const int count = timesheet_->recordCount();
    exportButton->setText(QStringLiteral("Excel (0 из %1)").arg(count));
    TimesheetStore::exportTimesheet(book, *timesheet_, mode_, heading, [&](int written) {
        exportButton->setText(QStringLiteral("Excel (%1 из %2)").arg(written).arg(count));
        // Lets the button's count repaint during the export; setBusy keeps other actions from
        // starting meanwhile.
        QCoreApplication::processEvents();
    });
    book.ShowExcel(true);
    setBusy(false);
}

void TimesheetWindow::checkMonth()
{
    // The timesheet is re-read only when the check dialog returns true.
    if (checkDialog->checkMonth(chosenMonth()))
        refresh();
}

void TimesheetWindow::printStatement()
{
    // With no rows there is no current worker to print.
    if (timesheet_->isEmpty())
        return;
    const int workerId = timesheet_->field(QStringLiteral("id")).asInteger();
    const TimesheetMonth month = chosenMonth();
    runAction(dm_.db, [&] {
        // The statement of the current row's worker, read through the reading database. A worker
        // the query does not find shows no preview.
        PayStatements statements(dm_.reading.forReading(), month.first(), workerId);
        if (statements.workerCount() > 0)
            statements.statementOf(0).preview(this);
    });
}

QString TimesheetWindow::writeAllStatements()
{
    setBusy(true);
    // The controls stay disabled while the file is written; the path that writeStatementsFile
    // returns is passed on to the caller.
    const QString path = writeStatementsFile(dm_.db, dm_.reading, chosenMonth(), this);
    setBusy(false);
    return path;
}
