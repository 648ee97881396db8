#include "FileFunctions.h"

#include "SystemCodePage.h"
#include "TextFunctions.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryFile>

#include <curl/curl.h>

#include <algorithm>
#include <filesystem>

using namespace Qt::Literals::StringLiterals;

namespace {

std::u16string toU16(const QString& text) { return text.toStdU16String(); }

std::vector<std::u16string> toU16(const QStringList& list)
{
    std::vector<std::u16string> result;
    result.reserve(list.size());
    for (const QString& text : list) {
        result.push_back(text.toStdU16String());
    }
    return result;
}

// Trims what QString::trimmed does not: every character up to code 32 at both ends.
QByteArray trimControls(const QByteArray& bytes)
{
    qsizetype begin = 0;
    qsizetype end = bytes.size();
    while (begin < end && static_cast<unsigned char>(bytes[begin]) <= 32) {
        ++begin;
    }
    while (end > begin && static_cast<unsigned char>(bytes[end - 1]) <= 32) {
        --end;
    }
    return bytes.mid(begin, end - begin);
}

// A save killed between writing and swapping leaves its complete copy beside the file, named after it
// with a dot and six random letters of both cases. A name in one case only (".backup") may be one a
// person gave, so it is no such copy.
bool isOwnSaveCopy(const QString& candidate, const QString& fileName)
{
    constexpr qsizetype kRandomPart = 6;
    if (candidate.size() != fileName.size() + 1 + kRandomPart || !candidate.startsWith(fileName + u'.')) {
        return false;
    }
    const QStringView random = QStringView(candidate).right(kRandomPart);
    const auto isAsciiLetter = [](QChar c) { return c.unicode() < 128 && c.isLetter(); };
    return std::all_of(random.begin(), random.end(), isAsciiLetter) &&
           std::any_of(random.begin(), random.end(), [](QChar c) { return c.isUpper(); }) &&
           std::any_of(random.begin(), random.end(), [](QChar c) { return c.isLower(); });
}

} // namespace

QStringList ReadTextFileLines(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QString text = SystemCodePage::decode(file.readAll());
    // CR LF, a lone LF and a lone CR each end a line, as in the text files of the system the
    // simulator runs on; a break at the very end starts no further line.
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n') {
            continue;
        }
        lines << text.sliced(start, i - start);
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            ++i;
        }
        start = i + 1;
    }
    if (start < text.size()) {
        lines << text.sliced(start);
    }
    return lines;
}

QString TextFileChecksum(const QString& fileName)
{
    // No file has no checksum, so that it never equals the checksum of an empty file.
    if (!QFileInfo(fileName).isFile()) {
        return {};
    }
    QByteArray bytes;
    for (const QString& line : ReadTextFileLines(fileName)) {
        bytes += SystemCodePage::encode(line);
        bytes += '\n';
    }
    return QString::fromLatin1(QCryptographicHash::hash(trimControls(bytes), QCryptographicHash::Md5).toHex());
}

bool CopyTextFile(const QString& source, const QString& target)
{
    // A source that cannot be read must not become an empty target.
    if (QFile file(source); !QFileInfo(source).isFile() || !file.open(QIODevice::ReadOnly)) {
        return false;
    }
    QByteArray bytes;
    for (const QString& line : ReadTextFileLines(source)) {
        bytes += SystemCodePage::encode(line);
        bytes += "\r\n";
    }
    // Written aside and swapped in, so that a failure half-way never leaves a cut-off copy.
    QSaveFile file(target);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

FileEncoding DetectFileEncoding(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        return FileEncoding::Unknown;
    }
    const QByteArray head = file.read(4);
    const auto starts = [&head](QByteArrayView mark) { return head.startsWith(mark); };
    if (starts("\xEF\xBB\xBF")) {
        return FileEncoding::Utf8;
    }
    if (starts(QByteArrayView("\xFF\xFE\x00\x00", 4))) {
        return FileEncoding::Utf32LE;
    }
    if (starts(QByteArrayView("\x00\x00\xFE\xFF", 4))) {
        return FileEncoding::Utf32BE;
    }
    if (starts("\xFF\xFE")) {
        return FileEncoding::Utf16LE;
    }
    if (starts("\xFE\xFF")) {
        return FileEncoding::Utf16BE;
    }
    if (starts("{\r")) {
        return FileEncoding::RichText;
    }
    return FileEncoding::Unknown;
}

