/*
 * Builds two period reports of workers' piece-rate earnings: each has a static SQL statement and a
 * constructor that lays out group headers, detail lines and footers on the PeriodReport's layout.
 * The statements sum shift lines per worker and item and left-join works money from
 * accounts_dep.fatigue, so every row of a worker (or worker and item) repeats the same works
 * figures and footers read them as fields instead of summing them. Each report's money_ is a
 * GroupsMoney over the query, the worker field and an unrounded money column. The worker and
 * all-workers footers read its group() and all() when printed, and roundingItem shows the
 * difference whenever it is not zero.
 */
#include "worker_reports.h"

using namespace report;
using namespace layouts;

namespace {

const QString kAmountField = QStringLiteral("summa");
const QString kWorkerField = QStringLiteral("fio");
// Two-decimal money mask for the worker and total figures; WorkerReport's detail lines keep
// "#0.000".
const QString kMoneyMask = QStringLiteral("#0.00");

RowFn amountOf()
{
    // Reads each line's summa, which WorkerReport's statement rounds to two decimals, so a sum
    // built on it adds the printed line amounts rather than the exact ones.
    return [](const Dataset& d) { return d.field(kAmountField).value(); };
}

// "Округление: 0,01" where a worker's figure is more than its printed lines (nothing where they
// add up), right-aligned in the item.
void roundingItem(Band& band, double left, double width, double top,
                  const std::function<Decimal4(const Context&)>& rounding)
{
    // The callback runs when the item is printed; a zero rounding yields an empty QVariant, so
    // nothing shows. A rounding of 0.01 goes through the comma-decimal mask and prints as
    // "Округление: 0,01".
    band.value(left, width, [rounding](const Context& c) {
        const Decimal4 r = rounding(c);
        return r.units() == 0 ? QVariant()
                              : QVariant(QStringLiteral("Округление: ") + BandReport::format(exactValue(r), kMoneyMask, u','));
    }).right().top(top);
}

} // namespace

// The works sums of each line are summed once per worker (and nomenclature group) over the
// period and joined to the lines, rather than once per line: the same figures, but a year's
// report no longer reads a worker's works once for every one of the worker's lines. A line's
// money is the quantity times the price as an exact decimal, as the timesheets count it, and
// `summa_exact` keeps it unrounded: a worker's figure is the exact sum rounded once.
QString WorkerReport::statement()
{
    // Each pair of parameters is a half-open range, the lower bound inclusive: :data1–:data2 bound
    // the shift lines, :data3–:data6 the works per worker and item, :data7–:data8 all of a
    // worker's works, :data9–:data12 the report-wide works. wn is keyed by worker and item id and
    // w by worker alone, so each row repeats its keys' values. wn's WHERE keeps rows in either of
    // its periods, and the filter clauses split them by period and kind.
    return QStringList{
        QStringLiteral("select r.fio, r.kolvo, r.vid, r.summa, r.summa_exact, r.nom, r.naimen, r.color,"),
        QStringLiteral("coalesce(wn.s7,0)::numeric(10,2) f_sum7, coalesce(wn.s8,0)::numeric(10,2) f_sum8,"),
        QStringLiteral("coalesce(w.s78,0)::numeric(10,2) f_sum78,"),
        QStringLiteral("(select coalesce(sum(f.cnt*f.price),0)::numeric(10,2) f_sum7_all from accounts_dep.fatigue f "
                       "where f.d_date<:data10 and f.d_date>=:data9 and f.id_o=7777),"),
        QStringLiteral("(select coalesce(sum(f.cnt*f.price),0)::numeric(10,2) f_sum8_all from accounts_dep.fatigue f "
                       "where f.d_date<:data12 and f.d_date>=:data11 and f.id_o=7778)"),
        QStringLiteral("from (select person.s_caption fio, sum(smena.kol_vo-smena.brak)::numeric(10,2) as kolvo,"),
        QStringLiteral("vid_oper.vid, sum((kol_vo-brak)*smena.cena::numeric)::numeric(10,2) as summa,"),
        QStringLiteral("sum((kol_vo-brak)*smena.cena::numeric) as summa_exact,izdel.nom, oper.naimen, color,"),
        QStringLiteral("smena.w_id, izdel.id_nom"),
        QStringLiteral("from cmn_contractor.person person,accounts_dep.smena,accounts_dep.izdel,accounts_dep.vid_oper,"),
        QStringLiteral("accounts_dep.oper where w_id=s_code::integer and izdel.id=smena.i_id and vid_oper.id=oper.vid"),
        QStringLiteral("and oper.id=smena.o_id and smena.data<:data2 and smena.data>=:data1"),
        QStringLiteral("group by fio, izdel.nom, vid_oper.vid, smena.w_id, izdel.id_nom, oper.naimen, color) r"),
        QStringLiteral("left join (select f.id_p, f.id_nom,"),
        QStringLiteral("sum(f.cnt*f.price) filter (where f.d_date<:data4 and f.d_date>=:data3 and f.id_o=7777) s7,"),
        QStringLiteral("sum(f.cnt*f.price) filter (where f.d_date<:data6 and f.d_date>=:data5 and f.id_o=7778) s8"),
        QStringLiteral("from accounts_dep.fatigue f where f.d_date<:data4 and f.d_date>=:data3 or "
                       "f.d_date<:data6 and f.d_date>=:data5"),
        QStringLiteral("group by f.id_p, f.id_nom) wn on wn.id_p=r.w_id and wn.id_nom=r.id_nom"),
        QStringLiteral("left join (select f.id_p, sum(f.cnt*f.price) s78 from accounts_dep.fatigue f"),
        QStringLiteral("where f.d_date<:data8 and f.d_date>=:data7 group by f.id_p) w on w.id_p=r.w_id"),
        QStringLiteral("order by r.fio, r.nom"),
    }.join(QLatin1Char('\n'));
}

