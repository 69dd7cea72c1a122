/*
 * Reads a typed number as an integer count of its last decimal place and writes such a count back
 * as text. readNumber checks the form, the number of places and the bounds on the characters
 * themselves before building the integer. readDecimal fits a Decimal4's four places to a field
 * with fewer places and converts back.
 */
#include "number_text.h"

#include <algorithm>

namespace {

// Digits a qint64 always holds.
constexpr qsizetype kMostDigits = 18;

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

qint64 powerOfTen(int exponent)
{
    qint64 p = 1;
    for (int i = 0; i < exponent; ++i)
        p *= 10;
    return p;
}

} // namespace

NumberReading readNumber(QStringView text, const NumberBounds& bounds)
{
    // Six places at most, so the scaling in the loop below stays within the 18-digit limit.
    const int places = std::clamp(bounds.places, 0, 6);
    qsizetype i = 0, n = text.size();
    while (i < n && text[i].isSpace())
        ++i;
    while (n > i && text[n - 1].isSpace())
        --n;
    // One minus sign is allowed; a second one is left unread, so the text is refused.
    const bool negative = i < n && text[i] == u'-';
    if (negative)
        ++i;
    const qsizetype wholeStart = i;
    while (i < n && isDigit(text[i]))
        ++i;
    QStringView whole = text.mid(wholeStart, i - wholeStart);
    QStringView fraction;
    // The separator is read only when the field takes places. "1.5" in a whole-number field stops
    // here, and then i != n refuses it.
    if (i < n && places > 0 && (text[i] == u',' || text[i] == u'.')) {
        const qsizetype fractionStart = ++i;
        while (i < n && isDigit(text[i]))
            ++i;
        fraction = text.mid(fractionStart, i - fractionStart);
    }
    if (i != n || (whole.isEmpty() && fraction.isEmpty()) || fraction.size() > places)
        return {NumberFault::NotANumber};
    // Even "-0" is refused here, before any conversion.
    if (negative && bounds.least >= 0)
        return {NumberFault::BelowLeast};
    // Leading zeros are dropped so that "0007" counts as one digit against the digit limit.
    while (!whole.isEmpty() && whole.front() == u'0')
        whole = whole.mid(1);
    // Too many digits for any bound: refused by their count, never converted.
    if (whole.size() + places > kMostDigits)
        return {negative ? NumberFault::BelowLeast : NumberFault::AboveMost};
    qint64 units = 0;
    for (QChar c : whole)
        units = units * 10 + (c.unicode() - u'0');
    for (qsizetype k = 0; k < places; ++k)
        units = units * 10 + (k < fraction.size() ? fraction[k].unicode() - u'0' : 0);
    if (negative)
        units = -units;
    if (units < bounds.least)
        return {NumberFault::BelowLeast};
    if (units > bounds.most)
        return {NumberFault::AboveMost};
    return {NumberFault::None, units};
}

std::optional<Decimal4> readDecimal(QStringView text, int places, const Decimal4& least, const Decimal4& most)
{
    places = std::clamp(places, 0, 4);
    const qint64 scale = powerOfTen(4 - places);
    // The bounds in units of the field's last place, rounded inwards.
    const qint64 low = least.units() / scale + (least.units() > 0 && least.units() % scale != 0 ? 1 : 0);
    // A negative most that is not a multiple moves down: units -1 with 2 places gives -1, that is
    // -0.01.
    const qint64 high = most.units() / scale - (most.units() < 0 && most.units() % scale != 0 ? 1 : 0);
    const NumberReading reading = readNumber(text, {places, low, high});
    if (!reading)
        return std::nullopt;
    return Decimal4::fromUnits(reading.units * scale);
}

QString numberText(qint64 units, int places)
{
    places = std::clamp(places, 0, 6);
    const qint64 scale = powerOfTen(places);
    // Negating in unsigned arithmetic also handles the smallest qint64.
    const quint64 magnitude = units < 0 ? quint64(0) - quint64(units) : quint64(units);
    QString out = QString::number(magnitude / quint64(scale));
    if (const quint64 rest = magnitude % quint64(scale); rest != 0) {
        // Units 125 with 3 places gives "0.125". Units 12500 gives "12" with rest "500", trimmed
        // to "12.5". Units 8000 gives "8".
        QString digits = QString::number(rest).rightJustified(places, u'0');
        while (digits.endsWith(u'0'))
            digits.chop(1);
        out += u'.' + digits;
    }
    return units < 0 ? u'-' + out : out;
}
