#pragma once
// What the entry dialog and the quick-entry row read from their fields before they save: one
// reading, so both refuse the same input with the same messages, in the same order.
#include "entry_store.h"

#include <QString>
#include <optional>

class QLineEdit;

struct EntryTexts {
    bool workerChosen = false;
    bool operationChosen = false;
    QString quantity, rejects, hours, colour;
    bool colourAsked = false;  // a painting operation
};

// Fills the numbers of `values` from the texts (an empty colour is 0) and checks the whole
// entry with entryFault. The fault found first: a field left empty ("Все поля должны быть
// заполнены!"), a text that is no whole number or one too large for its column
// (readEntryNumber), then what entryFault finds.
std::optional<EntryFault> readEntryTexts(const EntryTexts& texts, EntryValues& values);

// Reads one number of an entry (its field captioned `title`) into `target`, through the one
// number reader (number_text.h), within the range of the column: "Число в поле "Кол-во" должно
// быть целым." for a text that is no whole number (letters, a NUL character, inner blanks, an
// exponent), "Число в поле "Кол-во" слишком велико." for one the column cannot hold. A number
// with a minus sign ("-0" too) reads as -1, which entryFault refuses with the field's message.
std::optional<EntryFault> readEntryNumber(const QString& text, EntryField field, const QString& title, int& target);

// The fields a user types an entry into, for the cursor to go to the one at fault; a field the
// window does not let the user type into is none.
struct EntryEdits {
    QLineEdit* worker = nullptr;
    QLineEdit* operation = nullptr;  // also where a price at fault is mended
    QLineEdit* quantity = nullptr;
    QLineEdit* rejects = nullptr;
    QLineEdit* hours = nullptr;
    QLineEdit* colour = nullptr;

    QLineEdit* at(EntryField field) const;
};

// A painting operation asks for a colour: its text names "краска" in any letter case.
inline bool isPaintOperation(const QString& text) { return text.toUpper().contains(QStringLiteral("КРАСКА")); }
