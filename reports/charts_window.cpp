/*
 * Shows the charts dialog: four tabs plot the register's daily output by shift, the share of
 * rejects by product, the workers' month totals and one worker's month by day. Each tab's figures
 * are read through ChartsStore into a member (output, rejects, pay, workerMonth) and then drawn by
 * a matching draw function onto a freshly made QChart. The stale_ flags decide when a tab is read
 * again: refresh marks every tab stale and reads the current one, and switching to a stale tab
 * reads it then. The role hides the two pay tabs, and saving or printing renders whichever view is
 * current.
 */
#include "charts_window.h"

#include "actions.h"
#include "data_module.h"
#include "excel_book.h"
#include "live_view.h"
#include "period_choice.h"
#include "pay_statement.h"
#include "whole_file.h"
#include "widgets.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QAreaSeries>
#include <QButtonGroup>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QShortcut>
#include <QStackedBarSeries>
#include <QTabWidget>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>

namespace {

// Colours that stay apart when printed in grey: far apart in lightness, the lightest with a
// hatch, and every bar outlined.
struct Look {
    // The bar fill colour; together with style, it makes up the brush that paint builds.
    QColor colour;
    // SolidPattern bars get a darker outline in paint; any other pattern is outlined in its own
    // colour.
    Qt::BrushStyle style;
};
// Indexed by shift as in DayOutput (0 to 2 for shifts 1 to 3, 3 for overtime); index 1 also fills
// the single-set charts, and index 3 colours the pay chart's average line and the worker's works.
const Look kShiftLooks[4] = {{QColor(0x1b, 0x3a, 0x6b), Qt::SolidPattern},
                             {QColor(0x5b, 0x8f, 0xc9), Qt::SolidPattern},
                             {QColor(0xb9, 0xd3, 0xee), Qt::SolidPattern},
                             {QColor(0x8a, 0x4b, 0x08), Qt::BDiagPattern}};
// In the same order as kShiftLooks and the DayOutput arrays, so one shift index selects the name,
// the look and the figures.
const QStringList kShiftNames{QStringLiteral("1 смена"), QStringLiteral("2 смена"), QStringLiteral("3 смена"),
                              QStringLiteral("Сверхурочные")};

// Gives the bar set its fill and a one-pixel outline, so neighbouring bars stay separate when the
// colours print in grey.
void paint(QBarSet* set, const Look& look)
{
    // The brush combines the colour with the pattern, so the overtime hatch draws in its own
    // colour.
    set->setBrush(QBrush(look.colour, look.style));
    // darker(150) lowers the colour's brightness by a factor of 1.5 for solid bars; a hatched bar
    // keeps the hatch colour as its outline.
    set->setPen(QPen(look.style == Qt::SolidPattern ? look.colour.darker(150) : look.colour, 1));
}

// Money as the reports print it, with a comma: "1234,50 р."
QString moneyText(Decimal4 amount)
{
    // Two decimals, with only the decimal point swapped: an amount of 1234.5 becomes "1234.50" and
    // then "1234,50 р.".
    return amount.toString(2).replace(QLatin1Char('.'), QLatin1Char(',')) + QStringLiteral(" р.");
}

// Day, month and full year, as in the chart titles and tooltips.
QString dateText(const QDate& date) { return date.toString(QStringLiteral("dd.MM.yyyy")); }

// The longest mark the rejects' axis shows whole.
constexpr int kMarkShown = 22;

// QDate numbers Monday as 1, so 6 and 7 are Saturday and Sunday.
bool isDayOff(const QDate& day) { return day.dayOfWeek() >= 6; }

// A value axis with whole-number labels; callers set its range afterwards.
QValueAxis* valueAxis(const QString& title)
{
    // The axis has no parent yet; ownership passes to the chart once addAxis is called.
    auto* axis = new QValueAxis;
    axis->setTitleText(title);
    axis->setLabelFormat(QStringLiteral("%.0f"));
    return axis;
}

// Callers must add both axes to the chart beforehand; the series has to join the chart before
// attachAxis can bind it to them.
void attach(QChart* chart, QAbstractSeries* series, QAbstractAxis* x, QAbstractAxis* y)
{
    chart->addSeries(series);
    series->attachAxis(x);
    series->attachAxis(y);
}

// A horizontal line at `value` across categories 0..count-1.
QLineSeries* levelLine(const QString& name, double value, int count, const QColor& colour, Qt::PenStyle style)
{
    // Categories are centred on 0 to count-1, so the line runs from the left edge of the first bar
    // to the right edge of the last: for 3 categories, from -0.5 to 2.5.
    auto* line = new QLineSeries;
    line->setName(name);
    line->append(-0.5, value);
    line->append(count - 0.5, value);
    line->setPen(QPen(colour, 2, style));
    return line;
}

// The tip appears at the mouse position, because the hovered signals carry no point.
void showTip(const QString& text) { QToolTip::showText(QCursor::pos(), text); }

// The axis of the days from `from` to the day before `to`: each day of one month, or of up to two
// weeks; weeks, or months, of a longer period. Its labels never elided (a day's number is short).
QCategoryAxis* dayAxis(const QDate& from, const QDate& to)
{
    // The number of days in [from, to); a March period from 1 March to 1 April gives 31.
    const int count = int(from.daysTo(to));
    auto* x = new QCategoryAxis;
    // Day i occupies the span from i-0.5 to i+0.5, so each label's end value is that span's right
    // edge.
    x->setStartValue(-0.5);
    x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionCenter);
    // The last day in the period is to-1; a period from 25 Feb to 5 Mar spans two months, while 1
    // Mar to 1 Apr stays within one.
    const bool oneMonth = from.month() == to.addDays(-1).month() && from.year() == to.addDays(-1).year();
    // Within one month a day is labelled by its number alone; a short period that crosses months
    // adds the month, so 25 Feb to 5 Mar shows 25.02 through 04.03.
    if (oneMonth || count <= 14) {
        for (int i = 0; i < count; ++i) {
            const QDate day = from.addDays(i);
            x->append(oneMonth ? QString::number(day.day()) : day.toString(QStringLiteral("dd.MM")), i + 0.5);
        }
        x->setTitleText(QStringLiteral("День"));
    } else if (count <= 92) {
        // A label per seven days, the last one cut short at the period end: with 20 days the
        // labels end at 6.5, 13.5 and 19.5.
        for (int i = 0; i < count; i += 7)
            x->append(from.addDays(i).toString(QStringLiteral("dd.MM")), std::min(i + 7, count) - 0.5);
        x->setTitleText(QStringLiteral("Неделя с"));
    } else {
        // Starts at the first of from's month; each label ends where the next month starts,
        // counted from `from` and capped at the period's length.
        for (QDate month(from.year(), from.month(), 1); month < to; month = month.addMonths(1))
            x->append(month.toString(QStringLiteral("MM.yyyy")), std::min(from.daysTo(month.addMonths(1)), qint64(count)) - 0.5);
        x->setTitleText(QStringLiteral("Месяц"));
    }
    // Matches the band of categories with the bars' centres at 0 to count-1.
    x->setRange(-0.5, count - 0.5);
    x->setGridLineVisible(false);
    // Leaves labels whole instead of cutting them when space is tight.
    x->setTruncateLabels(false);
    return x;
}


} // namespace

