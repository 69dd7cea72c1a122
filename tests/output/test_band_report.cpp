// The band-report engine: number masks, grouping with sums and their resets, pagination,
// the empty report, the run order, the preview window, exact sums and texts fitted to their
// items, texts drawn from kept glyph runs. Reports are rendered to PDF and read back with
// poppler's pdftotext and pdfinfo.
#include "band_report.h"
#include "pdf_text.h"
#include "samples.h"
#include "test_database.h"
#include "text_runs.h"

#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cstdlib>
#include <functional>

using namespace report;

namespace {

// A number as the reports print it: a decimal comma.
QString printed(double value, int decimals) { return QString::number(value, 'f', decimals).replace(QLatin1Char('.'), QLatin1Char(',')); }

// Running totals kept for one level of the grouped walk below (area, shop, whole report): kolvo
// adds whole counts and summa adds doubles, later printed with two or three decimals to compare
// with the footers.
struct Totals {
    int kolvo = 0;
    double summa = 0;
};

} // namespace

class TestBandReport : public QObject {
    Q_OBJECT

private:
    // Holds every PDF written by runToPdf for the whole test run; initTestCase checks it before
    // any test writes into it.
    QTemporaryDir dir_;
    // Created once in initTestCase and shared by all tests; every Dataset below is opened on its
    // db() connection.
    std::unique_ptr<TestDatabase> db_;

    // Runs the report the way the windows do, with a preview that saves a PDF instead.
    QString runToPdf(BandReport& r, const QString& name, const ReportRun& steps = {})
    {
        const QString path = dir_.filePath(name + QStringLiteral(".pdf"));
        // The hook stands in for the preview window: it saves the prepared report to path, and the
        // QVERIFY inside fails the test if saving fails. It captures path by reference, which
        // lives only during this call.
        BandReport::setPreviewHook([&](BandReport& shown) { QVERIFY(shown.savePdf(path)); });
        runReport(r, steps);
        // Clearing the hook before returning keeps that reference out of any later runReport call.
        BandReport::setPreviewHook({});
        return path;
    }

private slots:
    void initTestCase()
    {
        // If QTemporaryDir could not create its folder, every PDF path built from it would be
        // unusable.
        QVERIFY(dir_.isValid());
        db_ = std::make_unique<TestDatabase>();
    }

