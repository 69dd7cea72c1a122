/*
 * Carries out the timesheet export and the summary report commands on an opened session. Each
 * checks the session's role first, builds its result from the database through the timesheet
 * store, the by-shift print or a period report, and hands the file to writeWhole, which calls back
 * with a path to save into. A result with no rows gives ExitCode::NoData and a sentence on stderr,
 * and no file is written. A failed save gives the write error from cannotWrite.
 */
#include "command_runs.h"

#include "band_report.h"
#include "by_shift_print.h"
#include "command_session.h"
#include "data_module.h"
#include "excel_book.h"
#include "production_reports.h"
#include "timesheet_store.h"
#include "whole_file.h"
#include "worker_reports.h"

#include <QDir>

#include <memory>

namespace {

// Maps the --kind word to a timesheet mode. Any other word, such as "shifts", gives nullopt, which
// fillTimesheetBook takes as the by-shift print.
std::optional<TimesheetMode> timesheetMode(const QString& kind)
{
    if (kind == QLatin1String("piecework"))
        return TimesheetMode::PieceWork;
    if (kind == QLatin1String("household"))
        return TimesheetMode::Household;
    if (kind == QLatin1String("average"))
        return TimesheetMode::AveragePieceRate;
    if (kind == QLatin1String("general"))
        return TimesheetMode::General;
    return std::nullopt;  // "shifts"
}

// Fills the book with the month's timesheet of `kind` the way the windows' "Excel" does; returns
// the number of its rows (0: the month has none, and the book is left as it is).
int fillTimesheetBook(Database& db, ExcelBook& book, const QString& kind, TimesheetMonth month, ProgressLine& progress)
{
    const QString heading = month.heading();
    if (const std::optional<TimesheetMode> mode = timesheetMode(kind)) {
        Dataset rows(db, QStringLiteral("H_Tabel"), TimesheetStore::statement(*mode));
        // The month is bound to the dataset before open, so the rows read are that month's only.
        TimesheetStore::setMonth(rows, *mode, month);
        rows.open();
        const int count = rows.recordCount();
        // The export runs only when there are rows, so an empty month leaves the book untouched.
        // Progress counts the written rows against the total.
        if (count > 0)
            TimesheetStore::exportTimesheet(book, rows, *mode, heading, [&](int written) { progress.show(written, count); });
        return count;
    }
    // With no mode, the by-shift print's own query is used, and its month is set before the query
    // opens.
    ByShiftPrint print(db);
    Dataset& rows = print.query();
    print.setMonth(month);
    rows.open();
    const int count = rows.recordCount();
    if (count > 0)
        ByShiftPrint::exportTo(book, rows, heading, [&](int written) { progress.show(written, count); });
    return count;
}

ExitCode noData(const QString& sentence)
{
    tellError(sentence);
    return ExitCode::NoData;
}

// "products-detailed" and any subject not named here both give the detailed production report.
std::unique_ptr<PeriodReport> makeReport(Database& db, const QString& subject)
{
    if (subject == QLatin1String("workers"))
        return std::make_unique<WorkerReport>(db);
    if (subject == QLatin1String("workers-detailed"))
        return std::make_unique<DetailedWorkerReport>(db);
    if (subject == QLatin1String("products"))
        return std::make_unique<ProductionReport>(db);
    return std::make_unique<DetailedProductionReport>(db);
}

// The path is shown with native separators, and the save's reason is added when it gave one. The
// result is BadArguments, as historyCommand gives for the same failure.
ExitCode cannotWrite(const QString& path, const QString& why)
{
    tellError(why.isEmpty() ? QStringLiteral("Не удалось записать файл %1.").arg(QDir::toNativeSeparators(path))
                            : QStringLiteral("Не удалось записать файл %1: %2.").arg(QDir::toNativeSeparators(path), why));
    return ExitCode::BadArguments;
}

// An absent or unknown --kind gives All.
ProductKind productKind(const QString& kind)
{
    if (kind == QLatin1String("finished"))
        return ProductKind::Finished;
    if (kind == QLatin1String("blanks"))
        return ProductKind::Blanks;
    return ProductKind::All;
}

} // namespace

