#include "change_listener.h"

#include "actions.h"
#include "database.h"

#include <QDebug>
#include <QRegularExpression>
#include <QUuid>
#include <utility>

ChangeListener::ChangeListener(Database& db, QObject* parent) : QObject(parent), db_(db)
{
    qRegisterMetaType<ChangeNotice>();
    // Told after the reopening's command has ended, so that no window reads in its middle.
    db_.onReopened = [this] { QMetaObject::invokeMethod(this, &ChangeListener::takeReconnect, Qt::QueuedConnection); };
    db_.onLost = [this] { QMetaObject::invokeMethod(this, &ChangeListener::takeLoss, Qt::QueuedConnection); };
}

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
        checkDelivery();
    emit stateChanged();
    return live;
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
        checkDelivery();
    emit stateChanged();
    emit reconnected();
}

bool ChangeListener::isFollowing() const { return !lostAt_.isValid() && db_.isListening() && !probeMissed_; }

QString ChangeListener::stateText() const
{
    const QString unavailable = QStringLiteral("Автообновление недоступно: ");
    QString text;
    if (lostAt_.isValid())
        return unavailable + QStringLiteral("соединение с базой данных потеряно в %1").arg(timeText(lostAt_));
    if (!db_.isListening())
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

bool ChangeListener::isLive() const { return db_.isListening(); }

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
