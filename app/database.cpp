#include "database.h"

#include "db_messages.h"
#include "number_text.h"

#include <QAbstractEventDispatcher>
#include <QProcessEnvironment>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlError>
#include <QUuid>
#include <atomic>
#include <stdexcept>

namespace {

// The group roles as SQL literals, most rights first; `withFull` false leaves out tabel_full.
QString groupNames(bool withFull = true)
{
    QStringList names;
    for (const Role role : rolesByRights())
        if (withFull || role != Role::FullRights)
            names << u'\'' + groupOf(role) + u'\'';
    return names.join(QStringLiteral(", "));
}

// Whether the login may execute a function that may be missing, as an SQL expression.
QString mayExecute(const QString& signature)
{
    return QStringLiteral("coalesce(case when to_regprocedure('%1') is not null"
                          " then has_function_privilege('%1', 'execute') end, false)")
        .arg(signature);
}

} // namespace

Database::Database(QString connectionName)
{
    // Qt keys connections by name: each Database gets its own.
    static std::atomic<int> created{0};
    name_ = QStringLiteral("%1#%2").arg(connectionName).arg(++created);
    copyId_ = QUuid::createUuid().toString(QUuid::WithoutBraces);
}

Database::~Database()
{
    close();
    db_ = QSqlDatabase();
    if (QSqlDatabase::contains(name_))
        QSqlDatabase::removeDatabase(name_);
}

void Database::open(const ConnectionSettings& settings)
{
    settings_ = settings;
    if (!QSqlDatabase::contains(name_))
        db_ = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name_);
    else
        db_ = QSqlDatabase::database(name_, false);
    db_.close();
    db_.setDatabaseName(settings.database);
    db_.setHostName(settings.host);
    db_.setPort(settings.port);
    db_.setUserName(settings.user);
    db_.setPassword(settings.password);
    db_.setConnectOptions(settings.options);
    if (!db_.open())
        throw DbError(db_.lastError().text(), db_.lastError().nativeErrorCode(), true);
    lost_ = false;
    inTransaction_ = false;
    listening_ = false;
    configureSession();
    subscribe();
}

bool Database::listen(const QString& channel, std::function<void(const QString& payload)> deliver)
{
    channel_ = channel;
    deliver_ = std::move(deliver);
    if (isOpen() && !listening_)
        subscribe();
    return listening_;
}

void Database::stopListening()
{
    if (listening_ && db_.isOpen())
        db_.driver()->unsubscribeFromNotification(channel_);
    listening_ = false;
    channel_.clear();
    deliver_ = {};
}

void Database::subscribe()
{
    if (channel_.isEmpty() || !db_.isOpen())
        return;
    QSqlDriver* driver = db_.driver();
    // The driver stays the same through reopenings: its signal is connected once.
    if (!deliveryWired_) {
        QObject::connect(driver, &QSqlDriver::notification, driver,
                         [this](const QString& name, QSqlDriver::NotificationSource, const QVariant& payload) {
                             if (name == channel_ && deliver_)
                                 deliver_(payload.toString());
                         });
        deliveryWired_ = true;
    }
    // A socket notifier needs the event loop of the connection's thread: a connection of a
    // thread without one (a command's) cannot listen.
    if (!QAbstractEventDispatcher::instance(driver->thread()))
        return;
    listening_ = driver->hasFeature(QSqlDriver::EventNotifications) && driver->subscribeToNotification(channel_);
    listenError_ = listening_ ? QString() : driver->lastError().databaseText().trimmed();
    if (!listening_ && listenError_.isEmpty())
        listenError_ = driver->lastError().text().trimmed();
    if (!listening_ && !listenFailureLogged_) {
        listenFailureLogged_ = true;
        qWarning().noquote() << "Live updates are off: the server does not deliver notifications on" << channel_
                             << "to this connection:" << driver->lastError().text();
    }
}

