#pragma once
// The work of each command, on an open session; each returns its exit code and says on stderr
// why it failed. A database error is left to the caller.
#include "command_line.h"

class CommandSession;
struct CommandRequest;

// tabel export timesheet: the month's timesheet of a kind into an .xlsx, as "Excel" writes it.
ExitCode exportTimesheetCommand(CommandSession& session, const CommandRequest& request);
// tabel report: one of the summary reports over a period into a PDF, as its preview saves it.
ExitCode reportCommand(CommandSession& session, const CommandRequest& request);
// tabel statement: the month's pay statements (of every worker or one) into a PDF.
ExitCode statementCommand(CommandSession& session, const CommandRequest& request);
// tabel check: the month's timesheet against its records; the differences on stdout, or repaired.
ExitCode checkCommand(CommandSession& session, const CommandRequest& request);
// tabel close / tabel open: a month closed for changes, or opened again with a reason, as the
// timesheet windows' "Закрыть месяц" and "Открыть месяц" do it.
ExitCode closeMonthCommand(CommandSession& session, const CommandRequest& request);
ExitCode openMonthCommand(CommandSession& session, const CommandRequest& request);
// tabel history: the changes of a period ("Журнал изменений", names beside ids) into a CSV, JSON
// or .xlsx file, by --format or the file's suffix.
ExitCode historyCommand(CommandSession& session, const CommandRequest& request);

// tabel users: the logins of each group role, one group a line (full rights).
ExitCode usersCommand(CommandSession& session, const CommandRequest& request);
// The format of the history's file: --format, else the suffix of -o.
QString historyFormatOf(const CommandRequest& request);
