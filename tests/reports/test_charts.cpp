// The charts window on the demo plant: each chart's bars are the figures the timesheets and the
// reports print for the month; a period without data says so; the roles see the charts of
// their reports; a chart is saved as PNG and PDF.
#include "charts_window.h"
#include "demo_plant.h"
#include "live_view.h"
#include "pdf_text.h"
#include "production_reports.h"
#include "program_fixture.h"
#include "timesheet_store.h"

#include <QAbstractBarSeries>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QImage>
#include <QLineSeries>
#include <QTabWidget>
#include <QTemporaryDir>

namespace {

using Tab = ChartsWindow::Tab;

// Helpers find a chart's first bar series, a bar set by its label, the categories of the first
// category axis on one orientation, and a level line by the start of its name; each returns null,
// empty or nullopt when nothing matches, so a missing part fails a check instead of crashing.
// TestCharts builds a fresh fixture and ChartsWindow on its data module for every test, loads the
// demo plant, and sets the period through openFor. Each test then reads the same figures another
// way (raw SQL, a timesheet Dataset, a production report or the timesheet footer) and compares
// them with the window's figures and chart series. Tabs are read only after showTab or chart(),
// and a chart is fetched again after each measure or period change.
QAbstractBarSeries* barsOf(QChart* chart)
{
    for (QAbstractSeries* s : chart->series())
        if (auto* bars = qobject_cast<QAbstractBarSeries*>(s))
            return bars;
    return nullptr;
}

// The first set whose label matches exactly wins, and null comes back both when the chart has no
// bar series and when no set has that label.
QBarSet* barSet(QChart* chart, const QString& label)
{
    QAbstractBarSeries* bars = barsOf(chart);
    // An empty list stands in for a chart without bar series, so the loop simply ends with null.
    for (QBarSet* set : bars ? bars->barSets() : QList<QBarSet*>{})
        if (set->label() == label)
            return set;
    return nullptr;
}

// Only a QBarCategoryAxis counts; a chart with value axes alone gives an empty list, and a label
// check then fails on its size.
QStringList categoriesOf(QChart* chart, Qt::Orientation orientation)
{
    for (QAbstractAxis* axis : chart->axes(orientation))
        if (auto* categories = qobject_cast<QBarCategoryAxis*>(axis))
            return categories->categories();
    return {};
}

// A chart's one bar set of that label and the categories on the axis of `orientation`.
std::pair<QBarSet*, QStringList> labelledBars(QChart* chart, const QString& label, Qt::Orientation orientation)
{
    return {barSet(chart, label), categoriesOf(chart, orientation)};
}

// A level line's value by the start of its name ("Медиана").
std::optional<double> levelOf(QChart* chart, const QString& name)
{
    for (QAbstractSeries* s : chart->series())
        if (auto* line = qobject_cast<QLineSeries*>(s); line && line->name().startsWith(name))
            return line->at(0).y();
    return std::nullopt;
}

// Text that does not parse falls back to a default-constructed Decimal4 instead of failing the
// test here.
double roublesOf(const QString& text) { return Decimal4::fromText(text).value_or(Decimal4()).toDouble(); }

} // namespace

// init and cleanup run around every test slot, so no window, period or loaded data carries over
// from one test to the next.
class TestCharts : public FixtureTest {
    Q_OBJECT

private:
    // The window holds a reference to the fixture's data module, so it lives in a unique_ptr that
    // cleanup can destroy before the fixture goes.
    std::unique_ptr<ChartsWindow> window;
    // The month under test, set by each test that needs it and used for both the period and the
    // expected figures.
    TimesheetMonth month;

    // Tests pass the first day of the following month as `to`, the same exclusive end that the SQL
    // checks write as `< :n`.
    void openFor(const QDate& from, const QDate& to)
    {
        window->fromDate->setDate(from);
        window->toDate->setDate(to);
        // The figures are read on refresh, after both dates are in place, so a half-set period is
        // never read.
        window->refresh();
    }

private slots:
    void init()
    {
        makeFixture();
        window = std::make_unique<ChartsWindow>(*dm);
        // A fixed size gives every test the same chart dimensions, which also fixes where long
        // axis labels get cut.
        window->resize(1000, 600);
    }
    void cleanup()
    {
        // The window goes first because it was built on *dm, which dropFixture tears down.
        window.reset();
        dropFixture();
    }

