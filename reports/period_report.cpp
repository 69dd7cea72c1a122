/*
 * Implements the pieces that the summary reports share: the text expressions of layout rows, exact
 * group money and PeriodReport. GroupsMoney reads amounts from its query's rows and sums them as
 * 128-bit integers at 18 decimals through ExactMoney. It caches one group's result and the grand
 * total until the dataset's rowsReset signal clears them. PeriodReport binds the period dates to
 * its query's parameters, runs the band report through runReport, and frees the laid-out pages
 * once they have been presented.
 */
#include "period_report.h"

#include "operation_text.h"

#include <QScopeGuard>

using namespace report;

namespace layouts {

// Tag 0 or a negative tag yields the single space.
QString colourText(int color)
{
    if (color == 1)
        return QStringLiteral(" (грунт)");
    if (color > 1)
        return QStringLiteral(" (RAL: %1)").arg(color);
    return QStringLiteral(" ");
}

RowFn colourOf()
{
    return [](const Dataset& d) { return QVariant(colourText(d.field(QStringLiteral("color")).asInteger())); };
}

RowFn productKindOf()
{
    return [](const Dataset& d) { return QVariant(productKindText(d.field(QStringLiteral("naimen")).asInteger())); };
}

RowFn exact(const QString& field)
{
    return [field](const Dataset& d) {
        const FieldValue v = d.field(field);
        return v.isNull() ? QVariant() : exactValue(decimalOf(v.value()));
    };
}

Decimal4 fieldAmount(const Context& c, const QString& field) { return decimalOf(c.field(field).value()); }

// Decimal4 holds 1/10000 units (kopecks() below turns a kopeck into 100 units), so 12000 units is
// 1.2; for example 120.00 becomes 100.
QVariant withoutCoefficient(Decimal4 amount) { return quotient(amount, Decimal4::fromUnits(12000)); }

double lineTop(int line, double points) { return line * points * 25.4 / 72 * 1.25; }

namespace {

// Money summed exactly to 18 decimals (an amount of the register is a quantity times a price
// read from a double, up to 15 significant digits), rounded to kopecks half away from zero.
class ExactMoney {
public:
    using Wide = __int128;
    // 18 whole digits plus 18 decimals is at most 36 digits, which fits in __int128 (about
    // 1.7e38); longer whole parts take the fallback below.
    static constexpr int kPlaces = 18;

    // The amount as the database writes a numeric; another value through its exact decimal.
    static Wide unitsOf(const QVariant& amount)
    {
        const std::optional<DecimalText> parts =
            amount.typeId() == QMetaType::QString ? DecimalText::split(amount.toString(), false) : std::nullopt;
        // A non-text value, or more than 18 whole digits, keeps only Decimal4's 4 places, scaled
        // up by 10^14.
        if (!parts || parts->whole.size() > 18)
            return Wide(decimalOf(amount).units()) * power(kPlaces - 4);
        Wide units = 0;
        for (QChar c : parts->whole)
            units = units * 10 + (c.unicode() - u'0');
        // The fraction is padded with zeros to 18 digits: "12.5" becomes 12 followed by 5 and
        // seventeen zeros, which is 12.5×10^18.
        for (int k = 0; k < kPlaces; ++k)
            units = units * 10 + (k < parts->fraction.size() ? parts->fraction[k].unicode() - u'0' : 0);
        // A 19th decimal of 5 or more rounds the magnitude up before the sign is applied, so the
        // rounding is half away from zero.
        if (parts->fraction.size() > kPlaces && parts->fraction[kPlaces] >= u'5')
            ++units;
        return parts->negative ? -units : units;
    }
    static Decimal4 kopecks(Wide units)
    {
        const Wide unit = power(kPlaces - 2);
        const Wide half = unit / 2;
        // The magnitude is rounded half away from zero to 10^16 units, one kopeck: 1.005 gives
        // (1.005e18 + 0.5e16) / 1e16 = 101, that is 1.01, and -1.005 gives -1.01. Multiplying by
        // 100 turns kopecks into Decimal4 units.
        const Wide whole = (units < 0 ? -units + half : units + half) / unit;
        return Decimal4::fromUnits(qint64(units < 0 ? -whole : whole) * 100);
    }

private:
    static Wide power(int n)
    {
        Wide p = 1;
        while (n-- > 0)
            p *= 10;
        return p;
    }
};

} // namespace

GroupsMoney::GroupsMoney(Dataset& query, QString groupField, QString exactField)
    : query_(query), groupField_(std::move(groupField)), exactField_(std::move(exactField))
{
    // Reloaded rows can move the fields and the groups, so the field indexes, the cached group and
    // the total are dropped. record_ 0 never matches a cached group, because group() returns early
    // when recNo() is 0 or less.
    reset_ = QObject::connect(&query_, &Dataset::rowsReset, [this] {
        group_ = amount_ = -1;
        record_ = 0;
        all_.reset();
    });
}

// The slot captures this, so the connection is removed before the object goes away.
GroupsMoney::~GroupsMoney() { QObject::disconnect(reset_); }

bool GroupsMoney::sameGroup(int a, int b) const
{
    const QVariant x = query_.valueAt(a, group_), y = query_.valueAt(b, group_);
    // Two nulls count as the same group, but a null never matches a value.
    return x.isNull() || y.isNull() ? x.isNull() == y.isNull() : x == y;
}

GroupMoney GroupsMoney::of(int first, int last) const
{
    ExactMoney::Wide exact = 0;
    Decimal4 lines;
    for (int i = first; i <= last; ++i) {
        const ExactMoney::Wide line = ExactMoney::unitsOf(query_.valueAt(i, amount_));
        exact += line;
        lines += ExactMoney::kopecks(line);
    }
    return {ExactMoney::kopecks(exact), lines};
}

GroupMoney GroupsMoney::group()
{
    // recNo() - 1 is used as the current row's index; a value below 0 means there is no record and
    // the result is zero money.
    const int last = query_.recNo() - 1;
    if (last < 0)
        return {};
    // A footer that asks again on the same record gets the cached result without rescanning.
    if (query_.recNo() == record_)
        return money_;
    group_ = query_.fieldIndex(groupField_);
    amount_ = query_.fieldIndex(exactField_);
    int first = last;
    // The scan walks back from the current row while the row before it has the same group value.
    while (first > 0 && sameGroup(first - 1, last))
        --first;
    record_ = query_.recNo();
    money_ = of(first, last);
    return money_;
}

Decimal4 GroupsMoney::all()
{
    if (all_)
        return *all_;
    group_ = query_.fieldIndex(groupField_);
    amount_ = query_.fieldIndex(exactField_);
    Decimal4 total;
    // Groups are runs of consecutive rows with equal values. Each run's figure is rounded
    // separately and then added, so the total matches the sum of the printed group footers. The
    // result is cached until rowsReset.
    for (int first = 0, next = 0; first < query_.recordCount(); first = next) {
        while (next < query_.recordCount() && sameGroup(next, first))
            ++next;
        total += of(first, next - 1).figure;
    }
    all_ = total;
    return total;
}

} // namespace layouts

