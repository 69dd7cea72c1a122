#pragma once
// A command line read and checked: the command, its subject, its options and the connection
// arguments (database, server) that follow, as the desktop program takes them.
#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

struct CommandRequest {
    QString command;             // "export", "report", "statement", "check", "close", "open", "history"
    QString subject;             // "timesheet"; the report's name; empty for the others
    QHash<QString, QString> options;  // by long name: "month", "kind", "from", "to", "worker", "output", "login",
                                      // "format", "reason"
    bool repair = false;
    bool quiet = false;          // --quiet: nothing on stdout or stderr when the command succeeds
    bool force = false;          // --force: replace a result file that is read-only or another user's
    QStringList connection;      // database, server

    QString option(const QString& name) const { return options.value(name); }
    bool has(const QString& name) const { return options.contains(name); }
    // The first day of --month: ГГГГ-ММ, "current" (this month) or "previous" (the month before).
    QDate month() const;
    QDate from() const;
    QDate to() const;
    // --worker, read as number_text.h reads every number; nullopt when not given or no number
    // of 1 or more.
    std::optional<int> worker() const;
};

// Reads the arguments (without the program's name); on a mistake `error` says what is wrong
// in one Russian sentence and nothing is returned. Months and dates are those of the program's
// range (date_range.h); the period's end --to, which it excludes, may be the day after its last.
// Options may stand before or after the command word and its subject; "--" ends the options
// (what follows is a word even when it starts with "-").
std::optional<CommandRequest> readCommandLine(const QStringList& arguments, QString* error);
// The first word of the arguments that is not an option nor an option's value (the command's
// word), or empty.
QString commandWordOf(const QStringList& arguments);