    // The output of each day and shift: its hours are the by-shift timesheet's columns, its
    // amount over the month the piece-work timesheet's "Сделка".
    void outputIsTheTimesheets()
    {
        loadDemoPlant(*tdb);
        month = TimesheetMonth::of(demoMonths(*tdb).first());
        // From the month's first day up to, but not including, the first day of the next month.
        openFor(month.first(), month.next());
        // Index 1 is the measure whose bars are checked against timesheet hours below; index 0 is
        // the one checked against roubles.
        window->measureBox->setCurrentIndex(1);
        QChart* chart = window->chart(Tab::Output);  // drawn anew on every change
        for (int shift = 1; shift <= 3; ++shift) {
            QBarSet* bars = barSet(chart, QStringLiteral("%1 смена").arg(shift));
            QVERIFY(bars);
            QCOMPARE(bars->count(), month.days());
            for (int day = 1; day <= month.days(); ++day) {
                // Day N is column dN; coalesce makes a day with no rows for that shift compare as
                // 0 rather than null.
                const int printed = tdb->count(
                    QStringLiteral("select coalesce(sum(d%1),0) from accounts_dep.h_tabel where year=:y and month=:m "
                                   "and smena=:s and i_type=0")
                        .arg(day),
                    {{QStringLiteral("y"), month.year}, {QStringLiteral("m"), month.month}, {QStringLiteral("s"), shift}});
                QCOMPARE(bars->at(day - 1), double(printed));
            }
        }
        // The overtime set must exist, since a null here would crash, and the demo month must have
        // some overtime.
        QVERIFY(barSet(chart, QStringLiteral("Сверхурочные"))->sum() > 0);

        const QString pieceWork = TimesheetStore(dm->db).footer(month).pieceWork;
        QVERIFY(!pieceWork.isEmpty());
        // Rounded to two places, the window's amount must match the footer's text character for
        // character.
        QCOMPARE(window->output.amount.toString(2), pieceWork);
        // The title prints the amount with a decimal comma, e.g. footer "1234.50" must appear as
        // "1234,50 р.".
        QVERIFY(chart->title().contains(QString(pieceWork).replace(u'.', u',') + QStringLiteral(" р.")));
        window->measureBox->setCurrentIndex(0);
        chart = window->chart(Tab::Output);
        // With a 31-day month the allowed gap is 0.005 × 31 × 4 = 0.62 roubles.
        double bars = 0;
        for (QBarSet* set : barsOf(chart)->barSets())
            bars += set->sum();
        // Each day and shift rounded to kopecks apart.
        QVERIFY(qAbs(bars - roublesOf(pieceWork)) <= 0.005 * month.days() * 4);

        // In the month after, this month's days are the line, day by day.
        window->measureBox->setCurrentIndex(1);
        // Switching the measure redraws the chart, so the pointer from before the switch is not
        // reused.
        chart = window->chart(Tab::Output);
        // Index 0 is day 1; each day's value is the sum over every bar set, so overtime is
        // included.
        QVector<double> days(month.days());
        for (QBarSet* set : barsOf(chart)->barSets())
            for (int i = 0; i < month.days(); ++i)
                days[i] += set->at(i);
        // Opening the following month, which must draw this month as a comparison line.
        openFor(month.next(), month.next().addMonths(1));
        chart = window->chart(Tab::Output);
        QLineSeries* line = nullptr;
        // The line is found by its period name in dd.MM.yyyy form, the end being the exclusive
        // first day of the next month.
        for (QAbstractSeries* s : chart->series())
            if (s->name() == QStringLiteral("С %1 по %2").arg(month.first().toString(QStringLiteral("dd.MM.yyyy")),
                                                             month.next().toString(QStringLiteral("dd.MM.yyyy"))))
                line = qobject_cast<QLineSeries*>(s);
        QVERIFY(line);
        // Only days both months have are compared, e.g. a 31-day January followed by February
        // gives 28 points.
        const int compared = std::min(month.days(), month.next().daysInMonth());
        QCOMPARE(line->count(), compared);
        // Points use the zero-based day index as x and the day's total from the earlier month as
        // y.
        for (int i = 0; i < compared; ++i)
            QCOMPARE(line->at(i), QPointF(i, days[i]));
    }

