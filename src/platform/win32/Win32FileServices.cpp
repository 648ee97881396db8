// File services of Windows: security check, sharing modes, version resources and the shell.
#include "platform/FileServices.h"

#include "platform/win32/Win32Conversions.h"

#include <shellapi.h>
#include <shlobj.h>

#include <cstdio>
#include <cwctype>

namespace platform {

namespace {

// Narrows the view from both ends and copies once at the end; a text of blanks alone becomes
// empty.
std::u16string trimmed(std::wstring_view text)
{
    while (!text.empty() && std::iswspace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::iswspace(text.back())) {
        text.remove_suffix(1);
    }
    return fromWide(text);
}

// Reads one text from a version resource. The block ends in a backslash, so the name is simply
// appended. The value found points into the resource, which is why the text is returned as a copy.
std::u16string versionString(const std::vector<unsigned char>& resource, const std::wstring& block, const wchar_t* name)
{
    const std::wstring path = block + name;
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(resource.data(), path.c_str(), &value, &length) || value == nullptr || length == 0) {
        return {};
    }
    const auto* text = static_cast<const wchar_t*>(value);
    // The length may count the terminating null and padding: wcsnlen stops at the first null and
    // does not read past the value.
    return trimmed(std::wstring_view(text, wcsnlen(text, length)));
}

// The shell takes file lists as names each ended by a zero, the whole ended by one more.
std::wstring shellFileList(const std::vector<std::u16string>& files)
{
    std::wstring list;
    for (const std::u16string& file : files) {
        list += toWide(file);
        list += L'\0';
    }
    // The files a and b give a, null, b, null, null.
    list += L'\0';
    return list;
}

// A value outside the enumeration gives -1, which specialFolderPath turns into an exception.
int shellFolderId(SpecialFolder folder)
{
    switch (folder) {
    case SpecialFolder::LocalAppData:
        return CSIDL_LOCAL_APPDATA;
    case SpecialFolder::RoamingAppData:
        return CSIDL_APPDATA;
    case SpecialFolder::Documents:
        return CSIDL_PERSONAL;
    }
    return -1;
}

} // namespace

// Asks the system to judge the directory's security descriptor against the token of this process,
// so nothing is written to try it out. A step that fails counts as no access.
bool hasWriteAccess(const std::u16string& directory)
{
    const std::wstring path = toWide(directory);
    // AccessCheck rejects a descriptor without owner and group, so the access list alone would not
    // do.
    const SECURITY_INFORMATION wanted = OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION |
                                        DACL_SECURITY_INFORMATION;
    DWORD needed = 0;
    // Without a buffer this call fails on purpose and just delivers the size needed.
    GetFileSecurityW(path.c_str(), wanted, nullptr, 0, &needed);
    if (needed == 0) {
        return false;
    }
    std::vector<unsigned char> descriptor(needed);
    if (!GetFileSecurityW(path.c_str(), wanted, descriptor.data(), needed, &needed)) {
        return false;
    }
    HANDLE processToken = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_DUPLICATE | TOKEN_QUERY, &processToken)) {
        return false;
    }
    // AccessCheck wants an impersonation token.
    HANDLE token = nullptr;
    const bool duplicated = DuplicateToken(processToken, SecurityImpersonation, &token);
    // The duplicate stands on its own, so the process token can go before the outcome is tested,
    // and the early return leaks nothing.
    CloseHandle(processToken);
    if (!duplicated) {
        return false;
    }
    GENERIC_MAPPING mapping{FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE, FILE_ALL_ACCESS};
    DWORD access = GENERIC_WRITE;
    // AccessCheck does not accept generic rights: GENERIC_WRITE has to become the file rights
    // behind it first.
    MapGenericMask(&access, &mapping);
    PRIVILEGE_SET privileges{};
    DWORD privilegesSize = sizeof privileges;
    DWORD granted = 0;
    BOOL allowed = FALSE;
    const bool checked = AccessCheck(descriptor.data(), token, access, &mapping, &privileges, &privilegesSize,
                                     &granted, &allowed);
    CloseHandle(token);
    // The first value says that the check could be made, the second what it decided.
    return checked && allowed;
}

