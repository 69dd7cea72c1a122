/*
 * Turns a failed statement or a failed connection into one Russian sentence for the user.
 * userMessage picks the sentence by SQLSTATE and fills it with a table name, a length or a value
 * taken from the server's text. The connection helpers have no SQLSTATE to go on, so they match
 * libpq's and the server's English or Russian words, most specific case first. noConnectionMessage
 * puts the fixed heading before that reason.
 */
#include "db_messages.h"

#include "db_error.h"

#include <QRegularExpression>

namespace {

// The first line of the database's message, without its "ERROR:" prefix, statement excerpt
// ("LINE 1: …") and context.
QString firstLine(const QString& text)
{
    QString line = text.section(u'\n', 0, 0).trimmed();
    static const QRegularExpression prefix(QStringLiteral("^(ERROR|ОШИБКА|FATAL):\\s*"));
    line.remove(prefix);
    // Removes a trailing SQLSTATE in brackets, such as " (23505)", when the driver appends one.
    static const QRegularExpression state(QStringLiteral("\\s*\\(\\w{5}\\)\\s*$"));
    line.remove(state);
    return line;
}

QString captured(const QString& text, const QString& pattern)
{
    // Gives an empty string when the pattern does not match, and callers test for that.
    return QRegularExpression(pattern).match(text).captured(1);
}

// What a table's row is called when something still refers to it.
QString rowInUse(const QString& table)
{
    static const QList<std::pair<QString, QString>> names{
        {QStringLiteral("person"), QStringLiteral("Работник используется и не может быть удалён.")},
        {QStringLiteral("oper"), QStringLiteral("Операция используется и не может быть удалена.")},
        {QStringLiteral("vid_oper"), QStringLiteral("Вид операции используется и не может быть удалён.")},
        {QStringLiteral("gds_and_srv"), QStringLiteral("Изделие используется и не может быть удалено.")},
        {QStringLiteral("item"), QStringLiteral("Номенклатурная группа используется и не может быть удалена.")},
    };
    // A linear search over five tables; any other table gets the generic sentence.
    for (const auto& [name, message] : names)
        if (name == table)
            return message;
    return QStringLiteral("Запись используется другими данными и не может быть удалена.");
}

} // namespace

QString userMessage(const DbError& error)
{
    const QString text = error.message();
    const QString state = error.sqlState();
    // An error without SQLSTATE or from a lost connection carries the program's own text, which is
    // passed on unchanged.
    if (error.connectionLost() || state.isEmpty())
        return text;  // the program's own texts, already in Russian
    // The refusals of the program's own schema (db/tabel.sql) are written for the user.
    if (state.startsWith(QLatin1String("TB")))
        return firstLine(text);
    if (state == QLatin1String("22001")) {
        // "value too long for type character varying(50)" yields "50"; a char(n) or other type
        // leaves it empty and gives the generic sentence.
        const QString limit = captured(text, QStringLiteral("varying\\((\\d+)\\)"));
        return limit.isEmpty() ? QStringLiteral("Текст слишком длинный для поля базы данных.")
                               : QStringLiteral("Текст слишком длинный: поле вмещает не больше %1 знаков.").arg(limit);
    }
    if (state == QLatin1String("23503")) {
        // The table whose row is still referred to: 'delete on table "person" violates …'.
        const QString table = captured(text, QStringLiteral("on table \"(\\w+)\" violates"));
        return table.isEmpty() ? QStringLiteral("Запись используется другими данными и не может быть удалена.")
                               : rowInUse(table);
    }
    if (state == QLatin1String("22P02")) {
        // 'invalid input syntax for type integer: "abc"' gives «abc». With no quoted value the
        // guillemets stay empty.
        const QString value = captured(text, QStringLiteral(": \"([^\"]*)\""));
        return QStringLiteral("Значение «%1» не является числом.").arg(value);
    }
    if (state == QLatin1String("22003"))
        return QStringLiteral("Число вне допустимых пределов.");
    if (state == QLatin1String("23505"))
        return QStringLiteral("Такая запись уже есть.");
    // Deadlock and serialization failures are both shown as a clash with another copy that may
    // succeed on retry.
    if (state == QLatin1String("40P01") || state == QLatin1String("40001"))
        return QStringLiteral("Другая копия программы изменяла те же данные. Повторите действие.");
    // Lock-not-available and a cancelled statement are both reported as busy data.
    if (state == QLatin1String("55P03") || state == QLatin1String("57014"))
        return QStringLiteral("Данные заняты другой копией программы. Повторите действие позже.");
    // Any other SQLSTATE shows the server's first line after a Russian heading.
    return QStringLiteral("Ошибка базы данных: %1").arg(firstLine(text));
}

