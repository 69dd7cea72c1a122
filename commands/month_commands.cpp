#include "command_runs.h"

#include "command_session.h"
#include "data_module.h"
#include "month_check.h"
#include "month_close_store.h"
#include "pay_statement.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

namespace {

QJsonValue hoursValue(const QString& hours) { return hours.isEmpty() ? QJsonValue() : QJsonValue(hours.toInt()); }

// The differences as a script reads them, one record a cell: the worker's number and name, the
// shift (0 for works), the works' kind and night mark (0 for piece-work), the day, the hours in
// the timesheet and by the records (empty or null where there are none).
QByteArray differencesText(const QVector<CellDifference>& differences, const QString& format)
{
    if (format == QLatin1String("json")) {
        QJsonArray cells;
        for (const CellDifference& d : differences)
            cells.append(QJsonObject{{QStringLiteral("worker"), d.workerId},
                                     {QStringLiteral("name"), d.workerName},
                                     {QStringLiteral("shift"), d.shiftNo},
                                     {QStringLiteral("kind"), d.kind},
                                     {QStringLiteral("night"), d.night},
                                     {QStringLiteral("day"), d.day},
                                     {QStringLiteral("timesheet"), hoursValue(d.inTimesheet)},
                                     {QStringLiteral("records"), hoursValue(d.fromRecords)}});
        return QJsonDocument(cells).toJson(QJsonDocument::Indented);
    }
    QStringList lines;
    if (format == QLatin1String("csv"))
        lines << QStringLiteral("worker,name,shift,kind,night,day,timesheet,records");
    for (const CellDifference& d : differences)
        lines << (format == QLatin1String("csv")
                      ? QStringList{QString::number(d.workerId), csvField(d.workerName), QString::number(d.shiftNo),
                                    QString::number(d.kind), QString::number(d.night), QString::number(d.day),
                                    d.inTimesheet, d.fromRecords}
                            .join(u',')
                      : differenceText(d));
    return lines.isEmpty() ? QByteArray() : (lines.join(u'\n') + u'\n').toUtf8();
}

} // namespace

ExitCode statementCommand(CommandSession& session, const CommandRequest& request)
{
    if (session.role() != Role::FullRights)
        return refuseWith(QStringLiteral("Недостаточно прав для расчетных листков."));
    const std::optional<int> worker = request.worker();
    if (!hasPayStatements(session.dataModule().reading.forReading(), request.month(), worker)) {
        tellError(worker ? QStringLiteral("Работник не найден в табеле месяца: файл не записан.")
                         : QStringLiteral("В табеле месяца нет ни одного работника: файл не записан."));
        return ExitCode::NoData;
    }
    ProgressLine progress(QStringLiteral("Расчетные листки"), request.quiet);
    // The statements' own writing is whole or nothing (a temporary file renamed at the end).
    const Outcome written = writePayStatements(session.dataModule().reading.forReading(), request.month(), worker,
                                               request.option(QStringLiteral("output")), [&](int done, int total) {
                                                   progress.show(done, total);
                                                   return true;
                                               });
    if (!written) {
        // A file that could not be written.
        tellError(written.refusal());
        return ExitCode::BadArguments;
    }
    return ExitCode::Done;
}

ExitCode checkCommand(CommandSession& session, const CommandRequest& request)
{
    // Any role may read the check; only full rights repair.
    if (request.repair && session.role() != Role::FullRights)
        return refuseWith(QStringLiteral("Недостаточно прав для исправления табеля."));
    const QDate month = request.month();
    // A repair reads the differences where it writes them; a check where the reports read.
    Database& reading = request.repair ? session.db() : session.dataModule().reading.forReading();
    const QVector<CellDifference> differences = findMonthDifferences(reading, month);
    const QByteArray listed = differencesText(differences, request.option(QStringLiteral("format")));
    const auto list = [&] {
        std::fwrite(listed.constData(), 1, size_t(listed.size()), stdout);
        std::fflush(stdout);
    };
    if (!request.repair) {
        // A script's format lists a month without differences too (a header, an empty array).
        if (!differences.isEmpty() || (!request.quiet && request.has(QStringLiteral("format"))
                                       && request.option(QStringLiteral("format")) != QLatin1String("text")))
            list();
        return differences.isEmpty() ? ExitCode::Done : ExitCode::Differences;
    }
    if (!request.quiet)
        list();
    const Outcome repaired = repairMonth(session.db(), month);
    if (!repaired && request.quiet)
        list();
    return repaired ? ExitCode::Done : refuseWith(repaired.refusal());
}

ExitCode closeMonthCommand(CommandSession& session, const CommandRequest& request)
{
    const Outcome closed = MonthCloseStore(session.db()).close(TimesheetMonth::of(request.month()));
    return closed ? ExitCode::Done : refuseWith(closed.refusal());
}

ExitCode openMonthCommand(CommandSession& session, const CommandRequest& request)
{
    const Outcome opened =
        MonthCloseStore(session.db()).open(TimesheetMonth::of(request.month()), request.option(QStringLiteral("reason")));
    return opened ? ExitCode::Done : refuseWith(opened.refusal());
}
