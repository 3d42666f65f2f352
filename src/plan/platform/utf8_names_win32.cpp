#include "utf8_names.h"
#include "wide_names_win32.h"

#include <cstdio>
#include <windows.h>

namespace stagger::planner {

// The C library's own parse of the command line into wide arguments: the
// same split as the narrow arguments main receives.
struct startup_info {
    int new_mode; // cppcheck-suppress unusedStructMember ; the C library reads it
};
extern "C" int __wgetmainargs(int* argc, wchar_t*** argv, wchar_t*** environment, int expand_wildcards,
                              startup_info* info);
extern "C" int _dowildcard; // whether the narrow arguments had their wildcards expanded

namespace {

std::string from_wide(const wchar_t* text, unsigned code_page)
{
    const int length = WideCharToMultiByte(code_page, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1)
        return {};
    std::string out(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(code_page, 0, text, -1, out.data(), length, nullptr, nullptr);
    out.pop_back(); // the terminating zero
    return out;
}

// The first unit of the text that is half of a surrogate pair without its
// other half; 0 for none.
wchar_t lone_surrogate(const wchar_t* text)
{
    for (; *text != L'\0'; ++text) {
        const bool high = *text >= 0xD800 && *text <= 0xDBFF, low = *text >= 0xDC00 && *text <= 0xDFFF;
        if (high && text[1] >= 0xDC00 && text[1] <= 0xDFFF)
            ++text;
        else if (high || low)
            return *text;
    }
    return 0;
}

std::wstring to_wide(const std::string& text)
{
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    if (length <= 1)
        return {};
    std::wstring out(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, out.data(), length);
    out.pop_back();
    return out;
}

} // namespace

bool utf8_arguments(int argc, char** argv, std::vector<std::string>& arguments, std::string& error)
{
    int count = 0;
    wchar_t** wide = nullptr;
    wchar_t** environment = nullptr;
    startup_info info{0};
    // Should the C library fail, or split otherwise, the narrow arguments stand.
    if (__wgetmainargs(&count, &wide, &environment, _dowildcard, &info) != 0 || count != argc ||
        wide == nullptr) {
        arguments.assign(argv, argv + argc);
        return true;
    }
    arguments.clear();
    arguments.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const wchar_t lone = lone_surrogate(wide[i]);
        if (lone != 0) {
            char unit[8];
            std::snprintf(unit, sizeof unit, "U+%04X", static_cast<unsigned>(lone));
            error = "argument " + std::to_string(i) + " holds " + unit +
                    ", half of a UTF-16 surrogate pair without its other half, which is no character";
            return false;
        }
        arguments.push_back(from_wide(wide[i], CP_UTF8));
    }
    return true;
}

FILE* open_to_read(const std::string& path) { return _wfopen(to_wide(path).c_str(), L"rb"); }

std::wstring wide_name(const std::string& utf8) { return to_wide(utf8); }

std::string utf8_name(const wchar_t* wide) { return from_wide(wide, CP_UTF8); }

} // namespace stagger::planner
