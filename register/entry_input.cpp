/*
 * Turns the entry fields' texts into the numbers of EntryValues and finds the first fault for any
 * caller that fills EntryTexts. readEntryTexts checks for blanks in a fixed order, reads each
 * number through readEntryNumber, and finally hands the whole entry to entryFault. EntryEdits::at
 * then maps the fault's field to the edit the cursor should go to.
 */
#include "entry_input.h"

#include "number_text.h"

#include <limits>

std::optional<EntryFault> readEntryNumber(const QString& text, EntryField field, const QString& title, int& target)
{
    // The target is 0 unless the reading succeeds, so a fault leaves no partial value behind.
    target = 0;
    const NumberReading reading = readNumber(text, NumberBounds::whole(0, std::numeric_limits<int>::max()));
    switch (reading.fault) {
    case NumberFault::None:
        target = int(reading.units);
        return std::nullopt;
    case NumberFault::BelowLeast:
        // A negative number yields -1 with no fault here, so entryFault later refuses it with the
        // field's own message; "-5" typed in Брак gives "Брак не может быть отрицательным.".
        target = -1;
        return std::nullopt;
    case NumberFault::AboveMost:
        return EntryFault{field, QStringLiteral("Число в поле \"%1\" слишком велико.").arg(title)};
    case NumberFault::NotANumber:
        // Falls through to the whole-number message below.
        break;
    }
    return EntryFault{field, QStringLiteral("Число в поле \"%1\" должно быть целым.").arg(title)};
}

std::optional<EntryFault> readEntryTexts(const EntryTexts& t, EntryValues& values)
{
    const QString incomplete = QStringLiteral("Все поля должны быть заполнены!");
    auto blank = [](const QString& text) { return text.trimmed().isEmpty(); };
    if (!t.workerChosen)
        return EntryFault{EntryField::Worker, incomplete};
    if (!t.operationChosen)
        return EntryFault{EntryField::Operation, incomplete};
    // Blanks are checked in a fixed order, hours last, so the first empty field reached is the one
    // reported.
    if (blank(t.quantity))
        return EntryFault{EntryField::Quantity, incomplete};
    if (blank(t.rejects))
        return EntryFault{EntryField::Rejects, incomplete};
    if (t.colourAsked && blank(t.colour))
        return EntryFault{EntryField::Colour, incomplete};
    if (blank(t.hours))
        return EntryFault{EntryField::Hours, incomplete};
    struct Number {
        const QString& text;
        const char* title;
        EntryField field;
        int* target;
    };
    const Number numbers[] = {{t.quantity, "Кол-во", EntryField::Quantity, &values.quantity},
                              {t.rejects, "Брак", EntryField::Rejects, &values.rejects},
                              {t.hours, "Время", EntryField::Hours, &values.hours},
                              {t.colour, "Цвет", EntryField::Colour, &values.colour}};
    for (const Number& n : numbers) {
        *n.target = 0;
        if (blank(n.text))
            continue;
        if (auto fault = readEntryNumber(n.text, n.field, QString::fromUtf8(n.title), *n.target))
            return fault;
    }
    // entryFault then checks the ids, date, shift, ranges, rejects against quantity and the price.
    return entryFault(values);
}

QLineEdit* EntryEdits::at(EntryField field) const
{
    switch (field) {
    case EntryField::Worker:
        return worker;
    case EntryField::Operation:
    // A price fault points at the operation, since choosing the operation sets the price.
    case EntryField::Price:
        return operation;
    case EntryField::Quantity:
        return quantity;
    case EntryField::Rejects:
        return rejects;
    case EntryField::Hours:
        return hours;
    case EntryField::Colour:
        return colour;
    // Date, shift and any other field have no edit.
    default:
        return nullptr;
    }
}
