/*
 * Shares what the suites need: a Context that builds the program's windows once, on first use,
 * against the benchmark database; a PaintWatch that filters one widget's events to note its first
 * paint and pumps events until then; and helpers that read a statement's rows, either converting
 * every value and counting the rows or joining them into one text, plus finding the newest
 * exported workbook. dm() goes through windows(), so whichever is called first creates the
 * windows.
 */
#include "bench_support.h"

#include "data_module.h"
#include "excel_book.h"
#include "register_window.h"
#include "windows.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QWidget>
#include <stdexcept>

namespace bench {

Context::Context(Runner& r, QStringList args, QString program, QString bare)
    : runner(r), arguments(std::move(args)), programPath(std::move(program)), bareDialogPath(std::move(bare))
{
}

Context::~Context() = default;

Windows& Context::windows()
{
    if (!windows_) {
        // The build stamp the database holds (the program's processes write theirs), so that the
        // build check neither refuses these windows nor writes a stamp that refuses the program.
        Database probe(QStringLiteral("stamp"));
        probe.open(ConnectionSettings::fromArguments(arguments));
        QSqlQuery ver = probe.exec(QStringLiteral("select d, t from accounts_dep.ver limit 1"));
        // With no row in ver, an empty BuildStamp is passed.
        const BuildStamp stamp = ver.next() ? BuildStamp{ver.value(0).toInt(), ver.value(1).toInt()} : BuildStamp{};
        probe.close();
        windows_ = std::make_unique<Windows>();
        if (!windows_->start(arguments, stamp))
            throw std::runtime_error("the program's windows could not connect to the benchmark database");
        // Stopping the timer keeps the version check from firing in the middle of a measure.
        windows_->registerWindow().versionCheckTimer.stop();
        windows_->dataModule().db.loginRole = Role::FullRights;
        for (int shift = 1; shift <= 4; ++shift)
            windows_->dataModule().shiftList(shift).setParam(QStringLiteral("ok"), QStringLiteral("ta"));
        windows_->dataModule().decimalSeparator = QStringLiteral(".");
    }
    return *windows_;
}

DataModule& Context::dm() { return windows().dataModule(); }

PaintWatch::PaintWatch(QWidget* widget) : widget_(widget) { widget_->installEventFilter(this); }

PaintWatch::~PaintWatch() { widget_->removeEventFilter(this); }

bool PaintWatch::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == widget_ && event->type() == QEvent::Paint)
        painted_ = true;
    // Returning false lets the paint go on to the widget; the filter only records it.
    return false;
}

void PaintWatch::wait()
{
    QElapsedTimer t;
    t.start();
    // painted_ is never reset, so a watch serves one paint; a paint that came before wait makes it
    // return at once.
    while (!painted_) {
        if (t.elapsed() > 10000)
            throw std::runtime_error("the window was not painted within 10 s");
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

QString newestExport()
{
    const QFileInfoList files = QDir(ExcelBook::exportFolder())
                                    .entryInfoList({QStringLiteral("*.xlsx")}, QDir::Files, QDir::Time);
    // QDir::Time sorts newest first; with no workbook the result is an empty string.
    return files.isEmpty() ? QString() : files.first().filePath();
}

// For example, rows (1, a) and (2, b) give "1,a;2,b".
QString rowsText(Database& db, const QString& statement, const Params& params)
{
    QSqlQuery q = db.exec(statement, params);
    QStringList rows;
    while (q.next()) {
        QStringList values;
        for (int i = 0; i < q.record().count(); ++i)
            values << q.value(i).toString();
        rows << values.join(u',');
    }
    return rows.join(u';');
}

int fetchAll(Database& db, const Dataset& dataset)
{
    return fetchAll(db, dataset.sql(), dataset.params(), dataset.numericalPrecisionPolicy());
}

// The column count is read once and one row buffer is reused, so the cost measured is each value's
// conversion, not allocation.
int fetchAll(Database& db, const QString& statement, const Params& params, QSql::NumericalPrecisionPolicy precision)
{
    QSqlQuery q = db.exec(statement, params, precision);
    const int columns = q.record().count();
    int rows = 0;
    QVector<QVariant> row(columns);
    while (q.next()) {
        for (int i = 0; i < columns; ++i)
            row[i] = q.value(i);
        ++rows;
    }
    return rows;
}

} // namespace bench