    // Each row gives the value, the mask, the decimal separator (only its first character is
    // passed) and the expected text. Several rows pin the rounding: halves go away from zero
    // (0.125 to 0.13, -2.5 to -3), and 1.005, which a double holds a little below, is still
    // expected as 1.01.
    void format_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("text");
        QTest::newRow("two decimals") << QVariant(12.5) << "#0.00" << "." << "12.50";
        QTest::newRow("half away from zero") << QVariant(0.125) << "#0.00" << "." << "0.13";
        QTest::newRow("as written, not as stored") << QVariant(1.005) << "#0.00" << "." << "1.01";
        QTest::newRow("carry into integer") << QVariant(99.995) << "#0.00" << "." << "100.00";
        QTest::newRow("whole, up") << QVariant(2.5) << "#0" << "." << "3";
        QTest::newRow("whole, negative") << QVariant(-2.5) << "#0" << "." << "-3";
        QTest::newRow("no negative zero") << QVariant(-0.004) << "#0.00" << "." << "0.00";
        QTest::newRow("tiny") << QVariant(1e-20) << "#0.000" << "." << "0.000";
        QTest::newRow("three decimals") << QVariant(1234.5) << "#0.000" << "." << "1234.500";
        QTest::newRow("optional third") << QVariant(1.2345) << "#0.00#" << "." << "1.235";
        QTest::newRow("optional third unused") << QVariant(1.2) << "#0.00#" << "." << "1.20";
        // The expected text groups thousands with spaces even though the separator given is a
        // point.
        QTest::newRow("thousands") << QVariant(1234567.891) << "#,##0.00" << "." << "1 234 567.89";
        QTest::newRow("integer value") << QVariant(123) << "#0.00" << "." << "123.00";
        QTest::newRow("bigint value") << QVariant(qulonglong(5000000000ULL)) << "#0" << "." << "5000000000";
        QTest::newRow("numeric as text") << QVariant(QStringLiteral("7.5")) << "#0.00" << "." << "7.50";
        QTest::newRow("comma separator") << QVariant(120.0) << "#0.00" << "," << "120,00";
        // Null, an infinity and NaN all expect an empty text rather than a number.
        QTest::newRow("null") << QVariant() << "#0.00" << "." << "";
        QTest::newRow("text under a mask") << QVariant(QStringLiteral("нет")) << "#0.00" << "." << "нет";
        // With an empty mask the shortest form is expected: 120.0 prints as 120, and 0.1 + 0.2
        // prints as 0,3 rather than its full binary expansion.
        QTest::newRow("plain double") << QVariant(120.0) << "" << "." << "120";
        QTest::newRow("plain fraction") << QVariant(0.1 + 0.2) << "" << "," << "0,3";
        // Trailing padding of a fixed-width character column is expected to be trimmed.
        QTest::newRow("padded char(n)") << QVariant(QStringLiteral("Цех 1   ")) << "" << "." << "Цех 1";
        QTest::newRow("division by zero") << QVariant(1.0 / 0.0) << "#0.00" << "." << "";
        QTest::newRow("zero by zero") << QVariant(std::nan("")) << "" << "." << "";
        QTest::newRow("date") << QVariant(QDate(2024, 3, 5)) << "" << "." << "05.03.2024";
        // Exact values: decimals, numeric text beyond a double's digits, quotients.
        const auto units = [](qint64 u) { return Decimal4::fromUnits(u); };
        QTest::newRow("exact, masked") << exactValue(units(123450)) << "#0.00" << "," << "12,35";
        QTest::newRow("exact, plain") << exactValue(units(125000)) << "" << "," << "12,5";
        QTest::newRow("exact, negative") << exactValue(units(-50)) << "#0.00" << "," << "-0,01";
        QTest::newRow("numeric text, 17 digits")
            << QVariant(QStringLiteral("1800000000000.0015")) << "#0.000" << "." << "1800000000000.002";
        // quotient divides two exact values: 10000 by 12000 units is 1 / 1.2 = 0.8333…, giving
        // 0,833. On the next rows 60 / 12000 is exactly 0.005 and rounds up to 0,01, while 149 /
        // 30000 = 0.004966… rounds down to 0,00, so the rounding works from the exact quotient.
        QTest::newRow("quotient") << quotient(units(10000), units(12000)) << "#0.000" << "," << "0,833";
        QTest::newRow("quotient on a half") << quotient(units(60), units(12000)) << "#0.00" << "," << "0,01";
        QTest::newRow("quotient just below a half") << quotient(units(149), units(30000)) << "#0.00" << "," << "0,00";
        QTest::newRow("negative quotient") << quotient(units(-60), units(12000)) << "#0.00" << "," << "-0,01";
        // Dividing by an exact zero is expected to print empty, like the double infinity row.
        QTest::newRow("quotient by zero") << quotient(units(10000), units(0)) << "#0.00" << "," << "";
        // Without a mask, 10 / 1.2 = 8.333… is expected with fourteen decimals.
        QTest::newRow("quotient, plain") << quotient(units(100000), units(12000)) << "" << "," << "8,33333333333333";
    }

    void format()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, mask);
        QFETCH(QString, separator);
        QFETCH(QString, text);
        // separator.at(0) needs a non-empty separator column; every row gives one character.
        QCOMPARE(BandReport::format(value, mask, separator.at(0)), text);
    }

    // Two levels of groups over a few pages: every detail line printed once and in order,
    // each footer under its own group with that group's sums, the grand total, the heading
    // repeated on every page and the page numbers.
    void groupedReport()
    {
        // 300 rows are expected to fill at least four A4 pages, which the page check below
        // requires.
        const int rows = 300;
        // The same statement is summed again in the database further down, so the printed grand
        // total is checked against a sum the report did not compute.
        Dataset data(db_->db(), QStringLiteral("sample"), samples::reportStatement(rows));
        auto r = samples::groupedReport(data);
        // Designated initializers must follow the order of ReportRun's members: parameters,
        // filter, titleItem, title.
        const QString pdf = runToPdf(*r, QStringLiteral("grouped"),
                                     {.parameters = {}, .filter = {}, .titleItem = QStringLiteral("title"), .title = QStringLiteral("Отчёт по цехам")});
        // runReport has already closed the dataset once the preview step returns.
        QVERIFY(!data.isActive());
        // The report's own page count must match what pdfinfo finds and how many pages pdfPages
        // returns.
        const int pages = r->pageCount();
        QVERIFY2(pages >= 4, qPrintable(QString::number(pages)));
        QCOMPARE(pdfInfo(pdf, QStringLiteral("Pages")).toInt(), pages);
        QVERIFY(pdfInfo(pdf, QStringLiteral("Page size")).startsWith(QStringLiteral("595 x 842")));  // A4 portrait

        const QStringList texts = pdfPages(pdf);
        QCOMPARE(texts.size(), pages);
        // A detail line: a five-digit worker number, a count, the sum with two decimals and the
        // sum divided by 1.2 with three decimals.
        const QRegularExpression detail(QStringLiteral("^\\s*Рабочий (\\d{5})\\s+(\\d+)\\s+(\\d+,\\d\\d)\\s+(\\d+,\\d{3})\\s*$"));
        const QRegularExpression areaFooter(
            QStringLiteral("Итого по участку\\s+(Участок \\d)\\s+(\\d+)\\s+(\\d+,\\d\\d)\\s+(\\d+,\\d{3})\\s*$"));
        const QRegularExpression shopFooter(QStringLiteral("Итого по цеху\\s+(Цех \\d)\\s+(\\d+)\\s+(\\d+,\\d\\d)\\s*$"));
        const QRegularExpression grand(QStringLiteral("Итого:\\s+(\\d+)\\s+(\\d+,\\d\\d)\\s*$"));
        // A header line holds only a shop or an area name; the walk stores it as the current group
        // that the next footer of that level must name.
        const QRegularExpression header(QStringLiteral("^\\s*(Цех \\d|Участок \\d)\\s*$"));

        // Each detail adds to all three totals; a footer compares its own level and resets it, so
        // area restarts after every area footer and shop after every shop footer, while all runs
        // on to the grand total.
        Totals area, shop, all;
        QString currentShop, currentArea;
        int lastWorker = 0, areaFooters = 0, shopFooters = 0, grandTotals = 0;
        for (int p = 0; p < pages; ++p) {
            const QStringList lines = texts[p].split(QLatin1Char('\n'));
            // Every page must carry its 1-based number and the total page count.
            QVERIFY2(texts[p].contains(QStringLiteral("Страница %1 из %2").arg(p + 1).arg(pages)), qPrintable(texts[p]));
            // The title must appear on the first page and on no other.
            QCOMPARE(texts[p].contains(QStringLiteral("Отчёт по цехам")), p == 0);
            const QRegularExpression heading(QStringLiteral("^\\s*Рабочий\\s+Кол-во\\s+Сумма\\s+Без р/к\\s*$"));
            QCOMPARE(lines.filter(heading).size(), 1);  // repeated at the top of every page
            for (const QString& line : lines) {
                if (auto m = detail.match(line); m.hasMatch()) {
                    // Workers must come in an unbroken run from 1, so a page break can neither
                    // lose a detail nor print one twice.
                    QCOMPARE(m.captured(1).toInt(), lastWorker + 1);
                    lastWorker = m.captured(1).toInt();
                    const int kolvo = m.captured(2).toInt();
                    const double summa = m.captured(3).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
                    // For example a sum of 120,00 must show 100,000 in the last column.
                    QCOMPARE(m.captured(4), printed(summa / 1.2, 3));
                    for (Totals* t : {&area, &shop, &all}) {
                        t->kolvo += kolvo;
                        t->summa += summa;
                    }
                } else if (auto m = areaFooter.match(line); m.hasMatch()) {
                    QCOMPARE(m.captured(1), currentArea);  // the group's own last record
                    QCOMPARE(m.captured(2).toInt(), area.kolvo);
                    QCOMPARE(m.captured(3), printed(area.summa, 2));
                    QCOMPARE(m.captured(4), printed(area.summa / 1.2, 3));
                    area = {};
                    ++areaFooters;
                } else if (auto m = shopFooter.match(line); m.hasMatch()) {
                    QCOMPARE(m.captured(1), currentShop);
                    // A shop footer reached while area still holds counts would mean an area
                    // footer was missing or printed after its shop footer.
                    QCOMPARE(area.kolvo, 0);  // the inner footer came first
                    QCOMPARE(m.captured(2).toInt(), shop.kolvo);
                    QCOMPARE(m.captured(3), printed(shop.summa, 2));
                    shop = {};
                    ++shopFooters;
                } else if (auto m = grand.match(line); m.hasMatch()) {
                    QCOMPARE(m.captured(1).toInt(), all.kolvo);
                    QCOMPARE(m.captured(2), printed(all.summa, 2));
                    ++grandTotals;
                } else if (auto m = header.match(line); m.hasMatch()) {
                    (m.captured(1).startsWith(QStringLiteral("Цех")) ? currentShop : currentArea) = m.captured(1);
                }
            }
        }
        // The sample data gives 300 workers in 12 areas and 3 shops, closed by exactly one grand
        // total.
        QCOMPARE(lastWorker, rows);
        QCOMPARE(areaFooters, 12);
        QCOMPARE(shopFooters, 3);
        QCOMPARE(grandTotals, 1);
        const QVariant total = db_->value(QStringLiteral("select sum(summa) from (%1) s").arg(samples::reportStatement(rows)));
        // Comparing at two decimals hides the drift of adding 300 doubles.
        QCOMPARE(QString::number(all.summa, 'f', 2), QString::number(total.toDouble(), 'f', 2));

        // No band runs into the page footer; a group header never ends a page.
        const double footerTop = r->printableSize().height() - r->pages()[0].bands.back().rect.height();
        for (const Page& page : r->pages()) {
            QCOMPARE(page.bands.back().kind, Band::Kind::PageFooter);
            // The small tolerance absorbs floating-point error in the band layout.
            for (size_t b = 0; b + 1 < page.bands.size(); ++b)
                QVERIFY(page.bands[b].rect.bottom() <= footerTop + 1e-6);
            // The band just above the page footer is the last one on the page body; a group header
            // there would sit apart from its records.
            const PlacedBand& last = page.bands[page.bands.size() - 2];
            QVERIFY(last.kind != Band::Kind::GroupHeader);
        }
    }

    // An empty dataset prints the title, the ungrouped heading and grand total, and the page
    // footer on one page; no group of a field and no detail.
    void emptyReport()
    {
        // With 0 rows the statement returns no records.
        Dataset data(db_->db(), QStringLiteral("empty"), samples::reportStatement(0));
        auto r = samples::groupedReport(data);
        const QString pdf = runToPdf(*r, QStringLiteral("empty"),
                                     {.parameters = {}, .filter = {}, .titleItem = QStringLiteral("title"), .title = QStringLiteral("Пустой отчёт")});
        QCOMPARE(r->pageCount(), 1);
        QCOMPARE(pdfInfo(pdf, QStringLiteral("Pages")), QStringLiteral("1"));
        const QString text = pdfPages(pdf).value(0);
        for (const QString& expected : {QStringLiteral("Пустой отчёт"), QStringLiteral("Кол-во"),
                                        QStringLiteral("Страница 1 из 1")})
            QVERIFY2(text.contains(expected), qPrintable(text));
        // An empty grand total must print 0 and 0,00, not blanks.
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("Итого:\\s+0\\s+0,00"))), qPrintable(text));
        // No shop name, group footer or worker line may appear, as no record exists.
        QVERIFY(!text.contains(QStringLiteral("Цех")));
        QVERIFY(!text.contains(QStringLiteral("Итого по")));
        QVERIFY(!text.contains(QStringLiteral("Рабочий 0")));
    }

    // Parameters and the row filter before opening, the title before laying out, the preview
    // with the dataset open, and the dataset closed afterwards, also when a step fails.
    void runOrder()
    {
        // :cnt is a bind parameter; the parameters step below sets it before the dataset opens.
        Dataset data(db_->db(), QStringLiteral("numbers"),
                     QStringLiteral("select g as n, g % 2 as odd from generate_series(1, :cnt) g"));
        BandReport r(&data);
        // The title item is named so runReport can find it through titleItem and write the title
        // into it.
        r.title().text(0, 190, QString()).name(QStringLiteral("title"));
        r.detail().field(0, 20, QStringLiteral("n"));
        Band& total = r.summary();
        total.sum(0, 20, QStringLiteral("n"));
        // The child band prints right under the summary band it belongs to.
        total.child().text(0, 40, QStringLiteral("Подпись"));

        bool previewed = false;
        BandReport::setPreviewHook([&](BandReport& shown) {
            previewed = true;
            QVERIFY(data.isActive());
            // The filter keeps the rows where odd is 0: of 1 to 40 that leaves the 20 even
            // numbers.
            QCOMPARE(data.recordCount(), 20);  // 40 rows, the even ones
            // The leading spaces of the title must survive into the printed text.
            QCOMPARE(shown.text(QStringLiteral("title")), QStringLiteral("   Отчет за период"));
            const QStringList lines = shown.pages()[0].text().split(QLatin1Char('\n'));
            QCOMPARE(lines.first(), QStringLiteral("   Отчет за период"));
            // The first detail is 2, the smallest even number left by the filter.
            QCOMPARE(lines.at(1), QStringLiteral("2"));
            // The even numbers up to 40 add to 420.
            QCOMPARE(lines.at(lines.size() - 2), QString::number(2 * (1 + 20) * 20 / 2));  // 2+4+…+40
            QCOMPARE(lines.last(), QStringLiteral("Подпись"));  // the child right after its band
        });
        const ReportRun steps{.parameters = [](Dataset& d) { d.setParam(QStringLiteral("cnt"), 40); },
                              .filter = filters::equals(QStringLiteral("odd"), 0),
                              .titleItem = QStringLiteral("title"),
                              .title = QStringLiteral("   Отчет за период")};
        runReport(r, steps);
        QVERIFY(previewed);
        QVERIFY(!data.isActive());

        // A second run whose preview throws: the exception must reach the caller and the dataset
        // must still end up closed.
        BandReport::setPreviewHook([](BandReport&) { throw std::runtime_error("preview failed"); });
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, runReport(r, steps));
        BandReport::setPreviewHook({});
        QVERIFY(!data.isActive());
    }

    // A landscape sheet with a heading of framed cells repeated on every page (a group
    // without a field) and one line per record.
    void landscapeWithRepeatedHeading()
    {
        // The statement is written with %% and turned into a single % before use.
        Dataset data(db_->db(), QStringLiteral("lines"),
                     QStringLiteral("select 'Работник ' || lpad(g::text, 3, '0') as fio, g %% 9 as sd1 "
                                    "from generate_series(1, 90) g order by 1").replace(QStringLiteral("%%"), QStringLiteral("%")));
        BandReport r(&data);
        r.setOrientation(QPageLayout::Landscape);
        r.setPreviewZoom(PreviewZoom::WholePage);
        // A landscape A4 sheet of 297 by 210 mm is expected to leave 277 by 190 mm to print on, 10
        // mm off each edge.
        QCOMPARE(r.printableSize(), QSizeF(277, 190));
        // addGroup without a field gives a group that never breaks; repeatHeader prints its header
        // at the top of each page.
        Band& heading = r.addGroup().repeatHeader().header().frame(TopEdge | BottomEdge).bold();
        heading.text(0, 80, QStringLiteral("Март 2024 г."));
        for (int d = 0; d < 31; ++d)
            heading.text(81 + d * 5.77, 5.3, QString::number(d + 1)).center().frame(LeftEdge | RightEdge);
        heading.text(265, 12, QStringLiteral("Итого"));
        r.detail().height(6).field(0, 80, QStringLiteral("fio"));
        r.detail().field(81, 5.3, QStringLiteral("sd1")).center().size(9);
        r.pageFooter().pageNumber(258, 20).right();

        const QString pdf = runToPdf(r, QStringLiteral("landscape"));
        QVERIFY(pdfInfo(pdf, QStringLiteral("Page size")).startsWith(QStringLiteral("842 x 595")));
        const QStringList pages = pdfPages(pdf);
        QCOMPARE(pages.size(), r.pageCount());
        QVERIFY(r.pageCount() >= 3);
        int lines = 0;
        for (int p = 0; p < pages.size(); ++p) {
            // The repeated heading must be the first text line of each page.
            const QString heading = pages[p].split(QLatin1Char('\n')).first();
            QVERIFY2(heading.contains(QRegularExpression(QStringLiteral("Март 2024 г\\.\\s+1\\s+2\\s+3 .*31\\s+Итого"))),
                     qPrintable(heading));
            lines += pages[p].count(QStringLiteral("Работник "));
            // The right-aligned page number must be the last text on its page.
            QVERIFY(pages[p].trimmed().endsWith(QString::number(p + 1)));
        }
        // The 90 records together must appear exactly once across the pages.
        QCOMPARE(lines, 90);
    }

    // Sums add numeric text, integers and doubles exactly; the mask rounds the exact sum.
    void exactSums_data()
    {
        QTest::addColumn<QString>("values");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("sum");
        // Two rows give 1800000000000.0010, seventeen significant digits, more than a double
        // keeps; the mask must print 1800000000000,001.
        QTest::newRow("numeric beyond a double") << "900000000000.0005::numeric" << "#0.000" << "1800000000000,001";
        // Twenty doubles of 0.1 must add to exactly 2, not to a value just below it.
        QTest::newRow("doubles") << "0.1::float8" << "" << "2";
        QTest::newRow("bigint") << "5000000000::bigint" << "#0" << "100000000000";
        // Twenty times 0.0025 is exactly 0,05; the expected text shows the sum rounded from its
        // exact value.
        QTest::newRow("money ends in a half") << "0.0025::numeric" << "#0.00" << "0,05";
    }

    void exactSums()
    {
        QFETCH(QString, values);
        QFETCH(QString, mask);
        QFETCH(QString, sum);
        // The row whose values start with "900" uses 2 records; every other row uses 20.
        const int rows = values.startsWith(QLatin1String("900")) ? 2 : 20;
        Dataset data(db_->db(), QStringLiteral("values"),
                     QStringLiteral("select %1 as v from generate_series(1, %2)").arg(values).arg(rows));
        // HighPrecision makes the driver return numeric values as text, keeping all their digits
        // for the exact sum.
        data.setNumericalPrecisionPolicy(QSql::HighPrecision);
        data.open();
        BandReport r(&data);
        r.summary().sum(0, 80, QStringLiteral("v"), mask);
        // prepare lays out the pages without any preview; the summary is the only band, so the
        // page text is the sum alone.
        r.prepare();
        QCOMPARE(r.pages()[0].text(), sum);
    }

    // A group footer's sums are still there in its child bands and start again for the next
    // group; the grand total's child reads the sums of all records.
    void childBandReadsSums()
    {
        // Integer division splits 0 to 5 into grp 0 (0, 1, 2) and grp 1 (3, 4, 5).
        Dataset data(db_->db(), QStringLiteral("groups"),
                     QStringLiteral("select g / 3 as grp, g as n from generate_series(0, 5) g order by g"));
        data.open();
        BandReport r(&data);
        Group& all = r.addGroup();
        Group& grp = r.addGroup(QStringLiteral("grp"));
        r.detail().field(0, 20, QStringLiteral("n"));
        Band& footer = grp.footer();
        footer.sum(0, 20, QStringLiteral("n"));
        // addSum keeps a running sum named n that the child bands read through Context; the child
        // below doubles it, giving 3 + 3 = 6 for the first group and 12 + 12 = 24 for the second.
        footer.addSum(QStringLiteral("n"), [](const Dataset& d) { return d.field(QStringLiteral("n")).value(); });
        Band& below = footer.child();
        below.value(0, 20, [](const Context& c) { return exactValue(c.sum(QStringLiteral("n")) + c.sum(QStringLiteral("n"))); });
        // The grandchild sums n again and prints 3, then 12, so the sums start over with each
        // group.
        below.child().sum(0, 20, [](const Dataset& d) { return d.field(QStringLiteral("n")).value(); });
        // The field-less group's footer and its child both print the sum of all records, 0 + … + 5
        // = 15.
        all.footer().sum(0, 20, QStringLiteral("n"));
        all.footer().child().sum(0, 20, QStringLiteral("n"));
        r.prepare();
        // Details 0 1 2, footer 3, child 6, grandchild 3; then 3 4 5, 12, 24, 12; then the closing
        // footer 15 and its child 15.
        QCOMPARE(r.pages()[0].text().split(QLatin1Char('\n')),
                 QStringList({"0", "1", "2", "3", "6", "3", "3", "4", "5", "12", "24", "12", "15", "15"}));
    }

    // A text wider than its item is cut at the item's edge (or elided); a number is set in a
    // smaller font instead, every digit kept. Checked on the rendered page: no word of the PDF
    // reaches past its item.
    void textFitsItsItem()
    {
        Dataset data(db_->db(), QStringLiteral("one"),
                     QStringLiteral("select 'Очень длинное наименование изделия для узкой колонки' as marka, "
                                    "1234567.25::numeric as summa"));
        data.setNumericalPrecisionPolicy(QSql::HighPrecision);
        BandReport r(&data);
        Band& row = r.detail();
        // This field is cut at its right edge; the one at 60 mm is elided, and the plain texts
        // beside them show whether either spills over.
        row.field(0, 30, QStringLiteral("marka"));
        row.text(32, 20, QStringLiteral("Сосед"));
        row.field(60, 30, QStringLiteral("marka")).elide();
        row.text(92, 20, QStringLiteral("Второй"));
        // At 12 mm the number is too wide for its normal size, so it must be set smaller with
        // every digit kept.
        row.field(120, 12, QStringLiteral("summa"), QStringLiteral("#0.00")).center();
        row.text(134, 20, QStringLiteral("Третий"));
        const QString pdf = runToPdf(r, QStringLiteral("fitting"));

        const PlacedBand& placed = r.pages()[0].bands[0];
        const QString clipped = placed.items[0].text, elided = placed.items[2].text;
        // The cut text must be a prefix of the long name, longer than five characters.
        QVERIFY2(clipped.size() > 5 && QStringLiteral("Очень длинное наименование").startsWith(clipped), qPrintable(clipped));
        // U+2026 is the ellipsis character.
        QVERIFY2(elided.endsWith(QChar(0x2026)) && elided.size() < 30, qPrintable(elided));
        QCOMPARE(placed.items[4].text, QStringLiteral("1234567,25"));
        // The smaller size is checked as below 10 points.
        QVERIFY(placed.items[4].font.pointSizeF() < 10);

        const QString line = pdfPages(pdf).value(0);
        for (const QString& word : {QStringLiteral("Сосед"), QStringLiteral("Второй"), QStringLiteral("1234567,25"),
                                    QStringLiteral("Третий")})
            QVERIFY2(line.contains(word), qPrintable(line));
        // The name's last word must never reach the page.
        QVERIFY2(!line.contains(QStringLiteral("колонки")), qPrintable(line));

        // Word boxes in points from the page's corner; the items' right edges in points.
        const QString boxes = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
        const QRegularExpression word(QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"[\\d.]+\" xMax=\"([\\d.]+)\"[^>]*>([^<]*)</word>"));
        // Millimetres from the printable area become points from the page corner: add the 10 mm
        // margin, then scale by 72 / 25.4. An item edge at 30 mm becomes 40 mm, about 113.4 pt.
        const auto points = [](double mm) { return (10 + mm) * 72 / 25.4; };
        const QList<std::pair<double, double>> items{{0, 30}, {32, 52}, {60, 90}, {92, 112}, {120, 132}, {134, 154}};
        int words = 0;
        for (auto it = word.globalMatch(boxes); it.hasNext(); ++words) {
            const auto m = it.next();
            const double xMin = m.captured(1).toDouble(), xMax = m.captured(2).toDouble();
            bool inside = false;
            for (const auto& [left, right] : items)
                inside = inside || (xMin >= points(left) - 0.5 && xMax <= points(right) + 0.5);
            QVERIFY2(inside, qPrintable(m.captured(3) + QStringLiteral(" %1..%2").arg(xMin).arg(xMax)));
        }
        // At least six words are expected: the three neighbours, the number and the fragments of
        // the two long names.
        QVERIFY(words >= 6);
    }

    // A caption wider than its item is set smaller and printed whole; one too wide even at 4 pt
    // is cut and listed among the cut captions, which a cut value is not.
    void captionsAreSetSmallerNotCut()
    {
        // A report built without a dataset still lays out its title band.
        BandReport r;
        Band& title = r.title();
        title.text(0, 15, QStringLiteral("Сумма без Р/К"));
        // Two millimetres is too narrow for this caption even at 4 pt, so it must be cut and
        // listed.
        title.text(20, 2, QStringLiteral("Количество"));
        // A computed value that is too wide is cut but never listed among the cut captions.
        title.value(30, 5, [](const report::Context&) { return QStringLiteral("Очень длинное имя"); });
        r.prepare();
        const PlacedBand& placed = r.pages()[0].bands[0];
        QCOMPARE(placed.items[0].text, QStringLiteral("Сумма без Р/К"));
        QVERIFY(placed.items[0].font.pointSizeF() < 10);
        // Exactly one caption is listed: the first shrinks to fit whole and the value is not a
        // caption.
        QCOMPARE(r.cutCaptions().size(), size_t(1));
        QCOMPARE(r.cutCaptions()[0].written, QStringLiteral("Количество"));
        QCOMPARE(r.cutCaptions()[0].printed, placed.items[1].text);
        QVERIFY(placed.items[1].text.size() < 10);
        // Cut captions record the 1-based page they were printed on.
        QCOMPARE(r.cutCaptions()[0].page, 1);
    }

    // The preview window opens maximized with the zoom the report asks for and shows the
    // prepared pages; it is shown without blocking here.
    void previewWindow_data()
    {
        QTest::addColumn<int>("zoom");
        QTest::addColumn<int>("mode");
        // Each row pairs one of the report's zoom choices with the QPrintPreviewWidget mode it
        // must produce.
        QTest::newRow("page width") << int(PreviewZoom::PageWidth) << int(QPrintPreviewWidget::FitToWidth);
        QTest::newRow("whole page") << int(PreviewZoom::WholePage) << int(QPrintPreviewWidget::FitInView);
    }

    void previewWindow()
    {
        QFETCH(int, zoom);
        QFETCH(int, mode);
        Dataset data(db_->db(), QStringLiteral("sample"), samples::reportStatement(120));
        data.open();
        auto r = samples::groupedReport(data);
        r->setPreviewZoom(PreviewZoom(zoom));
        r->prepare();
        // The dialog is owned here and deleted when the test ends.
        std::unique_ptr<QPrintPreviewDialog> dialog(r->makePreviewDialog());
        QVERIFY(dialog->windowState() & Qt::WindowMaximized);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Образец отчёта"));
        QVERIFY(dialog->findChild<QAction*>(QStringLiteral("savePdfAction")));
        auto* widget = dialog->findChild<QPrintPreviewWidget*>();
        QVERIFY(widget);
        // show instead of exec keeps the test running; processEvents lets the widget apply its
        // zoom and lay out the pages.
        dialog->show();
        QCoreApplication::processEvents();
        QCOMPARE(int(widget->zoomMode()), mode);
        QCOMPARE(widget->pageCount(), r->pageCount());
        QCOMPARE(int(widget->orientation()), int(QPageLayout::Portrait));
        dialog->close();
    }

    // "Сохранить в PDF" of the preview: a name typed without ".pdf" gets it, one with it keeps it.
    void savedPdfGetsItsSuffix_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::newRow("without") << "отчёт" << "отчёт.pdf";
        QTest::newRow("with") << "сводка.pdf" << "сводка.pdf";
        QTest::newRow("in capitals") << "ИТОГ.PDF" << "ИТОГ.PDF";
        QTest::newRow("ending in a point") << "март." << "март.pdf";
        QTest::newRow("another suffix") << "отчёт.2024" << "отчёт.2024.pdf";
    }
    void savedPdfGetsItsSuffix()
    {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QTemporaryDir folder;
        Dataset data(db_->db(), QStringLiteral("sample"), samples::reportStatement(3));
        data.open();
        auto r = samples::groupedReport(data);
        r->prepare();
        std::unique_ptr<QPrintPreviewDialog> dialog(r->makePreviewDialog());
        // The file dialog runs modally inside trigger, so this zero-delay timer fires within its
        // event loop, picks the name and accepts.
        QTimer::singleShot(0, [&] {
            auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(files);
            files->selectFile(folder.filePath(typed));
            QMetaObject::invokeMethod(files, "accept");
        });
        dialog->findChild<QAction*>(QStringLiteral("savePdfAction"))->trigger();
        // The fresh folder must hold only the written file, under the expected name.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{written});
        QCOMPARE(pdfInfo(folder.filePath(written), "Pages"), QString::number(r->pageCount()));
    }

    // A text drawn from its glyph runs lands where drawText puts it (to the pixel: the two
    // anti-alias their edges a little differently): every alignment, plain and bold, shorter and
    // wider than its cell, and again from the layout kept.
    void textRunsDrawAsDrawTextDoes()
    {
        QFont bold(QStringLiteral("Arial"), 11);
        bold.setBold(true);
        const QList<QFont> fonts{QFont(QStringLiteral("Arial"), 9), bold};
        const QStringList texts{QStringLiteral("01.12.2026"), QStringLiteral("ШМ-11 с замком \"Барьер\" (длинное имя)"),
                                QStringLiteral("Работник ____________")};
        // Fractional coordinates check that both ways place glyphs alike between pixels.
        const QRectF cell(200, 20, 150.5, 19.25);
        QImage image(600, 60, QImage::Format_RGB32);
        TextRuns runs(&image);
        // inkOf clears the image to white, runs the drawing and returns the bounding box of all
        // pixels darker than mid-grey.
        const auto inkOf = [&](const std::function<void(QPainter&)>& draw) {
            image.fill(Qt::white);
            QPainter painter(&image);
            draw(painter);
            painter.end();
            QRect ink;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (qGray(image.pixel(x, y)) < 128)
                        ink |= QRect(x, y, 1, 1);
            return ink;
        };
        // The second pass draws the same texts again, so drawing from a layout TextRuns already
        // holds must land as well as a first drawing.
        for (int pass = 0; pass < 2; ++pass)
            for (const QFont& font : fonts)
                for (Qt::Alignment align : {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight})
                    for (const QString& text : texts) {
                        const QRect byDrawText = inkOf([&](QPainter& p) {
                            p.setFont(font);
                            // TextDontClip lets texts wider than the cell run past it, matching
                            // TextRuns, which is drawn with no clipping either.
                            p.drawText(cell, int(align | Qt::AlignVCenter) | Qt::TextDontClip, text);
                        });
                        const QRect byRuns = inkOf([&](QPainter& p) { runs.draw(p, cell, align, font, text); });
                        const QString what = QStringLiteral("%1, %2, %3: %4 against %5")
                                                 .arg(text, font.bold() ? "bold" : "plain")
                                                 .arg(int(align))
                                                 .arg(QDebug::toString(byRuns), QDebug::toString(byDrawText));
                        QVERIFY2(!byDrawText.isEmpty(), qPrintable(what));
                        for (int edge : {byRuns.left() - byDrawText.left(), byRuns.right() - byDrawText.right(),
                                         byRuns.top() - byDrawText.top(), byRuns.bottom() - byDrawText.bottom()})
                            QVERIFY2(std::abs(edge) <= 1, qPrintable(what));
                    }
        // The three texts joined with spaces contain no line break, so they count as one line.
        QVERIFY(TextRuns::isOneLine(texts.join(' ')));
        QVERIFY(!TextRuns::isOneLine(QStringLiteral("две\nстроки")));
    }
};

// QTEST_MAIN builds the application object that the preview and file dialogs need and runs every
// private slot as a test.
QTEST_MAIN(TestBandReport)
#include "test_band_report.moc"
