/*
 * Builds the connection settings from the command line, the environment and a libpq service file.
 * serviceKeys() reads the keys of one named service from the first file that has it.
 * fromArguments() layers the sources on top of the defaults. The database and host come from the
 * arguments, else the environment, else the service. The port comes from PGPORT, else the service.
 * The user and password come from the service, then PGUSER and PGPASSWORD override them.
 */
#include "database.h"

#include "number_text.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcessEnvironment>
#include <QTextStream>

namespace {

// The keys of one service of a libpq service file ("[name]" then "key=value" lines), from the
// first file that has it, in libpq's order: PGSERVICEFILE or ~/.pg_service.conf, then the
// system's file (PGSYSCONFDIR, Debian's /etc/postgresql-common).
QHash<QString, QString> serviceKeys(const QProcessEnvironment& env, const QString& service)
{
    // A set PGSERVICEFILE replaces the home file in the search instead of adding to it.
    QStringList files{env.value(QStringLiteral("PGSERVICEFILE"), QDir::homePath() + QStringLiteral("/.pg_service.conf"))};
    if (env.contains(QStringLiteral("PGSYSCONFDIR")))
        files << env.value(QStringLiteral("PGSYSCONFDIR")) + QStringLiteral("/pg_service.conf");
    files << QStringLiteral("/etc/postgresql-common/pg_service.conf");
    for (const QString& path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        QHash<QString, QString> keys;
        bool inside = false, found = false;
        QTextStream lines(&file);
        while (!lines.atEnd()) {
            const QString line = lines.readLine().trimmed();
            if (line.isEmpty() || line.startsWith(u'#'))
                continue;
            if (line.startsWith(u'[')) {
                // Each header line resets inside, so keys are taken only between the matching
                // header and the next header.
                inside = line == u'[' + service + u']';
                found = found || inside;
                continue;
            }
            // Lines with no '=', or that start with it, are skipped. "host = db1" gives the key
            // "host" and the value "db1".
            if (const qsizetype equals = line.indexOf(u'='); inside && equals > 0)
                keys.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
        }
        // A file that has the section, even an empty one, ends the search. A file without it lets
        // the next file be tried.
        if (found)
            return keys;
    }
    return {};
}

} // namespace

ConnectionSettings ConnectionSettings::fromArguments(const QStringList& arguments)
{
    ConnectionSettings s;
    const auto env = QProcessEnvironment::systemEnvironment();
    const QHash<QString, QString> service =
        serviceKeys(env, env.value(QStringLiteral("PGSERVICE"), QStringLiteral("tabel")));
    // With a single argument, or an empty second one, both values come from the environment or the
    // service instead.
    if (arguments.size() >= 2 && !arguments.at(1).isEmpty()) {
        s.database = arguments.at(0);
        s.host = arguments.at(1);
    } else {
        for (const auto& [value, variable, key] : {std::tuple{&s.database, "PGDATABASE", "dbname"},
                                                   std::tuple{&s.host, "PGHOST", "host"}}) {
            // An empty variable counts as unset here, whereas PGUSER and PGPASSWORD below apply
            // whenever they exist, even when empty.
            if (const QString given = env.value(QLatin1String(variable)); !given.isEmpty())
                *value = given;
            else if (service.contains(QLatin1String(key)))
                *value = service.value(QLatin1String(key));
        }
    }
    // A set PGPORT is used even if it cannot be read as a port; the service's port is then not
    // consulted.
    const QString port = env.value(QStringLiteral("PGPORT"), service.value(QStringLiteral("port")));
    // A port that is not a whole number from 1 to 65535 leaves the default in place.
    if (const NumberReading read = readNumber(port, NumberBounds::whole(1, 65535)))
        s.port = int(read.units);
    if (service.contains(QStringLiteral("user"))) {
        s.user = service.value(QStringLiteral("user"));
        // A service that names a user but has no password key gives an empty password, not the
        // default one.
        s.password = service.value(QStringLiteral("password"));
    }
    if (env.contains(QStringLiteral("PGUSER")))
        s.user = env.value(QStringLiteral("PGUSER"));
    if (env.contains(QStringLiteral("PGPASSWORD")))
        s.password = env.value(QStringLiteral("PGPASSWORD"));
    return s;
}
