#pragma once

#include "core/StringArray.h"

#include <QString>

// The encodings DetectFileEncoding tells apart by the first bytes of a file.
enum class FileEncoding : int {
    Unknown = 0,
    Utf8 = 1,
    Utf16LE = 2,
    Utf16BE = 3,
    Utf32LE = 4,
    Utf32BE = 5,
    RichText = 6,
};

// The lines of a text file in the system code page; empty when it cannot be read.
QStringList ReadTextFileLines(const QString& fileName);
// MD5 of the file's lines in the system code page, each followed by a line feed, the whole trimmed. Empty
// when there is no such file.
QString TextFileChecksum(const QString& fileName);
// Copies a text file line by line (system code page, CR LF). False when either file fails.
bool CopyTextFile(const QString& source, const QString& target);
FileEncoding DetectFileEncoding(const QString& fileName);
// Appends the full paths of the files matching nameOrPattern; when recursive, descends into every
// subdirectory in listing order afterwards.
void FindFilesRecursive(const QString& directory, const QString& nameOrPattern, bool recursive, TStringArray& list);
bool IsFileInUse(const QString& fileName);
// Writes the file anew with the content: the bytes go to a fresh file beside it, which then takes the
// name's place. A link found under the name is thus replaced, never written through, and a failed write
// leaves the old file. False when the new file cannot be written or put in place.
bool ReplaceFile(const QString& fileName, const QByteArray& content);
// Removes a link (or junction) of that name, never what it points to; false only when one is there and
// stays.
bool RemoveLink(const QString& path);
// Removes the copies an interrupted save left beside the file (they may hold passwords in clear);
// nothing else, and never the file itself.
void RemoveStaleSaveCopies(const QString& fileName);
// The read-only attribute of the file, or of its directory when the file does not exist.
bool IsReadOnlyLocation(const QString& fileName);
// Whether mail can be sent with TLS. TLS comes with the linked transfer library here, not from DLLs
// in a folder, so the answer does not depend on the directory.
bool HasSslLibraries(const QString& directory);
bool HasWriteAccess(const QString& directory);

struct TFileVersionText
{
    QString InternalName;
    QString FileVersion;
    bool Found = false; // both texts are non-empty
};
TFileVersionText GetFileVersionText(const QString& executable);
QString GetFileVersion(const QString& executable);

#include "platform/FileServices.h"

// The path of a shell folder; throws platform::SpecialFolderError with the system's message.
QString GetSpecialFolderPath(platform::SpecialFolder folder);
// Copies, moves or deletes files; see platform::shellFileOperation.
bool ShellFileOperation(const QStringList& sources, const QStringList& targets, platform::FileOperation operation,
                        bool renameOnCollision);