    // The rejects of each product are the detailed production report's rows of it added up, the
    // largest share first, then "прочие" for the rest.
    void rejectsAreTheDetailedProductionReport()
    {
        loadDemoPlant(*tdb);
        month = TimesheetMonth::of(demoMonths(*tdb).first());
        openFor(month.first(), month.next());
        window->showTab(Tab::Rejects);

        // The detailed production report runs on its own over the same database and period,
        // independent of the window.
        DetailedProductionReport report(dm->db);
        report.setPeriod(month.first(), month.next());
        report.query().open();
        // Marks are trimmed before keying, so rows whose marks differ only by padding add into one
        // entry.
        QMap<QString, std::pair<qint64, qint64>> printed;  // mark: quantity, rejects
        for (report.query().first(); !report.query().eof(); report.query().next()) {
            auto& p = printed[report.query().field(QStringLiteral("marka")).asString().trimmed()];
            p.first += report.query().field(QStringLiteral("kolvo")).asLargeInt();
            p.second += report.query().field(QStringLiteral("brk")).asLargeInt();
        }
        const QVector<ProductRejects>& products = window->rejects.products;
        // Without more products than the top, the "прочие" entry would have nothing to gather and
        // the check below would say little.
        QVERIFY2(printed.size() > RejectsFigures::kTopProducts, "the demo has more products than the chart's top");
        // The top products plus one "прочие" entry.
        QCOMPARE(products.size(), RejectsFigures::kTopProducts + 1);
        std::pair<qint64, qint64> rest{0, 0};
        for (const auto& [mark, counts] : printed.asKeyValueRange()) {
            // The search leaves out the last entry, so any mark not in the top adds to the
            // expected rest instead.
            const auto shown = std::find_if(products.begin(), products.end() - 1,
                                            [&](const ProductRejects& p) { return p.product == mark; });
            if (shown == products.end() - 1) {
                rest.first += counts.first;
                rest.second += counts.second;
                continue;
            }
            QCOMPARE(shown->quantity, counts.first);
            QCOMPARE(shown->rejects, counts.second);
        }
        QCOMPARE(products.last().product, QStringLiteral("прочие"));
        QCOMPARE(products.last().quantity, rest.first);
        QCOMPARE(products.last().rejects, rest.second);

        // The bars, from the top: the shares, none above the one before, "прочие" last.
        const auto [bars, labels] =
            labelledBars(window->chart(Tab::Rejects), QStringLiteral("Доля брака, %"), Qt::Vertical);
        QVERIFY(bars);
        QCOMPARE(labels.size(), products.size());
        for (int i = 0; i < products.size(); ++i) {
            // The vertical category axis lists products in reverse order, e.g. with 11 entries
            // products[0] is category 10 and "прочие" is category 0.
            const int bar = int(products.size()) - 1 - i;
            // A long mark is cut at the axis, never left out.
            const QString label = labels[bar].trimmed();
            // U+2026 is the ellipsis; chopped(1) drops it so the label's remaining prefix is
            // compared with the full mark.
            QVERIFY2(label == products[i].product
                         || (label.endsWith(QChar(0x2026)) && products[i].product.startsWith(label.chopped(1))),
                     qPrintable(label));
            // The share is rejects over quantity in percent, e.g. 3 rejects out of 200 gives 1.5.
            QCOMPARE(bars->at(bar), 100.0 * double(products[i].rejects) / double(products[i].quantity));
            // The first entry has nothing before it, and "прочие" may hold any share, so only the
            // entries between them are checked for order.
            if (i > 0 && i < products.size() - 1)
                QVERIFY(products[i].percent() <= products[i - 1].percent());
        }
    }