// store_ starts on dm.db; read switches it to the reading database before every query.
ChartsWindow::ChartsWindow(DataModule& dm, QWidget* parent) : QDialog(parent), dm_(dm), store_(dm.db)
{
    setObjectName(QStringLiteral("ChartsWindow"));
    setWindowTitle(QStringLiteral("Графики"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);

    // The product kind comes from the checked button's id, which kind() returns and read converts
    // to a ProductKind.
    kindButtons = new QButtonGroup(this);
    kindBox = makeKindBox(QStringLiteral("kindBox"), kindButtons, Qt::Horizontal, this);
    auto* period = makePeriodBox(fromDate, QStringLiteral("fromDate"), toDate, QStringLiteral("toDate"), this);

    // Tab indices, views_ and the two name lists must follow the order of the Tab enum, because a
    // view is looked up by int(tab).
    chartTabs = new QTabWidget(this);
    chartTabs->setObjectName(QStringLiteral("chartTabs"));
    const QStringList tabNames{QStringLiteral("Выработка по дням"), QStringLiteral("Брак по изделиям"),
                               QStringLiteral("Оплата рабочих"), QStringLiteral("Месяц рабочего")};
    const QStringList viewNames{QStringLiteral("outputChart"), QStringLiteral("rejectsChart"),
                                QStringLiteral("payChart"), QStringLiteral("workerMonthChart")};
    measureBox = new QComboBox;
    measureBox->setObjectName(QStringLiteral("measureBox"));
    measureBox->addItems({QStringLiteral("Сумма (р.)"), QStringLiteral("Часы")});
    workerBox = new QComboBox;
    workerBox->setObjectName(QStringLiteral("workerBox"));
    // Leaves room for long worker names without resizing when the list changes.
    workerBox->setMinimumContentsLength(30);
    for (int i = 0; i < 4; ++i) {
        auto* page = new QWidget(chartTabs);
        auto* column = new QVBoxLayout(page);
        views_[i] = new QChartView(page);
        views_[i]->setObjectName(viewNames[i]);
        views_[i]->setRenderHint(QPainter::Antialiasing);
        views_[i]->setMinimumSize(760, 420);
        // Only the output tab gets the measure choice and only the worker's month tab gets the
        // worker choice; the other pages hold just the view.
        QComboBox* choice = i == int(Tab::Output) ? measureBox : i == int(Tab::WorkerMonth) ? workerBox : nullptr;
        if (choice) {
            auto* row = new QHBoxLayout;
            auto* label = new QLabel(i == int(Tab::Output) ? QStringLiteral("&Показатель:") : QStringLiteral("&Рабочий:"),
                                     page);
            // The label's ampersand shortcut moves focus to its combo box.
            label->setBuddy(choice);
            row->addWidget(label);
            row->addWidget(choice);
            row->addStretch();
            column->addLayout(row);
        }
        column->addWidget(views_[i]);
        chartTabs->addTab(page, tabNames[i]);
    }

    saveButton = makeButton(QStringLiteral("saveButton"), QStringLiteral("&Сохранить..."), this);
    saveButton->setToolTip(QStringLiteral("Сохранить график в файл PNG или PDF"));
    printButton = makeButton(QStringLiteral("printButton"), QStringLiteral("&Печать..."), this);
    exitButton = makeButton(QStringLiteral("exitButton"), QStringLiteral("Выход"), this);

    // The line shows a notice only when concerns accepts it; its action rereads via refresh.
    changedLine = new ChangedElsewhereLine(
        this, dm_.changes, [this](const ChangeNotice& n) { return concerns(n); }, [this] { refresh(); });
    changedLine->setWordWrap(true);

    auto* top = new QHBoxLayout;
    top->addWidget(period);
    top->addWidget(kindBox);
    top->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(changedLine, 1);
    buttons->addWidget(saveButton);
    buttons->addWidget(printButton);
    buttons->addWidget(exitButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(chartTabs, 1);
    layout->addLayout(buttons);

    // Ctrl+Tab and Ctrl+Shift+Tab from anywhere in the window, past the hidden tabs.
    const auto step = [this](int by) {
        // Walks at most count steps, so even with every other tab hidden it stops back on the
        // current one.
        const int count = chartTabs->count();
        int index = chartTabs->currentIndex();
        for (int k = 0; k < count; ++k) {
            // Adding count keeps the index non-negative when stepping back: from 0 with 4 tabs it
            // goes to 3.
            index = (index + by + count) % count;
            if (chartTabs->isTabVisible(index)) {
                chartTabs->setCurrentIndex(index);
                return;
            }
        }
    };
    auto* next = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), this);
    connect(next, &QShortcut::activated, this, [step] { step(1); });
    // Ctrl+Shift+Tab reaches a shortcut as Backtab, not as Tab.
    auto* previous = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), this);
    connect(previous, &QShortcut::activated, this, [step] { step(-1); });

    connect(chartTabs, &QTabWidget::currentChanged, this, [this](int index) {
        // Only a stale tab is reread, and only when the window is showing; while hidden,
        // openCharts or showTab handles reading.
        if (index >= 0 && stale_[index] && isVisible())
            read(Tab(index));
    });
    // Date edits fire while resetPeriod runs before the window is shown; the isVisible check skips
    // those.
    connect(fromDate, &QDateEdit::dateChanged, this, [this] {
        if (isVisible())
            refresh();
    });
    connect(toDate, &QDateEdit::dateChanged, this, [this] {
        if (isVisible())
            refresh();
    });
    connect(kindButtons, &QButtonGroup::idClicked, this, [this] { refresh(); });
    // Figures hold both amounts and hours, so changing the measure redraws without reading again.
    connect(measureBox, &QComboBox::currentIndexChanged, this, [this] { drawOutput(); });
    // activated fires on a user's pick only, so the setCurrentIndex calls in fillWorkers and
    // chooseWorker do not trigger a read.
    connect(workerBox, &QComboBox::activated, this, [this] { read(Tab::WorkerMonth); });
    connect(saveButton, &QPushButton::clicked, this, &ChartsWindow::saveChart);
    connect(printButton, &QPushButton::clicked, this, &ChartsWindow::printChart);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
}

