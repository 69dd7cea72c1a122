#include "change_listener.h"

#include "actions.h"
#include "database.h"

#include <QDebug>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QUuid>
#include <utility>

ChangeListener::ChangeListener(Database& db, QObject* parent) : QObject(parent), db_(db)
{
    qRegisterMetaType<ChangeNotice>();
    // Told after the reopening's command has ended, so that no window reads in its middle.
    db_.onReopened = [this] { QMetaObject::invokeMethod(this, &ChangeListener::takeReconnect, Qt::QueuedConnection); };
    db_.onLost = [this] { QMetaObject::invokeMethod(this, &ChangeListener::takeLoss, Qt::QueuedConnection); };
    connect(&historyTimer_, &QTimer::timeout, this, &ChangeListener::readHistory);
    connect(&poolerWatch_, &QTimer::timeout, this, &ChangeListener::watchForPooler);
}

namespace {
const QString kPoolerReason = QStringLiteral("подключение через пул соединений в режиме транзакций");
} // namespace

ChangeListener::~ChangeListener()
{
    db_.onReopened = nullptr;
    db_.onLost = nullptr;
    db_.stopListening();
}

bool ChangeListener::start()
{
    const bool live =
        db_.listen(QString::fromLatin1(kChangeChannel), [this](const QString& payload) { take(payload); });
    if (live)
        checkSubscription();
    else
        followHistory(db_.listenError().isEmpty()
                          ? QStringLiteral("программа не подписана на уведомления сервера")
                          : QStringLiteral("сервер не принял подписку на уведомления (%1)").arg(db_.listenError()));
    emit stateChanged();
    return live || followsHistory();
}

void ChangeListener::checkSubscription()
{
    if (followsHistory())
        return;
    serverProcess_ = 0;
    const bool pooled = behindTransactionPooler();
    poolerWatch_.start(kPoolerWatch);
    if (pooled)
        followHistory(kPoolerReason);
    else
        checkDelivery();
}

bool ChangeListener::behindTransactionPooler(int statements)
{
    // Each statement is a transaction of its own: behind a pooler in transaction mode it may run
    // in another server process than the last one, which knows nothing of this copy's
    // subscription. A connection's own process never changes (a reconnect forgets the old one).
    bool pooled = false;
    runQuietly([&] {
        for (int statement = 0; statement < statements && !pooled; ++statement) {
            QSqlQuery q = db_.exec(QStringLiteral("select pg_backend_pid(), :channel = any(array(select pg_listening_channels()))"),
                                   {{QStringLiteral("channel"), QString::fromLatin1(kChangeChannel)}});
            if (!q.next())
                return;
            const int process = q.value(0).toInt();
            pooled = (serverProcess_ != 0 && process != serverProcess_) || !q.value(1).toBool();
            serverProcess_ = process;
        }
    });
    if (pooled)
        qWarning().noquote() << "The connection is behind a pooler in transaction mode: following the history";
    return pooled;
}

void ChangeListener::watchForPooler()
{
    // A pooler may hand this connection the same server process many times in a row while the
    // plant is quiet: the watch asks again now and then, never inside a command.
    if (followsHistory() || !db_.isListening() || db_.inTransaction() || lostAt_.isValid())
        return;
    if (behindTransactionPooler(1))
        followHistory(kPoolerReason);
}

bool ChangeListener::followHistory(const QString& why)
{
    const Database::OwnSchema& own = db_.ownSchema();
    if (own.steps < 2 || !own.missingRights.isEmpty())
        return false;
    bool started = false;
    runQuietly([&] {
        QSqlQuery q = db_.exec(QStringLiteral("select (select coalesce(max(id), 0) from tabel.change_log), "
                                              "pg_snapshot_xmin(pg_current_snapshot())::text"));
        if (q.next()) {
            historyLastId_ = q.value(0).toLongLong();
            historySince_ = q.value(1).toString().toULongLong();
            historyRecent_.clear();
            started = true;
        }
    });
    if (!started)
        return false;
    historyWhy_ = why;
    if (!historyTimer_.isActive())
        historyTimer_.start(kHistoryPoll);
    emit stateChanged();
    return true;
}

void ChangeListener::readHistory()
{
    // Never inside a command of this copy, nor while the connection is away.
    if (db_.inTransaction() || lostAt_.isValid())
        return;
    // The rows after the last one read, and those of the transactions that were running at the
    // last reading: ids are taken in the order of the writes, not of the commits, so such a
    // transaction may commit rows with lower ids later. Those already read are passed over. A
    // command's transaction lasts seconds: the last hour bounds the index's range.
    QList<ChangeNotice> notices;
    runQuietly([&] {
        QSqlQuery q = db_.exec(
            QStringLiteral("select s.xmin::text, l.id, l.xact::text, l.table_name, l.action, l.row_key::text, "
                           "       l.old_row::text, l.new_row::text "
                           "from (select pg_snapshot_xmin(pg_current_snapshot()) as xmin) s "
                           "left join tabel.change_log l on l.at > now() - interval '1 hour' "
                           " and (l.id > :last or l.xact >= cast(:since as xid8)) "
                           "order by l.id"),
            {{QStringLiteral("last"), historyLastId_}, {QStringLiteral("since"), QString::number(historySince_)}});
        while (q.next()) {
            historySince_ = q.value(0).toString().toULongLong();
            if (q.value(1).isNull())
                continue;
            const qint64 id = q.value(1).toLongLong();
            historyLastId_ = std::max(historyLastId_, id);
            if (historyRecent_.contains(id))
                continue;
            historyRecent_.insert(id, q.value(2).toString().toULongLong());
            if (auto notice = noticeOfHistoryRow(q.value(3).toString(), q.value(4).toString(), q.value(5).toString(),
                                                 q.value(6).toString(), q.value(7).toString()))
                notices << *notice;
        }
        // Only the rows of transactions that may still be running are asked for again.
        historyRecent_.removeIf([this](const auto& row) { return row.value() < historySince_; });
    });
    for (const ChangeNotice& notice : notices)
        emit changed(notice);
}