    // Each worker's bar is his "Итого" of the general timesheet, the largest first, with the
    // median and the average of them; a click opens his pay statement.
    void payIsTheGeneralTimesheet()
    {
        loadDemoPlant(*tdb);
        month = TimesheetMonth::of(demoMonths(*tdb).first());
        openFor(month.first(), month.next());
        window->showTab(Tab::Pay);

        Dataset general(dm->db, QStringLiteral("general"), TimesheetStore::statement(TimesheetMode::General));
        // High precision keeps f_price readable as exact text, which roublesOf then parses.
        general.setNumericalPrecisionPolicy(QSql::HighPrecision);
        TimesheetStore::setMonth(general, TimesheetMode::General, month);
        general.open();
        QMap<QString, double> printed;
        QVector<double> totals;
        for (general.first(); !general.eof(); general.next()) {
            const double total = roublesOf(general.field(QStringLiteral("f_price")).asString());
            // Names are trimmed to match the axis labels; the name count below assumes no two
            // workers share a name.
            printed[general.field(QStringLiteral("fio")).asString().trimmed()] = total;
            totals << total;
        }
        // Enough workers that the median, the average and the order are tested on real spread.
        QVERIFY(printed.size() >= 20);

        QChart* chart = window->chart(Tab::Pay);
        const auto [bars, names] = labelledBars(chart, QStringLiteral("Итого, р."), Qt::Horizontal);
        QVERIFY(bars);
        QCOMPARE(names.size(), printed.size());
        for (int i = 0; i < names.size(); ++i) {
            QVERIFY2(printed.contains(names[i]), qPrintable(names[i]));
            QCOMPARE(bars->at(i), printed[names[i]]);
            // Bars run left to right from the largest total down, equal totals allowed.
            if (i > 0)
                QVERIFY(bars->at(i) <= bars->at(i - 1));
        }
        std::sort(totals.begin(), totals.end());
        const qsizetype n = totals.size();
        // For even n the two middle totals are averaged and rounded to kopecks: 100.01 and 100.02
        // give 200.03 × 50 = 10001.5, rounded to 10002, and / 100 = 100.02.
        const double median = n % 2 ? totals[n / 2] : std::round((totals[n / 2 - 1] + totals[n / 2]) * 50) / 100;
        // The average is rounded to kopecks the same way, so the comparisons can be exact.
        const double average = std::round(std::accumulate(totals.begin(), totals.end(), 0.0) / double(n) * 100) / 100;
        QCOMPARE(levelOf(chart, QStringLiteral("Медиана")), std::optional<double>(median));
        QCOMPARE(levelOf(chart, QStringLiteral("Среднее")), std::optional<double>(average));

        // The click on the third bar previews the statement of that worker.
        QStringList previewed;
        QTemporaryDir dir;
        // The hook replaces the preview: the statement is saved to PDF and its text collected, so
        // nothing is shown on screen.
        report::BandReport::setPreviewHook([&](report::BandReport& statement) {
            const QString path = dir.filePath(QStringLiteral("листок.pdf"));
            QVERIFY(statement.savePdf(path));
            previewed << pdfPages(path).join(u'\n');
        });
        // Emitting clicked with index 2 stands for a click on the third bar, whose worker is
        // names[2].
        emit bars->clicked(2);
        // Clearing the hook keeps later tests from having their previews captured.
        report::BandReport::setPreviewHook({});
        QCOMPARE(previewed.size(), 1);
        // On failure, the first 300 characters of the statement show what was printed instead.
        QVERIFY2(previewed[0].contains(names[2]), qPrintable(previewed[0].left(300)));
    }

    // A worker's month: his piece-work and works as the piece-work and the general timesheet
    // count them, and as many bars as the month has days.
    void workerMonthIsTheWorkersTimesheets()
    {
        loadDemoPlant(*tdb);
        month = TimesheetMonth::of(demoMonths(*tdb).first());
        openFor(month.first(), month.next());
        window->showTab(Tab::WorkerMonth);
        QVERIFY(window->workerBox->count() >= 20);

        Dataset pieceWork(dm->db, QStringLiteral("pieceWork"), TimesheetStore::statement(TimesheetMode::PieceWork));
        pieceWork.setNumericalPrecisionPolicy(QSql::HighPrecision);
        TimesheetStore::setMonth(pieceWork, TimesheetMode::PieceWork, month);
        pieceWork.open();
        // A worker with works in the month.
        const int workerId = tdb->count(
            QStringLiteral("select min(id_p) from accounts_dep.fatigue where d_date>=:f and d_date<:n"),
            {{QStringLiteral("f"), month.first()}, {QStringLiteral("n"), month.next()}});
        // Moving the dataset to that worker's row makes f_price below his piece-work.
        QVERIFY(pieceWork.locate(QStringLiteral("id"), workerId));
        QVERIFY(window->chooseWorker(workerId));
        QCOMPARE(window->workerMonth.pieceWork.toString(2), pieceWork.field(QStringLiteral("f_price")).asString());
        const auto general = std::find_if(window->pay.workers.begin(), window->pay.workers.end(),
                                          [&](const WorkerPay& w) { return w.workerId == workerId; });
        QVERIFY(general != window->pay.workers.end());
        QVERIFY(window->workerMonth.works.units() > 0);
        // The worker's total on this tab must equal his total from the pay tab's own figures.
        QCOMPARE(window->workerMonth.total(), general->total);

        QChart* chart = window->chart(Tab::WorkerMonth);
        QBarSet* piece = barSet(chart, QStringLiteral("Сделка"));
        QBarSet* works = barSet(chart, QStringLiteral("Хоз. работы и ср. сдельная"));
        QVERIFY(piece && works);
        QCOMPARE(piece->count(), month.days());
        // Each day's bar is rounded to kopecks separately, so the sum may differ by up to 0.005
        // per day.
        QVERIFY(qAbs(piece->sum() - window->workerMonth.pieceWork.toDouble()) <= 0.005 * month.days());
        QVERIFY(qAbs(works->sum() - window->workerMonth.works.toDouble()) <= 0.005 * month.days());
        QVERIFY(chart->title().contains(general->name));
    }

