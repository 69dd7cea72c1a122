/*
 * Writes the change journal of a period to a CSV, JSON or .xlsx file for the history command.
 * journalLines reads the journal rows with one query and pairs each with its changes text from
 * HistoryStore, keyed by change id. The three writers lay out the same JournalLine fields.
 * historyCommand checks the role and that the journal is available, builds the filter from the
 * request, writes no file for an empty period, and passes the chosen writer to writeWhole.
 */
#include "command_runs.h"

#include "change_seam.h"
#include "command_request.h"
#include "command_session.h"
#include "data_module.h"
#include "excel_book.h"
#include "history_store.h"
#include "whole_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// One change of the journal as a file holds it: what the journal window lists, and what the
// change did ("Изменения" of its export).
struct JournalLine {
    QString at, role, user, host, action, table, row, workerName, day, changes;
    // Kept as a QVariant so that a missing worker stays distinguishable from a number in CSV and
    // JSON.
    QVariant worker;
};

QVector<JournalLine> journalLines(Database& db, const JournalFilter& filter)
{
    HistoryStore store(db);
    // The changes texts are gathered first, by change id, under the same filter as the rows. A row
    // whose id has no entry gets an empty text.
    QHash<qint64, QString> changes;
    for (const LoggedChange& c : store.ofJournal(filter))
        changes.insert(c.id, changesText(c));
    QVector<JournalLine> lines;
    QSqlQuery q = db.exec(HistoryStore::journalStatement(filter), HistoryStore::journalParams(filter));
    while (q.next()) {
        // A null day gives an empty field; other days are written as dd.MM.yyyy.
        const QVariant day = q.value(QStringLiteral("day"));
        lines.push_back({changeTimeText(q.value(QStringLiteral("at"))), roleCaption(q.value(QStringLiteral("login_role")).toString()),
                         q.value(QStringLiteral("os_user")).toString(), q.value(QStringLiteral("host")).toString(),
                         actionCaption(q.value(QStringLiteral("action")).toString()),
                         tableCaption(q.value(QStringLiteral("table_name")).toString()), q.value(QStringLiteral("row")).toString(),
                         q.value(QStringLiteral("worker_name")).toString(),
                         day.isNull() ? QString() : day.toDate().toString(QStringLiteral("dd.MM.yyyy")),
                         changes.value(q.value(QStringLiteral("id")).toLongLong()), q.value(QStringLiteral("worker"))});
    }
    return lines;
}

const QStringList& columnTitles()
{
    // The titles are in fieldsOf's order, and the book has no column for the worker's id, only for
    // the name.
    static const QStringList titles{"Когда", "Роль",   "Пользователь", "Компьютер", "Действие",
                                    "Что",   "Запись", "Рабочий",      "Дата",      "Изменения"};
    return titles;
}

QStringList fieldsOf(const JournalLine& l)
{
    return {l.at, l.role, l.user, l.host, l.action, l.table, l.row, l.workerName, l.day, l.changes};
}

QByteArray csvOf(const QVector<JournalLine>& lines)
{
    // The CSV has eleven columns, with the worker's id between row and worker_name. at, row, the
    // id and day are written without csvField, and the file ends with a newline.
    QStringList text{QStringLiteral("at,role,user,host,action,table,row,worker,worker_name,day,changes")};
    for (const JournalLine& l : lines)
        text << QStringList{l.at, csvField(l.role), csvField(l.user), csvField(l.host), csvField(l.action),
                            csvField(l.table), l.row, l.worker.isNull() ? QString() : l.worker.toString(),
                            csvField(l.workerName), l.day,
                            csvField(l.changes)}
                    .join(u',');
    return (text.join(u'\n') + u'\n').toUtf8();
}

QByteArray jsonOf(const QVector<JournalLine>& lines)
{
    QJsonArray changes;
    for (const JournalLine& l : lines)
        changes.append(QJsonObject{{"at", l.at},         {"role", l.role},     {"user", l.user},
                                   {"host", l.host},     {"action", l.action}, {"table", l.table},
                                   {"row", l.row},       {"worker", l.worker.isNull() ? QJsonValue() : QJsonValue(l.worker.toInt())},
                                   {"worker_name", l.workerName}, {"day", l.day}, {"changes", l.changes}});
    return QJsonDocument(changes).toJson(QJsonDocument::Indented);
}

bool writeBook(const QVector<JournalLine>& lines, const QString& part, QString* why)
{
    ExcelBook book;
    book.startNew();
    // The titles fill the first row, and each line takes the next row, one column per field.
    for (int c = 0; c < columnTitles().size(); ++c)
        book.WriteExcelCell(1, c + 1, 1, columnTitles()[c], true, true, true);
    int row = 2;
    for (const JournalLine& l : lines) {
        const QStringList fields = fieldsOf(l);
        for (int c = 0; c < fields.size(); ++c)
            book.WriteExcelCell(1, c + 1, row, fields[c], true, true, false);
        ++row;
    }
    // The library's own stderr output goes to the log while saving, and the book is discarded
    // whether or not it saved.
    const LibraryOutputToLog quiet;
    const bool saved = book.saveAs(part, why);
    book.discard();
    return saved;
}

} // namespace

QString historyFormatOf(const CommandRequest& request)
{
    // --format wins. Otherwise the output's suffix is used, lower-cased, so "out.JSON" gives
    // "json".
    if (request.has(QStringLiteral("format")))
        return request.option(QStringLiteral("format"));
    return QFileInfo(request.option(QStringLiteral("output"))).suffix().toLower();
}

ExitCode historyCommand(CommandSession& session, const CommandRequest& request)
{
    // As the menu: the journal is read by full rights and the viewer.
    if (session.role() != Role::FullRights && session.role() != Role::Viewer)
        return refuseWith(QStringLiteral("Журнал изменений доступен полным правам и просмотру."));
    if (!historyAvailable(session.db()))
        return refuseWith(historyUnavailableReason(session.db()));
    // The journal filter's end is inclusive while --to is excluded, hence one day back.
    JournalFilter filter{.from = request.from(), .to = request.to().addDays(-1)};
    // Without a usable --worker, the filter is not narrowed to one worker.
    if (request.worker())
        filter.workerId = *request.worker();
    const QVector<JournalLine> lines = journalLines(session.db(), filter);
    if (lines.isEmpty()) {
        tellError(QStringLiteral("За период нет ни одного изменения: файл не записан."));
        return ExitCode::NoData;
    }
    const QString output = request.option(QStringLiteral("output"));
    const QString format = historyFormatOf(request);
    QString why;
    const bool written = writeWhole(output, [&](const QString& part) {
        // Any format other than xlsx or json is written as CSV.
        if (format == QLatin1String("xlsx"))
            return writeBook(lines, part, &why);
        QFile file(part);
        const QByteArray bytes = format == QLatin1String("json") ? jsonOf(lines) : csvOf(lines);
        // Success requires the open, a write of every byte and the flush; the file closes when it
        // goes out of scope.
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
    });
    if (written)
        return ExitCode::Done;
    // The failure sentence and its exit code match cannotWrite in the other commands.
    tellError(why.isEmpty() ? QStringLiteral("Не удалось записать файл %1.").arg(QDir::toNativeSeparators(output))
                            : QStringLiteral("Не удалось записать файл %1: %2.").arg(QDir::toNativeSeparators(output), why));
    return ExitCode::BadArguments;
}
