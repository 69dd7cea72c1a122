/*
 * Runs one command line from start to finish. Help is answered first. Then the arguments are
 * parsed and checked, the command word is mapped to its run function, the output path is checked
 * against the command's suffix, and a session connects and logs in. The run's exit code is
 * returned, and a DbError thrown by a run becomes ExitCode::DatabaseFailed with a message for the
 * user. The help text, the test for a command line and the display test are also here.
 */
#include "command_line.h"

#include "command_request.h"
#include "command_runs.h"
#include "command_session.h"
#include "db_error.h"
#include "db_messages.h"
#include "whole_file.h"

#include <cstdio>
#include <functional>

namespace {

bool asksForHelp(const QStringList& arguments)
{
    // Help wins wherever --help or -h stands, and also when the command word is help.
    return arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h")) ||
           commandWordOf(arguments) == QLatin1String("help");
}

// The command the help is asked about: "tabel help check", "tabel check --help"; empty for all.
QString commandAskedAbout(const QStringList& arguments)
{
    // Example: tabel check --help gives check, and tabel help check drops help first, so it also
    // gives check.
    QStringList words;
    for (const QString& argument : arguments)
        if (!argument.startsWith(u'-'))
            words << argument;
    if (words.value(0) == QLatin1String("help"))
        words.removeFirst();
    return words.value(0);
}

// The help of one command: its lines of the whole help, then the options of every command and
// the exit codes; the whole help for an empty or unknown command.
QString helpOf(const QString& command)
{
    const QString all = commandLineHelp();
    if (command.isEmpty())
        return all;
    const QStringList lines = all.split(u'\n');
    QStringList own;
    bool inside = false;
    for (const QString& line : lines) {
        // A line that begins with two spaces and tabel opens a command's block, which belongs to
        // the asked command when its next word is that command. Lines indented by six or more
        // spaces continue the current block, and any other line closes it. For report, this keeps
        // its usage line, the bracketed continuation and its description line.
        if (line.startsWith(QStringLiteral("  tabel ")))
            inside = line.startsWith(QStringLiteral("  tabel %1 ").arg(command)) || line == QStringLiteral("  tabel ") + command;
        else if (!line.startsWith(QStringLiteral("      ")) && !line.startsWith(QStringLiteral("               ")))
            inside = false;
        if (inside)
            own << line;
    }
    // If no block matched, as with an unknown command word, the whole help is returned.
    if (own.isEmpty())
        return all;
    // The part shared by all commands starts at the sentence about where options may stand and
    // runs to the end, exit codes included.
    const qsizetype common = all.indexOf(QStringLiteral("Параметры можно указывать"));
    return own.join(u'\n') + QStringLiteral("\n\n") + all.mid(common);
}

using CommandRun = std::function<ExitCode(CommandSession&, const CommandRequest&)>;

// An unknown word gives an empty function, which runCommandLine reports as a command unavailable
// in this build.
CommandRun runOf(const QString& command)
{
    if (command == QLatin1String("export"))
        return exportTimesheetCommand;
    if (command == QLatin1String("report"))
        return reportCommand;
    if (command == QLatin1String("statement"))
        return statementCommand;
    if (command == QLatin1String("check"))
        return checkCommand;
    if (command == QLatin1String("close"))
        return closeMonthCommand;
    if (command == QLatin1String("open"))
        return openMonthCommand;
    if (command == QLatin1String("history"))
        return historyCommand;
    if (command == QLatin1String("users"))
        return usersCommand;
    return {};
}

} // namespace

bool isCommandLine(const QStringList& arguments)
{
    // A command word anywhere makes it a command line, whatever comes before it: such a line
    // never starts the windows (a mistake in it is the command's error, exit code 2).
    static const QStringList words{QStringLiteral("export"), QStringLiteral("report"), QStringLiteral("statement"),
                                   QStringLiteral("check"),  QStringLiteral("close"),  QStringLiteral("open"),
                                   QStringLiteral("history"), QStringLiteral("users"), QStringLiteral("help"),
                                   QStringLiteral("--help"),
                                   QStringLiteral("-h")};
    // Only exact matches count: --help=x does not, and neither does a word inside another
    // argument.
    for (const QString& argument : arguments)
        if (words.contains(argument))
            return true;
    return false;
}

bool commandNeedsFonts(const QStringList& arguments)
{
    const QString command = commandWordOf(arguments);
    // Only the two PDF commands return true; export, check and the others return false.
    return command == QLatin1String("report") || command == QLatin1String("statement");
}