    // A period without data: every chart empty, titled so, and no message.
    void emptyPeriodSaysSo()
    {
        loadDemoPlant(*tdb);
        // A period the demo plant is expected to have no data for.
        openFor(QDate(2001, 1, 1), QDate(2001, 2, 1));
        for (Tab tab : {Tab::Output, Tab::Rejects, Tab::Pay, Tab::WorkerMonth}) {
            window->showTab(tab);
            QCOMPARE(window->chart(tab)->title(), QStringLiteral("Нет данных за период"));
            QVERIFY(window->chart(tab)->series().isEmpty());
        }
        // An empty period must be shown in the titles only, never through a message.
        QCOMPARE(messages->texts(), QStringList());
    }

    // Another copy's entry in the period: the charts say so and keep their figures until F5.
    void changesElsewhereWaitForF5()
    {
        loadDemoPlant(*tdb);
        month = TimesheetMonth::of(demoMonths(*tdb).first());
        // Listening for change notifications starts before the period is opened.
        dm->changes.start();
        openFor(month.first(), month.next());
        window->show();
        const Decimal4 before = window->output.amount;
        const QDate day = month.first().addDays(9);
        // Copies one existing row on the tenth day with price 1 and quantity 100, which adds
        // exactly the 100 checked after F5.
        tdb->run(QStringLiteral("insert into accounts_dep.smena (w_id, i_id, o_id, cena, kol_vo, brak, data, smena, time) "
                                "select w_id, i_id, o_id, 1, 100, 0, data, smena, 1 from accounts_dep.smena "
                                "where data=:d limit 1"),
                 {{QStringLiteral("d"), day}});
        // A notification on the 'tabel_change' channel whose days list holds a day inside the open
        // period.
        tdb->run(QStringLiteral("select pg_notify('tabel_change', :p)"),
                 {{QStringLiteral("p"), QStringLiteral(R"({"v":1,"copy":"c","kind":"entry","action":"add","days":["%1"],)"
                                                       R"("month":null,"shift":1,"worker":7,"rows":1,"keys":[{"id":5}]})")
                                            .arg(day.toString(Qt::ISODate))}});
        // The notice arrives asynchronously, so the check polls for up to three seconds.
        QTRY_VERIFY_WITH_TIMEOUT(window->changedLine->isVisible(), 3000);
        QCOMPARE(window->changedLine->text(), QStringLiteral("Данные изменены другим пользователем — Обновить (F5)"));
        // The notice alone must not re-read the figures.
        QCOMPARE(window->output.amount, before);
        QTest::keyClick(window.get(), Qt::Key_F5);
        // F5 both re-reads the figures and hides the notice.
        QVERIFY(!window->changedLine->isVisible());
        QCOMPARE(window->output.amount, before + *Decimal4::fromText(QStringLiteral("100")));
        window->hide();
    }