namespace {

// Only "*" and "?" are wildcards, as on the simulator's system: a name like "Race [1].fpl" is itself.
QRegularExpression namePattern(const QString& nameOrPattern)
{
    QString expression;
    for (const QChar c : nameOrPattern) {
        expression += c == u'*' ? u".*"_s : c == u'?' ? u"."_s : QRegularExpression::escape(QString(c));
    }
    return QRegularExpression(QRegularExpression::anchoredPattern(expression),
                              QRegularExpression::CaseInsensitiveOption);
}

void findFiles(const QDir& dir, const QRegularExpression& pattern, bool recursive, TStringArray& list)
{
    for (const QFileInfo& file : dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase)) {
        if (pattern.match(file.fileName()).hasMatch()) {
            list << file.absoluteFilePath();
        }
    }
    if (!recursive) {
        return;
    }
    // Links to folders are not followed: one pointing upwards would make the search endless.
    const auto subdirectories = dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks,
                                                  QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& subdirectory : subdirectories) {
        findFiles(QDir(subdirectory.absoluteFilePath()), pattern, true, list);
    }
}

} // namespace

void FindFilesRecursive(const QString& directory, const QString& nameOrPattern, bool recursive, TStringArray& list)
{
    const QDir dir(directory);
    if (!dir.exists()) {
        return;
    }
    findFiles(dir, namePattern(nameOrPattern), recursive, list);
}


bool IsFileInUse(const QString& fileName) { return platform::isFileInUse(toU16(fileName)); }

bool IsReadOnlyLocation(const QString& fileName)
{
    const QFileInfo file(fileName);
    if (file.exists()) {
        return !file.isWritable();
    }
    const QFileInfo directory(file.absolutePath());
    return directory.exists() && !directory.isWritable();
}

bool HasSslLibraries(const QString&)
{
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    return info && (info->features & CURL_VERSION_SSL) != 0;
}

bool HasWriteAccess(const QString& directory) { return platform::hasWriteAccess(toU16(directory)); }

TFileVersionText GetFileVersionText(const QString& executable)
{
    const auto info = platform::fileVersionInfo(toU16(executable));
    TFileVersionText result;
    result.InternalName = QString::fromStdU16String(info.internalName).trimmed();
    result.FileVersion = QString::fromStdU16String(info.fileVersion).trimmed();
    result.Found = !result.InternalName.isEmpty() && !result.FileVersion.isEmpty();
    return result;
}

QString GetFileVersion(const QString& executable) { return GetFileVersionText(executable).FileVersion; }

QString GetSpecialFolderPath(platform::SpecialFolder folder)
{
    return QString::fromStdU16String(platform::specialFolderPath(folder));
}

bool ShellFileOperation(const QStringList& sources, const QStringList& targets, platform::FileOperation operation,
                        bool renameOnCollision)
{
    return platform::shellFileOperation(toU16(sources), toU16(targets), operation, renameOnCollision);
}

bool ReplaceFile(const QString& fileName, const QByteArray& content)
{
    const QFileInfo target(fileName);
    QTemporaryFile fresh(target.absoluteFilePath() + u".XXXXXX"_s);
    if (!fresh.open() || fresh.write(content) != content.size() || !fresh.flush()) {
        return false;
    }
    fresh.close();
    // Renaming replaces the directory entry itself, whatever it is; opening the name would follow a link.
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(fresh.fileName().toStdU16String()),
                            std::filesystem::path(target.absoluteFilePath().toStdU16String()), error);
    if (error) {
        return false;
    }
    fresh.setAutoRemove(false);
    return true;
}

bool RemoveLink(const QString& path)
{
    const QFileInfo entry(path);
    if (!entry.isSymLink() && !entry.isJunction()) {
        return true;
    }
    return QFile::remove(path) || QDir().rmdir(path);
}

void RemoveStaleSaveCopies(const QString& filePath)
{
    const QFileInfo file(filePath);
    const QDir directory = file.absoluteDir();
    const QString pattern = file.fileName() + u".??????"_s;
    const auto filters = QDir::Files | QDir::Hidden | QDir::NoSymLinks;
    for (const QFileInfo& entry : directory.entryInfoList({pattern}, filters)) {
        if (isOwnSaveCopy(entry.fileName(), file.fileName())) {
            QFile::remove(entry.absoluteFilePath());
        }
    }
}
