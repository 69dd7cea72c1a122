/*
 * Lists, for a user with full rights only, the direct members of each rights group, one line
 * "group: members" per group, written to standard output. The groups go to the server as one
 * comma-joined parameter that the query splits back and numbers, so the lines keep the order
 * rolesByRights gives.
 */
#include "command_runs.h"

#include "command_session.h"
#include "database.h"

#include <QSqlQuery>

#include <cstdio>

ExitCode usersCommand(CommandSession& session, const CommandRequest&)
{
    if (session.role() != Role::FullRights)
        return refuseWith(QStringLiteral("Недостаточно прав для списка пользователей."));
    QStringList groups;
    for (const Role role : rolesByRights())
        groups << groupOf(role);
    // Direct members, as the administrator granted them; a group missing from the server is listed
    // empty.
    QSqlQuery q = session.db().exec(
        QStringLiteral("select w.name, coalesce(string_agg(r.rolname, ', ' order by r.rolname), '')"
                       "  from unnest(string_to_array(:groups, ',')) with ordinality w(name, rank)"
                       "  left join pg_roles g on g.rolname = w.name"
                       "  left join pg_auth_members m on m.roleid = g.oid"
                       "  left join pg_roles r on r.oid = m.member"
                       " group by w.name, w.rank order by w.rank"),
        {{QStringLiteral("groups"), groups.join(u',')}});
    QStringList lines;
    while (q.next())
        lines << QStringLiteral("%1: %2").arg(q.value(0).toString(), q.value(1).toString());
    // With no rows the output is a single newline; the members on each line come sorted by login
    // name from the query.
    const QByteArray text = (lines.join(u'\n') + u'\n').toUtf8();
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    return ExitCode::Done;
}
