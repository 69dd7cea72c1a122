#pragma once
// What the other copies of the program change, as it happens: the connection listens on the
// change channel (changes/change_notice.h), and each notification of another copy's committed
// write becomes a `changed` signal that the windows showing its data connect to. This copy's
// own writes are left out (its windows show them already), and so is anything on the channel
// that is not a notification of this program (logged).
#include "change_notice.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QTimer>
#include <functional>

class Database;

class ChangeListener : public QObject {
    Q_OBJECT
public:
    explicit ChangeListener(Database& db, QObject* parent = nullptr);
    ~ChangeListener() override;

    // Listens from now on, and again after every reopening of the connection. False when the
    // server cannot deliver (logged once): the program then works without live updates. A
    // server that takes the subscription but delivers nothing (a pooler in transaction mode) is
    // found by a probe sent to itself, and logged once too.
    bool start();
    bool isLive() const;
    Database& database() { return db_; }

    // What a window's status line says of it: "Обновляется автоматически", or "Автообновление
    // недоступно: …" with the reason (the subscription refused, notifications that never
    // arrive, the connection lost and when); after a reconnect, when it came back.
    QString stateText() const;
    // Whether it follows them now: listening, its notifications arriving, the connection there.
    bool isFollowing() const;
    // Sends this copy a notification and says, if it has not come back within `waitMs`, that
    // the server does not deliver (start() does it; again after every reconnect).
    void checkDelivery(int waitMs = kProbeWait);
    static constexpr int kProbeWait = 10000;  // ms

    // Handles one payload as if it had arrived on the channel (the connection's delivery).
    void take(const QString& payload);

    // Follows the history (tabel.change_log) instead, where notifications cannot arrive: every
    // kHistoryPoll ms one statement reads the changes committed since the last reading, and each
    // becomes a `changed` as its notification would. `why` goes on the status line. False, and
    // nothing changes, where the database has no history this login reads.
    bool followHistory(const QString& why);
    bool followsHistory() const { return historyTimer_.isActive(); }
    static constexpr int kHistoryPoll = 3000;  // ms
    // Whether the connection sits behind a pooler in transaction mode: its server process
    // changes from one transaction to the next (`statements` of them, each compared with the
    // last seen; the start and a reconnect ask two), or the subscription is not there.
    bool behindTransactionPooler(int statements = 2);
    static constexpr int kPoolerWatch = 30000;  // ms between the checks after the first

signals:
    // Another copy committed the change.
    void changed(const ChangeNotice& notice);
    // The connection was lost and is open again: what was sent meanwhile never arrived, so
    // whatever a window shows is to be read again.
    void reconnected();
    // stateText() changed.
    void stateChanged();

private:
    // This copy's probe, or another copy's (not a change).
    bool takeProbe(const QString& payload);
    void takeLoss();
    void takeReconnect();
    // Subscribed: the history instead where a pooler is in the way, else the probe.
    void checkSubscription();
    void readHistory();
    void watchForPooler();

    Database& db_;
    bool probeArrived_ = false;
    bool probeMissed_ = false;
    QString probeToken_;  // of the last check
    int probesSent_ = 0;
    QDateTime lostAt_;         // valid while the connection is lost
    QDateTime reconnectedAt_;  // the last reconnect
    QTimer historyTimer_;
    QTimer poolerWatch_;
    int serverProcess_ = 0;  // the server process of the connection's last statement, 0 unknown
    // Where the last reading of the history ended: its highest id; the oldest transaction then
    // running (rows of it or a later one may still come with lower ids); the ids read of those.
    qint64 historyLastId_ = 0;
    quint64 historySince_ = 0;
    QHash<qint64, quint64> historyRecent_;  // id → its transaction
    QString historyWhy_;
};

// At most one run of an action per interval, however often it is asked for: the first request
// after a quiet interval runs at once, later ones are gathered into one run at the interval's
// end. The gathering of a burst of notifications into one re-read of a list.
class Gathered : public QObject {
    Q_OBJECT
public:
    static constexpr int kInterval = 300;  // ms

    Gathered(std::function<void()> action, QObject* parent, int intervalMs = kInterval);
    void setAction(std::function<void()> action) { action_ = std::move(action); }
    void request();
    bool isPending() const { return timer_.isActive(); }

private:
    void run();

    std::function<void()> action_;
    int interval_;
    QTimer timer_;
    QElapsedTimer lastRun_;
};
