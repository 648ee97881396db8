#pragma once

#include <QString>

#include <cstdint>

// One delivery to one server list: a web request (the script's address and its query) or one line
// appended to a local file.
struct TServerlistWorkItem
{
    static constexpr std::int32_t kWebRequest = 0;

    // The list's form: 0 web request, any other value a line of a file; -1 in a cleared item.
    std::int32_t Action = -1;
    // Web: the list's base address ending in "/"; file: its folder ending in a path delimiter.
    QString TargetFolder;
    // Web: the script's name; file: the file's name.
    QString TargetFile;
    // Web: the query; file: the line to append, without its line end.
    QString ExtraInfos;
    // Not delivered before this moment (milliseconds since 1970 UTC on the program's clock).
    std::int64_t ExecuteAfter = 0;
    // The position of the list in the publisher's lists: failures are counted per list.
    int ListIndex = 0;

    bool IsWebRequest() const { return Action == kWebRequest; }
    // TargetFolder + TargetFile + "?" + ExtraInfos
    QString BuildWEBString() const { return GetWebAddress() + QStringLiteral("?") + ExtraInfos; }
    QString GetWebAddress() const { return TargetFolder + TargetFile; }
    QString BuildFilename() const { return TargetFolder + TargetFile; }
};