ExitCode exportTimesheetCommand(CommandSession& session, const CommandRequest& request)
{
    // The timesheets are open to full rights only, as their menu is.
    if (session.role() != Role::FullRights)
        return refuseWith(QStringLiteral("Недостаточно прав для выгрузки табеля."));
    // The book is started before filling and discarded on every later path, both when it is empty
    // and after saving.
    ExcelBook book;
    book.startNew();
    {
        // The block ends the progress line before the file is written. With no rows, show was
        // never called, so the NoData sentence starts a line of its own.
        ProgressLine progress(QStringLiteral("Выгрузка табеля"), request.quiet);
        // request.month() gives the month's first day. The resulting month's first() also gives
        // the MM.yyyy shown in the sentence.
        const TimesheetMonth month = TimesheetMonth::of(request.month());
        if (fillTimesheetBook(session.dataModule().reading.forReading(), book, request.option(QStringLiteral("kind")),
                              month, progress)
            == 0) {
            book.discard();
            return noData(QStringLiteral("В табеле за %1 нет ни одной строки: файл не записан.")
                              .arg(month.first().toString(QStringLiteral("MM.yyyy"))));
        }
    }
    const QString output = request.option(QStringLiteral("output"));
    QString why;
    // writeWhole calls the lambda with the path to save into and takes its result as success.
    // `why` keeps the book's reason for cannotWrite.
    const bool written = writeWhole(output, [&](const QString& part) {
        // While saveAs runs, what the library itself writes to stderr goes to the commands' log.
        const LibraryOutputToLog quiet;
        return book.saveAs(part, &why);
    });
    book.discard();
    return written ? ExitCode::Done : cannotWrite(output, why);
}

ExitCode reportCommand(CommandSession& session, const CommandRequest& request)
{
    // As the summary reports window: the foremen and the warehouse have the detailed production
    // report only, the warehouse for finished products only.
    const Role role = session.role();
    const QString subject = request.subject;
    // The kind is read before the role checks, so the warehouse's explicit --kind can be judged.
    ProductKind kind = productKind(request.option(QStringLiteral("kind")));
    if ((role == Role::Foremen || role == Role::Warehouse) && subject != QLatin1String("products-detailed"))
        return refuseWith(QStringLiteral("Недостаточно прав для этого отчета."));
    // For the warehouse, an explicit --kind other than finished is refused, and a missing one
    // becomes Finished.
    if (role == Role::Warehouse) {
        if (request.has(QStringLiteral("kind")) && kind != ProductKind::Finished)
            return refuseWith(QStringLiteral("Складу доступен отчет только по готовой продукции."));
        kind = ProductKind::Finished;
    }
    const std::unique_ptr<PeriodReport> report = makeReport(session.dataModule().reading.forReading(), subject);
    const QString output = request.option(QStringLiteral("output"));
    bool written = false, empty = false;
    QString why;
    // The callback gets the laid-out report. Emptiness is judged from its dataset's record count,
    // and the PDF is saved inside the callback, while the layout exists, only when there are rows.
    report->runInto(request.from(), request.to(), productKindFilter(kind), [&](report::BandReport& layout) {
        empty = layout.dataset()->recordCount() == 0;
        if (!empty)
            written = writeWhole(output, [&](const QString& part) { return layout.savePdf(part, &why); });
    });
    // --to is excluded, so the sentence shows the day before it as the period's last day. A --to
    // on the first of a month prints the last day of the month before.
    if (empty)
        return noData(QStringLiteral("За период с %1 по %2 в отчете нет ни одной строки: файл не записан.")
                          .arg(request.from().toString(QStringLiteral("dd.MM.yyyy")),
                               request.to().addDays(-1).toString(QStringLiteral("dd.MM.yyyy"))));
    // If the callback never ran, `written` stays false and the result is cannotWrite.
    return written ? ExitCode::Done : cannotWrite(output, why);
}
