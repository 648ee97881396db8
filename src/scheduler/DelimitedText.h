#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

// The list form the scheduler stores its fields in: fields joined by one delimiter, a field quoted
// (inner quotes doubled) when it holds a blank, a control character, a quote or the delimiter.
QString JoinDelimitedText(const QStringList& fields, QChar delimiter);

// Reads the list form back. Outside quotes a blank or control character ends a field, so blanks
// between unquoted characters start a new field; a delimiter at the very end adds an empty field.
// A NUL character ends the text.
QStringList SplitDelimitedText(const QString& text, QChar delimiter);
