/*
 * Turns the argument list into a CommandRequest and rejects what does not fit. splitArguments
 * separates options from positional words. The first word picks a CommandShape from a fixed table.
 * checkShape then checks the subject, the connection words and the option set against that shape,
 * and checkValues parses the month, the dates, the worker and the output. Each step stops at the
 * first mistake and writes its sentence into error. The request's accessors parse their option
 * text again on every call.
 */
#include "command_request.h"

#include "database.h"
#include "date_range.h"
#include "number_text.h"

#include <limits>

namespace {

// Describes the arguments one command accepts; readCommandLine looks it up by the command word.
struct CommandShape {
    QString command;
    QStringList subjects;  // empty: the command takes none
    QStringList required;
    QStringList allowed;   // besides the required ones, --login and --user
    QStringList kinds;     // the values of --kind
    // Defaults to empty, so a table entry of five values gives its command no --format.
    QStringList formats{}; // the values of --format; empty: the command has none
};

const QList<CommandShape>& shapes()
{
    // Each entry lists the command, subjects, required, allowed, kinds and formats, in that order.
    // For example, check requires --month and allows --repair and --format with text, csv or json.
    static const QList<CommandShape> list{
        {QStringLiteral("export"), {QStringLiteral("timesheet")}, {QStringLiteral("month"), QStringLiteral("kind"), QStringLiteral("output")}, {},
         {QStringLiteral("piecework"), QStringLiteral("household"), QStringLiteral("average"), QStringLiteral("general"), QStringLiteral("shifts")}},
        {QStringLiteral("report"),
         {QStringLiteral("workers"), QStringLiteral("workers-detailed"), QStringLiteral("products"), QStringLiteral("products-detailed")},
         {QStringLiteral("from"), QStringLiteral("to"), QStringLiteral("output")},
         {QStringLiteral("kind")},
         {QStringLiteral("all"), QStringLiteral("finished"), QStringLiteral("blanks")}},
        {QStringLiteral("statement"), {}, {QStringLiteral("month"), QStringLiteral("output")}, {QStringLiteral("worker")}, {}},
        {QStringLiteral("check"), {}, {QStringLiteral("month")}, {QStringLiteral("repair"), QStringLiteral("format")}, {},
         {QStringLiteral("text"), QStringLiteral("csv"), QStringLiteral("json")}},
        {QStringLiteral("close"), {}, {QStringLiteral("month")}, {}, {}},
        {QStringLiteral("history"), {}, {QStringLiteral("from"), QStringLiteral("to"), QStringLiteral("output")},
         {QStringLiteral("worker"), QStringLiteral("format")}, {},
         {QStringLiteral("csv"), QStringLiteral("json"), QStringLiteral("xlsx")}},
        {QStringLiteral("open"), {}, {QStringLiteral("month"), QStringLiteral("reason")}, {}, {}},
        {QStringLiteral("users"), {}, {}, {}, {}},
    };
    return list;
}

const QStringList& valuedOptions()
{
    // These options take a value, either as the next argument or after =. Flags are handled
    // separately in splitArguments.
    static const QStringList names{QStringLiteral("month"), QStringLiteral("kind"),   QStringLiteral("from"),
                                   QStringLiteral("to"),    QStringLiteral("worker"), QStringLiteral("output"),
                                   QStringLiteral("login"), QStringLiteral("format"), QStringLiteral("reason"),
                                   QStringLiteral("user")};
    return names;
}

const CommandShape* shapeOf(const QString& command)
{
    // The returned pointer points into the static table, so it stays valid for the life of the
    // program.
    for (const CommandShape& shape : shapes())
        if (shape.command == command)
            return &shape;
    return nullptr;
}

// Splits the arguments into options and positional words; false with `error` on a mistake.
bool splitArguments(const QStringList& arguments, CommandRequest& request, QStringList& words, QString* error)
{
    bool optionsEnded = false;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        // Plain words, a lone dash and everything after -- go to the positional words.
        if (optionsEnded || !arg.startsWith(u'-') || arg == QLatin1String("-")) {
            words.append(arg);
            continue;
        }
        if (arg == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        // -o is the only short option; for any other, the name is the text after the two leading
        // dashes.
        QString name = arg == QLatin1String("-o") ? QStringLiteral("output") : arg.mid(2);
        QString value;
        bool inline_ = false;
        // An = at position 1 or later splits --month=2024-02 into month and 2024-02. --=x keeps =x
        // as its name and fails as unknown.
        if (const int eq = name.indexOf(u'='); eq > 0 && arg.startsWith(QLatin1String("--"))) {
            value = name.mid(eq + 1);
            name = name.left(eq);
            inline_ = true;
        }
        // A single-dash option other than -o, such as -m, is refused here.
        if (!arg.startsWith(QLatin1String("--")) && arg != QLatin1String("-o")) {
            *error = QStringLiteral("Неизвестный параметр «%1»; список параметров: tabel --help.").arg(arg);
            return false;
        }
        // repair, quiet and force are flags. With an = they fall through to the valued-option test
        // and are refused as unknown.
        if (name == QLatin1String("repair") && !inline_) {
            request.repair = true;
            continue;
        }
        if (name == QLatin1String("quiet") && !inline_) {
            request.quiet = true;
            continue;
        }
        if (name == QLatin1String("force") && !inline_) {
            request.force = true;
            continue;
        }
        if (!valuedOptions().contains(name)) {
            *error = QStringLiteral("Неизвестный параметр «%1»; список параметров: tabel --help.").arg(arg);
            return false;
        }
        // The next argument is taken as the value whatever it looks like, even when it begins with
        // a dash.
        if (!inline_) {
            if (i + 1 >= arguments.size()) {
                *error = QStringLiteral("У параметра «%1» нет значения.").arg(arg);
                return false;
            }
            value = arguments[++i];
        }
        // -o and --output map to the same name, so giving both counts as giving it twice.
        if (request.options.contains(name)) {
            *error = QStringLiteral("Параметр --%1 указан дважды.").arg(name);
            return false;
        }
        request.options.insert(name, value);
    }
    return true;
}

// The database and the server a command connects to: the words after it, else PGDATABASE and
// PGHOST (each filling in what the words leave out); a database whose server is named nowhere is
// refused, never run against the local default instead.
bool connectionOf(const QStringList& words, QStringList& connection, QString* error)
{
    // words.value falls back to the environment for each position separately: a database word
    // alone plus PGHOST=srv gives that database on srv.
    const QString database = words.value(0, qEnvironmentVariable("PGDATABASE"));
    const QString server = words.value(1, qEnvironmentVariable("PGHOST"));
    if (database.isEmpty() && server.isEmpty()) {
        connection.clear();  // the program's own default, as the windows use it
        return true;
    }
    if (server.isEmpty()) {
        *error = QStringLiteral("Для базы данных «%1» не указан сервер: укажите его после базы данных или в PGHOST.")
                     .arg(database);
        return false;
    }
    // If the server is known but no database is named, the default database of ConnectionSettings
    // is used on that server.
    connection = {database.isEmpty() ? ConnectionSettings().database : database, server};
    return true;
}

bool checkShape(const CommandShape& shape, CommandRequest& request, QStringList words, QString* error)
{
    // For a command with subjects, the first word must be one of them. words is a copy, so taking
    // it leaves the caller's list untouched.
    if (!shape.subjects.isEmpty()) {
        if (words.isEmpty() || !shape.subjects.contains(words.first())) {
            *error = QStringLiteral("Команде %1 нужен один из предметов: %2.")
                         .arg(shape.command, shape.subjects.join(QStringLiteral(", ")));
            return false;
        }
        request.subject = words.takeFirst();
    }
    // After the subject, at most the database and the server may remain.
    if (words.size() > 2) {
        *error = QStringLiteral("Лишний аргумент «%1»: после команды идут только база данных и сервер.").arg(words[2]);
        return false;
    }
    if (!connectionOf(words, request.connection, error))
        return false;
    for (const QString& name : shape.required) {
        if (!request.has(name)) {
            *error = name == QLatin1String("output")
                         ? QStringLiteral("Не указан файл результата (-o ФАЙЛ).")
                         : QStringLiteral("Не указан параметр --%1.").arg(name);
            return false;
        }
    }
    // --login and --user are accepted for every command. The quiet and force flags are not checked
    // here at all.
    for (auto it = request.options.cbegin(); it != request.options.cend(); ++it) {
        if (it.key() != QLatin1String("login") && it.key() != QLatin1String("user") && !shape.required.contains(it.key()) && !shape.allowed.contains(it.key())) {
            *error = QStringLiteral("Параметр --%1 не относится к команде %2.").arg(it.key(), shape.command);
            return false;
        }
    }
    // A command with no kinds cannot get here with --kind, because the loop above already refused
    // it.
    if (request.has(QStringLiteral("kind")) && !shape.kinds.contains(request.option(QStringLiteral("kind")))) {
        *error = QStringLiteral("Параметр --kind команды %1 принимает значения: %2.")
                     .arg(shape.command, shape.kinds.join(QStringLiteral(", ")));
        return false;
    }
    if (request.has(QStringLiteral("format")) && !shape.formats.contains(request.option(QStringLiteral("format")))) {
        *error = QStringLiteral("Параметр --format команды %1 принимает значения: %2.")
                     .arg(shape.command, shape.formats.join(QStringLiteral(", ")));
        return false;
    }
    // check is the only command whose allowed options include repair.
    if (request.repair && !shape.allowed.contains(QStringLiteral("repair"))) {
        *error = QStringLiteral("Параметр --repair относится только к команде check.");
        return false;
    }
    return true;
}

bool checkValues(const CommandRequest& request, QString* error)
{
    // month() returns an invalid date for text that is not current, not previous and not a year
    // and month that parse.
    if (request.has(QStringLiteral("month")) && !request.month().isValid()) {
        *error = QStringLiteral("Месяц задается как ГГГГ-ММ (например 2024-02), current или previous.");
        return false;
    }
    if (request.has(QStringLiteral("month")) && !dates::inRange(request.month())) {
        *error = QStringLiteral("Месяц --month должен быть от %1 до %2.")
                     .arg(dates::earliest().toString(QStringLiteral("yyyy-MM")),
                          dates::latest().toString(QStringLiteral("yyyy-MM")));
        return false;
    }
    // Both ends must parse as yyyy-MM-dd. The end is tested one day earlier, so it may be one day
    // past dates::latest(), as its message says.
    for (const char* name : {"from", "to"}) {
        const QString key = QLatin1String(name);
        if (!request.has(key))
            continue;
        const QDate date = QDate::fromString(request.option(key), QStringLiteral("yyyy-MM-dd"));
        if (!date.isValid()) {
            *error = QStringLiteral("Дата --%1 задается как ГГГГ-ММ-ДД, например 2024-02-01.").arg(key);
            return false;
        }
        // The end of a period is its first day not included.
        if (!dates::inRange(key == QLatin1String("to") ? date.addDays(-1) : date)) {
            *error = QStringLiteral("Дата --%1 должна быть от %2 до %3.")
                         .arg(key, dates::earliest().toString(QStringLiteral("yyyy-MM-dd")),
                              (key == QLatin1String("to") ? dates::latest().addDays(1) : dates::latest())
                                  .toString(QStringLiteral("yyyy-MM-dd")));
            return false;
        }
    }
    // to is required wherever from is. Equal dates are refused because the end is excluded, which
    // would leave the period empty.
    if (request.has(QStringLiteral("from")) && request.from() >= request.to()) {
        *error = QStringLiteral("Начало периода (--from) должно быть раньше его конца (--to).");
        return false;
    }
    // worker() is empty both when the option is absent and when its text fails to read. Here the
    // option is present, so empty means bad text.
    if (request.has(QStringLiteral("worker")) && !request.worker()) {
        *error = QStringLiteral("Номер рабочего (--worker) должен быть целым положительным числом.");
        return false;
    }
    // Catches --output= or an empty -o argument, both of which pass the presence test.
    if (request.has(QStringLiteral("output")) && request.option(QStringLiteral("output")).isEmpty()) {
        *error = QStringLiteral("Не указан файл результата (-o ФАЙЛ).");
        return false;
    }
    return true;
}

} // namespace