    // Per role: whether the pay and worker-month tabs show, the kind the window sets, and whether
    // the kind box stays enabled for the user to change it.
    void rolesSeeTheirReportsCharts_data()
    {
        QTest::addColumn<Role>("role");
        QTest::addColumn<bool>("pay");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("kindChosen");
        QTest::newRow("full rights") << Role::FullRights << true << 0 << true;
        QTest::newRow("viewer") << Role::Viewer << true << 0 << true;
        QTest::newRow("foremen") << Role::Foremen << false << 0 << true;
        QTest::newRow("warehouse") << Role::Warehouse << false << 1 << false;
    }
    void rolesSeeTheirReportsCharts()
    {
        QFETCH(Role, role);
        QFETCH(bool, pay);
        QFETCH(int, kind);
        QFETCH(bool, kindChosen);
        loadDemoPlant(*tdb);
        window->applyRole(role);
        const TimesheetMonth shown = TimesheetMonth::of(demoMonths(*tdb).first());
        openFor(shown.first(), shown.next());
        QVERIFY(window->chartTabs->isTabVisible(int(Tab::Output)));
        QVERIFY(window->chartTabs->isTabVisible(int(Tab::Rejects)));
        // The worker-month tab follows the same rule as the pay tab.
        QCOMPARE(window->chartTabs->isTabVisible(int(Tab::Pay)), pay);
        QCOMPARE(window->chartTabs->isTabVisible(int(Tab::WorkerMonth)), pay);
        QCOMPARE(window->kind(), kind);
        QCOMPARE(window->kindBox->isEnabled(), kindChosen);
        // A hidden chart is not read even when asked for.
        window->showTab(Tab::Pay);
        // A hidden tab's figures stay empty even after showTab asks for it.
        QCOMPARE(window->pay.isEmpty(), !pay);
        // The warehouse's rejects are those of finished products only.
        window->showTab(Tab::Rejects);
        const qint64 quantity = std::accumulate(window->rejects.products.begin(), window->rejects.products.end(),
                                                qint64(0), [](qint64 s, const ProductRejects& p) { return s + p.quantity; });
        // With kind 0, :all is 1 and every operation's quantity counts; otherwise only rows whose
        // operation has naimen=0 count.
        const int finished = tdb->count(
            QStringLiteral("select sum(s.kol_vo) from accounts_dep.smena s join accounts_dep.oper o on o.id=s.o_id "
                           "join accounts_dep.izdel i on i.id=s.i_id join accounts_dep.vid_oper v on v.id=o.vid "
                           "where s.data>=:f and s.data<:n and (o.naimen=0 or :all=1)"),
            {{QStringLiteral("f"), shown.first()}, {QStringLiteral("n"), shown.next()}, {QStringLiteral("all"), int(kind == 0)}});
        QCOMPARE(quantity, qint64(finished));

        // Ctrl+Tab goes to the next chart the role sees.
        window->show();
        window->activateWindow();
        // Key clicks reach the tab widget only once the window is active.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QTest::keyClick(window.get(), Qt::Key_Tab, Qt::ControlModifier);
        // From the rejects tab, Ctrl+Tab goes to pay when it is visible, otherwise it skips the
        // hidden tabs and wraps round to output.
        QCOMPARE(window->chartTabs->currentIndex(), int(pay ? Tab::Pay : Tab::Output));
        window->hide();
    }

    // The chart shown, whole, into a PNG and a PDF whose text is the chart's.
    void savesPngAndPdf()
    {
        loadDemoPlant(*tdb);
        month = TimesheetMonth::of(demoMonths(*tdb).first());
        openFor(month.first(), month.next());
        window->show();
        window->resize(1100, 650);
        // Processing events lets the resize lay the chart out before it is grabbed.
        QApplication::processEvents();
        QTemporaryDir dir;
        const QString png = dir.filePath(QStringLiteral("выработка.png"));
        QVERIFY(window->savePng(png));
        const QImage image(png);
        // The PNG is the output chart view at its full size, not cropped and not scaled.
        QCOMPARE(image.size(), window->view(Tab::Output)->size());
        window->showTab(Tab::Rejects);
        QApplication::processEvents();
        const QString pdf = dir.filePath(QStringLiteral("брак.pdf"));
        QVERIFY(window->savePdf(pdf));
        // The PDF text is read back so that the title and the "прочие" category can be checked as
        // text.
        const QString text = pdfPages(pdf).join(u'\n');
        QVERIFY2(text.contains(QStringLiteral("Брак по изделиям")), qPrintable(text.left(400)));
        QVERIFY(text.contains(QStringLiteral("прочие")));
        // Exactly the two files were written, and nothing else ended up in the directory.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);
        window->hide();
    }
};

// QTEST_MAIN supplies main, creating the application that the windows and event processing in
// these tests need.
QTEST_MAIN(TestCharts)
#include "test_charts.moc"
