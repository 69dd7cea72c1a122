/*
 * Reads every line of a month's pay statements with one SQL statement and prints them one worker
 * at a time. The constructor runs kStatement once and splits its rows into consecutive runs, one
 * per worker. statementOf reopens the shared Dataset on one worker's run and re-prepares a single
 * BandReport, whose layout is built on first use. writePayStatements paints each worker's prepared
 * report in turn through one painter into a single PDF. payStatementsFileName picks a file name
 * not yet taken.
 */
#include "pay_statement.h"

#include "text_runs.h"
#include "timesheet_store.h"
#include "whole_file.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace report;

namespace {

// One row per line of a statement: section 1 the register entries, 2 the works, 0 a worker
// without either (a page saying so). Each row carries its worker's figures: the piece-work and
// works sums and hours as the piece-work and the general timesheet compute them.
//
// A line prints its amount rounded to kopecks, a subtotal is the exact sum of the part rounded
// once (the timesheets' figure): where the printed lines do not add up to it, the part ends in a
// line "Округление" with the difference. It is at most half a kopeck per line of the part: each
// printed line is within half a kopeck of its amount, the subtotal within half a kopeck of their
// sum, and both reach half a kopeck only on amounts ending in exactly half a kopeck, which round
// away from zero alike, so the two halves never add up to a further kopeck.
const QString kStatement = QStringLiteral(R"(
with month_workers as (
  select distinct h.w_id as id from accounts_dep.h_tabel h where h.year=:year and h.month=:month and :worker=0
  union all select :worker where :worker<>0),
workers as (
  select p.id, p.s_caption as fio, coalesce(ap.s_staffpos_hl, '') as department,
         row_number() over (order by p.s_caption, p.id) as place
  from month_workers m join cmn_contractor.person p on p.id=m.id left join accounts_dep.person ap on ap.id=p.id),
register as materialized (
  select s.w_id, sum(s.time) as hours, sum(%1)::numeric(10,2) as earnings
  from accounts_dep.smena s where s.data<:next and s.data>=:first and s.w_id in (select id from workers) group by s.w_id),
works as materialized (
  select f.id_p, sum(f.cnt) as hours, sum(f.cnt*f.price)::numeric(10,2) as earnings
  from accounts_dep.fatigue f where f.d_date<:next and f.d_date>=:first and f.id_p in (select id from workers)
  group by f.id_p),
figures as (
  select w.*, r.earnings as piece_sum, r.hours as piece_hours, f.earnings as works_sum, f.hours as works_hours
  from workers w left join register r on r.w_id=w.id left join works f on f.id_p=w.id),
written as (
  select s.w_id, 1 as section, s.data as day, s.smena::integer as shift, s.id as line_id,
         i.marka as product, o_kind.vid as work, s.color, s.kol_vo as quantity, s.brak as rejects, s.time as hours,
         s.cena::numeric as price, %1 as amount
  from accounts_dep.smena s
  left join accounts_dep.izdel i on i.id=s.i_id
  left join accounts_dep.oper o on o.id=s.o_id
  left join accounts_dep.vid_oper o_kind on o_kind.id=o.vid
  where s.data<:next and s.data>=:first and s.w_id in (select id from workers)
  union all
  select f.id_p::integer, 2, f.d_date, f.i_night, f.id::integer,
         coalesce(trim(f_kind.vid), 'Вид ' || f.id_o),
         case when f.i_night=1 then 'ночь' else 'день' end || case when f.i_holiday=1 then ', выходной' else '' end,
         null, null, null, f.cnt, f.price::numeric, (f.cnt*f.price)::numeric
  from accounts_dep.fatigue f left join accounts_dep.vid_oper f_kind on f_kind.id=f.id_o
  where f.d_date<:next and f.d_date>=:first and f.id_p in (select id from workers)),
roundings as (
  select l.w_id, l.section, (case l.section when 1 then w.piece_sum else w.works_sum end) - sum(round(l.amount, 2)) as amount
  from written l join figures w on w.id=l.w_id group by l.w_id, l.section, w.piece_sum, w.works_sum),
lines as (
  select * from written
  union all
  select r.w_id, r.section, null, null, null, 'Округление', null, null, null, null, null, null, r.amount
  from roundings r where r.amount<>0)
select w.place, w.id as w_id, w.fio, w.department, coalesce(l.section, 0) as section, l.day, l.shift,
       l.product, l.work, l.color, l.quantity, l.rejects, l.hours, l.price, l.amount,
       w.piece_sum, w.piece_hours, w.works_sum, w.works_hours,
       coalesce(w.piece_sum, 0) + coalesce(w.works_sum, 0) as total_sum,
       coalesce(w.piece_hours, 0) + coalesce(w.works_hours, 0) as total_hours
from figures w left join lines l on l.w_id=w.id
order by w.place, l.section, l.day, l.shift, l.line_id)")
                                .arg(TimesheetStore::entryEarnings());

constexpr double kDetailPoints = 8;
// The display mask of every money value: the line amounts, the subtotals and the month's total.
const QString kMoney = QStringLiteral("#0.00");

// Section 0 is the single row of a worker with neither register entries nor works: the left join
// leaves its section null and the query turns that into 0.
bool isSection(const Dataset& d, int section) { return d.field(QStringLiteral("section")).asInteger() == section; }
bool isSection(const Context& c, int section) { return c.field(QStringLiteral("section")).asInteger() == section; }

// A price as stored, with two decimals at least and no further trailing zeros: 12,5 prints 12,50,
// 200.0000 prints 200,00, 1,2345 prints 1,2345.
QString priceText(const QVariant& price)
{
    // Rounding lines and a section-0 row have no price, and print an empty cell.
    if (price.isNull())
        return {};
    QString text = price.toString();
    qsizetype point = text.indexOf(QLatin1Char('.'));
    // A value without a point gets one at its end, so "200" pads to "200." and then to "200,00".
    if (point < 0) {
        point = text.size();
        text += QLatin1Char('.');
    }
    // Only zeros beyond the second decimal are dropped: "200.0000" stops at "200.00", and "1.2345"
    // keeps all four decimals.
    while (text.size() > point + 3 && text.endsWith(QLatin1Char('0')))
        text.chop(1);
    // Pads to two decimals: "12.5" becomes "12.50".
    while (text.size() < point + 3)
        text += QLatin1Char('0');
    // The point at `point` becomes the decimal comma the statement prints.
    return text.replace(point, 1, QLatin1Char(','));
}

QString colourText(const FieldValue& colour)
{
    // No colour, 0 or a negative code prints nothing.
    if (colour.isNull() || colour.asInteger() <= 0)
        return {};
    // Code 1 is the primer; any other positive code is printed as its RAL number, e.g. 9005 as
    // "RAL 9005".
    return colour.asInteger() == 1 ? QStringLiteral("грунт") : QStringLiteral("RAL %1").arg(colour.asInteger());
}

// The value of a column that prints its field as it is read, with no formatting.
RowFn fieldOf(const QString& name)
{
    return [name](const Dataset& d) { return d.field(name).value(); };
}

// The lines' columns: left edge and width in mm, the register's and the works' titles, the value
// of a line, its alignment and mask; a name or an operation longer than its column ends in "…".
struct Column {
    // The left edges and widths are in millimetres, and the last column ends at 171 + 19 = 190,
    // the full width the title band uses.
    double left;
    double width;
    // An empty `works` title leaves that column's heading blank over the works lines.
    QString entries;
    QString works;
    RowFn value;
    Align align = Align::Center;
    QString mask{};
    bool elide = false;
};
// The places of the subtotal columns in columns(). They must follow the list's order: the
// operation column sits at 69 mm, hours at 145 mm and the amount at 171 mm.
enum { kOperationColumn = 3, kHoursColumn = 7, kAmountColumn = 9 };
const QVector<Column>& columns()
{
    static const QVector<Column> list{
        {0, 17, QStringLiteral("Дата"), QStringLiteral("Дата"),
         [](const Dataset& d) {
             // Rounding lines carry no day and print a blank date.
             const FieldValue day = d.field(QStringLiteral("day"));
             return day.isNull() ? QString() : day.asDate().toString(QStringLiteral("dd.MM.yyyy"));
         }},
        {17, 10, QStringLiteral("Смена"), {},
         [](const Dataset& d) { return isSection(d, 1) ? d.field(QStringLiteral("shift")).asString() : QString(); }},
        {27, 42, QStringLiteral("Изделие"), QStringLiteral("Вид работ"), fieldOf(QStringLiteral("product")), Align::Left,
         {}, true},
        {69, 35, QStringLiteral("Операция"), QStringLiteral("Время"), fieldOf(QStringLiteral("work")), Align::Left, {},
         true},
        {104, 16, QStringLiteral("Цвет"), {}, [](const Dataset& d) { return colourText(d.field(QStringLiteral("color"))); }},
        {120, 14, QStringLiteral("Кол-во"), {}, fieldOf(QStringLiteral("quantity"))},
        {134, 11, QStringLiteral("Брак"), {}, fieldOf(QStringLiteral("rejects"))},
        {145, 11, QStringLiteral("Часы"), QStringLiteral("Часы"), fieldOf(QStringLiteral("hours"))},
        {156, 15, QStringLiteral("Цена"), QStringLiteral("Цена за час"),
         [](const Dataset& d) { return priceText(d.field(QStringLiteral("price")).value()); }, Align::Right},
        {171, 19, QStringLiteral("Сумма"), QStringLiteral("Сумма"), fieldOf(QStringLiteral("amount")), Align::Right, kMoney},
    };
    return list;
}

void buildLayout(BandReport& r, TimesheetMonth month)
{
    const QString monthText = month.heading();

    Band& title = r.title().bold();
    title.text(0, 190, QStringLiteral("Расчетный листок")).center().size(14);
    // The worker's name under the caption, taken from the band's current row.
    title.value(0, 190, [](const Context& c) { return c.field(QStringLiteral("fio")).asString().trimmed(); })
        .top(8).size(12);
    // The department takes the left 130 mm and is elided, leaving 130..190 mm to the month.
    title.value(0, 130, [](const Context& c) {
        return QStringLiteral("Подразделение: ") + c.field(QStringLiteral("department")).asString().trimmed();
    }).top(14).bold(false).elide();
    title.text(130, 60, QStringLiteral("Месяц: ") + monthText).top(14).bold(false).right();
    title.height(22);

    // The register's and the works' lines, each under its own titles.
    Group& section = r.addGroup(QStringLiteral("section"));
    Band& heading = section.header().bold().size(kDetailPoints).frame(TopEdge | BottomEdge);
    for (const Column& c : columns())
        heading.value(c.left, c.width, [c](const Context& ctx) {
            return isSection(ctx, 1) ? c.entries : isSection(ctx, 2) ? c.works : QString();
        }).center().top(5).shrink();
    // The caption line sits above the titles (height 4.5 mm, titles from 5 mm). For section 0 it
    // is the page's only text, saying the month has nothing.
    heading.value(0, 190, [](const Context& ctx) {
        return isSection(ctx, 1) ? QStringLiteral("Сдельные работы")
               : isSection(ctx, 2) ? QStringLiteral("Хозяйственные и средне-сдельные работы")
                                   : QStringLiteral("За месяц нет ни записей, ни работ.");
    }).top(0).height(4.5).size(9);
    heading.height(10);

    Band& line = r.detail().size(kDetailPoints);
    for (const Column& c : columns()) {
        // Only the amount column has a mask; the other values print as their lambdas return them.
        Item& item = line.expr(c.left, c.width, c.value, c.mask).align(c.align);
        if (c.elide)
            item.elide();
    }

    // The section's figures: the sums the timesheets show.
    const Column& label = columns()[kOperationColumn];
    const Column& hours = columns()[kHoursColumn];
    const Column& amount = columns()[kAmountColumn];
    const double labelWidth = hours.left - label.left;
    Band& subtotal = section.footer().bold().size(kDetailPoints).frame(TopEdge);
    subtotal.value(label.left, labelWidth, [](const Context& c) {
        return isSection(c, 1) ? QStringLiteral("Итого сдельные работы:")
               : isSection(c, 2) ? QStringLiteral("Итого хоз. и ср. сд. работы:") : QString();
    }).right();
    subtotal.value(hours.left, hours.width, [](const Context& c) {
        // Register lines take the piece-work hours and every other section takes the works hours.
        // A section-0 worker has no works, so its works hours are null.
        return c.field(isSection(c, 1) ? QStringLiteral("piece_hours") : QStringLiteral("works_hours")).value();
    }).center();
    subtotal.value(amount.left, amount.width, [](const Context& c) {
        // A section-0 row prints no amount in the subtotal.
        if (!isSection(c, 1) && !isSection(c, 2))
            return QVariant();
        return c.field(isSection(c, 1) ? QStringLiteral("piece_sum") : QStringLiteral("works_sum")).value();
    }, kMoney).right();
    subtotal.height(6);

    // The summary comes once per report, and the report holds one worker's lines, so it is that
    // worker's total. The query coalesces the total fields to 0 when the worker has neither part.
    Band& total = r.summary().bold().frame(TopEdge | BottomEdge).background(QColor(0xEF, 0xEF, 0xEF));
    total.text(label.left, labelWidth, QStringLiteral("Всего за месяц:")).right();
    total.value(hours.left, hours.width, [](const Context& c) { return c.field(QStringLiteral("total_hours")).value(); })
        .center();
    total.value(amount.left, amount.width, [](const Context& c) { return c.field(QStringLiteral("total_sum")).value(); },
                kMoney)
        .right();
    Band& signatures = total.child().height(24);
    signatures.text(0, 90, QStringLiteral("Мастер ____________________")).top(14);
    signatures.text(100, 90, QStringLiteral("Работник ____________________")).top(14).right();
    // The worker's name printed under their signature line, 5 mm below it.
    signatures.value(100, 90, [](const Context& c) { return c.field(QStringLiteral("fio")).asString().trimmed(); })
        .top(19).size(8).right();

    r.pageFooter().value(100, 90, [](const Context& c) {
        // Page numbers count the pages of the current worker's prepared report.
        return QStringLiteral("Лист %1 из %2").arg(c.page()).arg(c.pageCount());
    }).right().size(8);
}

} // namespace