ChartsWindow::~ChartsWindow() = default;

// The view's current chart; newChart swaps it, so a pointer kept from before a redraw is deleted
// later.
QChart* ChartsWindow::chart(Tab tab) const { return views_[int(tab)]->chart(); }

// Each drawing starts from a new chart: a chart whose axes are taken away and added again
// keeps painting the labels of the old ones.
QChart* ChartsWindow::newChart(Tab tab, const QString& title)
{
    auto* chart = new QChart;
    // Axis numbers follow the locale, with a decimal comma like the money texts.
    chart->setLocalizeNumbers(true);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setTitle(title);
    QChart* old = views_[int(tab)]->chart();
    // The new chart is installed first; only then is the old one scheduled for deletion, at the
    // next event loop pass.
    views_[int(tab)]->setChart(chart);
    old->deleteLater();
    return chart;
}

void ChartsWindow::openCharts()
{
    // Signals are blocked in resetPeriod, so this refresh is the only read; it happens before exec
    // shows the window.
    resetPeriod(QDate::currentDate());
    refresh();
    exec();
}

void ChartsWindow::resetPeriod(const QDate& today)
{
    // Keeps the date edits from emitting dateChanged while both dates are being changed.
    const QSignalBlocker fromQuiet(fromDate), toQuiet(toDate);
    choosePreviousMonth(fromDate, toDate, today);
}