namespace {

// The server's or libpq's words of a failed connection, without the "connection to server at …
// failed:" and "FATAL:" that wrap them.
QString connectionWords(const QString& text)
{
    QString words = text;
    // The lazy match stops at the first "failed:", so the host name and address it wraps are
    // dropped too.
    static const QRegularExpression where(QStringLiteral("^.*?connection to server (at|on) .*? failed:\\s*"),
                                          QRegularExpression::DotMatchesEverythingOption);
    words.remove(where);
    static const QRegularExpression fatal(QStringLiteral("^(FATAL|ВАЖНО|ФАТАЛЬНО|ERROR|ОШИБКА):\\s*"));
    words.remove(fatal);
    words = words.section(u'\n', 0, 0).trimmed();
    static const QRegularExpression qtPrefix(QStringLiteral("^Unable to connect\\s*"));
    words.remove(qtPrefix);
    // Trailing dots and exclamation marks go, because callers end the sentence with their own ".".
    while (words.endsWith(u'.') || words.endsWith(u'!'))
        words.chop(1);
    return words;
}

} // namespace

bool isLoginRefused(const DbError& error)
{
    const QString text = error.message();
    // The first word found decides. "password" and "пароль" match any text that mentions a
    // password at all.
    for (const char* words : {"authentication failed", "no password supplied", "password", "pg_hba.conf",
                              "проверку подлинности", "пароль", "аутентификац"})
        if (text.contains(QString::fromUtf8(words), Qt::CaseInsensitive))
            return true;
    // An unknown login is read from two words that may stand apart: role "x" … does not exist.
    return (text.contains(QLatin1String("role \"")) && text.contains(QLatin1String("does not exist")))
           || (text.contains(QStringLiteral("роль \"")) && text.contains(QStringLiteral("не существует")));
}

QString connectionFailureReason(const DbError& error)
{
    const QString text = error.message();
    const auto has = [&](const char* words) { return text.contains(QLatin1String(words), Qt::CaseInsensitive); };
    const auto named = [&](const char* before, const char* after) {
        // named("for role", "") builds the pattern for role "([^"]+)" and returns the quoted name,
        // or an empty one.
        return captured(text, QLatin1String(before) + QStringLiteral(" \"([^\"]+)\"") + QLatin1String(after));
    };
    // "server at "db1" (10.0.0.5), port 5432": the server as the user named it.
    const QString host = named("server at", "");
    const QString port = captured(text, QStringLiteral("server at \"[^\"]+\".*?, port (\\d+)"));
    const QString server = host.isEmpty() ? QStringLiteral("Сервер") : QStringLiteral("Сервер %1:%2").arg(host, port);
    if (has("too many clients") || has("remaining connection slots are reserved"))
        return QStringLiteral("Сервер не принимает новые подключения: достигнут предел подключений сервера "
                              "(max_connections).");
    if (has("too many connections for role"))
        return QStringLiteral("Сервер не принимает новые подключения: достигнут предел подключений пользователя «%1».")
            .arg(named("for role", ""));
    if (has("too many connections for database"))
        return QStringLiteral("Сервер не принимает новые подключения: достигнут предел подключений к базе данных «%1».")
            .arg(named("for database", ""));
    if (has("database \"") && has("does not exist"))
        return QStringLiteral("На сервере нет базы данных «%1».").arg(named("database", " does not exist"));
    if (has("could not translate host name"))
        return QStringLiteral("Сервер «%1» не найден в сети.").arg(named("host name", ""));
    if (has("Connection refused"))
        return server + QStringLiteral(" не принимает подключения: база данных на нем не запущена или порт закрыт.");
    if (has("timeout expired") || has("timed out") || has("No route to host") || has("Network is unreachable"))
        return server + QStringLiteral(" не отвечает по сети.");
    if (has("the database system is starting up") || has("the database system is shutting down")
        || has("the database system is in recovery mode") || has("not yet accepting connections")
        || has("the database system is not accepting connections"))
        return QStringLiteral("Сервер базы данных запускается или останавливается: повторите позже.");
    // This is checked before isLoginRefused, which also matches "pg_hba.conf", so a missing entry
    // gets its own sentence.
    if (has("no pg_hba.conf entry"))
        return QStringLiteral("Сервер не разрешает подключение с этого компьютера (pg_hba.conf).");
    if (isLoginRefused(error))
        return QStringLiteral("Неверное имя пользователя или пароль.");
    if (has("server closed the connection unexpectedly"))
        return QStringLiteral("Сервер прервал подключение.");
    const QString words = connectionWords(text);
    // An empty remainder means nothing readable came back from the server.
    return words.isEmpty() ? QStringLiteral("Сервер не ответил.") : QStringLiteral("Сервер ответил: %1.").arg(words);
}

QString noConnectionMessage(const DbError& error, Lines lines)
{
    // Lines::Two puts the reason on the next line; Lines::One keeps it on one line after a space.
    return QStringLiteral("Подключение к БД отсутсвует!!!") + (lines == Lines::Two ? QStringLiteral("\n") : QStringLiteral(" "))
           + connectionFailureReason(error);
}
