#pragma once
// The build stamp of this program and the check against the newest build that has
// connected to the database (accounts_dep.ver).
#include <QDateTime>

class DataModule;

struct BuildStamp {
    int date = 0;  // yyyymmdd
    int time = 0;  // seconds since midnight
};

BuildStamp buildStampOf(const QDateTime& built);

// Whether the check records this stamp: the windows do; the commands only compare, so that a
// newer build on a scripts' computer does not lock the copies of the floor out.
enum class BuildRecord { Write, CompareOnly };

// Reads accounts_dep.ver, sets the data module's decimalSeparator and, with BuildRecord::Write,
// records this stamp when it is newer than the one stored (a login of a group without the right
// to record it leaves it). Returns false when a newer build has already connected.
bool checkVersion(DataModule& dm, BuildStamp stamp, BuildRecord record = BuildRecord::Write);
