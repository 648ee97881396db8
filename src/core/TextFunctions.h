#pragma once

#include <QString>

#include <cstdint>

class TDateTime;

// Text search without regard to case; an empty part is never found.
bool ContainsText(const QString& text, const QString& part);
// Position of part in text, from 1; 0 when absent.
int PosText(const QString& text, const QString& part);
// The trimmed text after the first occurrence of part; empty when part does not occur.
QString TextAfter(const QString& text, const QString& part);
// The text from the second character after the first ":" (the part after ": ").
QString TextAfterColon(const QString& text);
QString TextBeforeColon(const QString& text);

QString IntToStrPadded(std::int64_t number, int width);
// The decimal value of the (trimmed) text, or defaultValue when it is not a 32-bit integer.
std::int32_t StrToIntDefault(const QString& text, std::int32_t defaultValue);
// The decimal value of the (trimmed) text, or nothing.
bool TryStrToInt(const QString& text, std::int32_t& value);
QString BoolToLowerText(bool value);
int FullYear(int year);
QString FormatMinutesSeconds(int minutes, int seconds, bool always);
int ParseHourMinuteSecond(const QString& text, QChar separator);
QString DateTimeToDashedText(const TDateTime& dateTime);

// Real numbers in the program's files: "." whatever the locale, shortest form up to 15 digits.
QString RealToText(double value);
// Trimmed, cut at the first blank, parsed with "."; 0 when it does not parse.
double TextToReal(const QString& text);

// Multi-line texts on one line: each line break becomes "<br>", and back.
QString LinesToOneLine(const QString& text);
QString OneLineToLines(const QString& text);

// A line for a terminal or a log file: line breaks become blanks and every other control character
// (C0, DEL and C1) but the tab becomes the visible "\xHH", so that text from outside, such as a
// pilot's name, can neither colour nor move the operator's terminal nor forge a line of its own. Tabs
// stay: they change nothing on a terminal, and the trace log indents with them.
QString PrintableLine(const QString& text);
// The longest pilot name automatic texts take whole; a longer one is cut and ends with "…".
inline constexpr int kMaxNameInText = 64;
QString NameForText(const QString& name);

QString SanitizeFileName(const QString& fileName);
// Every byte of the UTF-8 form as %XX, letters and digits included.
QString UrlEncodeAll(const QString& text);
// MD5 of the text's bytes in the system code page, as 32 lower-case hexadecimal digits.
QString MD5Text(const QString& text);
// The letter code of an address and port in the simulator's join links.
QString ServerAddressLetters(const QString& text);