// The 12 matches the statement's :data1 to :data12, and money_ is given summa_exact, the unrounded
// column, rather than the rounded summa.
WorkerReport::WorkerReport(Database& db)
    : PeriodReport(db, QStringLiteral("TForm16"), QStringLiteral("Отчет по рабочим"), QStringLiteral("t_Report"),
                   statement(), 12),
      money_(query_, kWorkerField, QStringLiteral("summa_exact"))
{
    Group& all = addReportGroup(190);

    // The statement orders by r.fio, r.nom, so each worker's lines, and each item's lines within
    // them, arrive together as these groups need.
    Group& workerGroup = layout_.addGroup(kWorkerField);
    Band& worker = workerGroup.header().background(kGroupHeader).bold();
    worker.field(0, 160, kWorkerField);
    worker.text(163, 27, QStringLiteral("Сумма без Р/К"));

    Group& nomenclatureGroup = layout_.addGroup(QStringLiteral("nom"));
    nomenclatureGroup.header().field(0, 190, QStringLiteral("nom")).bold();

    Band& row = layout_.detail();
    row.expr(0, 43, productKindOf()).shrink();
    row.field(44, 39, QStringLiteral("vid")).center().elide();
    row.expr(85, 28, colourOf());
    row.expr(117, 19, exact(QStringLiteral("kolvo"))).center();
    // summa is already cast to two decimals, so the third digit here always prints as 0.
    row.field(138, 24, kAmountField, QStringLiteral("#0.000")).center();

    // The nomenclature group: its piece-rate sums, the worker's household and average
    // piece-rate money for the group's item, and the three together.
    constexpr double kNomenclaturePoints = 9;
    // Top of the footer's second line at 9 points: the "Итого:" items sit there, the sums on the
    // first line.
    const double secondLine = lineTop(1, kNomenclaturePoints);
    Band& nomenclatureSums = nomenclatureGroup.footer().bold().size(kNomenclaturePoints);
    // nomSumma adds the lines' rounded summa; the item's "Итого:" line builds on it, while the
    // worker footer uses money_ instead.
    nomenclatureSums.addSum(QStringLiteral("nomSumma"), amountOf());
    nomenclatureSums.text(39, 15, QStringLiteral("Хоз.р.:"));
    // Shown as a field, not summed: every line of a worker's item carries the same joined value,
    // so a sum would count it once per line.
    nomenclatureSums.expr(54, 19, exact(QStringLiteral("f_sum7")), QStringLiteral("#0.00"));
    nomenclatureSums.text(79, 14, QStringLiteral("Ср. сд.:"));
    nomenclatureSums.expr(93, 19, exact(QStringLiteral("f_sum8")), QStringLiteral("#0.00"));
    nomenclatureSums.sum(117, 19, QStringLiteral("kolvo")).center().background(kSumCell);
    nomenclatureSums.sum(138, 24, kAmountField, QStringLiteral("#0.000")).center().background(kSumCell);
    // The column under the header's "Сумма без Р/К", computed from the same nomSumma.
    nomenclatureSums.value(163, 24,
                           [](const Context& c) { return withoutCoefficient(c.sum(QStringLiteral("nomSumma"))); },
                           QStringLiteral("#0.000")).center().background(kSumCell);
    // For example nomSumma 100.00, f_sum7 20.00 and f_sum8 5.50 give 125.50, printed as 125.500 in
    // the first column.
    const auto nomenclatureTotal = [](const Context& c) {
        return c.sum(QStringLiteral("nomSumma")) + fieldAmount(c, QStringLiteral("f_sum7")) +
               fieldAmount(c, QStringLiteral("f_sum8"));
    };
    nomenclatureSums.text(123, 15, QStringLiteral("Итого:")).top(secondLine);
    // The lambdas copy nomenclatureTotal because they run at print time, after the constructor's
    // locals are gone.
    nomenclatureSums.value(138, 24, [=](const Context& c) { return exactValue(nomenclatureTotal(c)); },
                           QStringLiteral("#0.000")).center().top(secondLine);
    nomenclatureSums.value(163, 24, [=](const Context& c) { return withoutCoefficient(nomenclatureTotal(c)); },
                           QStringLiteral("#0.000")).center().top(secondLine);

    // The worker: the piece-rate money as the piece-work timesheet counts it (the exact sum
    // rounded once, with the rounding its lines lack), then with all the worker's household and
    // average piece-rate money, as the general timesheet counts it; money with kopecks.
    const auto workerMoney = [this](const Context&) { return money_.group(); };
    Band& workerSums = workerGroup.footer().bold().size(kNomenclaturePoints).frame(BottomEdge);
    roundingItem(workerSums, 60, 75, 0, [=](const Context& c) { return workerMoney(c).rounding(); });
    workerSums.value(138, 24, [=](const Context& c) { return exactValue(workerMoney(c).figure); }, kMoneyMask)
        .center().background(kSumCell);
    workerSums.value(163, 24, [=](const Context& c) { return withoutCoefficient(workerMoney(c).figure); }, kMoneyMask)
        .center().background(kSumCell);
    // f_sum78 covers all the worker's works over :data7–:data8, whatever the item, and is read
    // once from the row; a figure of 1234.57 plus 200.00 prints 1434.57.
    const auto workerTotal = [=](const Context& c) {
        return workerMoney(c).figure + fieldAmount(c, QStringLiteral("f_sum78"));
    };
    workerSums.value(138, 24, [=](const Context& c) { return exactValue(workerTotal(c)); }, kMoneyMask)
        .center().top(secondLine);
    workerSums.value(163, 24, [=](const Context& c) { return withoutCoefficient(workerTotal(c)); }, kMoneyMask)
        .center().top(secondLine);

    // All workers: piece-rate money (the workers' figures added up), household and average
    // piece-rate money, and the total.
    constexpr double kTotalPoints = 11;
    Band& total = all.footer().bold().size(kTotalPoints).background(kReportFooter).frame(TopEdge | BottomEdge);
    const auto allMoney = [this](const Context&) { return money_.all(); };
    // One row per line number: an optional label, the amount and its value without the
    // coefficient. It captures total by reference and is only called inside the constructor; the
    // value lambdas copy amount, since they run at print time.
    const auto amountLine = [&](int line, const QString& label, std::function<Decimal4(const Context&)> amount) {
        const double top = lineTop(line, kTotalPoints);
        if (!label.isEmpty())
            total.text(115, 14, label).top(top);
        total.value(129, 28, [amount](const Context& c) { return exactValue(amount(c)); }, QStringLiteral("#0.00"))
            .center().top(top);
        total.value(159, 28, [amount](const Context& c) { return withoutCoefficient(amount(c)); },
                    QStringLiteral("#0.00")).center().top(top);
    };
    amountLine(0, {}, allMoney);
    // f_sum7_all and f_sum8_all come from scalar subqueries, so every row carries the same value.
    amountLine(1, QStringLiteral("Хоз.р.:"), [](const Context& c) { return fieldAmount(c, QStringLiteral("f_sum7_all")); });
    amountLine(2, QStringLiteral("Ср.сд.:"), [](const Context& c) { return fieldAmount(c, QStringLiteral("f_sum8_all")); });
    amountLine(3, QStringLiteral("Итого:"), [=](const Context& c) {
        return allMoney(c) + fieldAmount(c, QStringLiteral("f_sum7_all")) + fieldAmount(c, QStringLiteral("f_sum8_all"));
    });
}

