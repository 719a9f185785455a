#pragma once

#include "devicecall.h"

#include <QString>
#include <QVariant>

namespace orvandel::download {

// Reading the loosely typed answers of the device-access component. Each
// reader throws DeviceAccessError naming the call and the value it could not use.
// Texts holding numbers are read with the default locale, as the user writes
// them, but without digit grouping: a device never groups digits, and under a
// locale whose group separator is a point, accepting it would turn "2.5" into 25.

// What an answer holds, for error texts: a text in quotes, a number or truth
// value as it is, or what kind of value it is.
QString describeAnswer(const QVariant &answer);

// No value or a null value is false; a truth value as it is; a number is true
// unless zero; a text "true" or "false" in any case, or a number text.
bool answerToTruthValue(const QVariant &answer, const DeviceCall &call);

// A text as it is; a number or truth value as its text. No value is an error.
QString answerToText(const QVariant &answer, const DeviceCall &call);

// A text as it is; a number as the digits of its whole part, no exponent.
QString answerToDigitsText(const QVariant &answer, const DeviceCall &call);

// A finite real number, from a number or a number text.
double answerToReal(const QVariant &answer, const DeviceCall &call);

// A 32-bit whole number, from a number or a number text; a fraction is
// rounded to the nearest whole number, a half to the even one.
qint32 answerToInt32(const QVariant &answer, const DeviceCall &call);

// A count of things: a whole number of 0 or more, from a number or a number text.
qint64 answerToCount(const QVariant &answer, const DeviceCall &call);

} // namespace orvandel::download
