/*
 * Does what every command shares around its work. It writes one-line messages to stderr, and sends
 * other output, Qt's messages and what libraries write to stderr, to a log file under the cache
 * folder. The session connects, settles the role and checks the build; role() stays Viewer until
 * open sets it, and on failure open has already said why on stderr. While the session lives,
 * StderrMessages turns the shared code's message boxes into stderr lines. The file also checks a
 * result file's folder, suffix and owner before anything is written.
 */
#include "command_session.h"

#include "person_login.h"

#include "data_module.h"
#include "db_error.h"
#include "db_messages.h"
#include "messages.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

void tellError(const QString& sentence)
{
    // The flush keeps the sentence in order with whatever libraries write straight to descriptor
    // 2.
    std::fprintf(stderr, "%s\n", sentence.toUtf8().constData());
    std::fflush(stderr);
}

namespace {

QString logFilePath()
{
    // XDG_CACHE_HOME is used when set, else $HOME/.cache, giving for example
    // $HOME/.cache/tabel/commands.log.
    const QString cache = qEnvironmentVariable("XDG_CACHE_HOME", QDir::homePath() + QStringLiteral("/.cache"));
    return cache + QStringLiteral("/tabel/commands.log");
}

void writeLogLine(QtMsgType, const QMessageLogContext&, const QString& text)
{
    // The file is opened once, on the first message, after its folder is made. If it cannot be
    // opened it stays null and every later message is dropped.
    static QFile* file = [] {
        auto* f = new QFile(logFilePath());
        QDir().mkpath(QFileInfo(*f).absolutePath());
        if (!f->open(QIODevice::Append | QIODevice::Text)) {
            delete f;
            return static_cast<QFile*>(nullptr);
        }
        return f;
    }();
    if (!file)
        return;
    // Each line holds the ISO time, the process id in brackets and the text, so lines of several
    // runs in one log can be told apart.
    const QString line = QStringLiteral("%1 [%2] %3\n")
                             .arg(QDateTime::currentDateTime().toString(Qt::ISODate))
                             .arg(QCoreApplication::applicationPid())
                             .arg(text);
    file->write(line.toUtf8());
    file->flush();
}

} // namespace

