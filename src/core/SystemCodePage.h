#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

// The 8-bit code page of the simulator's files: the ANSI code page on Windows, Windows-1252 elsewhere.
namespace SystemCodePage {

QString decode(QByteArrayView bytes);
// Characters the code page cannot hold become "?".
QByteArray encode(QStringView text);
// Whether every character of the text survives encode unchanged.
bool canEncode(QStringView text);

} // namespace SystemCodePage
