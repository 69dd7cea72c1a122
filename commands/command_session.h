#pragma once
// What every command does before its work and around it: the messages on stderr (one Russian
// sentence each), the connection, the build check and the login.
#include "command_line.h"
#include "command_request.h"
#include "role.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class Database;
class DataModule;

// Writes one line to stderr.
void tellError(const QString& sentence);
// Tells the refusal and gives its exit code.
ExitCode refuseWith(const QString& sentence);

class CommandSession {
public:
    explicit CommandSession(BuildStamp stamp);
    ~CommandSession();
    CommandSession(const CommandSession&) = delete;
    CommandSession& operator=(const CommandSession&) = delete;

    // Connects with the request's connection arguments, as the person of --user (the role from
    // his group) or as the plant's shared login with a login word (--login, else TABEL_LOGIN), and
    // compares the build. On failure the sentence is on stderr and its exit code returned.
    std::optional<ExitCode> open(const CommandRequest& request);

    DataModule& dataModule() { return *dm_; }
    Database& db();
    Role role() const { return role_; }

private:
    // The role of a connection made without --user: its login's group, else the login word.
    std::optional<ExitCode> takeRole(const CommandRequest& request);

    std::unique_ptr<DataModule> dm_;
    std::unique_ptr<struct StderrMessages> messages_;
    BuildStamp stamp_;
    Role role_ = Role::Viewer;
};

// Progress on stderr ("Выгрузка: 120 из 400"), only when stderr is a terminal.
class ProgressLine {
public:
    // Shown on a terminal only, and not with --quiet.
    ProgressLine(QString what, bool quiet);
    ~ProgressLine();
    void show(int done, int total);

private:
    QString what_;
    bool terminal_;
    bool shown_ = false;
};

// While it lives, what libraries write to stderr themselves (libxlsxwriter's English lines on a
// failed save) goes to the commands' log instead, so that stderr holds only the command's own
// sentences. Nothing changes with TABEL_LOG=stderr.
class LibraryOutputToLog {
public:
    LibraryOutputToLog();
    ~LibraryOutputToLog();
    LibraryOutputToLog(const LibraryOutputToLog&) = delete;
    LibraryOutputToLog& operator=(const LibraryOutputToLog&) = delete;

private:
    int saved_ = -1;
};

// A field of a CSV line: quoted (its quotes doubled) when it holds a comma, a quote or a newline.
QString csvField(QString text);

// Whether the folder of `path` exists and can be written; a sentence saying why not.
std::optional<QString> outputFolderFault(const QString& path);
// Whether `command` may write its result to `path`: the folder (outputFolderFault), the suffix of
// what it writes (`suffix`: ".xlsx", ".pdf", ".csv", ".json"), and, unless `force`, an existing
// file that is read-only or another user's; a sentence saying why not.
std::optional<QString> outputFault(const QString& command, const QString& path, const QString& suffix, bool force);