void ChartsWindow::applyRole(Role role)
{
    role_ = role;
    // Foremen and Warehouse see only the output and rejects tabs; every other role sees all four.
    const bool production = role == Role::Foremen || role == Role::Warehouse;
    chartTabs->setTabVisible(int(Tab::Pay), !production);
    chartTabs->setTabVisible(int(Tab::WorkerMonth), !production);
    // A hidden tab cannot stay current, so the current tab falls back to the output chart.
    if (production && !mayShow(Tab(chartTabs->currentIndex())))
        chartTabs->setCurrentIndex(int(Tab::Output));
    if (role == Role::Warehouse) {
        // Warehouse users are fixed to the kind with id 1 and cannot change it.
        setKind(1);
        kindBox->setEnabled(false);
    }
}

bool ChartsWindow::mayShow(Tab tab) const
{
    // Checks the same roles that applyRole uses to hide tabs, so read refuses to fill a tab the
    // role cannot see.
    return tab == Tab::Output || tab == Tab::Rejects || (role_ != Role::Foremen && role_ != Role::Warehouse);
}

int ChartsWindow::kind() const { return kindButtons->checkedId(); }

// Expects a button with this id in kindButtons.
void ChartsWindow::setKind(int kind) { kindButtons->button(kind)->setChecked(true); }

// The month the pay tabs show is the one containing the period's start date, whatever the end
// date.
TimesheetMonth ChartsWindow::payMonth() const { return TimesheetMonth::of(fromDate->date()); }

bool ChartsWindow::concerns(const ChangeNotice& n) const
{
    // A month notice alone never affects these charts.
    if (n.kind == DataKind::Month)
        return false;
    // The pay charts read the month's timesheet, the output its period and the one before.
    if (mayShow(Tab::Pay) && n.touchesTimesheetOf(payMonth().first()))
        return true;
    if (n.kind == DataKind::Timesheet)
        return false;
    // A notice without days might touch any day, so it counts.
    if (n.days.isEmpty())
        return true;
    // Starts at the previous period because the dashed line and the output chart's y range use it:
    // for March, a change on 15 February counts too.
    const QDate from = ChartsStore::previousPeriod(fromDate->date(), toDate->date()).first;
    return std::any_of(n.days.begin(), n.days.end(),
                       [&](const QDate& d) { return d >= from && d < toDate->date(); });
}

void ChartsWindow::refresh()
{
    // The reread covers whatever the notice announced, so its line is hidden.
    changedLine->hide();
    // All tabs go stale, but only the current one is read now; the others are read when shown.
    stale_.fill(true);
    read(Tab(chartTabs->currentIndex()));
}

void ChartsWindow::showTab(Tab tab)
{
    // A change of index reads a stale tab through currentChanged; the check below covers an
    // unchanged index and a hidden window, and finds the tab already fresh after that signal.
    chartTabs->setCurrentIndex(int(tab));
    if (stale_[int(tab)])
        read(tab);
}

void ChartsWindow::read(Tab tab)
{
    if (!mayShow(tab))
        return;
    BusyCursor busy;
    runAction(dm_.db, [&] {
        // Every read goes through the reading database that dm_.reading supplies.
        store_.setDatabase(dm_.reading.forReading());
        const QDate from = fromDate->date(), to = toDate->date();
        const ProductKind productKind = ProductKind(kind());
        switch (tab) {
        case Tab::Output: {
            output = store_.output(from, to, productKind);
            const auto [before, beforeEnd] = ChartsStore::previousPeriod(from, to);
            // The previous period feeds the dashed line and the y range in drawOutput.
            previousOutput = store_.output(before, beforeEnd, productKind);
            drawOutput();
            break;
        }
        case Tab::Rejects:
            rejects = store_.rejects(from, to, productKind);
            drawRejects();
            break;
        case Tab::Pay:
            pay = store_.pay(payMonth());
            drawPay();
            fillWorkers();
            // The worker list depends on the pay figures, so the worker's month is read again the
            // next time it is shown.
            stale_[int(Tab::WorkerMonth)] = true;
            break;
        case Tab::WorkerMonth:
            // The workers of the month; the pay chart is drawn when it is shown.
            if (stale_[int(Tab::Pay)]) {
                pay = store_.pay(payMonth());
                fillWorkers();
            }
            // An empty worker list leaves the index at -1, and the empty figures then show the
            // no-data title.
            workerMonth = workerBox->currentIndex() < 0
                              ? WorkerMonthFigures{}
                              : store_.workerMonth(payMonth(), workerIds_[workerBox->currentIndex()]);
            drawWorkerMonth();
            break;
        }
        // Cleared only once the tab's figures are read and drawn.
        stale_[int(tab)] = false;
    });
}

