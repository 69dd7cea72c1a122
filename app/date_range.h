#pragma once
// The dates the program takes: from 01.01.1900 to 31.12.9998. Qt writes each of them as
// dd.MM.yyyy and PostgreSQL stores it, and so is the first day of the month after the last one
// (01.01.9999), which a month's statements use as their end. Every date field and every date
// option of the commands keeps to this range, and the month after is never computed past it.
#include <QDate>
#include <QString>

class QDateEdit;

namespace dates {

QDate earliest();
QDate latest();
bool inRange(const QDate& date);
// "Дата должна быть от 01.01.1900 до 31.12.9998."
QString outOfRangeMessage();
// The first day of the month after the month of `date`; for a date past the range's last month
// (never one the program takes) 01.01.9999, so that no month's end is beyond what Qt writes;
// invalid for an invalid date.
QDate monthAfter(const QDate& date);
// A date field that takes only dates of the range.
void limit(QDateEdit* field);

} // namespace dates
