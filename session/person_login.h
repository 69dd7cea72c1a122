#pragma once
// Personal logins: whether the plant's database gives each person a login of his own (a member of
// a tabel_* group), logging a person in, and the role his group gives.
#include "database.h"
#include "outcome.h"

#include <QDateTime>
#include <QString>
#include <deque>

// Word: the shared login and a login word. Person: a login of one's own, the role from its group.
enum class LoginWay { Word, Person };

// Read off the first connection: Person when its login belongs to a group (the computer's libpq
// gave a person's login), when any login of the server does, or when the database refuses words.
LoginWay loginWayOf(const Database& db);

// The role of the connected login from its group; refused, naming the groups, when it has none
// (the connection is then closed).
Outcome roleFromGroup(Database& db);

// Opens the connection to the same database as `user` with `password` (empty: whatever libpq
// finds on this computer: PGPASSWORD, the password file, a service, Kerberos) and takes the role
// from the group. A refused login is one message without the server's detail; an unreachable
// server throws DbError.
Outcome logInAsPerson(Database& db, ConnectionSettings target, const QString& user, const QString& password);

// The login a person starts from: PGUSER, else the computer's user name.
QString computerUser();

// Five failed logins within a minute make the next try wait until the first of them is a minute
// old.
class LoginThrottle {
public:
    // Empty when a try may go; otherwise the message that says how long to wait.
    QString wait(const QDateTime& now = QDateTime::currentDateTimeUtc()) const;
    void failed(const QDateTime& now = QDateTime::currentDateTimeUtc());

private:
    std::deque<QDateTime> failures_;
};
