#pragma once
// What a user reads of a failed statement: a Russian sentence chosen by the error's SQLSTATE,
// never the statement text. The database's own text stays in the error for the log.
#include <QString>

class DbError;

QString userMessage(const DbError& error);

// Whether a failed opening was the server refusing the login (a wrong or missing password, an
// unknown login, no pg_hba.conf line for it), not an unreachable or failing server. The driver
// gives no SQLSTATE for it: the server's words are read, in English and in Russian.
bool isLoginRefused(const DbError& error);

// Why a connection could not be opened, as one Russian sentence from what libpq and the server
// said (a full server, a server away, a missing database…); the server's own words, without their
// "FATAL:", for a reason it does not know.
QString connectionFailureReason(const DbError& error);
// The program's message for a connection that failed, with its reason: "Подключение к БД
// отсутсвует!!!" and the reason on the next line (`lines`) or after a space (a command's one line).
enum class Lines { One, Two };
QString noConnectionMessage(const DbError& error, Lines lines);