void ChartsWindow::fillWorkers()
{
    // Worker ids must follow the box order, because workerIds_[i] is the id for the item i.
    const int chosen = workerBox->currentIndex() < 0 ? 0 : workerIds_.value(workerBox->currentIndex());
    QVector<WorkerPay> byName = pay.workers;
    // Sorted by name, with the id as a tie-break, so namesakes keep a fixed order across refills.
    std::sort(byName.begin(), byName.end(), [](const WorkerPay& a, const WorkerPay& b) {
        return std::tie(a.name, a.workerId) < std::tie(b.name, b.workerId);
    });
    // Blocks the box's signals while it is cleared and refilled.
    const QSignalBlocker quiet(workerBox);
    workerBox->clear();
    workerIds_.clear();
    for (const WorkerPay& w : byName) {
        workerBox->addItem(w.name);
        workerIds_.push_back(w.workerId);
    }
    // A worker missing from the new month gets -1 from indexOf, which becomes 0, the first name.
    workerBox->setCurrentIndex(std::max<int>(0, int(workerIds_.indexOf(chosen))));
    if (workerIds_.isEmpty())
        workerBox->setCurrentIndex(-1);
}

// Returns false when the worker is not in the month's general timesheet; otherwise selects the
// worker and reads their month.
bool ChartsWindow::chooseWorker(int workerId)
{
    const int index = int(workerIds_.indexOf(workerId));
    if (index < 0)
        return false;
    workerBox->setCurrentIndex(index);
    read(Tab::WorkerMonth);
    return true;
}

// The days of the period on the x axis: a day a bar, labelled by its number (with the month when
// the period spans months); a long period labels its months instead.
void ChartsWindow::drawOutput()
{
    // Every read of the dates comes from the edits, which therefore must still hold the period
    // that output was read for.
    const QDate from = fromDate->date(), to = toDate->date();
    if (output.isEmpty()) {
        newChart(Tab::Output, noDataTitle());
        return;
    }
    QChart* c = newChart(Tab::Output, QStringLiteral("Выработка с %1 по %2: %3, %4 ч.")
                      .arg(dateText(from), dateText(to), moneyText(output.amount))
                      .arg(output.hours));
    // Index 1 of measureBox is "Часы".
    const bool hours = measureBox->currentIndex() == 1;
    const int count = int(from.daysTo(to));
    const auto valueOf = [hours](const DayOutput& d, int shift) {
        return hours ? double(d.hours[shift]) : roubles(d.amount[shift]);
    };

    auto* bars = new QStackedBarSeries;
    std::array<QBarSet*, 4> sets{};
    for (int shift = 0; shift < 4; ++shift) {
        sets[shift] = new QBarSet(kShiftNames[shift]);
        paint(sets[shift], kShiftLooks[shift]);
    }
    // Places each day with entries at its offset from `from`; days outside [from, to) are dropped,
    // and days missing from the figures stay null.
    QVector<const DayOutput*> byIndex(count, nullptr);
    for (const DayOutput& d : output.days)
        if (const qint64 i = from.daysTo(d.day); i >= 0 && i < count)
            byIndex[i] = &d;
    // Each set receives exactly count values, zero on days without entries, so bar i lines up with
    // axis day i.
    for (int i = 0; i < count; ++i)
        for (int shift = 0; shift < 4; ++shift)
            sets[shift]->append(byIndex[i] ? valueOf(*byIndex[i], shift) : 0.0);
    for (int shift = 0; shift < 4; ++shift) {
        // The lambda copies byIndex, whose pointers refer to output.days as it was when this chart
        // was drawn.
        connect(sets[shift], &QBarSet::hovered, this, [this, from, shift, byIndex](bool on, int index) {
            if (!on) {
                QToolTip::hideText();
                return;
            }
            const QDate day = from.addDays(index);
            QString text = dateText(day) + (isDayOff(day) ? QStringLiteral(" (выходной)") : QString());
            // value() yields null past the end, so a day without entries shows only its date.
            if (const DayOutput* d = byIndex.value(index))
                text += QStringLiteral("\n%1: %2, %3 ч.\nЗа день: %4, %5 ч.")
                            .arg(kShiftNames[shift], moneyText(d->amount[shift]))
                            .arg(d->hours[shift])
                            .arg(moneyText(d->totalAmount()))
                            .arg(d->totalHours());
            showTip(text);
        });
        bars->append(sets[shift]);
    }

    QCategoryAxis* x = dayAxis(from, to);
    auto* y = valueAxis(hours ? QStringLiteral("Часы, ч.") : QStringLiteral("Сумма, р."));
    c->addAxis(x, Qt::AlignBottom);
    c->addAxis(y, Qt::AlignLeft);
    const auto [before, beforeEnd] = ChartsStore::previousPeriod(from, to);
    // Starts at 1 so a period of zeros still has a range; it is the largest day total over both
    // periods, so the dashed line fits too.
    double top = 1;
    for (const OutputFigures* figures : {&output, &previousOutput})
        for (const DayOutput& d : figures->days)
            top = std::max(top, hours ? double(d.totalHours()) : roubles(d.totalAmount()));
    // Adds 5% headroom above the tallest bar before applyNiceNumbers rounds the range.
    y->setRange(0, top * 1.05);
    y->applyNiceNumbers();

    // Days off: a grey band behind their bars, drawn first.
    auto* dayOffTops = new QLineSeries;
    // Runs after applyNiceNumbers, so each band reaches the axis top; each day off adds a
    // rectangle from 0 up to the top and back, and between rectangles the line runs along 0.
    for (int i = 0; i < count; ++i)
        if (isDayOff(from.addDays(i)))
            dayOffTops->append({QPointF(i - 0.5, 0), QPointF(i - 0.5, y->max()), QPointF(i + 0.5, y->max()),
                                QPointF(i + 0.5, 0)});
    if (dayOffTops->count() > 0) {
        auto* daysOff = new QAreaSeries(dayOffTops);
        daysOff->setName(QStringLiteral("Выходной"));
        daysOff->setBrush(QColor(0xe4, 0xe4, 0xe4));
        daysOff->setPen(Qt::NoPen);
        attach(c, daysOff, x, y);
    } else {
        // Without days off no area series takes the line, so it is deleted here.
        delete dayOffTops;
    }
    // Added after the day-off area, so the bars are painted on top of the bands.
    attach(c, bars, x, y);

    // The period before as a line of its days' totals, day by day from the start.
    auto* previous = new QLineSeries;
    previous->setName(QStringLiteral("С %1 по %2").arg(dateText(before), dateText(beforeEnd)));
    previous->setPen(QPen(Qt::black, 2, Qt::DashLine));
    // Previous day i is placed over current day i, and the line stops at the shorter period: March
    // against a 28-day February gives 28 points.
    QVector<double> previousDays(std::min<qint64>(count, before.daysTo(beforeEnd)), 0.0);
    for (const DayOutput& d : previousOutput.days)
        if (const qint64 i = before.daysTo(d.day); i >= 0 && i < previousDays.size())
            previousDays[i] = hours ? double(d.totalHours()) : roubles(d.totalAmount());
    for (int i = 0; i < previousDays.size(); ++i)
        previous->append(double(i), previousDays[i]);
    // Points show only up to 62 days; on longer periods they would run together.
    previous->setPointsVisible(count <= 62);
    attach(c, previous, x, y);

}

