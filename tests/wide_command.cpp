// Runs a program with a command line that no shell can type, for the
// Windows suite:
//   wide_command PROGRAM ARGUMENT...
// where \uXXXX in an ARGUMENT stands for that UTF-16 unit, half of a
// surrogate pair too. Each argument is quoted; the program has this one's
// standard streams, and its status is this one's.
#include <cwchar>
#include <string>
#include <windows.h>

namespace {

std::wstring with_units(const wchar_t* text)
{
    std::wstring out;
    for (; *text != L'\0'; ++text) {
        wchar_t* end = nullptr;
        if (text[0] == L'\\' && text[1] == L'u') {
            const wchar_t digits[5] = {text[2], text[3], text[4], text[5], L'\0'};
            const unsigned long unit = std::wcstoul(digits, &end, 16);
            if (end == digits + 4) {
                out += static_cast<wchar_t>(unit);
                text += 5;
                continue;
            }
        }
        out += *text;
    }
    return out;
}

} // namespace

int main()
{
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv == nullptr || argc < 2)
        return 125;
    std::wstring line;
    for (int i = 1; i < argc; ++i)
        line += (i > 1 ? L" \"" : L"\"") + with_units(argv[i]) + L"\"";
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    const DWORD streams[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    HANDLE* handles[] = {&start.hStdInput, &start.hStdOutput, &start.hStdError};
    for (int i = 0; i < 3; ++i) {
        *handles[i] = GetStdHandle(streams[i]);
        SetHandleInformation(*handles[i], HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    }
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &process))
        return 126;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 127;
    GetExitCodeProcess(process.hProcess, &status);
    return static_cast<int>(status);
}