PayStatements::PayStatements(Database& db, QDate month, std::optional<int> workerId)
    : month_(TimesheetMonth::of(month)), lines_(db, QStringLiteral("pay_statement"))
{
    // With worker 0 the query lists every worker with rows of the month in h_tabel. Any other id
    // lists just that worker, even without rows. HighPrecision is passed to keep the numeric
    // amounts at full precision.
    QSqlQuery q = db.exec(kStatement,
                          {{QStringLiteral("first"), month_.first()},
                           {QStringLiteral("next"), month_.next()},
                           {QStringLiteral("month"), month_.month},
                           {QStringLiteral("year"), month_.year},
                           {QStringLiteral("worker"), workerId.value_or(0)}},
                          QSql::HighPrecision);
    // The field names are read once and shared by every worker's Dataset.
    const QSqlRecord record = q.record();
    for (int i = 0; i < record.count(); ++i)
        fields_ << record.fieldName(i);
    // Column 0 is the worker's place (row_number, from 1), and rows come ordered by place, so each
    // worker's lines are consecutive. The null start differs from place 1, so the first row always
    // opens a worker.
    QVariant place;
    while (q.next()) {
        QVector<QVariant> row(record.count());
        for (int i = 0; i < record.count(); ++i)
            row[i] = q.value(i);
        if (row[0] != place) {
            // The new worker's lines start at the current end of rows_, with a count the loop then
            // raises line by line.
            workers_.push_back({int(rows_.size()), 0});
            place = row[0];
        }
        ++workers_.last().count;
        rows_.push_back(std::move(row));
    }
}

