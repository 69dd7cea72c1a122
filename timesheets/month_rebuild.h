#pragma once
// The month rebuilds of the monthly table accounts_dep.h_tabel: the rows of one family are
// recomputed for a whole month from their source. One transaction holds the month's lock
// (lock_keys::timesheetMonth) exclusively and, by one statement, deletes the family's rows that
// differ from the computed ones and inserts the computed rows that are not stored, so a failure
// leaves the month as it was, two copies rebuilding one month give one result, no day cell write
// of the month interleaves, and the history holds only the rows that changed.
//
// The rows come out as the day-by-day algorithm makes them (for each day a grouped query, then
// an update of the row or an insert of it per worker): one row per key with the day cells of the
// days that have records and the other cells empty.
#include "change_seam.h"
#include "database.h"
#include "timesheet_month.h"

enum class MonthRows {
    Works,      // smena 0, i_type the kind of works, i_night the flag: from accounts_dep.fatigue
    PieceWork,  // smena 1..4, i_type 0, i_night 0: from the register accounts_dep.smena
};

// Rebuilds the family's rows of the month in a transaction of its own (the caller has none
// open); refused when the login may not, and throws DbError, with the month unchanged, when a
// statement fails.
Outcome rebuildMonth(Database& db, MonthRows rows, TimesheetMonth month);

// The rebuild's statements and their parameters, for a caller that times them alone: the plain
// delete and insert of the whole family, and the rebuild's own statement that writes what differs.
struct RebuildStatements {
    QString memory;   // room for the transaction to sort a month's records without spilling to disk
    QString remove;   // the month's rows of the family
    QString insert;   // the month's rows from the grouped source
    QString rewrite;  // the CTEs ("target", "before", "after") of the rebuild's one statement
};
const RebuildStatements& rebuildStatements(MonthRows rows);
Params rebuildParams(TimesheetMonth month);

// The seam's write of a change of many rows of one month by the data-modifying CTEs `with`,
// recorded as one history row keyed by `key` (a jsonb expression) with the rows it changed.
Write monthRowsWrite(const QString& key, const QString& with, const Params& params);