void ChartsWindow::drawRejects()
{
    if (rejects.isEmpty()) {
        newChart(Tab::Rejects, noDataTitle());
        return;
    }
    // Counts every listed product, including the combined remaining line.
    qint64 quantity = 0, rejected = 0;
    for (const ProductRejects& p : rejects.products) {
        quantity += p.quantity;
        rejected += p.rejects;
    }
    QChart* c = newChart(Tab::Rejects, QStringLiteral("Брак по изделиям с %1 по %2: %3 из %4 шт.")
                      .arg(dateText(fromDate->date()), dateText(toDate->date()))
                      .arg(rejected)
                      .arg(quantity));
    // The largest share at the top: a horizontal chart lists its categories from the bottom.
    auto* set = new QBarSet(QStringLiteral("Доля брака, %"));
    paint(set, kShiftLooks[1]);
    set->setLabelColor(Qt::black);
    QStringList labels;
    // Reversed because a horizontal chart lists its first category at the bottom.
    const QVector<ProductRejects> shown(rejects.products.rbegin(), rejects.products.rend());
    for (const ProductRejects& p : shown) {
        QString label = p.product.isEmpty() ? QStringLiteral("(без марки)") : p.product;
        // A label the axis has no room for is not drawn at all: a long mark is cut (the tooltip
        // has it whole).
        if (label.size() > kMarkShown)
            label = label.left(kMarkShown - 1) + QChar(0x2026);
        // The category axis needs distinct names; trailing spaces keep them distinct while they
        // look the same.
        while (labels.contains(label))  // the same mark in two groups
            label += QLatin1Char(' ');
        labels << label;
        set->append(p.percent());
    }
    connect(set, &QBarSet::hovered, this, [shown](bool on, int index) {
        if (!on || index < 0 || index >= shown.size()) {
            QToolTip::hideText();
            return;
        }
        const ProductRejects& p = shown[index];
        // The mark with its group in parentheses when there is one, and the share to two decimals
        // in the locale's format.
        showTip(QStringLiteral("%1%2\nБрак: %3 из %4 шт. (%5 %)")
                    .arg(p.product, p.group.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(p.group))
                    .arg(p.rejects)
                    .arg(p.quantity)
                    .arg(QLocale().toString(p.percent(), 'f', 2)));
    });
    auto* bars = new QHorizontalBarSeries;
    bars->append(set);
    bars->setLabelsVisible(true);
    bars->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    bars->setLabelsFormat(QStringLiteral("@value %"));
    // The bar labels show at most three significant digits.
    bars->setLabelsPrecision(3);
    auto* y = new QBarCategoryAxis;
    y->append(labels);
    y->setTruncateLabels(false);
    // The axis leaves out a label that touches the one above it: 21 rows get a smaller font.
    QFont font = y->labelsFont();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    y->setLabelsFont(font);
    auto* x = valueAxis(QStringLiteral("Доля брака в количестве, %"));
    x->setLabelFormat(QStringLiteral("%.1f"));
    c->addAxis(y, Qt::AlignLeft);
    c->addAxis(x, Qt::AlignBottom);
    attach(c, bars, x, y);
    x->setMin(0);
    // The first product has the largest share; 15% of room lets the outside labels fit, and the
    // axis reaches at least 1%.
    x->setMax(std::max(1.0, rejects.products.first().percent() * 1.15));
    x->applyNiceNumbers();
    // A single set needs no legend.
    c->legend()->hide();
}

