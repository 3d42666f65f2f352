#!/usr/bin/env bash
# Prints src/plan/platform/code_page_tables.cpp: how Windows converts
# between UTF-16 and each code page that --code-page takes, read from a
# program built with mingw and run under Wine, for every character of the
# Basic Multilingual Plane and every byte and byte pair:
#   scripts/code_page_table.sh >src/plan/platform/code_page_tables.cpp
# The program stops, and the script fails, where the conversions break a
# rule the planner's lookups rely on (ASCII as it is, a written character
# read back as itself).
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/table.cpp" <<'CPP'
#include <windows.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The code pages, in the order of the planner's own list.
const unsigned pages[] = {1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258, 874, 932, 936, 949, 950};

void fail(unsigned cp, const char* what, unsigned value)
{
    std::fprintf(stderr, "code page %u: %s (%04X)\n", cp, what, value);
    std::exit(1);
}

// Bytes as one number: a byte, or a lead byte and its trail byte.
unsigned number_of(const char* bytes, int count)
{
    unsigned n = 0;
    for (int i = 0; i < count; ++i)
        n = n << 8 | static_cast<unsigned char>(bytes[i]);
    return n;
}

// What the code page writes for the character: its bytes, or -1.
int written(unsigned cp, unsigned c, DWORD flags, bool& guessed)
{
    wchar_t unit = static_cast<wchar_t>(c);
    char bytes[8];
    BOOL used = FALSE;
    const int count = WideCharToMultiByte(cp, flags, &unit, 1, bytes, sizeof bytes, nullptr, &used);
    guessed = used != FALSE;
    if (count <= 0 || count > 2)
        fail(cp, "no bytes, or more than two, for a character", c);
    return static_cast<int>(number_of(bytes, count));
}

// The character the bytes read as, strictly; 0 for none.
unsigned read(unsigned cp, unsigned bytes_number, int count)
{
    char bytes[2] = {static_cast<char>(count == 2 ? bytes_number >> 8 : bytes_number),
                     static_cast<char>(bytes_number)};
    wchar_t units[4];
    const int n = MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, bytes, count, units, 4);
    if (n > 1)
        fail(cp, "bytes read as more than one character", bytes_number);
    return n == 1 ? static_cast<unsigned>(units[0]) : 0;
}

// Prints numbers as rows of an initialiser.
struct rows {
    int on_line = 0;
    void add(const char* text)
    {
        std::printf("%s%s", on_line == 0 ? "    " : " ", text);
        if (++on_line == 10) {
            std::printf("\n");
            on_line = 0;
        }
    }
    void end()
    {
        if (on_line != 0)
            std::printf("\n");
        on_line = 0;
    }
};

// The array's name, or {} for none.
std::string print_numbers(const char* declaration, unsigned cp, const std::vector<unsigned>& numbers)
{
    if (numbers.empty())
        return "{}";
    std::printf("constexpr uint16_t cp%u_%s[] = {\n", cp, declaration);
    rows r;
    char text[16];
    for (const unsigned n : numbers) {
        std::snprintf(text, sizeof text, "0x%04X,", n);
        r.add(text);
    }
    r.end();
    std::printf("};\n");
    return "cp" + std::to_string(cp) + "_" + declaration;
}

} // namespace

