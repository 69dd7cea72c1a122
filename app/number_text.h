#pragma once
// One reading of every number a user types (the register's fields and grid cells, the works'
// hours, norm prices, product factors) and of the commands' numeric options: the text holds one
// number and nothing else, and its value lies within the field's bounds. Both are checked on the
// text itself, digit by digit, before anything is converted to an integer or a double, so no
// text can overflow one: "1e300", "NaN", "inf", a NUL character or twenty digits are refused.
#include "decimal4.h"

#include <QString>
#include <QStringView>
#include <QtGlobal>

// What a field holds: at most `places` digits after a decimal comma or point (0 for whole
// numbers, at most 6), from `least` to `most`, both counted in units of the last place (a price
// of at most 999999999 with four places has `most` 9999999990000).
struct NumberBounds {
    int places = 0;
    qint64 least = 0;
    qint64 most = 0;

    static NumberBounds whole(qint64 least, qint64 most) { return {0, least, most}; }
};

// Why a text is no value of its field.
enum class NumberFault {
    None,
    NotANumber,  // anything but blanks around one number: letters, NUL, inner blanks, two signs,
                 // an exponent, more places than the field takes, nothing at all
    BelowLeast,  // under `least`; so is any number with a minus sign ("-0" too) in a field whose
                 // `least` is not below zero
    AboveMost,   // over `most`, however many digits it has
};

struct NumberReading {
    NumberFault fault = NumberFault::None;
    qint64 units = 0;  // the value in units of the last place; 0 unless read

    explicit operator bool() const { return fault == NumberFault::None; }
};

// Reads `text`: blanks may stand around the number; a minus sign may stand before it; the digits
// are 0 to 9, a comma or a point separates the places.
NumberReading readNumber(QStringView text, const NumberBounds& bounds);

// readNumber of a decimal of at most four places, as a Decimal4; nullopt when it is refused.
std::optional<Decimal4> readDecimal(QStringView text, int places, const Decimal4& least, const Decimal4& most);

// `units` of the last of `places` places as the database reads it: "12.5", "8", "-0.125".
QString numberText(qint64 units, int places);