void ChartsWindow::drawPay()
{
    if (pay.isEmpty()) {
        newChart(Tab::Pay, noDataTitle());
        return;
    }
    QChart* c = newChart(Tab::Pay, QStringLiteral("Итого рабочих за %1 (общий табель); щелчок по столбцу открывает листок")
                      .arg(payMonth().heading()));
    auto* set = new QBarSet(QStringLiteral("Итого, р."));
    paint(set, kShiftLooks[1]);
    QStringList labels;
    for (const WorkerPay& w : pay.workers) {
        QString label = w.name;
        // Namesakes get their worker id appended, because the category axis needs distinct names.
        if (labels.contains(label))
            label += QStringLiteral(" (%1)").arg(w.workerId);
        labels << label;
        set->append(roubles(w.total));
    }
    const QVector<WorkerPay> workers = pay.workers;
    connect(set, &QBarSet::hovered, this, [workers](bool on, int index) {
        if (!on || index < 0 || index >= workers.size()) {
            QToolTip::hideText();
            return;
        }
        showTip(QStringLiteral("%1\nИтого: %2").arg(workers[index].name, moneyText(workers[index].total)));
    });
    // The clicked index is the bar's position, which matches pay.workers, the order openStatement
    // looks up.
    connect(set, &QBarSet::clicked, this, &ChartsWindow::openStatement);
    auto* bars = new QBarSeries;
    bars->append(set);
    bars->setBarWidth(0.8);
    auto* x = new QBarCategoryAxis;
    x->append(labels);
    x->setLabelsAngle(-90);
    // Hundreds of names cannot be read under the bars: the tooltip names the worker.
    x->setLabelsVisible(workers.size() <= 60);
    x->setTruncateLabels(false);
    x->setTitleText(QStringLiteral("Рабочие (%1)").arg(workers.size()));
    auto* y = valueAxis(QStringLiteral("Итого, р."));
    c->addAxis(x, Qt::AlignBottom);
    c->addAxis(y, Qt::AlignLeft);
    attach(c, bars, x, y);
    // The level lines span the same number of categories as the bars.
    const int count = int(workers.size());
    attach(c, levelLine(QStringLiteral("Медиана: %1").arg(moneyText(pay.median)), roubles(pay.median), count,
                        Qt::black, Qt::SolidLine),
           x, y);
    attach(c, levelLine(QStringLiteral("Среднее: %1").arg(moneyText(pay.average)), roubles(pay.average), count,
                        kShiftLooks[3].colour, Qt::DashLine),
           x, y);
    // Workers are sorted largest first, so last is the smallest total; the axis goes below 0 only
    // when a total is negative, and its top is at least 1.
    y->setRange(std::min(0.0, roubles(workers.last().total)), std::max(1.0, roubles(workers.first().total)) * 1.05);
    y->applyNiceNumbers();
    // The bars' own marker says nothing the axis does not.
    c->legend()->markers(bars).first()->setVisible(false);
}

