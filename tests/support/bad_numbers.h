#pragma once
// Texts that hold no number a user may enter, each with why the one number reader
// (number_text.h) refuses it: the rows every entry path's table of bad numbers adds.
#include "number_text.h"

#include <QList>
#include <QString>

struct BadNumber {
    const char* name;
    QString text;
    NumberFault fault;
};

inline QList<BadNumber> badNumbers()
{
    return {
        {"NUL after a digit", QStringLiteral("2") + QChar(u'\0'), NumberFault::NotANumber},
        {"a NUL alone", QString(QChar(u'\0')), NumberFault::NotANumber},
        {"letters", QStringLiteral("12а"), NumberFault::NotANumber},
        {"1e300", QStringLiteral("1e300"), NumberFault::NotANumber},
        {"NaN", QStringLiteral("NaN"), NumberFault::NotANumber},
        {"inf", QStringLiteral("inf"), NumberFault::NotANumber},
        {"two signs", QStringLiteral("--1"), NumberFault::NotANumber},
        {"inner space", QStringLiteral("1 2"), NumberFault::NotANumber},
        {"-0", QStringLiteral("-0"), NumberFault::BelowLeast},
        {"more digits than any column", QStringLiteral("99999999999999999999"), NumberFault::AboveMost},
    };
}