void Database::configureSession()
{
    // Some statements compare dates with 'dd.mm.yyyy' texts. The worker reports' correlated sums
    // give their plans a high cost, and a server compiling them just in time spends seconds on
    // it to save nothing; servers without just-in-time compilation have no such setting. One
    // round trip for all, which also says whether the program's own schema is there (the driver
    // hands back the first statement's result).
    QSqlQuery session = exec(QStringLiteral(
        "select (select count(set_config(name, 'off', false)) from pg_settings where name = 'jit'), "
        "case when not exists (select 1 from pg_namespace where nspname = 'tabel') then 'none' "
        "     when not has_schema_privilege('tabel', 'usage') then 'no usage' "
        "     when to_regclass('tabel.schema_version') is null then 'none' "
        "     when not has_table_privilege('tabel.schema_version', 'select') then 'no usage' "
        "     else 'there' end, "
        "session_user, "
        // Membership as granted (pg_has_role would count a superuser a member of every group).
        "(select g.rolname from pg_roles g join unnest(array[%1]) with ordinality w(name, rank) on w.name = g.rolname"
        "  where g.oid in (with recursive member_of(oid) as ("
        "    select m.roleid from pg_auth_members m join pg_roles r on r.oid = m.member where r.rolname = session_user"
        "    union select m.roleid from pg_auth_members m join member_of x on m.member = x.oid) select oid from member_of)"
        "  order by w.rank limit 1), "
        "exists (select 1 from pg_auth_members m join pg_roles g on g.oid = m.roleid where g.rolname in (%1)); "
        "set datestyle = 'ISO, DMY'; set client_encoding = 'UTF8'").arg(groupNames()));
    ownSchema_ = {};
    login_ = {};
    const QString own = session.next() ? session.value(1).toString() : QString();
    login_.user = session.value(2).toString();
    login_.groupRole = roleOfGroup(session.value(3).toString());
    login_.groupsHaveMembers = session.value(4).toBool();
    if (own == QLatin1String("there"))
        readOwnSchema();
    else if (own == QLatin1String("no usage"))
        ownSchema_.missingRights << QStringLiteral("использование схемы tabel");
}

void Database::readOwnSchema()
{
    // Each right the program uses, asked separately of an object that exists (a case evaluates
    // lazily): a login with part of them is told which it lacks, instead of failing later.
    QSqlQuery q = exec(QStringLiteral(
        "select (select coalesce(max(step), 0) from tabel.schema_version), array_to_string(array["
        " case when to_regclass('tabel.change_log') is null or not has_table_privilege('tabel.change_log', 'select')"
        "      then 'чтение tabel.change_log' end,"
        " case when to_regclass('tabel.closed_month') is null or not has_table_privilege('tabel.closed_month', 'select')"
        "      then 'чтение tabel.closed_month' end,"
        " case when to_regprocedure('tabel.close_month(integer, integer)') is null"
        "        or not has_function_privilege('tabel.close_month(integer, integer)', 'execute')"
        "        and %1 then 'выполнение tabel.close_month' end,"
        " case when to_regprocedure('tabel.open_month(integer, integer, text)') is null"
        "        or not has_function_privilege('tabel.open_month(integer, integer, text)', 'execute')"
        "        and %1 then 'выполнение tabel.open_month' end], '|'),"
        // The settings table of a later step, read only where it is (its name is resolved late).
        " case when to_regclass('tabel.settings') is not null and has_table_privilege('tabel.settings', 'select')"
        "      then (xpath('/row/v/text()', query_to_xml('select coalesce(max(value), ''on'') as v from tabel.settings"
        "                                                  where name = ''login_words''', false, true, '')))[1]::text"
        " end, %2, %3")
                       // A member of a group without full rights never closes months: not a lack.
                       .arg(QStringLiteral("not exists (select 1 from pg_roles g where g.rolname in (%1)"
                                           " and pg_has_role(session_user, g.oid, 'member')"
                                           " and not coalesce((select pg_has_role(session_user, f.oid, 'member')"
                                           "                    from pg_roles f where f.rolname = 'tabel_full'), false))")
                                .arg(groupNames(false)),
                            mayExecute(QStringLiteral("tabel.set_day_cell(integer, integer, date, boolean)")),
                            mayExecute(QStringLiteral("tabel.mark_build(integer, integer)"))));
    if (q.next())
        ownSchema_ = {q.value(0).toInt(), q.value(1).toString().split(u'|', Qt::SkipEmptyParts),
                      q.value(2).toString() == QLatin1String("off"), q.value(3).toBool(), q.value(4).toBool()};
}

void Database::close()
{
    if (db_.isValid())
        db_.close();
    inTransaction_ = false;
}

