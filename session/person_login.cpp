/*
 * Chooses the login way, maps a connected login to a program role and opens a connection as a
 * typed user. loginWayOf picks Person when the login has a group role, groups have members, or
 * login words are refused. A login outside every program group closes the connection and lists the
 * groups. LoginThrottle keeps the times of recent failures and, after five within a minute, asks
 * the user to wait.
 */
#include "person_login.h"

#include "db_messages.h"

#include <QProcessEnvironment>
#include <QStringList>
#include <pwd.h>
#include <unistd.h>

namespace {

constexpr int kTriesPerMinute = 5;

QString groupList()
{
    QStringList groups;
    for (const Role role : rolesByRights())
        groups << groupOf(role);
    return groups.join(QStringLiteral(", "));
}

} // namespace

LoginWay loginWayOf(const Database& db)
{
    const Database::Login& login = db.login();
    if (login.groupRole || login.groupsHaveMembers || db.ownSchema().loginWordsRefused)
        return LoginWay::Person;
    return LoginWay::Word;
}

Outcome roleFromGroup(Database& db)
{
    if (const std::optional<Role> role = db.login().groupRole) {
        db.loginRole = *role;
        return Outcome::done();
    }
    const QString user = db.login().user;
    db.close();
    return Outcome::refused(QStringLiteral("Пользователь %1 не входит ни в одну из групп программы (%2): "
                                           "обратитесь к администратору.")
                                .arg(user, groupList()));
}

Outcome logInAsPerson(Database& db, ConnectionSettings target, const QString& user, const QString& password)
{
    // target is a copy, so the caller's settings keep their own user and password.
    target.user = user.trimmed();
    target.password = password;
    if (target.user.isEmpty())
        return Outcome::refused(QStringLiteral("Укажите пользователя."));
    try {
        db.open(target);
    } catch (const DbError& error) {
        db.close();
        if (isLoginRefused(error))
            return Outcome::refused(QStringLiteral("Неверное имя пользователя или пароль."));
        // Errors other than a refused login propagate to the caller.
        throw;
    }
    return roleFromGroup(db);
}

QString computerUser()
{
    const QString fromEnvironment = QProcessEnvironment::systemEnvironment().value(QStringLiteral("PGUSER"));
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    if (const passwd* entry = getpwuid(geteuid()))
        return QString::fromLocal8Bit(entry->pw_name);
    return {};
}

QString LoginThrottle::wait(const QDateTime& now) const
{
    if (int(failures_.size()) < kTriesPerMinute)
        return {};
    // Failures at :00, :10, :20, :30 and :40 with now at :45 give 15 s, until the oldest is a
    // minute old.
    const qint64 seconds = now.secsTo(failures_.front().addSecs(60));
    if (seconds <= 0)
        return {};
    return QStringLiteral("Слишком много неверных попыток входа. Повторите через %1 с.").arg(seconds);
}

void LoginThrottle::failed(const QDateTime& now)
{
    failures_.push_back(now);
    // Drops failures a minute old or more, then keeps at most five, so the front is always the
    // oldest that counts.
    while (!failures_.empty() && failures_.front().secsTo(now) >= 60)
        failures_.pop_front();
    while (int(failures_.size()) > kTriesPerMinute)
        failures_.pop_front();
}
