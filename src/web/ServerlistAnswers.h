#pragma once

#include <QString>
#include <QStringList>

// What outside pages answer around the server lists, read without trusting them: the address an IP
// service reports, and the server names the simulator's public server list shows.
namespace ServerlistAnswers {

// The IPv4 address the answer consists of (blanks and line ends around it allowed), in the form the
// join link can carry; empty when the answer is anything else, so that no other text reaches a link.
QString ExternalIP(const QString& answer);
// The names of the servers the page links with "cndr://" join links, in page order: the text of each
// anchor whose address begins with "cndr://".
QStringList PublicServerNames(const QString& page);
// The first of the names that contains the text, letter case ignored; empty when none does.
QString FindServer(const QStringList& names, const QString& text);

} // namespace ServerlistAnswers