void Database::loadDriver()
{
    const QString name = QStringLiteral("driver_loading");
    QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    QSqlDatabase::removeDatabase(name);
}

bool Database::isOpen() const { return db_.isValid() && db_.isOpen() && !lost_; }

void Database::reopenIfLost()
{
    if (!lost_ && db_.isOpen())
        return;
    const bool wasLost = lost_;
    try {
        open(settings_);
        if (wasLost && onReopened)
            onReopened();
    } catch (const DbError& e) {
        markLost();
        qWarning("The connection could not be opened again: %s", qPrintable(e.message()));
        throw DbError(QStringLiteral("Нет соединения с базой данных. Повторите действие позже.\n\n%1")
                          .arg(connectionFailureReason(e)),
                      e.sqlState(), true);
    }
}

void Database::markLost()
{
    const bool news = !lost_;
    lost_ = true;
    if (news && onLost)
        onLost();
}

// SQLSTATEs of a connection that is gone: class 08 and the shut-downs of class 57P.
static bool isLostState(const QString& state)
{
    return state.startsWith(QLatin1String("08")) || state.startsWith(QLatin1String("57P"));
}

bool Database::connectionAlive()
{
    // A probe that fails with an SQLSTATE of a live session (even "current transaction is
    // aborted") reached the server; one that fails without any, or as a lost connection, did not.
    QSqlQuery probe(db_);
    if (probe.exec(QStringLiteral("select 1")))
        return true;
    const QString state = probe.lastError().nativeErrorCode();
    return !state.isEmpty() && !isLostState(state);
}

bool Database::isLostConnection(const QSqlError& error)
{
    const QString state = error.nativeErrorCode();
    if (error.type() == QSqlError::ConnectionError || isLostState(state))
        return true;
    return state.isEmpty() && !connectionAlive();
}

void Database::fail(const QSqlError& error, const QString& statement)
{
    if (isLostConnection(error)) {
        markLost();
        inTransaction_ = false;
        throw DbError(QStringLiteral("Соединение с базой данных потеряно. Повторите действие: "
                                     "соединение будет восстановлено.\n\n%1")
                          .arg(error.text()),
                      error.nativeErrorCode(), true, statement);
    }
    throw DbError(error.databaseText().isEmpty() ? error.text() : error.databaseText(), error.nativeErrorCode(),
                  false, statement);
}

