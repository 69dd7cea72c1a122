// The charts window: each chart from the period chosen to the painted chart, for a month (and a
// year for the charts of a period), against the statements it reads alone.
#include "bench_data.h"
#include "bench_support.h"
#include "charts_window.h"
#include "data_module.h"
#include "timesheet_store.h"
#include "windows.h"

#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QTabWidget>

namespace bench {

namespace {

using Tab = ChartsWindow::Tab;

struct Chart {
    Tab tab;
    QString name;
    bool periodic;  // read over any period (else over the month of its start)
};

// Only Output and Rejects are periodic, so the suite runs six measures: four over a month and two
// over a year.
const Chart kCharts[] = {{Tab::Output, QStringLiteral("output by day and shift"), true},
                         {Tab::Rejects, QStringLiteral("rejects by product"), true},
                         {Tab::Pay, QStringLiteral("pay of the workers"), false},
                         {Tab::WorkerMonth, QStringLiteral("a worker's month"), false}};

// The statements a chart reads, as the reference reads them.
int readStatements(Database& db, const Chart& chart, const QDate& from, const QDate& to, int workerId)
{
    // "next" is the exclusive end: the suite passes the first day of the following month.
    const Params period{{QStringLiteral("first"), from}, {QStringLiteral("next"), to}};
    // Pay and WorkerMonth use the month of the start date, since they are never run over a year.
    const TimesheetMonth month = TimesheetMonth::of(from);
    const auto general = [&] {
        Dataset timesheet(db, QStringLiteral("general"), TimesheetStore::statement(TimesheetMode::General));
        timesheet.setNumericalPrecisionPolicy(QSql::HighPrecision);
        TimesheetStore::setMonth(timesheet, TimesheetMode::General, month);
        return fetchAll(db, timesheet);
    };
    switch (chart.tab) {
    case Tab::Output: {
        // Output reads the output statement a second time, over the period previousPeriod()
        // returns, and the row counts are added.
        const auto [before, beforeEnd] = ChartsStore::previousPeriod(from, to);
        return fetchAll(db, ChartsStore::outputStatement(ProductKind::All), period, QSql::HighPrecision) +
               fetchAll(db, ChartsStore::outputStatement(ProductKind::All),
                        {{QStringLiteral("first"), before}, {QStringLiteral("next"), beforeEnd}}, QSql::HighPrecision);
    }
    case Tab::Rejects: return fetchAll(db, ChartsStore::rejectsStatement(ProductKind::All), period);
    case Tab::Pay: return general();
    case Tab::WorkerMonth:
        return general() + fetchAll(db, ChartsStore::workerMonthStatement(),
                                    {{QStringLiteral("first"), month.first()},
                                     {QStringLiteral("next"), month.next()},
                                     {QStringLiteral("worker"), workerId}},
                                    QSql::HighPrecision);
    }
    // Reached only for a tab missing from the switch; it counts zero rows.
    return 0;
}

void measureChart(Context& c, const Chart& chart, const QString& periodName, const QDate& from, const QDate& to,
                  const QString& target, int runs)
{
    ChartsWindow& w = c.windows().charts();
    Measure m;
    m.group = QStringLiteral("charts");
    m.name = QStringLiteral("%1, %2, to the painted chart, target %3").arg(chart.name, periodName, target);
    m.limit = QStringLiteral("its statements alone");
    m.runs = runs;
    int workerId = 0;
    // The lambdas capture the locals by reference, which holds because the runner runs them before
    // this function returns; workerId is set here and then read by the reference.
    m.setup = [&] {
        w.hide();
        // The blockers stop the date edits from signalling while both dates change, so the chart
        // is read once, by show and the later refresh.
        const QSignalBlocker fromQuiet(w.fromDate), toQuiet(w.toDate);
        w.fromDate->setDate(from);
        w.toDate->setDate(to);
        w.setKind(0);
        w.show();
        w.showTab(chart.tab);
        if (chart.tab == Tab::WorkerMonth && !w.pay.workers.isEmpty()) {
            workerId = w.pay.workers.first().workerId;
            w.chooseWorker(workerId);
        }
        // The row count comes from the same statements the reference times.
        m.rows = readStatements(c.dm().db, chart, from, to, workerId);
    };
    // A chart showing the no-data title fails the check, so an empty database is not timed.
    m.check = [&]() -> QString {
        return w.chart(chart.tab)->title() == ChartsWindow::noDataTitle() ? QStringLiteral("the chart has no data")
                                                                          : QString();
    };
    m.program = [&](int) {
        // The watch is set on the viewport before refresh(), so the paint that follows is not
        // missed; the clock stops after that paint.
        PaintWatch painted(w.view(chart.tab)->viewport());
        w.refresh();
        painted.wait();
        stopClock();
    };
    m.reference = [&](int) { readStatements(c.dm().db, chart, from, to, workerId); };
    m.teardown = [&] { w.hide(); };
    c.runner.run(m);
}

} // namespace

void chartsSuite(Context& c)
{
    const QDate month = data::fullMonth();
    for (const Chart& chart : kCharts) {
        measureChart(c, chart, QStringLiteral("a month"), month, month.addMonths(1), QStringLiteral("300 ms"), 9);
        // The year run starts 11 months before the full month and ends at the start of the month
        // after it, so it covers twelve months.
        if (chart.periodic)
            measureChart(c, chart, QStringLiteral("a year"), month.addMonths(-11), month.addMonths(1),
                         QStringLiteral("2 s"), 3);
    }
}

} // namespace bench