void ChartsWindow::drawWorkerMonth()
{
    if (workerMonth.isEmpty()) {
        newChart(Tab::WorkerMonth, noDataTitle());
        return;
    }
    const TimesheetMonth month = payMonth();
    QChart* c = newChart(Tab::WorkerMonth, QStringLiteral("%1, %2: сделка %3, работы %4, итого %5")
                      .arg(workerBox->currentText(), month.heading(), moneyText(workerMonth.pieceWork),
                           moneyText(workerMonth.works), moneyText(workerMonth.total())));
    auto* piece = new QBarSet(QStringLiteral("Сделка"));
    auto* works = new QBarSet(QStringLiteral("Хоз. работы и ср. сдельная"));
    paint(piece, kShiftLooks[0]);
    paint(works, kShiftLooks[3]);
    // A default WorkerDay for each day of the month, so days without entries draw as zero bars.
    QVector<WorkerDay> byDay(month.days());
    for (const WorkerDay& d : workerMonth.days)
        if (d.day.day() <= month.days())
            byDay[d.day.day() - 1] = d;
    for (int i = 0; i < month.days(); ++i) {
        piece->append(roubles(byDay[i].pieceWork));
        works->append(roubles(byDay[i].works));
    }
    for (QBarSet* set : {piece, works})
        connect(set, &QBarSet::hovered, this, [byDay, month](bool on, int index) {
            if (!on || index < 0 || index >= byDay.size()) {
                QToolTip::hideText();
                return;
            }
            const WorkerDay& d = byDay[index];
            showTip(QStringLiteral("%1\nСделка: %2\nРаботы: %3")
                        .arg(dateText(month.first().addDays(index)), moneyText(d.pieceWork), moneyText(d.works)));
        });
    auto* bars = new QStackedBarSeries;
    bars->append(piece);
    bars->append(works);
    // From the 1st to the 1st of the next month, which takes the one-month branch of dayAxis:
    // labels 1 to the month's last day.
    QCategoryAxis* x = dayAxis(month.first(), month.first().addMonths(1));
    auto* y = valueAxis(QStringLiteral("Сумма, р."));
    c->addAxis(x, Qt::AlignBottom);
    c->addAxis(y, Qt::AlignLeft);
    attach(c, bars, x, y);
    // No range is set here, so applyNiceNumbers rounds the range the attached bars produce.
    y->applyNiceNumbers();
}

void ChartsWindow::openStatement(int index)
{
    // Ignores an index outside the list of bars drawn.
    if (index < 0 || index >= pay.workers.size())
        return;
    const int workerId = pay.workers[index].workerId;
    runAction(dm_.db, [&] {
        // Builds the statements of the month for this single worker and previews the first one, if
        // there is one.
        PayStatements statements(dm_.reading.forReading(), payMonth().first(), workerId);
        if (statements.workerCount() > 0)
            statements.statementOf(0).preview(this);
    });
}

namespace {

// The chart drawn to fit `target` on `painter`, at the view's proportions.
void renderInto(QChartView* view, QPainter& painter, const QRect& target)
{
    // Fits the view's shape into the target: a 800×400 view in a 1000×1000 target becomes 1000×500
    // at the target's top-left.
    const QSize size = view->size().scaled(target.size(), Qt::KeepAspectRatio);
    view->render(&painter, QRectF(target.topLeft(), size));
}

} // namespace

bool ChartsWindow::savePng(const QString& path)
{
    // Indexed by tab, as views_ was built in the tab order.
    QChartView* shown = views_[chartTabs->currentIndex()];
    // Grabs the on-screen pixels, so the image has the size of the view on screen.
    const QImage image = shown->grab().toImage();
    // writeWhole passes the lambda the path to write; the lambda returns whether saving succeeded.
    return writeWhole(path, [&](const QString& part) { return image.save(part, "PNG"); });
}

bool ChartsWindow::savePdf(const QString& path)
{
    QChartView* shown = views_[chartTabs->currentIndex()];
    return writeWhole(path, [&](const QString& part) {
        QPdfWriter pdf(part);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageOrientation(QPageLayout::Landscape);
        pdf.setTitle(chartTabs->tabText(chartTabs->currentIndex()));
        pdf.setCreator(QStringLiteral("Табель"));
        QPainter painter;
        if (!painter.begin(&pdf))
            return false;
        // The whole A4 landscape page, in the writer's device pixels.
        renderInto(shown, painter, QRect(QPoint(), QSize(pdf.width(), pdf.height())));
        // The result of end() becomes the result of the write.
        return painter.end();
    });
}

void ChartsWindow::saveChart()
{
    const QString name = chartTabs->tabText(chartTabs->currentIndex());
    QString filter;
    QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Сохранить график"),
                                                ExcelBook::exportFolder() + u'/' + name + QStringLiteral(".png"),
                                                QStringLiteral("Рисунок PNG (*.png);;Документ PDF (*.pdf)"), &filter);
    if (path.isEmpty())
        return;
    // An explicit .pdf wins; with no known extension the chosen filter decides: "report" with the
    // PDF filter becomes PDF, but "report.png" stays PNG.
    const bool pdf = path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive) ||
                     (!path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive) && filter.contains(QStringLiteral("pdf")));
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive) && !path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive))
        path += pdf ? QStringLiteral(".pdf") : QStringLiteral(".png");
    if (!(pdf ? savePdf(path) : savePng(path)))
        showStandardError(QStringLiteral("Не удалось записать файл %1").arg(path));
}

void ChartsWindow::printChart()
{
    // Printing at the printer's own resolution, so the chart is not scaled up from screen pixels.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QPainter painter;
    if (!painter.begin(&printer))
        return;
    // Shifted to the origin because painting on a printer starts at the top-left of the printable
    // area.
    renderInto(views_[chartTabs->currentIndex()], painter, printer.pageLayout().paintRectPixels(printer.resolution()).translated(
                   -printer.pageLayout().paintRectPixels(printer.resolution()).topLeft()));
    painter.end();
}
