// Conversions between UTF-8 and the Windows code pages that machines' names
// are in, as Windows makes them, from the same tables on every build.
// Entry header of platform/.
#pragma once

#include <string>
#include <string_view>

namespace stagger::planner {

// Whether this is one of the code pages of names that the tables hold.
bool code_page_known(unsigned code_page);

// Appends the bytes of the character c in the code page to out. False, with
// out as it was, when the code page has no byte for it: no look-alike is
// guessed (WideCharToMultiByte with WC_NO_BEST_FIT_CHARS).
bool append_in_code_page(unsigned code_page, char32_t c, std::string& out);

// Appends the bytes that a program's narrow command line holds for c, which
// Windows converts with a best fit: the code page's own bytes, a look-alike
// (O for an omega in 1252), or ? (one for each UTF-16 unit).
void append_as_argument(unsigned code_page, char32_t c, std::string& out);

// The character in upper case, one character for one as Windows maps a
// computer name's (the same table on every build), or c itself when it has
// no upper case of its own there.
char32_t upper_case(char32_t c);

// The code page's text as UTF-8. False when the bytes are not text in it
// (MultiByteToWideChar with MB_ERR_INVALID_CHARS).
bool code_page_to_utf8(unsigned code_page, std::string_view bytes, std::string& out);

// The code page of the system's programs that are not Unicode ones (the
// bytes GetComputerNameA gives), or 0 where a machine's name is bytes as
// they are.
unsigned system_code_page();

} // namespace stagger::planner