namespace {

bool isNameStart(QChar c) { return c.isLetter() || c == u'_'; }
bool isNamePart(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// The value of the parameter `name` (letter case ignored), nullptr when there is none.
const QVariant* valueOf(const Params& params, const QString& name)
{
    for (const auto& [key, value] : params) {
        const QString bare = key.startsWith(u':') ? key.mid(1) : key;
        if (bare.compare(name, Qt::CaseInsensitive) == 0)
            return &value;
    }
    return nullptr;
}

} // namespace

QString Database::withValues(const QString& statement, const Params& params) const
{
    // Every ":name" outside quoted text, quoted names, dollar-quoted text and comments (and not
    // the "::" of a cast) becomes its value as the driver writes it: a literal with its quotes
    // escaped as the server reads them, a number, a date, true/false or null. This is the text
    // the driver itself would send to execute a prepared statement; sent at once, it saves the
    // round trips of preparing and releasing.
    QString out;
    out.reserve(statement.size() + 16 * params.size());
    const qsizetype n = statement.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = statement[i];
        if (c == u'\'' || c == u'"') {
            const qsizetype end = statement.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? n : end + 1;
            out += QStringView(statement).mid(i, stop - i);
            i = stop;
        } else if (c == u'-' && i + 1 < n && statement[i + 1] == u'-') {
            qsizetype end = statement.indexOf(u'\n', i);
            if (end < 0)
                end = n;
            out += QStringView(statement).mid(i, end - i);
            i = end;
        } else if (c == u'$' && (i == 0 || !isNamePart(statement[i - 1]))) {
            // $tag$ … $tag$ (or $$ … $$); a $1 is no quote.
            qsizetype tagEnd = i + 1;
            while (tagEnd < n && isNamePart(statement[tagEnd]) && !statement[tagEnd].isDigit())
                ++tagEnd;
            if (tagEnd < n && statement[tagEnd] == u'$') {
                const QString tag = statement.mid(i, tagEnd - i + 1);
                const qsizetype close = statement.indexOf(tag, tagEnd + 1);
                const qsizetype stop = close < 0 ? n : close + tag.size();
                out += QStringView(statement).mid(i, stop - i);
                i = stop;
            } else {
                out += c;
                ++i;
            }
        } else if (c == u':' && i + 1 < n && statement[i + 1] == u':') {
            out += QStringLiteral("::");
            i += 2;
        } else if (c == u':' && i + 1 < n && isNameStart(statement[i + 1])) {
            qsizetype end = i + 1;
            while (end < n && isNamePart(statement[end]))
                ++end;
            const QString name = statement.mid(i + 1, end - i - 1);
            if (const QVariant* value = valueOf(params, name)) {
                if (value->typeId() == QMetaType::QString && value->toString().contains(QChar(0)))
                    throw DbError(QStringLiteral("Текст содержит недопустимый символ с кодом 0."));
                QSqlField field(name, value->metaType());
                field.setValue(*value);
                out += db_.driver()->formatValue(field);
            } else {
                out += QStringView(statement).mid(i, end - i);
            }
            i = end;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

QSqlQuery Database::exec(const QString& statement, const Params& params, QSql::NumericalPrecisionPolicy precision)
{
    if (!inTransaction_)
        reopenIfLost();
    QSqlQuery query(db_);
    query.setForwardOnly(true);
    query.setNumericalPrecisionPolicy(precision);
    if (!query.exec(params.isEmpty() ? statement : withValues(statement, params)))
        fail(query.lastError(), statement);
    return query;
}

int Database::execute(const QString& statement, const Params& params)
{
    return exec(statement, params).numRowsAffected();
}

QVariant Database::scalar(const QString& statement, const Params& params)
{
    QSqlQuery query = exec(statement, params);
    return query.next() ? query.value(0) : QVariant();
}

void Database::begin()
{
    // A transaction inside another would commit the outer one early: a programming error.
    if (inTransaction_)
        throw std::logic_error("Database::begin: a transaction is already open");
    reopenIfLost();
    if (!db_.transaction()) {
        const QSqlError error = db_.lastError();
        if (!isLostConnection(error))
            fail(error, QStringLiteral("begin"));
        markLost();
        reopenIfLost();
        if (!db_.transaction())
            fail(db_.lastError(), QStringLiteral("begin"));
    }
    inTransaction_ = true;
}

void Database::commit()
{
    inTransaction_ = false;
    if (!db_.commit())
        fail(db_.lastError(), QStringLiteral("commit"));
}

void Database::rollback()
{
    inTransaction_ = false;
    if (lost_ || !db_.isOpen())
        return;
    db_.rollback();
}

void Database::lockKeys(const QStringList& keys) { lockKeys({}, keys); }

void Database::lockKeys(const QStringList& sharedKeys, const QStringList& keys)
{
    QStringList locks;
    Params params;
    const QStringList all = sharedKeys + keys;
    for (int i = 0; i < all.size(); ++i) {
        locks << lockCall(QStringLiteral(":k%1").arg(i), i < sharedKeys.size());
        params.push_back({QStringLiteral("k%1").arg(i), all[i]});
    }
    if (!locks.isEmpty())
        exec(QStringLiteral("select ") + locks.join(QStringLiteral(", ")), params);
}

void Database::lockKey(const QString& key)
{
    exec(QStringLiteral("select ") + lockCall(QStringLiteral(":key")), {{QStringLiteral("key"), key}});
}

QString Database::lockCall(const QString& keyExpression, bool shared)
{
    return QStringLiteral("pg_advisory_xact_lock%1(%2)")
        .arg(shared ? QStringLiteral("_shared") : QString(), lockNumber(keyExpression));
}

QString Database::lockNumber(const QString& keyExpression)
{
    return QStringLiteral("hashtextextended(%1, 0)").arg(keyExpression);
}

Outcome writeAs(Database& db, Command command, const std::function<Outcome()>& write)
{
    if (Outcome allowed = db.permits(command); !allowed)
        return allowed;
    Transaction tx(db);
    if (Outcome written = write(); !written)
        return written;
    tx.commit();
    return Outcome::done();
}