// As in the worker report, each worker's works sums are summed once and joined to the lines,
// and a line's money is exact; `f_sum78` is the money of the four works rows rounded once.
QString DetailedWorkerReport::statement()
{
    // what is the summed expression, name the output column, from and to the parameter numbers of
    // the period's bounds, kind the f.id_o value and night the f.i_night value.
    struct WorksSum {
        QString what, name;
        int from, to, kind, night;
    };
    const QString money = QStringLiteral("f.cnt*f.price"), hours = QStringLiteral("f.cnt");
    // Money uses :data1–:data8 and hours :data11–:data18, leaving :data9–:data10 for the shift
    // lines; each day row is followed by its night row.
    const WorksSum sums[] = {{money, QStringLiteral("f_sum7"), 1, 2, 7777, 0},
                             {money, QStringLiteral("f_sum7_n"), 3, 4, 7777, 1},
                             {money, QStringLiteral("f_sum8"), 5, 6, 7778, 0},
                             {money, QStringLiteral("f_sum8_n"), 7, 8, 7778, 1},
                             {hours, QStringLiteral("f_sum7h"), 11, 12, 7777, 0},
                             {hours, QStringLiteral("f_sum7h_n"), 13, 14, 7777, 1},
                             {hours, QStringLiteral("f_sum8h"), 15, 16, 7778, 0},
                             {hours, QStringLiteral("f_sum8h_n"), 17, 18, 7778, 1}};
    QStringList shown, summed, periods, worksMoney;
    for (const WorksSum& w : sums) {
        // For f_sum7 this gives "f.d_date<:data2 and f.d_date>=:data1": to is substituted first
        // because its bound is written first.
        const QString period = QStringLiteral("f.d_date<:data%1 and f.d_date>=:data%2").arg(w.to).arg(w.from);
        shown << QStringLiteral("coalesce(w.%1,0)::numeric(10,2) %1").arg(w.name);
        // Only the four money entries match, so worksMoney holds exactly the money columns that
        // f_sum78 adds.
        if (w.what == money)
            worksMoney << QStringLiteral("coalesce(w.%1,0)").arg(w.name);
        // The two-string arg fills %1 and %2, then each int arg fills the lowest marker left;
        // f_sum7_n becomes "sum(f.cnt*f.price) filter (where f.d_date<:data4 and f.d_date>=:data3
        // and f.id_o=7777 and f.i_night=1) f_sum7_n".
        summed << QStringLiteral("sum(%1) filter (where %2 and f.id_o=%3 and f.i_night=%4) %5")
                      .arg(w.what, period)
                      .arg(w.kind)
                      .arg(w.night)
                      .arg(w.name);
        // Joined with "or", the periods form the WHERE that keeps only rows inside some period
        // before the filters split them.
        periods << period;
    }
    // Each shown column is cast to two decimals separately, while f_sum78 adds the four unrounded
    // money columns and casts once. r.summa is not cast here, so money_ gets the exact amount.
    return QStringList{
        QStringLiteral("select r.fio, r.marka, r.vid, r.naimen, r.sum_time, r.kolvo, r.brk, r.summa, r.color, r.s_prize,"),
        shown.join(QStringLiteral(", ")) + QStringLiteral(","),
        QStringLiteral("(%1)::numeric(10,2) f_sum78").arg(worksMoney.join(u'+')),
        QStringLiteral("from (select s_caption fio, izdel.marka, vid_oper.vid, oper.naimen, sum(time) as sum_time,"),
        QStringLiteral("sum(smena.kol_vo)::numeric as kolvo, sum(smena.brak) as brk, sum((kol_vo-brak)*"),
        QStringLiteral("smena.cena::numeric) as summa, color, sum(prize*(kol_vo-brak)*cena/100) as s_prize, w_id"),
        QStringLiteral("from cmn_contractor.person person,accounts_dep.izdel,accounts_dep.oper,accounts_dep.smena,"
                       "accounts_dep.vid_oper "),
        QStringLiteral("where smena.o_id=oper.id and smena.w_id=s_code::integer and smena.i_id=izdel.id "),
        QStringLiteral("and smena.o_id=oper.id and w_id=s_code::integer and oper.vid=vid_oper.id "),
        QStringLiteral("and smena.data<:data10 and smena.data>=:data9 "),
        QStringLiteral("group by fio, marka,vid_oper.vid, oper.naimen, color, w_id) r"),
        QStringLiteral("left join (select f.id_p,"),
        summed.join(QStringLiteral(",\n")),
        QStringLiteral("from accounts_dep.fatigue f where ") + periods.join(QStringLiteral(" or ")),
        QStringLiteral("group by f.id_p) w on w.id_p=r.w_id"),
        QStringLiteral("order by r.fio, r.marka, r.vid, r.naimen"),
    }.join(QLatin1Char('\n'));
}

