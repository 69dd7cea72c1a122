#pragma once
// The demo plant of db/demo.sql in a test's database: 40 workers, the register and the works of
// the previous month and of this month up to today, and the monthly timesheet rows built from
// them. Its months follow the server's date.
#include "test_database.h"

#include <QDate>
#include <QFile>
#include <QList>
#include <stdexcept>

inline void loadDemoPlant(TestDatabase& tdb)
{
    QFile file(QStringLiteral(TABEL_SOURCE_DIR "/db/demo.sql"));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read db/demo.sql");
    tdb.run(QString::fromUtf8(file.readAll()));
    // A failing statement of a multi-statement text can roll the whole text back quietly.
    if (tdb.count(QStringLiteral("select count(*) from accounts_dep.h_tabel")) == 0)
        throw std::runtime_error("db/demo.sql did not load: the monthly timesheet is empty");
}

// The first days of the demo's two months: the previous month and this one.
inline QList<QDate> demoMonths(TestDatabase& tdb)
{
    const QDate month = tdb.value(QStringLiteral("select date_trunc('month', current_date)::date")).toDate();
    return {month.addMonths(-1), month};
}