QString commandLineHelp()
{
    // helpOf cuts the help of a single command out of this text. It relies on the usage lines
    // starting with two spaces and tabel, and on the description lines being indented by six
    // spaces.
    return QStringLiteral(
        "Табель: учет выработки и табели.\n"
        "\n"
        "Без команды запускается программа с окнами:\n"
        "  tabel [БАЗА СЕРВЕР]\n"
        "\n"
        "Команды (работают без экрана):\n"
        "  tabel export timesheet --month ГГГГ-ММ --kind piecework|household|average|general|shifts -o ФАЙЛ.xlsx\n"
        "      табель месяца в книгу Excel, как кнопка «Excel» окна табеля\n"
        "  tabel report workers|workers-detailed|products|products-detailed --from ГГГГ-ММ-ДД --to ГГГГ-ММ-ДД\n"
        "               [--kind all|finished|blanks] -o ФАЙЛ.pdf\n"
        "      отчет за период в PDF, как «Сохранить в PDF» его просмотра\n"
        "  tabel statement --month ГГГГ-ММ [--worker НОМЕР] -o ФАЙЛ.pdf\n"
        "      расчетные листки месяца (всем рабочим или одному)\n"
        "  tabel check --month ГГГГ-ММ [--repair] [--format text|csv|json]\n"
        "      сверка табеля месяца с записями; --repair исправляет расхождения;\n"
        "      csv и json: по записи на ячейку (worker, name, shift, kind, night, day, timesheet, records)\n"
        "  tabel close --month ГГГГ-ММ\n"
        "      закрыть месяц для изменений (полные права)\n"
        "  tabel open --month ГГГГ-ММ --reason \"ПРИЧИНА\"\n"
        "      открыть закрытый месяц; причина остается в истории изменений\n"
        "  tabel history --from ГГГГ-ММ-ДД --to ГГГГ-ММ-ДД [--worker НОМЕР] [--format csv|json|xlsx] -o ФАЙЛ\n"
        "      журнал изменений за период в файл (формат — по --format или по расширению файла)\n"
        "  tabel users\n"
        "      пользователи каждой группы программы (tabel_full, tabel_foremen, ...; полные права)\n"
        "  tabel --version\n"
        "      версия и сборка программы\n"
        "\n"
        "Параметры можно указывать до и после слова команды; «--» заканчивает параметры.\n"
        "Месяц --month: ГГГГ-ММ, current (текущий) или previous (предыдущий).\n"
        "--quiet: ничего не выводить при успехе (для cron).\n"
        "Файл результата: .xlsx у export, .pdf у report и statement; файл только для чтения или\n"
        "чужой не заменяется без --force.\n"
        "После параметров команды можно указать базу данных и сервер, как при запуске программы;\n"
        "порт, пользователь и пароль берутся из PGPORT, PGUSER и PGPASSWORD; без базы и сервера\n"
        "в командной строке — из PGDATABASE и PGHOST.\n"
        "Вход: --user ПОЛЬЗОВАТЕЛЬ — свой пользователь базы данных, права — по его группе tabel_*;\n"
        "пароль из PGPASSWORD, ~/.pgpass (PGPASSFILE) или службы PGSERVICE, никогда из командной строки.\n"
        "Где своих пользователей нет: --login СЛОВО или переменная TABEL_LOGIN; права роли те же, что в окнах.\n"
        "Команды не записывают сборку программы в базу: сборка новее базы никого не блокирует.\n"
        "Файл результата пишется целиком или не пишется вовсе.\n"
        "Журнал команд: ~/.cache/tabel/commands.log ($XDG_CACHE_HOME/tabel/); TABEL_LOG=stderr — в stderr.\n"
        "TABEL_REPORT_SERVER=СЕРВЕР[:ПОРТ]: отчеты, табели, листки и сверка читаются с резервного сервера.\n"
        "Справка по одной команде: tabel help КОМАНДА.\n"
        "\n"
        "Коды завершения:\n"
        "  0  готово\n"
        "  1  check нашла расхождения (по одному в строке на stdout)\n"
        "  2  неверные аргументы или файл результата не записать\n"
        "  3  отказано: слово входа, пароль, пользователь вне групп, права роли, закрытый месяц, устаревшая сборка\n"
        "  4  база данных недоступна или вернула ошибку\n"
        "  5  за месяц или период нет данных: файл не записан\n"
        "  6  окна программы не запустить: нет экрана (DISPLAY, WAYLAND_DISPLAY)\n");
}

QString missingDisplay()
{
#if defined(Q_OS_LINUX)
    // Linux only. If all three variables are unset or empty, there is no display. A
    // QT_QPA_PLATFORM value, such as offscreen, lets the windows try. On other systems the result
    // is always empty.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return QStringLiteral("Окна программы не запустить: нет экрана (не заданы DISPLAY и WAYLAND_DISPLAY). "
                              "Без экрана работают команды: tabel --help.");
#endif
    return {};
}

int runCommandLine(const QStringList& arguments, BuildStamp stamp)
{
    // Help is answered before parsing, so even an otherwise invalid line prints help and ends with
    // 0.
    if (asksForHelp(arguments)) {
        std::fputs(helpOf(commandAskedAbout(arguments)).toUtf8().constData(), stdout);
        return int(ExitCode::Done);
    }
    QString error;
    // Parsing writes a sentence into error on each refusal; tellError shows it and the exit code
    // is 2.
    const std::optional<CommandRequest> request = readCommandLine(arguments, &error);
    if (!request) {
        tellError(error);
        return int(ExitCode::BadArguments);
    }
    const CommandRun run = runOf(request->command);
    if (!run) {
        tellError(QStringLiteral("Команда %1 в этой сборке недоступна.").arg(request->command));
        return int(ExitCode::BadArguments);
    }
    // The output path is checked before any connection, so an unwritable file ends with 2 without
    // touching the database. export expects .xlsx, history the suffix of its format, and the
    // others .pdf.
    if (request->has(QStringLiteral("output"))) {
        const QString suffix = request->command == QLatin1String("export")    ? QStringLiteral(".xlsx")
                               : request->command == QLatin1String("history") ? u'.' + historyFormatOf(*request)
                                                                               : QStringLiteral(".pdf");
        if (const std::optional<QString> fault =
                outputFault(request->command, request->option(QStringLiteral("output")), suffix, request->force)) {
            tellError(*fault);
            return int(ExitCode::BadArguments);
        }
    }
    // Ctrl+C and SIGTERM leave no temporary file of a result behind.
    removePartialFilesOnSignals();
    // If open fails, it returns its own exit code and the command does not run.
    CommandSession session(stamp);
    if (const std::optional<ExitCode> failed = session.open(*request))
        return int(*failed);
    try {
        return int(run(session, *request));
    } catch (const DbError& failure) {
        qWarning("The command failed: %s", qPrintable(failure.message()));
        tellError(userMessage(failure));
        return int(ExitCode::DatabaseFailed);
    }
}