int main()
{
    std::printf("%s",
                "// How Windows converts names between UTF-16 and the code pages --code-page\n"
                "// takes, the same tables on every build. Made by scripts/code_page_table.sh from\n"
                "// WideCharToMultiByte and MultiByteToWideChar under Wine; do not edit.\n"
                "// clang-format off\n"
                "#include \"code_page_tables.h\"\n\n"
                "namespace stagger::planner {\n\nnamespace {\n\n");
    std::string table_rows;
    for (const unsigned cp : pages) {
        CPINFO info{};
        if (!GetCPInfo(cp, &info) || info.DefaultChar[0] != '?' || info.DefaultChar[1] != 0)
            fail(cp, "no code page, or a default character other than ?", 0);
        // The character each byte sequence holds: what it reads as, or what is
        // written as it where that does not read back (Windows' private-use
        // characters for undefined bytes).
        std::vector<unsigned> high(128, 0), doubles;
        struct lead {
            unsigned byte, first, last, at;
        };
        std::vector<lead> leads;
        std::vector<unsigned> pair_char(65536, 0), single_char(256, 0);
        for (unsigned b = 0; b < 256; ++b) {
            if (IsDBCSLeadByteEx(cp, static_cast<BYTE>(b))) {
                for (unsigned t = 0; t < 256; ++t)
                    pair_char[b << 8 | t] = read(cp, b << 8 | t, 2);
                continue;
            }
            single_char[b] = read(cp, b, 1);
            if (b < 0x80 && single_char[b] != b)
                fail(cp, "an ASCII byte read as another character", b);
        }
        std::vector<unsigned> written_as(65536, 0), best_fit, unread, read_only;
        for (unsigned c = 1; c < 0x10000; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF)
                continue;
            bool guessed = false;
            const int exact = written(cp, c, WC_NO_BEST_FIT_CHARS, guessed);
            bool fit_guessed = false;
            const int fit = written(cp, c, 0, fit_guessed);
            if (!guessed) {
                if (c < 0x80 ? exact != static_cast<int>(c) : exact < 0x80)
                    fail(cp, "a character written as ASCII that is not that character", c);
                if (fit != exact)
                    fail(cp, "a character that the best fit writes otherwise", c);
                written_as[c] = static_cast<unsigned>(exact);
                unsigned& held = exact > 0xFF ? pair_char[exact] : single_char[exact];
                if (held == 0) {
                    held = c;
                    unread.push_back(static_cast<unsigned>(exact));
                } else if (held != c) {
                    fail(cp, "a character written as bytes that read as another", c);
                }
            } else if (fit != '?') {
                best_fit.push_back(c);
                best_fit.push_back(static_cast<unsigned>(fit));
            }
        }
        for (unsigned b = 0x80; b < 256; ++b)
            high[b - 0x80] = single_char[b];
        for (unsigned n = 0x80; n < 0x10000; ++n) {
            const unsigned c = n > 0xFF ? pair_char[n] : single_char[n];
            if (c != 0 && written_as[c] != n)
                read_only.push_back(n);
        }
        for (unsigned b = 0x80; b < 256; ++b) {
            unsigned first = 256, last = 0;
            for (unsigned t = 0; t < 256; ++t)
                if (pair_char[b << 8 | t] != 0) {
                    first = first < t ? first : t;
                    last = t;
                }
            if (first > last)
                continue;
            leads.push_back({b, first, last, static_cast<unsigned>(doubles.size())});
            for (unsigned t = first; t <= last; ++t)
                doubles.push_back(pair_char[b << 8 | t]);
        }
        std::sort(unread.begin(), unread.end());
        std::printf("// Code page %u.\n", cp);
        std::string row = "    {" + std::to_string(cp) + ", " + print_numbers("high", cp, high) + ", ";
        if (leads.empty()) {
            row += "{}, {}, ";
        } else {
            row += "cp" + std::to_string(cp) + "_leads, " + print_numbers("doubles", cp, doubles) + ", ";
            std::printf("constexpr code_page_lead cp%u_leads[] = {\n", cp);
            rows r;
            char text[48];
            for (const lead& l : leads) {
                std::snprintf(text, sizeof text, "{0x%02X, 0x%02X, 0x%02X, %u},", l.byte, l.first, l.last, l.at);
                r.add(text);
                if (r.on_line == 4)
                    r.end();
            }
            r.end();
            std::printf("};\n");
        }
        row += print_numbers("read_only", cp, read_only) + ", ";
        row += print_numbers("unread", cp, unread) + ", ";
        row += print_numbers("best_fit", cp, best_fit) + "},\n";
        table_rows += row;
        std::printf("\n");
    }
    std::printf("} // namespace\n\nconst code_page_table code_page_tables[code_page_count] = {\n%s", table_rows.c_str());
    std::printf("};\n\n} // namespace stagger::planner\n");
}
CPP
i686-w64-mingw32-g++ -std=c++20 -O2 -static "$work/table.cpp" -o "$work/table.exe"
wine "$work/table.exe" 2>"$work/errors" | tr -d '\r' || { grep -v -E '^[0-9a-f]{4}:(fixme|err):' "$work/errors" >&2; exit 1; }