// 18 matches the statement's highest parameter, :data18; summa is unrounded in this statement, so
// money_ can use it directly.
DetailedWorkerReport::DetailedWorkerReport(Database& db)
    : PeriodReport(db, QStringLiteral("TForm20"), QStringLiteral("Детальный отчет по рабочим"),
                   QStringLiteral("w_Report"), statement(), 18),
      money_(query_, kWorkerField, kAmountField)
{
    Group& all = addReportGroup(190);

    Group& workerGroup = layout_.addGroup(kWorkerField);
    Band& worker = workerGroup.header().background(kGroupHeader).bold();
    worker.field(0, 125, kWorkerField);
    worker.text(127, 13, QStringLiteral("Часы")).size(9);
    worker.text(141, 10, QStringLiteral("Брак")).size(9);
    worker.text(152, 22, QStringLiteral("Количество")).size(9);
    worker.text(176, 14, QStringLiteral("Сумма")).size(9);

    Band& row = layout_.detail().size(8);
    row.field(0, 41, QStringLiteral("marka")).elide();
    row.field(43, 29, QStringLiteral("vid")).center().elide();
    row.field(74, 16, QStringLiteral("color")).center();
    row.expr(91, 30, productKindOf()).shrink();
    row.field(126, 9, QStringLiteral("sum_time")).center();
    row.field(140, 9, QStringLiteral("brk")).center();
    row.expr(151, 17, exact(QStringLiteral("kolvo"))).center();
    // Each line's exact summa printed with two decimals.
    row.field(170, 20, kAmountField, QStringLiteral("#0.00")).center();

    // The worker's sums under the detail columns (the money as the piece-work timesheet counts
    // it: the exact sum rounded once, with the rounding its lines lack), then the block of the
    // other works.
    constexpr double kPoints = 9;
    const auto workerMoney = [this](const Context&) { return money_.group(); };
    const auto pieceMoney = [=](const Context& c) { return workerMoney(c).figure; };
    Band& workerSums = workerGroup.footer().bold().size(kPoints);
    // Worker's hours, used by the "Сдел." row, the total hours and the price per hour.
    workerSums.addSum(QStringLiteral("time"), [](const Dataset& d) { return d.field(QStringLiteral("sum_time")).value(); });
    roundingItem(workerSums, 70, 50, 0, [=](const Context& c) { return workerMoney(c).rounding(); });
    workerSums.sum(140, 9, QStringLiteral("brk")).center().background(kSumCell);
    workerSums.sum(151, 17, QStringLiteral("kolvo")).center().background(kSumCell);
    workerSums.value(170, 20, [=](const Context& c) { return exactValue(pieceMoney(c)); }, kMoneyMask)
        .center().background(kSumCell);

    Band& block = workerSums.child().bold().size(kPoints);
    block.text(115, 16, QStringLiteral("Часы"));
    block.text(131, 31, QStringLiteral("Сумма с р/к (р.)"));
    block.text(162, 28, QStringLiteral("Сумма без р/к (р.)")).shrink();
    using Amount = std::function<Decimal4(const Context&)>;
    int line = 1;
    const auto blockRow = [&](const QString& label, const Amount& hours, const Amount& money, const QString& mask) {
        const double top = lineTop(line++, kPoints);
        block.text(85, 23, label).shrink().top(top);
        block.value(108, 23, [hours](const Context& c) { return exactValue(hours(c)); }, mask).center().top(top);
        block.value(131, 23, [money](const Context& c) { return exactValue(money(c)); }, mask).center().top(top);
        block.value(164, 23, [money](const Context& c) { return withoutCoefficient(money(c)); }, mask).center().top(top);
    };
    // Builds a reader of one joined column as an Amount.
    const auto field = [](const QString& name) { return [name](const Context& c) { return fieldAmount(c, name); }; };
    // Household and average piece-rate works, day and night, with two decimals as the rows below
    // (unmasked, an amount without the coefficient printed its quotient to 15 digits).
    const QStringList worksMoney{QStringLiteral("f_sum7"), QStringLiteral("f_sum7_n"), QStringLiteral("f_sum8"),
                                 QStringLiteral("f_sum8_n")};
    blockRow(QStringLiteral("Хоз. раб. (дн.)"), field(QStringLiteral("f_sum7h")), field(worksMoney[0]), kMoneyMask);
    blockRow(QStringLiteral("Хоз. раб. (нч.)"), field(QStringLiteral("f_sum7h_n")), field(worksMoney[1]), kMoneyMask);
    blockRow(QStringLiteral("Ср. сд. (дн.)"), field(QStringLiteral("f_sum8h")), field(worksMoney[2]), kMoneyMask);
    blockRow(QStringLiteral("Ср. сд. (нч.)"), field(QStringLiteral("f_sum8h_n")), field(worksMoney[3]), kMoneyMask);
    // The fifth row: piece-rate hours from the named sum and money_'s figure.
    blockRow(QStringLiteral("Сдел."), [](const Context& c) { return c.sum(QStringLiteral("time")); }, pieceMoney,
             kMoneyMask);
    // The whole as the general timesheet counts it: the piece-rate money and the works' money,
    // each rounded once; the works' rounding that the four rows lack stands beside it.
    const double totalTop = lineTop(line, kPoints);
    // totalTop is read before the "Итого:" row increments line, so the rounding shares that row.
    // If four works rows are 0.004 each, each prints 0.00, but f_sum78 rounds their 0.016 to 0.02,
    // so "Округление: 0,02" appears.
    roundingItem(block, 20, 62, totalTop, [=](const Context& c) {
        Decimal4 rows;
        for (const QString& name : worksMoney)
            rows += fieldAmount(c, name);
        return Decimal4::fromUnits(fieldAmount(c, QStringLiteral("f_sum78")).units() - rows.units());
    });
    // Hours add the piece-rate hours and the four works hour columns; money adds money_'s figure
    // and f_sum78.
    blockRow(QStringLiteral("Итого:"),
             [](const Context& c) {
                 return c.sum(QStringLiteral("time")) + fieldAmount(c, QStringLiteral("f_sum7h")) +
                        fieldAmount(c, QStringLiteral("f_sum7h_n")) + fieldAmount(c, QStringLiteral("f_sum8h")) +
                        fieldAmount(c, QStringLiteral("f_sum8h_n"));
             },
             [=](const Context& c) { return pieceMoney(c) + fieldAmount(c, QStringLiteral("f_sum78")); }, kMoneyMask);
    // The piece-rate price of an hour; 0 for a worker whose register rows have no hours.
    const double priceTop = lineTop(line, kPoints);
    block.text(85, 46, QStringLiteral("Цена ср. сд. за 1 ч.:")).shrink().top(priceTop);
    const auto pricePerHour = [=](const Context& c, Decimal4 coefficient) {
        const Decimal4 hours = c.sum(QStringLiteral("time"));
        if (hours.units() == 0)
            return exactValue(Decimal4());
        // When times yields no value, the cell is left empty instead of dividing.
        const std::optional<Decimal4> divisor = hours.times(coefficient);
        return divisor ? quotient(pieceMoney(c), *divisor) : QVariant();
    };
    block.value(131, 23, [=](const Context& c) { return pricePerHour(c, Decimal4::fromUnits(10000)); }, kMoneyMask)
        .center().top(priceTop);
    // The divisor is 12000 units against 10000 on the left, so this price is the left one divided
    // by 1.2.
    block.value(164, 23, [=](const Context& c) { return pricePerHour(c, Decimal4::fromUnits(12000)); }, kMoneyMask)
        .center().top(priceTop);

    // All workers; the money is the workers' figures added up.
    Band& total = all.footer().bold().size(11).background(kReportFooter).frame(TopEdge | BottomEdge);
    total.text(106, 24, QStringLiteral("Итого:"));
    total.sum(132, 11, QStringLiteral("brk")).center();
    total.sum(145, 19, QStringLiteral("kolvo")).center();
    // The all-workers money is money_.all(); waste and quantity are plain sums over all lines.
    total.value(166, 24, [this](const Context&) { return exactValue(money_.all()); },
                kMoneyMask).center();
}
