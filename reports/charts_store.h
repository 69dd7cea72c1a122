#pragma once
// The figures of the charts window, each read by one statement over a period or a month: the
// register's output by day and shift, the rejects by product, the workers' month totals of the
// general timesheet and one worker's month by day. Money is read as decimal text and kept exact;
// each figure is summed as the report or timesheet that prints it sums it.
#include "decimal4.h"
#include "period_report.h"
#include "timesheet_month.h"

#include <QDate>
#include <QString>
#include <QVector>
#include <array>

class Database;

// Money as a chart plots it, in roubles.
inline double roubles(Decimal4 amount) { return double(amount.units()) / 10000.0; }

// The register's day: its amount and hours in shifts 1, 2, 3 and overtime (index 3).
struct DayOutput {
    QDate day;
    std::array<Decimal4, 4> amount{};
    std::array<qint64, 4> hours{};
    Decimal4 totalAmount() const { return amount[0] + amount[1] + amount[2] + amount[3]; }
    qint64 totalHours() const { return hours[0] + hours[1] + hours[2] + hours[3]; }
};

struct OutputFigures {
    QVector<DayOutput> days;  // the days with entries, in order
    Decimal4 amount;          // the period's amount, the exact sum rounded once
    qint64 hours = 0;
    bool isEmpty() const { return days.isEmpty(); }
};

// The rejects of a product (its nomenclature group and mark) in the quantity made.
struct ProductRejects {
    QString group;
    QString product;
    qint64 quantity = 0;
    qint64 rejects = 0;
    // The share of rejects in the quantity, in percent (0 for no quantity).
    double percent() const { return quantity == 0 ? 0.0 : 100.0 * double(rejects) / double(quantity); }
};

struct RejectsFigures {
    // The products with a quantity, the largest share first; at most kTopProducts, then the
    // rest as one line "прочие" (its group empty).
    QVector<ProductRejects> products;
    static constexpr int kTopProducts = 20;
    bool isEmpty() const { return products.isEmpty(); }
};

// A worker's month total as the general timesheet prints it ("Итого (р.)").
struct WorkerPay {
    int workerId = 0;
    QString name;
    Decimal4 total;
};

struct PayFigures {
    QVector<WorkerPay> workers;  // the largest total first
    Decimal4 median;
    Decimal4 average;  // rounded to kopecks
    bool isEmpty() const { return workers.isEmpty(); }
};

// One day of a worker's month: the piece-work and the household and average piece-rate works.
struct WorkerDay {
    QDate day;
    Decimal4 pieceWork;
    Decimal4 works;
};

struct WorkerMonthFigures {
    QVector<WorkerDay> days;  // the days with entries or works, in order
    Decimal4 pieceWork;       // the month's figures as the pay statement's subtotals
    Decimal4 works;
    Decimal4 total() const { return pieceWork + works; }
    bool isEmpty() const { return days.isEmpty(); }
};

class ChartsStore {
public:
    explicit ChartsStore(Database& db) : db_(&db) {}
    void setDatabase(Database& db) { db_ = &db; }

    // The register from `from` (included) to `to` (excluded), of the operations of `kind`.
    OutputFigures output(const QDate& from, const QDate& to, ProductKind kind);
    // The rejects of the period as the detailed production report counts them.
    RejectsFigures rejects(const QDate& from, const QDate& to, ProductKind kind);
    // The workers of the month's general timesheet with its "Итого".
    PayFigures pay(TimesheetMonth month);
    WorkerMonthFigures workerMonth(TimesheetMonth month, int workerId);

    // The statements, for the benchmark's reference.
    static QString outputStatement(ProductKind kind);
    static QString rejectsStatement(ProductKind kind);
    static QString workerMonthStatement();

    // The period compared with [from, to): the month before for whole months (as many months
    // back as the period has), else as many days before.
    static std::pair<QDate, QDate> previousPeriod(const QDate& from, const QDate& to);
    // The median of amounts sorted either way (the mean of the middle two, rounded to kopecks).
    static Decimal4 median(const QVector<Decimal4>& sorted);

private:
    Database* db_;
};
