#pragma once

#include <QString>

// Numbers read from the fields of the server's status list, as the server writes them.
namespace StatusFieldNumbers {

// A countdown written as hours, minutes and seconds separated by colons; anything else counts 0.
int CountdownSeconds(const QString& countdown);

// The number at the start of a field such as "12.3 km", written with "."; 0 when it is no number.
double LeadingNumber(const QString& field);

} // namespace StatusFieldNumbers
