/*
 * Builds the choices that the period windows share: a group box of three radio buttons whose ids
 * in the caller's button group are the kind numbers 0–2, a group box with the two date pickers in
 * a form layout, and the reset of both dates to the previous month. The caller owns the button
 * group and receives the pickers through the reference parameters of makePeriodBox.
 */
#include "period_choice.h"

#include "date_range.h"
#include "widgets.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QRadioButton>

namespace {

QDateEdit* makeDatePicker(const QString& name, QWidget* parent)
{
    auto* picker = new QDateEdit(parent);
    picker->setObjectName(name);
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    dates::limit(picker);
    return picker;
}

} // namespace

QGroupBox* makeKindBox(const QString& name, QButtonGroup* buttons, Qt::Orientation orientation, QWidget* parent)
{
    auto* box = new QGroupBox(QStringLiteral("Вид продукции"), parent);
    box->setObjectName(name);
    auto* kinds = new QBoxLayout(orientation == Qt::Vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, box);
    const QStringList kindNames{QStringLiteral("Все"), QStringLiteral("Готовая продукция"), QStringLiteral("Заготовки")};
    for (int i = 0; i < kindNames.size(); ++i) {
        auto* button = new QRadioButton(kindNames[i], box);
        button->setObjectName(QStringLiteral("%1_%2").arg(name).arg(i));
        buttons->addButton(button, i);
        kinds->addWidget(button);
    }
    // The group is exclusive, so until a button is checked checkedId() is -1; checking "Все" makes
    // the window's kind() start at 0.
    buttons->button(0)->setChecked(true);
    return box;
}

QGroupBox* makePeriodBox(QDateEdit*& from, const QString& fromName, QDateEdit*& to, const QString& toName,
                         QWidget* parent)
{
    auto* period = new QGroupBox(QStringLiteral("Период отбора"), parent);
    auto* dates = new QFormLayout(period);
    from = makeDatePicker(fromName, period);
    to = makeDatePicker(toName, period);
    addField(dates, QStringLiteral("&с"), from);
    addField(dates, QStringLiteral("п&о"), to);
    return period;
}

void choosePreviousMonth(QDateEdit* from, QDateEdit* to, const QDate& today)
{
    // Day 1 of today's month: today 15.03.2024 gives "с" 01.02.2024 and "по" 01.03.2024, so a
    // query that excludes the end date covers exactly February.
    const QDate month(today.year(), today.month(), 1);
    from->setDate(month.addMonths(-1));
    to->setDate(month);
}