namespace {
QString probeOf(const QString& token) { return QStringLiteral("{\"probe\":\"%1\"}").arg(token); }
QString timeText(const QDateTime& at) { return at.toString(QStringLiteral("HH:mm:ss")); }
} // namespace

void ChangeListener::checkDelivery(int waitMs)
{
    // Never inside a command of this copy: its rollback would swallow the probe.
    if (db_.inTransaction()) {
        QTimer::singleShot(Gathered::kInterval, this, [this, waitMs] { checkDelivery(waitMs); });
        return;
    }
    probeArrived_ = false;
    const int sent = ++probesSent_;
    // A token of its own: a probe of an earlier check arriving late proves nothing of this one.
    probeToken_ = QUuid::createUuid().toString(QUuid::WithoutBraces);
    runQuietly([this] {
        db_.exec(QStringLiteral("select pg_notify(:channel, :probe)"),
                 {{QStringLiteral("channel"), QString::fromLatin1(kChangeChannel)},
                  {QStringLiteral("probe"), probeOf(probeToken_)}});
    });
    QTimer::singleShot(waitMs, this, [this, sent, waitMs] {
        if (probeArrived_ || sent != probesSent_ || !db_.isListening())
            return;
        probeMissed_ = true;
        qWarning().noquote() << "Live updates are off: the server took the subscription to" << kChangeChannel
                             << "but delivered nothing within" << waitMs << "ms (a connection pooler in transaction mode?)";
        followHistory(QStringLiteral("уведомления сервера не доходят до программы"));
        emit stateChanged();
    });
}

bool ChangeListener::takeProbe(const QString& payload)
{
    static const QRegularExpression probe(QStringLiteral(R"(^\{"probe":"[0-9a-f-]{36}"\}$)"));
    if (!probe.match(payload).hasMatch())
        return false;
    if (payload == probeOf(probeToken_)) {
        probeArrived_ = true;
        if (std::exchange(probeMissed_, false))
            emit stateChanged();
    }
    return true;
}

void ChangeListener::takeLoss()
{
    // A loss already mended (a begin reopens at once) is not news any more.
    if (db_.isOpen())
        return;
    lostAt_ = QDateTime::currentDateTime();
    emit stateChanged();
}

void ChangeListener::takeReconnect()
{
    lostAt_ = {};
    reconnectedAt_ = QDateTime::currentDateTime();
    probeMissed_ = false;
    if (db_.isListening())
        checkSubscription();
    emit stateChanged();
    emit reconnected();
}

bool ChangeListener::isFollowing() const
{
    return !lostAt_.isValid() && (followsHistory() || (db_.isListening() && !probeMissed_));
}

QString ChangeListener::stateText() const
{
    const QString unavailable = QStringLiteral("Автообновление недоступно: ");
    QString text;
    if (lostAt_.isValid())
        return unavailable + QStringLiteral("соединение с базой данных потеряно в %1").arg(timeText(lostAt_));
    if (followsHistory())
        text = QStringLiteral("Обновляется по журналу изменений каждые %1 с: %2")
                   .arg(kHistoryPoll / 1000)
                   .arg(historyWhy_);
    else if (!db_.isListening())
        text = unavailable
            + (db_.listenError().isEmpty()
                   ? QStringLiteral("программа не подписана на уведомления сервера")
                   : QStringLiteral("сервер не принял подписку на уведомления (%1)").arg(db_.listenError()));
    else if (probeMissed_)
        text = unavailable
            + QStringLiteral("уведомления сервера не доходят до программы (подключение через пул соединений?)");
    else
        text = QStringLiteral("Обновляется автоматически");
    if (reconnectedAt_.isValid())
        text += QStringLiteral("; соединение восстановлено в %1").arg(timeText(reconnectedAt_));
    return text;
}

bool ChangeListener::isLive() const { return db_.isListening() || followsHistory(); }

void ChangeListener::take(const QString& payload)
{
    if (takeProbe(payload))
        return;
    QString why;
    const std::optional<ChangeNotice> notice = parseNotice(payload, &why);
    if (!notice) {
        qWarning().noquote() << "Ignored a notification on" << kChangeChannel << "(" + why + "):" << payload.left(200);
        return;
    }
    if (notice->copy != db_.copyId())
        emit changed(*notice);
}

Gathered::Gathered(std::function<void()> action, QObject* parent, int intervalMs)
    : QObject(parent), action_(std::move(action)), interval_(intervalMs)
{
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &Gathered::run);
}

void Gathered::request()
{
    if (timer_.isActive())
        return;
    const qint64 since = lastRun_.isValid() ? lastRun_.elapsed() : interval_;
    if (since >= interval_)
        run();
    else
        timer_.start(int(interval_ - since));
}

void Gathered::run()
{
    lastRun_.start();
    action_();
}