// Tries to open the file for itself alone: with sharing mode 0 the open fails while another handle
// with read, write or delete access is open. Whatever the reason for a refusal, it counts as in
// use; a missing file or a directory does not.
bool isFileInUse(const std::u16string& fileName)
{
    const std::wstring path = toWide(fileName);
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return false;
    }
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return true;
    }
    CloseHandle(file);
    return false;
}

// Looks up the texts under the first language the resource names. A file without version resource
// or translation table gives empty fields.
FileVersionInfo fileVersionInfo(const std::u16string& executable)
{
    const std::wstring path = toWide(executable);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    if (size == 0) {
        return {};
    }
    std::vector<unsigned char> resource(size);
    if (!GetFileVersionInfoW(path.c_str(), 0, size, resource.data())) {
        return {};
    }
    struct Translation
    {
        WORD language;
        WORD codePage;
    };
    void* translations = nullptr;
    UINT length = 0;
    // The length is in bytes here, and at least one whole pair of language and code page must be
    // there before it is read.
    if (!VerQueryValueW(resource.data(), L"\\VarFileInfo\\Translation", &translations, &length) ||
        length < sizeof(Translation)) {
        return {};
    }
    const auto* first = static_cast<const Translation*>(translations);
    wchar_t block[40];
    // Language 0x0409 with code page 0x04b0 gives \StringFileInfo\040904b0\, 25 characters. Both
    // numbers have 16 bits and so fill exactly four hex digits, which keeps the text within the
    // 40.
    std::swprintf(block, std::size(block), L"\\StringFileInfo\\%04x%04x\\", first->language, first->codePage);
    return FileVersionInfo{versionString(resource, block, L"InternalName"), versionString(resource, block, L"FileVersion")};
}

std::u16string specialFolderPath(SpecialFolder folder)
{
    const int id = shellFolderId(folder);
    if (id < 0) {
        throw SpecialFolderError("Argument ungültig");
    }
    wchar_t path[MAX_PATH] = {};
    const HRESULT result = SHGetFolderPathW(nullptr, id, nullptr, SHGFP_TYPE_CURRENT, path);
    if (result == E_INVALIDARG) {
        throw SpecialFolderError("Argument ungültig");
    }
    // S_FALSE is a success code, so a plain SUCCEEDED test would let a missing folder pass.
    if (result == S_FALSE) {
        throw SpecialFolderError("Ordner existiert nicht");
    }
    if (result != S_OK) {
        throw SpecialFolderError("Ordner kann nicht ermittelt werden");
    }
    std::wstring text = path;
    while (text.size() > 3 && (text.back() == L'\\' || text.back() == L'/')) {
        text.pop_back();
    }
    return fromWide(text);
}

// Runs copy, move or delete without dialogs or questions. Deleting needs no targets; the other
// operations are turned down without them.
bool shellFileOperation(const std::vector<std::u16string>& sources, const std::vector<std::u16string>& targets,
                        FileOperation operation, bool renameOnCollision)
{
    if (sources.empty() || (operation != FileOperation::Delete && targets.empty())) {
        return false;
    }
    // Both lists must live until the call returns, as the request just points into them.
    const std::wstring from = shellFileList(sources);
    const std::wstring to = shellFileList(targets);
    SHFILEOPSTRUCTW request{};
    request.wFunc = operation == FileOperation::Copy ? FO_COPY : operation == FileOperation::Move ? FO_MOVE : FO_DELETE;
    request.pFrom = from.c_str();
    request.pTo = operation == FileOperation::Delete ? nullptr : to.c_str();
    request.fFlags = FOF_NOCONFIRMATION | FOF_NOCONFIRMMKDIR | FOF_SILENT | FOF_NOERRORUI;
    // A single target takes all the sources. With several, this flag pairs each source with the
    // target at the same position.
    if (targets.size() > 1) {
        request.fFlags |= FOF_MULTIDESTFILES;
    }
    if (renameOnCollision) {
        request.fFlags |= FOF_RENAMEONCOLLISION;
    }
    // The call can return 0 although part of the work was aborted, so both are tested.
    return SHFileOperationW(&request) == 0 && !request.fAnyOperationsAborted;
}

} // namespace platform