QDate CommandRequest::month() const
{
    // current and previous are worked out from today's date; previous in January gives December of
    // the year before. Any other text has -01 appended and is parsed as a full date.
    const QString month = option(QStringLiteral("month"));
    const QDate today = QDate::currentDate();
    const QDate thisMonth(today.year(), today.month(), 1);
    if (month == QLatin1String("current"))
        return thisMonth;
    if (month == QLatin1String("previous"))
        return thisMonth.addMonths(-1);
    return QDate::fromString(month + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
}

// Gives an invalid date when the option is absent or malformed; checkValues refuses malformed text
// before any command reads it.
QDate CommandRequest::from() const { return QDate::fromString(option(QStringLiteral("from")), QStringLiteral("yyyy-MM-dd")); }

QDate CommandRequest::to() const { return QDate::fromString(option(QStringLiteral("to")), QStringLiteral("yyyy-MM-dd")); }

std::optional<int> CommandRequest::worker() const
{
    if (!has(QStringLiteral("worker")))
        return std::nullopt;
    // Accepts whole numbers from 1 to the int maximum only; zero, negatives and larger values give
    // nullopt.
    const NumberReading reading =
        readNumber(option(QStringLiteral("worker")), NumberBounds::whole(1, std::numeric_limits<int>::max()));
    return reading ? std::optional<int>(int(reading.units)) : std::nullopt;
}

// Finds the command word without full parsing: the first non-option argument, skipping the value
// of each valued option given without =. --month 2024-02 check gives check, and so does --repair
// check, since flags take no value. Empty when there is no such word.
QString commandWordOf(const QStringList& arguments)
{
    bool optionsEnded = false;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (optionsEnded || !arg.startsWith(u'-') || arg == QLatin1String("-"))
            return arg;
        if (arg == QLatin1String("--"))
            optionsEnded = true;
        else if ((arg == QLatin1String("-o") || valuedOptions().contains(arg.mid(2))) && !arg.contains(u'='))
            ++i;  // its value
    }
    return {};
}

std::optional<CommandRequest> readCommandLine(const QStringList& arguments, QString* error)
{
    CommandRequest request;
    QStringList words;
    if (!splitArguments(arguments, request, words, error))
        return std::nullopt;
    if (words.isEmpty()) {
        *error = QStringLiteral("Не указана команда; список команд: tabel --help.");
        return std::nullopt;
    }
    // The first word is the command; any remaining words are the subject and the connection.
    request.command = words.takeFirst();
    const CommandShape* shape = shapeOf(request.command);
    if (!shape) {
        *error = QStringLiteral("Неизвестная команда «%1»; список команд: tabel --help.").arg(request.command);
        return std::nullopt;
    }
    // The shape is checked first, so values are checked only for options the command accepts.
    if (!checkShape(*shape, request, words, error) || !checkValues(request, error))
        return std::nullopt;
    return request;
}
