// The demo plant's two months through every figure a worker may check by hand: a worker's month
// is one figure in the piece-work and the general timesheet, the pay statements and the two worker
// reports (read back from their PDFs), and what each of them prints above a figure adds up to it;
// and no layout of the program cuts a caption.
#include "by_shift_print.h"
#include "demo_plant.h"
#include "pay_statement.h"
#include "pdf_text.h"
#include "production_reports.h"
#include "test_database.h"
#include "timesheet_store.h"
#include "worker_reports.h"

#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <optional>

using report::BandReport;

namespace {

// Money as a timesheet ("10857.75", "0") or a report ("10857,75", "-0,01", "123,450") writes it,
// in kopecks; nullopt for anything else, a third decimal other than 0 included.
std::optional<qint64> kopecksOf(const QString& text)
{
    static const QRegularExpression money(QStringLiteral(R"(^(-?)(\d+)(?:[.,](\d{1,2})(0?))?$)"));
    const QRegularExpressionMatch m = money.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const qint64 kopecks = m.captured(2).toLongLong() * 100 + m.captured(3).leftJustified(2, u'0').toInt();
    return m.captured(1).isEmpty() ? kopecks : -kopecks;
}

QStringList tokensOf(const QString& line) { return line.split(u' ', Qt::SkipEmptyParts); }

// The figure `back` tokens from the end of a line (1: the last); a line without one gives a
// figure that adds up to nothing.
qint64 figureOf(const QString& line, int back = 1)
{
    const QStringList tokens = tokensOf(line);
    return (tokens.size() >= back ? kopecksOf(tokens[tokens.size() - back]) : std::nullopt).value_or(1LL << 50);
}

// The amount after "Округление:" on a line, 0 when there is none.
qint64 roundingOn(const QString& line)
{
    const QStringList tokens = tokensOf(line);
    const qsizetype at = tokens.indexOf(QStringLiteral("Округление:"));
    return at < 0 ? 0 : kopecksOf(tokens.value(at + 1)).value_or(999999);
}

// A worker's month: the piece-rate money and the whole with the works.
struct Month {
    std::optional<qint64> pieceWork;
    std::optional<qint64> whole;
};

// The workers' piece-rate money added up.
qint64 piecework(const QMap<QString, Month>& figures)
{
    qint64 sum = 0;
    for (const Month& m : figures)
        sum += m.pieceWork.value_or(0);
    return sum;
}

// The lines of a PDF's pages, without the lines of a page number alone.
QStringList pdfLines(const QString& path)
{
    static const QRegularExpression pageNumber(QStringLiteral(R"(^\s*\d+\s*$)"));
    QStringList lines;
    for (const QString& line : pdfPages(path).join(u'\n').split(u'\n'))
        if (!line.trimmed().isEmpty() && !pageNumber.match(line).hasMatch())
            lines << line;
    return lines;
}

} // namespace

class DemoPlantTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> tdb;
    // One of each for both months, as the summary reports window keeps them.
    std::unique_ptr<WorkerReport> workers;
    std::unique_ptr<DetailedWorkerReport> detailedWorkers;
    QTemporaryDir folder;
    QList<QDate> months;
    int files = 0;

    QString nextPdf() { return folder.filePath(QStringLiteral("%1.pdf").arg(++files)); }

    // The workers' f_price in the piece-work and the general timesheet of the month, by name.
    QMap<QString, Month> timesheets(QDate month)
    {
        QMap<QString, Month> figures;
        for (const TimesheetMode mode : {TimesheetMode::PieceWork, TimesheetMode::General}) {
            Dataset sheet(tdb->db(), QStringLiteral("sheet"), TimesheetStore::statement(mode));
            sheet.setNumericalPrecisionPolicy(QSql::HighPrecision);
            TimesheetStore::setMonth(sheet, mode, TimesheetMonth::of(month));
            sheet.open();
            for (sheet.first(); !sheet.eof(); sheet.next()) {
                const FieldValue price = sheet.field(QStringLiteral("f_price"));
                Month& m = figures[sheet.field(QStringLiteral("fio")).asString().trimmed()];
                (mode == TimesheetMode::PieceWork ? m.pieceWork : m.whole) =
                    price.isNull() ? std::nullopt : kopecksOf(price.asString());
            }
        }
        return figures;
    }

    // The month's pay statements ("Листки всем") read back: each worker's subtotals and total;
    // each part's lines with its "Округление" add up to its subtotal, the rounding at most half
    // a kopeck a line, and the subtotals to the total.
    void statements(QDate month, QMap<QString, Month>& figures)
    {
        const QString path = nextPdf();
        QVERIFY(writePayStatements(tdb->db(), month, std::nullopt, path));
        static const QRegularExpression line(QStringLiteral(R"(^\s*\d\d\.\d\d\.\d{4}\s)"));
        QString worker;
        qint64 lines = 0, rounding = 0, subtotals = 0;
        int count = 0;
        const QStringList text = pdfLines(path);
        for (int i = 0; i < text.size(); ++i) {
            const QString& l = text[i];
            const auto fail = [&](const QString& what) {
                QTest::qFail(qPrintable(QStringLiteral("%1, %2: %3\n%4").arg(worker, month.toString("MM.yyyy"), what, l)),
                             __FILE__, __LINE__);
            };
            if (l.trimmed() == QStringLiteral("Расчетный листок")) {
                worker = text.value(++i).trimmed();
                subtotals = 0;
            } else if (line.match(l).hasMatch()) {
                lines += figureOf(l);
                ++count;
            } else if (l.contains(QStringLiteral("Округление"))) {
                rounding = figureOf(l);
                if (2 * std::abs(rounding) > count)
                    fail(QStringLiteral("rounding of more than half a kopeck a line (%1 lines)").arg(count));
            } else if (l.contains(QStringLiteral("Итого "))) {
                const qint64 subtotal = figureOf(l);
                if (lines + rounding != subtotal)
                    fail(QStringLiteral("lines %1 and rounding %2 are not the subtotal").arg(lines).arg(rounding));
                if (l.contains(QStringLiteral("сдельные работы:")))
                    figures[worker].pieceWork = subtotal;
                subtotals += subtotal;
                lines = rounding = count = 0;
            } else if (l.contains(QStringLiteral("Всего за месяц:"))) {
                figures[worker].whole = figureOf(l);
                if (subtotals != figureOf(l))
                    fail(QStringLiteral("subtotals %1 are not the total").arg(subtotals));
            }
        }
    }

    // The worker report ("Отчет по рабочим") read back: each worker's footer; the worker's lines
    // with the rounding beside the figure add up to it, and the workers' figures to the total.
    void workerReport(QDate month, QMap<QString, Month>& figures)
    {
        const QString path = nextPdf();
        workers->runInto(month, month.addMonths(1), {}, [&](BandReport& r) { QVERIFY(r.savePdf(path)); });
        static const QRegularExpression threeDecimals(QStringLiteral(R"(\d,\d\d0$)"));
        static const QRegularExpression worksOfAll(QStringLiteral(R"(^\s*Хоз\.р\.:\s+\S+\s+\S+\s*$)"));
        const QStringList text = pdfLines(path);
        qint64 reportTotal = -1;
        for (int i = 0; i < text.size(); ++i) {
            if (!text[i].contains(QStringLiteral("Сумма без Р/К")))
                continue;
            const QString worker = text[i].left(text[i].indexOf(QStringLiteral("Сумма без Р/К"))).trimmed();
            int end = i + 1;  // the next worker's header or the report's footer
            while (end < text.size() && !text[end].contains(QStringLiteral("Сумма без Р/К")) &&
                   !(end + 1 < text.size() && worksOfAll.match(text[end + 1]).hasMatch()))
                ++end;
            qint64 lines = 0;
            for (int k = i + 1; k < end - 2; ++k)
                if (threeDecimals.match(text[k].trimmed()).hasMatch() && !text[k].contains(QStringLiteral("Хоз.р.:")) &&
                    !text[k].contains(QStringLiteral("Итого:")))
                    lines += figureOf(text[k]);
            const QString& figureLine = text[end - 2];
            figures[worker] = {figureOf(figureLine, 2), figureOf(text[end - 1], 2)};
            QVERIFY2(lines + roundingOn(figureLine) == figureOf(figureLine, 2),
                     qPrintable(QStringLiteral("%1: lines %2\n%3").arg(worker).arg(lines).arg(figureLine)));
            i = end - 1;
            if (end < text.size() && !text[end].contains(QStringLiteral("Сумма без Р/К")))
                reportTotal = figureOf(text[end], 2);  // the report's piece-rate money
        }
        QCOMPARE(reportTotal, piecework(figures));
    }

    // The detailed worker report read back: "Сдел." and "Итого:" of each worker's block; the
    // worker's lines with the rounding add up to the sum under them, which is "Сдел.", the four
    // works rows and "Сдел." with their rounding add up to "Итого:", and the workers' "Сдел." to
    // the report's total.
    void detailedWorkerReport(QDate month, QMap<QString, Month>& figures)
    {
        const QString path = nextPdf();
        detailedWorkers->runInto(month, month.addMonths(1), {}, [&](BandReport& r) { QVERIFY(r.savePdf(path)); });
        const QStringList text = pdfLines(path);
        const QString header = QStringLiteral("Часы Брак Количество Сумма");
        QString worker;
        qint64 lines = 0, block = 0, pieceWork = 0, reportTotal = -1;
        for (int i = 0; i < text.size(); ++i) {
            const QString l = tokensOf(text[i]).join(u' ');
            if (l.endsWith(header)) {
                worker = l.chopped(header.size()).trimmed();
                lines = block = 0;
            } else if (text.value(i + 1).contains(QStringLiteral("Сумма с р/к (р.)"))) {  // the worker's sums
                pieceWork = figureOf(l);
                QVERIFY2(lines + roundingOn(l) == pieceWork,
                         qPrintable(QStringLiteral("%1: lines %2\n%3").arg(worker).arg(lines).arg(l)));
            } else if (l.contains(QStringLiteral("Сумма с р/к (р.)"))) {
                continue;  // the block's headings
            } else if (l.startsWith(QStringLiteral("Хоз. раб.")) || l.startsWith(QStringLiteral("Ср. сд. ("))) {
                block += figureOf(l, 2);
            } else if (l.startsWith(QStringLiteral("Сдел."))) {
                QCOMPARE(figureOf(l, 2), pieceWork);
                figures[worker].pieceWork = pieceWork;
                block += pieceWork;
            } else if (l.contains(QStringLiteral("Итого:")) && !worker.isEmpty() && figures.contains(worker) &&
                       !figures[worker].whole) {
                figures[worker].whole = figureOf(l, 2);
                QVERIFY2(block + roundingOn(l) == figureOf(l, 2),
                         qPrintable(QStringLiteral("%1: rows %2\n%3").arg(worker).arg(block).arg(l)));
            } else if (l.contains(QStringLiteral("Итого:")) && figures.value(worker).whole) {
                reportTotal = figureOf(l);
            } else if (!worker.isEmpty() && !l.contains(QStringLiteral("Цена ср. сд."))) {
                lines += figureOf(l);  // a line of the register
            }
        }
        QCOMPARE(reportTotal, piecework(figures));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(folder.isValid());
        tdb = std::make_unique<TestDatabase>();
        loadDemoPlant(*tdb);
        months = demoMonths(*tdb);
        workers = std::make_unique<WorkerReport>(tdb->db());
        detailedWorkers = std::make_unique<DetailedWorkerReport>(tdb->db());
    }
    void cleanupTestCase()
    {
        BandReport::setPreviewHook({});
        workers.reset();
        detailedWorkers.reset();
        tdb.reset();
    }

    // Every worker of each month: the piece-rate money and the whole of the timesheets are the
    // pay statement's subtotal and total and the worker reports' figures.
    void aWorkersMonthIsOneFigure()
    {
        for (const QDate& month : months) {
            const QMap<QString, Month> sheets = timesheets(month);
            QVERIFY(sheets.size() > 30);
            QMap<QString, Month> paid;
            QList<std::pair<QString, QMap<QString, Month>>> reports{{QStringLiteral("worker report"), {}},
                                                                     {QStringLiteral("detailed worker report"), {}}};
            statements(month, paid);
            workerReport(month, reports[0].second);
            detailedWorkerReport(month, reports[1].second);
            if (QTest::currentTestFailed())
                return;
            QCOMPARE(paid.keys(), sheets.keys());
            for (auto it = sheets.cbegin(); it != sheets.cend(); ++it) {
                const QString where = QStringLiteral("%1, %2").arg(it.key(), month.toString("MM.yyyy"));
                QVERIFY2(paid[it.key()].pieceWork == it->pieceWork, qPrintable(where));
                QVERIFY2(paid[it.key()].whole == it->whole, qPrintable(where));
                for (const auto& [name, figures] : reports) {
                    // The reports list the workers with register rows.
                    QCOMPARE(figures.contains(it.key()), it->pieceWork.has_value());
                    if (!figures.contains(it.key()))
                        continue;
                    QVERIFY2(figures[it.key()].pieceWork == it->pieceWork, qPrintable(name + ": " + where));
                    QVERIFY2(figures[it.key()].whole == it->whole, qPrintable(name + ": " + where));
                }
            }
        }
    }

    // The production reports, the worker reports, the by-shift print and the pay statements of
    // both months: no caption is cut at its item's edge, in the reports' font as this machine
    // has it nor in DejaVu Sans, the widest of the fonts that stand in for it where it is missing.
    void noCaptionIsCut()
    {
        QStringList cut;
        const auto collect = [&](BandReport& r) {
            const QString family = r.fontFamily();
            for (const QString& font : {family, QStringLiteral("DejaVu Sans")}) {
                r.setFont(font, r.fontSize());
                r.prepare();
                for (const report::CutCaption& c : r.cutCaptions())
                    cut << QStringLiteral("%1 in %2, page %3: \"%4\" printed as \"%5\"")
                               .arg(r.caption(), font)
                               .arg(c.page)
                               .arg(c.written, c.printed);
            }
            r.setFont(family, r.fontSize());
        };
        ProductionReport production(tdb->db());
        DetailedProductionReport detailedProduction(tdb->db());
        ByShiftPrint byShift(tdb->db());
        int laidOut = 0;
        BandReport::setPreviewHook([&](BandReport& r) {
            ++laidOut;
            collect(r);
        });
        for (const QDate& month : months) {
            for (PeriodReport* report :
                 std::initializer_list<PeriodReport*>{&production, &detailedProduction, workers.get(), detailedWorkers.get()})
                report->run(month, month.addMonths(1), {});
            byShift.run(TimesheetMonth::of(month));
            PayStatements statements(tdb->db(), month);
            for (int i = 0; i < statements.workerCount(); ++i) {
                ++laidOut;
                collect(statements.statementOf(i));
            }
        }
        QVERIFY(laidOut > 2 * 5 + 60);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
    }
};

QTEST_MAIN(DemoPlantTest)
#include "test_demo_plant.moc"