PeriodReport::PeriodReport(Database& db, const QString& formName, const QString& name, const QString& queryName,
                           const QString& statement, int dateParameters)
    : query_(db, queryName, statement), layout_(&query_), formName_(formName), name_(name),
      dateParameters_(dateParameters)
{
    // Money is added up exactly: numeric columns come as their decimal text.
    query_.setNumericalPrecisionPolicy(QSql::HighPrecision);
    layout_.setCaption(name);
}

PeriodReport::~PeriodReport() = default;

void PeriodReport::setPeriod(const QDate& from, const QDate& to)
{
    // Odd parameters get `from`, even ones get `to`: with 4 parameters, data1 and data3 are the
    // start and data2 and data4 are the end.
    for (int i = 1; i <= dateParameters_; ++i)
        query_.setParam(QStringLiteral("data%1").arg(i), i % 2 == 1 ? from : to);
}

QString PeriodReport::title(const QDate& from, const QDate& to) const
{
    const QString format = QStringLiteral("dd.MM.yyyy");
    return QStringLiteral("   %1 за период с %2 по %3").arg(name_, from.toString(format), to.toString(format));
}

RowFilter productKindFilter(ProductKind kind)
{
    switch (kind) {
    // Finished products are naimen 0 and blanks naimen 1; All, or any other value, returns the
    // empty filter, which keeps every row.
    case ProductKind::Finished: return filters::equals(QStringLiteral("naimen"), 0);
    case ProductKind::Blanks: return filters::equals(QStringLiteral("naimen"), 1);
    case ProductKind::All: break;
    }
    return {};
}

void PeriodReport::run(const QDate& from, const QDate& to, const RowFilter& filter, QWidget* parent)
{
    runInto(from, to, filter, [parent](report::BandReport& layout) { layout.preview(parent); });
}

void PeriodReport::runInto(const QDate& from, const QDate& to, const RowFilter& filter,
                           const std::function<void(report::BandReport&)>& present)
{
    // Once the preview has closed its pages are not needed: a month of a large plant's worker
    // report lays out about half a gigabyte of them, which would otherwise stay until the next
    // report and be freed while the user waits for it.
    const auto release = qScopeGuard([this] { layout_.releasePages(); });
    // The title is set into the label named QRLabel1, which addReportGroup creates empty for this
    // purpose.
    runReport(layout_,
              {.parameters = [&](Dataset&) { setPeriod(from, to); },
               .filter = filter,
               .titleItem = QStringLiteral("QRLabel1"),
               .title = title(from, to)},
              nullptr, present);
}

Group& PeriodReport::addReportGroup(double titleWidth, double titlePoints)
{
    Group& all = layout_.addGroup();
    Band& header = all.header().background(layouts::kReportHeader).bold();
    Item& title = header.text(0, titleWidth, QString()).name(QStringLiteral("QRLabel1"));
    // A size of 0 or less leaves the title in the report's font size.
    if (titlePoints > 0)
        title.size(titlePoints);
    all.header().child().height(0.5);
    layout_.pageFooter().pageNumber(176, 14);
    return all;
}