LibraryOutputToLog::LibraryOutputToLog()
{
    // With TABEL_LOG=stderr, or when the log cannot be opened, saved_ stays -1 and the destructor
    // does nothing.
    if (qEnvironmentVariable("TABEL_LOG") == QLatin1String("stderr"))
        return;
    QDir().mkpath(QFileInfo(logFilePath()).absolutePath());
    // The log is created readable by its owner only, and O_CLOEXEC keeps the descriptor out of
    // child processes.
    const int log = ::open(QFile::encodeName(logFilePath()).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (log < 0)
        return;
    // Descriptor 2 itself is replaced, so output that libraries write without the C stream also
    // lands in the log. The flush first sends pending text to the real stderr.
    std::fflush(stderr);
    // saved_ keeps the real stderr. After dup2, the log's own descriptor is closed because
    // descriptor 2 now refers to the file.
    saved_ = ::dup(STDERR_FILENO);
    ::dup2(log, STDERR_FILENO);
    ::close(log);
}

LibraryOutputToLog::~LibraryOutputToLog()
{
    if (saved_ < 0)
        return;
    // The flush first sends text buffered during the redirection into the log, and then the real
    // stderr is put back.
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
}

void logCommandMessagesToFile()
{
    // With TABEL_LOG=stderr, Qt's messages keep their default output.
    if (qEnvironmentVariable("TABEL_LOG") != QLatin1String("stderr"))
        qInstallMessageHandler(writeLogLine);
}

ExitCode refuseWith(const QString& sentence)
{
    tellError(sentence);
    return ExitCode::Refused;
}

// A message box of the shared code becomes a line on stderr; a question is answered No.
struct StderrMessages : msg::MessageService {
    // The object installs itself as the message service for its lifetime and removes itself when
    // destroyed. The session holds it as a member, so it lasts as long as the session.
    StderrMessages() { msg::install(this); }
    ~StderrMessages() override { msg::install(nullptr); }
    void show(const QString& text, const QString&, msg::Icon) override { tellError(text); }
    // Questions are answered as if declined, and text prompts as if cancelled.
    bool ask(const QString&, const QString&) override { return false; }
    std::optional<QString> askText(const QString&, const QString&) override { return std::nullopt; }
};

CommandSession::CommandSession(BuildStamp stamp)
    : dm_(std::make_unique<DataModule>()), messages_(std::make_unique<StderrMessages>()), stamp_(stamp)
{
}

CommandSession::~CommandSession() = default;

Database& CommandSession::db() { return dm_->db; }

// The steps run in order: connect, settle the role, set the build string, then compare the build.
// Any step that fails returns its exit code before the later steps.
std::optional<ExitCode> CommandSession::open(const CommandRequest& request)
{
    const ConnectionSettings target = ConnectionSettings::fromArguments(request.connection);
    const bool asPerson = request.has(QStringLiteral("user"));
    try {
        if (asPerson) {
            // The password from PGPASSWORD, the password file or a service: never the command line.
            if (Outcome loggedIn = logInAsPerson(db(), target, request.option(QStringLiteral("user")), QString());
                !loggedIn) {
                tellError(loggedIn.refusal());
                return ExitCode::Refused;
            }
        } else {
            db().open(target);
        }
    } catch (const DbError& error) {
        qWarning("The connection failed: %s", qPrintable(error.message()));
        tellError(noConnectionMessage(error, Lines::One));
        return ExitCode::DatabaseFailed;
    }
    if (!asPerson) {
        if (std::optional<ExitCode> refused = takeRole(request))
            return refused;
    }
    // The role is read here, after login, and role() reports it for the rest of the command.
    role_ = *db().loginRole;
    db().build = QStringLiteral("%1.%2").arg(stamp_.date).arg(stamp_.time);
    try {
        // A build that does not match gives Refused, while a database error during the check gives
        // DatabaseFailed.
        if (!checkVersion(*dm_, stamp_, BuildRecord::CompareOnly)) {
            tellError(QStringLiteral("Версия программы не соответсвует БД! Запустите программу через 5 мин."));
            return ExitCode::Refused;
        }
    } catch (const DbError& error) {
        tellError(userMessage(error));
        return ExitCode::DatabaseFailed;
    }
    return std::nullopt;
}

std::optional<ExitCode> CommandSession::takeRole(const CommandRequest& request)
{
    // A person's login given by the environment (PGUSER and a password file) has its group's role.
    if (db().login().groupRole) {
        db().loginRole = db().login().groupRole;
        return std::nullopt;
    }
    if (loginWayOf(db()) == LoginWay::Person) {
        tellError(QStringLiteral("В этой базе данных каждый входит под своим пользователем: укажите --user ПОЛЬЗОВАТЕЛЬ."));
        return ExitCode::Refused;
    }
    // An explicit --login wins over TABEL_LOGIN, even when it is empty, and an empty or blank word
    // is refused.
    const QString word = request.has(QStringLiteral("login"))
                             ? request.option(QStringLiteral("login"))
                             : QProcessEnvironment::systemEnvironment().value(QStringLiteral("TABEL_LOGIN"));
    if (word.trimmed().isEmpty()) {
        tellError(QStringLiteral("Не указано слово входа: задайте --login СЛОВО или переменную TABEL_LOGIN."));
        return ExitCode::Refused;
    }
    const std::optional<Role> role = roleForWord(word);
    // A word that matches no role gets the same sentence as wrong login data.
    if (!role) {
        tellError(QStringLiteral("Введены неверные данные."));
        return ExitCode::Refused;
    }
    db().loginRole = *role;
    return std::nullopt;
}

ProgressLine::ProgressLine(QString what, bool quiet)
    : what_(std::move(what)), terminal_(!quiet && isatty(STDERR_FILENO) == 1)
{
}

ProgressLine::~ProgressLine()
{
    if (shown_)
        std::fputc('\n', stderr);
}

void ProgressLine::show(int done, int total)
{
    if (!terminal_)
        return;
    shown_ = true;
    // The carriage return makes each call overwrite the last one. The destructor adds the newline
    // only if something was shown.
    std::fprintf(stderr, "\r%s: %d из %d", what_.toUtf8().constData(), done, total);
    std::fflush(stderr);
}

QString csvField(QString text)
{
    // Only a comma, a quote or a newline cause quoting. For example, a"b becomes "a""b", and a,b
    // becomes "a,b".
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n'))
        return text;
    return u'"' + text.replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
}

std::optional<QString> outputFault(const QString& command, const QString& path, const QString& suffix, bool force)
{
    // The checks run in order: the folder, the suffix, the file name's ending, then an existing
    // file. The ending is compared case-insensitively, so .PDF passes for .pdf.
    if (std::optional<QString> folder = outputFolderFault(path))
        return folder;
    if (suffix == QLatin1String(".") || !QStringList{".xlsx", ".pdf", ".csv", ".json"}.contains(suffix))
        return QStringLiteral("Команда %1 пишет файл .csv, .json или .xlsx: укажите --format или такое расширение файла.")
            .arg(command);
    if (!path.endsWith(suffix, Qt::CaseInsensitive))
        return QStringLiteral("Команда %1 пишет файл %2: имя файла результата должно оканчиваться на %2.")
            .arg(command, suffix);
    // A file the user could not change by hand is not replaced behind his back.
    const QFileInfo target(path);
    // The owner is compared with the effective user id, so a writable file owned by someone else
    // still needs --force.
    if (!force && target.exists() && (!target.isWritable() || target.ownerId() != uint(geteuid())))
        return QStringLiteral("Файл %1 только для чтения или принадлежит другому пользователю; "
                              "чтобы заменить его, добавьте --force.")
            .arg(QDir::toNativeSeparators(target.absoluteFilePath()));
    return std::nullopt;
}

std::optional<QString> outputFolderFault(const QString& path)
{
    // The folder is that of the absolute path, so a bare file name is checked against the current
    // folder.
    const QFileInfo folder(QFileInfo(path).absolutePath());
    if (!folder.isDir() || !folder.isWritable())
        return QStringLiteral("Папка файла результата не существует или недоступна для записи: %1.")
            .arg(QDir::toNativeSeparators(folder.absoluteFilePath()));
    // A path that is itself a folder is caught only after its parent has passed.
    if (QFileInfo(path).isDir())
        return QStringLiteral("Файл результата %1 — это папка.").arg(QDir::toNativeSeparators(path));
    return std::nullopt;
}
