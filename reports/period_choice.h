#pragma once
// The choices the period windows share ("Сводные отчеты", "Графики"): the group "Вид
// продукции" and the group "Период отбора" with its dates "с" and "по".
#include <QDate>
#include <QString>

class QButtonGroup;
class QDateEdit;
class QGroupBox;
class QWidget;

// "Вид продукции" named `name`, its buttons "Все", "Готовая продукция", "Заготовки" (ids 0, 1, 2 in
// `buttons`, named `name`_0 … _2) one under the other or side by side; "Все" chosen.
QGroupBox* makeKindBox(const QString& name, QButtonGroup* buttons, Qt::Orientation orientation, QWidget* parent);

// "Период отбора" with the dates "с" and "по" (named `fromName` and `toName`), each tied to its label.
QGroupBox* makePeriodBox(QDateEdit*& from, const QString& fromName, QDateEdit*& to, const QString& toName,
                         QWidget* parent);

// "с" the first day of the month before `today`, "по" the first day of `today`'s month.
void choosePreviousMonth(QDateEdit* from, QDateEdit* to, const QDate& today);
