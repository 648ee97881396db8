#pragma once

#include <QString>

#include <array>
#include <optional>

// What the maker's version page tells: fields separated by "|" — something unused, the publication
// date, the published version, and the release news in HTML, which is turned into plain lines here.
// The page is outside input: anything that does not hold a usable version is rejected, never guessed at.
struct TVersionInformation
{
    QString Date;
    QString OnlineVersion;
    QString News;

    // Empty when the reply has no third field or no version in it.
    static std::optional<TVersionInformation> Parse(const QString& reply);
    // Line breaks for <BR>, </LI> and </DIV>, then every tag removed; a "<" never closed stays.
    static QString NewsAsText(const QString& html);
};

// A version text "a.b.c.d" as its four numbers; missing trailing parts count as 0 ("2.6" is 2.6.0.0).
// Empty when a part is not a plain decimal number or there are more than four.
std::optional<std::array<quint32, 4>> VersionParts(const QString& version);

// Whether `online` is a higher version than `own`, part by part as numbers (2.6.10 is above 2.6.9).
// Empty when either text is no version.
std::optional<bool> IsHigherVersion(const QString& online, const QString& own);
