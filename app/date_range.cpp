/*
 * Sets the span of dates the program accepts and checks dates against it. It also builds the
 * refusal text and gives the next month's first day, which stops at 01.01.9999.
 */
#include "date_range.h"

#include <QDateEdit>

namespace dates {

QDate earliest() { return QDate(1900, 1, 1); }

QDate latest() { return QDate(9998, 12, 31); }

bool inRange(const QDate& date) { return date.isValid() && date >= earliest() && date <= latest(); }

QString outOfRangeMessage()
{
    return QStringLiteral("Дата должна быть от %1 до %2.")
        .arg(earliest().toString(QStringLiteral("dd.MM.yyyy")), latest().toString(QStringLiteral("dd.MM.yyyy")));
}

QDate monthAfter(const QDate& date)
{
    if (!date.isValid())
        return {};
    const QDate end = latest().addDays(1);
    if (date >= end)
        return end;
    // Starting from the 1st keeps addMonths from clamping a day: 31.01.2024 becomes 01.01.2024 and
    // then 01.02.2024.
    return QDate(date.year(), date.month(), 1).addMonths(1);
}

void limit(QDateEdit* field) { field->setDateRange(earliest(), latest()); }

} // namespace dates
