/*
 * Runs each statement on a thread of its own with its own connection, and hands only the newest
 * request's answer back on the asking thread. request() takes a new ticket and keeps the reply,
 * then queues work on worker_. That work skips stale tickets, runs onOwnConnection() and posts the
 * answer back. deliver() checks the ticket once more and calls the reply a single time. When the
 * own connection cannot be had, the statement runs on the program's connection on the asking
 * thread. The destructor queues the closing of the connection behind any queued work, then waits
 * for the thread.
 */
#include "background_query.h"

#include <QSqlRecord>

namespace {

// The settings the program's connection was opened with.
ConnectionSettings settingsOf(QSqlDatabase& db)
{
    ConnectionSettings s;
    s.database = db.databaseName();
    s.host = db.hostName();
    s.port = db.port();
    s.user = db.userName();
    s.password = db.password();
    s.options = db.connectOptions();
    return s;
}

} // namespace

const QVector<QVector<QVariant>>& BackgroundQuery::Answer::rows() const
{
    // The stored error is rethrown at the point where rows are read, so the caller handles a
    // failed statement where it uses the result.
    if (error_)
        std::rethrow_exception(error_);
    return rows_;
}

BackgroundQuery::BackgroundQuery(Database& db, QObject* parent) : QObject(parent), db_(db) {}

BackgroundQuery::~BackgroundQuery()
{
    if (!worker_)
        return;
    discard();
    // After what is queued (skipped, as it is stale now): the connection closes on its thread.
    QMetaObject::invokeMethod(worker_, [this] {
        conn_.reset();
        QThread::currentThread()->quit();
    });
    // This blocks until the quit step has run, so nothing on thread_ still uses worker_ when it is
    // deleted here.
    thread_.wait();
    delete worker_;
}

void BackgroundQuery::startThread()
{
    thread_.setObjectName(QStringLiteral("BackgroundQuery"));
    // worker_ has no parent, so the destructor deletes it. The thread starts lazily, at the first
    // request.
    worker_ = new QObject;
    worker_->moveToThread(&thread_);
    thread_.start();
}

void BackgroundQuery::request(const QString& statement, const Params& params, Reply reply)
{
    if (!worker_)
        startThread();
    // With requests A then B, A gets ticket 1 and B gets ticket 2. If A's queued work starts after
    // B was asked, it sees 1 != 2 and returns without running.
    const quint64 ticket = ++newest_;
    reply_ = std::move(reply);
    // The settings are read here, on the asking thread that owns db_, and are captured by value
    // for the worker.
    QMetaObject::invokeMethod(worker_, [this, ticket, statement, params, settings = settingsOf(db_.handle())] {
        if (ticket != newest_)
            return;
        Answer a = onOwnConnection(statement, params, settings);
        QMetaObject::invokeMethod(this, [this, ticket, a, statement, params] {
            // The own connection could not be had: the statement runs on the program's
            // connection instead, without a word to the user (the next request tries again).
            if (ticket == newest_)
                deliver(ticket, a.onMain_ ? answer(db_, statement, params) : a);
        });
    });
}

BackgroundQuery::Answer BackgroundQuery::onOwnConnection(const QString& statement, const Params& params,
                                                         const ConnectionSettings& settings)
{
    if (!conn_)
        conn_ = std::make_unique<Database>(QStringLiteral("background"));
    // A connection the server ended (a restart, an administrator's kill) is opened again once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            if (!conn_->isOpen())
                conn_->open(settings);
            return rowsOf(conn_->exec(statement, params));
        } catch (const DbError& error) {
            // Other errors, such as a bad statement, belong to the statement and are returned
            // without a retry.
            if (!error.connectionLost())
                return failed();
            qWarning("The background connection failed: %s", qPrintable(error.message()));
            conn_->close();
        } catch (...) {
            return failed();
        }
    }
    Answer a;
    a.onMain_ = true;
    return a;
}

BackgroundQuery::Answer BackgroundQuery::failed()
{
    Answer a;
    // This is only meaningful inside a catch block, and every call to failed() is made from one.
    a.error_ = std::current_exception();
    return a;
}

BackgroundQuery::Answer BackgroundQuery::answer(Database& db, const QString& statement, const Params& params)
{
    try {
        return rowsOf(db.exec(statement, params));
    } catch (...) {
        return failed();
    }
}

BackgroundQuery::Answer BackgroundQuery::rowsOf(QSqlQuery q)
{
    Answer a;
    // The width comes from the record, so every row has the same number of values even when there
    // are no rows.
    const int columns = q.record().count();
    while (q.next()) {
        QVector<QVariant> row(columns);
        for (int i = 0; i < columns; ++i)
            row[i] = q.value(i);
        a.rows_.push_back(std::move(row));
    }
    return a;
}

void BackgroundQuery::deliver(quint64 ticket, const Answer& answer)
{
    if (ticket != newest_ || !reply_)
        return;
    // reply_ is emptied before the call, so a request made from inside the reply keeps its own new
    // reply.
    const Reply reply = std::exchange(reply_, {});
    reply(answer);
    emit delivered();
}

void BackgroundQuery::discard()
{
    ++newest_;
    reply_ = {};
}
