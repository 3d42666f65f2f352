#include "save_file.h"

#include "fleet.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <windows.h>

namespace {

// The reason Windows gives, in the words the C library uses where it has them.
std::string reason(DWORD code)
{
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
        return std::strerror(ENOENT);
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return std::strerror(EACCES);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return std::strerror(ENOSPC);
    case ERROR_INVALID_NAME:
        return std::strerror(EINVAL);
    default:
        break;
    }
    char text[256] = {};
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                        code, 0, text, sizeof text, nullptr);
    std::string message(text, length);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.'))
        message.pop_back();
    return message.empty() ? "Windows error " + std::to_string(code) : message;
}

bool fail(std::string& error, DWORD code)
{
    error = reason(code);
    return false;
}

bool same_file(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b)
{
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
           a.nFileIndexLow == b.nFileIndexLow;
}

// Whether the file of target is the list of names: the file names_path
// names, or what standard input reads.
bool is_names_list(const BY_HANDLE_FILE_INFORMATION& target, const std::string& names_path)
{
    BY_HANDLE_FILE_INFORMATION names{};
    if (names_from_standard_input(names_path)) {
        const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
        return in != nullptr && in != INVALID_HANDLE_VALUE && GetFileType(in) == FILE_TYPE_DISK &&
               GetFileInformationByHandle(in, &names) != 0 && same_file(names, target);
    }
    const HANDLE list =
        CreateFileA(names_path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (list == INVALID_HANDLE_VALUE)
        return false;
    const bool same = GetFileInformationByHandle(list, &names) != 0 && same_file(names, target);
    CloseHandle(list);
    return same;
}

bool is_standard_output(const BY_HANDLE_FILE_INFORMATION& target)
{
    BY_HANDLE_FILE_INFORMATION out{};
    const HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_DISK &&
           GetFileInformationByHandle(handle, &out) != 0 && same_file(out, target);
}

bool write_all(HANDLE file, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        const DWORD piece = static_cast<DWORD>(std::min<size_t>(text.size() - done, 1u << 30));
        DWORD written = 0;
        if (WriteFile(file, text.data() + done, piece, &written, nullptr) == 0)
            return false;
        if (written == 0) {
            SetLastError(ERROR_WRITE_FAULT);
            return false;
        }
        done += written;
    }
    return true;
}

// Writes a device (NUL, CON) or a pipe where it stands: there is no file to replace.
bool write_in_place(HANDLE device, const std::string& text, std::string& error)
{
    const bool written = write_all(device, text);
    const DWORD code = GetLastError();
    CloseHandle(device);
    return written || fail(error, code);
}

// Writes a new file of a name no other run uses next to path, and puts it in
// path's place in one step.
bool replace_file(const std::string& path, const std::string& text, std::string& error)
{
    std::string temporary;
    HANDLE file = INVALID_HANDLE_VALUE;
    const DWORD tick = GetTickCount();
    // A short name in path's folder, so that even the longest path has room for it.
    const size_t slash = path.find_last_of("\\/:");
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    for (DWORD attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
        temporary = folder + ".stagger-plan-" + std::to_string(GetCurrentProcessId()) + "-" +
                    std::to_string(tick + attempt) + ".partial";
        file = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS &&
            GetLastError() != ERROR_ALREADY_EXISTS)
            break;
    }
    if (file == INVALID_HANDLE_VALUE)
        return fail(error, GetLastError());
    bool ok = write_all(file, text);
    DWORD code = GetLastError();
    if (CloseHandle(file) == 0 && ok) {
        ok = false;
        code = GetLastError();
    }
    // rename will not replace an existing file here; MoveFileEx does, in one
    // step. It is refused while another program has the file open, as another
    // run replacing it does for a moment: that is worth a few more tries.
    for (int attempt = 0; ok; ++attempt) {
        if (MoveFileExA(temporary.c_str(), path.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0)
            break;
        code = GetLastError();
        if ((code != ERROR_ACCESS_DENIED && code != ERROR_SHARING_VIOLATION) || attempt == 10)
            ok = false;
        else
            Sleep(static_cast<DWORD>(5 * (attempt + 1)));
    }
    if (!ok) {
        DeleteFileA(temporary.c_str());
        error = reason(code);
    }
    return ok;
}

} // namespace

bool save_file(const std::string& path, const std::string& text, const std::string& names_path,
               std::string& error)
{
    // What stands at path: a file, a folder, a device or nothing. Looked at
    // without access and shared in every way, so that runs replacing the same
    // file at once do not stand in each other's way.
    const HANDLE target = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (target == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        return code == ERROR_FILE_NOT_FOUND ? replace_file(path, text, error) : fail(error, code);
    }
    if (GetFileType(target) != FILE_TYPE_DISK) {
        CloseHandle(target);
        const HANDLE device = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                          nullptr, OPEN_EXISTING, 0, nullptr);
        return device != INVALID_HANDLE_VALUE ? write_in_place(device, text, error)
                                              : fail(error, GetLastError());
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(target, &info) != 0;
    const DWORD code = GetLastError();
    CloseHandle(target);
    if (!known)
        return fail(error, code);
    if (is_names_list(info, names_path)) {
        error = names_from_standard_input(names_path)
                    ? "it is standard input, the list of names; give the chart another name"
                    : "it is the names file; give the chart another name";
        return false;
    }
    if (is_standard_output(info)) {
        // The file standard output writes: the chart goes first, the report
        // after it, and neither overwrites the other.
        if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
            error = std::strerror(errno);
            return false;
        }
        return true;
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        error = std::strerror(EISDIR);
        return false;
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
        error = "it is read-only; clear its read-only attribute or give the chart another name";
        return false;
    }
    return replace_file(path, text, error);
}