PayStatements::~PayStatements() = default;

BandReport& PayStatements::statementOf(int index)
{
    const Worker& w = workers_.at(index);
    // The shared Dataset now holds only this worker's slice of rows_, which is why the returned
    // report is valid only until the next call.
    lines_.openWith(fields_, rows_.mid(w.first, w.count));
    // The report is bound to lines_ and laid out once. Later calls only reopen the dataset and
    // prepare again.
    if (!report_) {
        report_ = std::make_unique<BandReport>(&lines_);
        buildLayout(*report_, month_);
    }
    // The preview's caption, and the name it offers for a PDF.
    report_->setCaption(QStringLiteral("Расчетный листок %1 %2")
                            .arg(lines_.field(QStringLiteral("fio")).asString().trimmed(),
                                 month_.first().toString(QStringLiteral("MM.yyyy"))));
    // Lays out the pages for the worker now in lines_.
    report_->prepare();
    return *report_;
}

bool hasPayStatements(Database& db, QDate month, std::optional<int> workerId)
{
    // Runs the whole statement query only to count its workers.
    return PayStatements(db, month, workerId).workerCount() > 0;
}

Outcome writePayStatements(Database& db, QDate month, std::optional<int> workerId, const QString& path,
                           const std::function<bool(int done, int total)>& progress)
{
    PayStatements statements(db, month, workerId);
    const int total = statements.workerCount();
    // With no worker, the message depends on whether one worker was asked for.
    if (total == 0)
        return Outcome::refused(workerId ? QStringLiteral("Работник не найден.")
                                         : QStringLiteral("В табеле месяца нет ни одного работника."));
    const QString target = withPdfSuffix(path);
    bool cancelled = false;
    // writeWhole hands the lambda a file to write and keeps it only when the lambda returns true.
    const bool written = writeWhole(target, [&](const QString& part) {
        // The printer and painter belong to one write, so the whole file shares one paint device.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(part);
        QPainter painter;
        bool firstPage = true;
        // The workers' statements share their dates, products, operations and figures: each
        // laid out once for the whole file.
        TextRuns runs(&printer);
        for (int i = 0; i < total; ++i) {
            BandReport& report = statements.statementOf(i);
            // Page setup is taken from the first worker's report, and the painter is begun once
            // for all workers.
            if (i == 0) {
                report.setupPrinter(&printer);
                // A painter that cannot begin fails the write, which then ends in the "cannot
                // write" refusal.
                if (!painter.begin(&printer))
                    return false;
            }
            report.paintInto(painter, &printer, firstPage, &runs);
            // Each worker's pages are released once painted, so only one worker's pages are held
            // at a time.
            report.releasePages();
            // On cancel the painter is ended and the write is failed. `cancelled` is checked
            // first, so the refusal says the writing was cancelled rather than failed.
            if (progress && !progress(i + 1, total)) {
                cancelled = true;
                painter.end();
                return false;
            }
        }
        // The write succeeds only if the painter ends without error.
        return painter.end();
    });
    if (cancelled)
        return Outcome::refused(QStringLiteral("Запись листков отменена."));
    if (!written)
        return Outcome::refused(QStringLiteral("Не удалось записать файл %1.").arg(QDir::toNativeSeparators(target)));
    return Outcome::done();
}

QString payStatementsFileName(const QString& folder, QDate month)
{
    const QString base = folder + QStringLiteral("/Расчетные листки ") + month.toString(QStringLiteral("MM.yyyy"));
    QString name = base + QStringLiteral(".pdf");
    // Tries " (2)", " (3)" … in turn until no such file exists, e.g. "Расчетные листки 03.2024
    // (2).pdf".
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = base + QStringLiteral(" (%1).pdf").arg(n);
    return name;
}
