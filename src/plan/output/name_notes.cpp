#include "name_notes.h"

#include "base/printable.h"
#include "input/code_page_name.h"
#include "platform/code_page.h"

namespace stagger::planner {

namespace {

// A table heading is shown up to this many bytes, to fit its line in 80
// columns.
constexpr size_t heading_shown = 24;

// count and a word for one or for many.
std::string counted(size_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string count_line(const char* label, const std::string& text)
{
    std::string line = std::string("  ") + label + ":";
    line.resize(21, ' ');
    return line + text;
}

} // namespace

std::vector<std::string> name_count_lines(const fleet& names)
{
    const name_counts& counts = names.counts;
    const std::string code_page = std::to_string(names.code_page);
    std::vector<std::string> lines;
    // A computer name is always in its code page; saying so matters where a name is not ASCII.
    if (names.code_page != 0 &&
        (names.model != name_model::windows_computer || counts.converted > 0 || counts.unpredictable > 0))
        lines.push_back(
            count_line("code page", code_page + " (names converted from UTF-8, as Windows has them)"));
    if (!names.table_heading.empty()) {
        std::string heading = printable(names.table_heading);
        if (heading.size() > heading_shown)
            heading.replace(heading_shown - 3, std::string::npos, "...");
        lines.push_back(
            count_line("table heading", names.table_columns > 1
                                            ? "\"" + heading + "\", the first of " +
                                                  std::to_string(names.table_columns) + " columns, read"
                                            : "\"" + heading + "\" and the dashes under it, skipped"));
    }
    if (!names.list_label.empty()) {
        std::string label = printable(names.list_label);
        if (label.size() > heading_shown)
            label.replace(heading_shown - 3, std::string::npos, "...");
        lines.push_back(count_line("Format-List", "\"" + label + " : \" lines read, " +
                                                      counted(names.list_other_lines, "other", "others") +
                                                      " skipped"));
    }
    if (counts.dollars > 0)
        lines.push_back(count_line("trailing $", std::to_string(counts.dollars) +
                                                     " dropped (computer accounts, as SamAccountName)"));
    if (counts.unpredictable > 0)
        lines.push_back(count_line("not planned", counted(counts.unpredictable, "name", "names") +
                                                      " with characters code page " + code_page + " lacks"));
    return lines;
}

std::vector<std::vector<std::string>> name_warnings(const fleet& names)
{
    const name_counts& counts = names.counts;
    const std::string code_page = std::to_string(names.code_page);
    std::vector<std::vector<std::string>> warnings;
    if (counts.not_plain > 0)
        warnings.push_back(
            {"warning: " + counted(counts.not_plain, "computer name holds", "computer names hold") +
                 " characters other than A-Z, 0-9 and -,",
             "  which Windows may map otherwise than planned (Wine makes each byte an _);",
             "  the first is \"" + printable(name_as_utf8(names.code_page, counts.first_not_plain)) + "\""});
    // Windows hands a program such a NAME all the same, as its best fit.
    if (counts.best_fits > 0)
        warnings.push_back({"warning: " + counted(counts.best_fits, "name holds", "names hold") +
                                " characters code page " + code_page + " lacks, not planned; given as",
                            "  NAME arguments, they reach stagger as Windows' best fit (a look-alike, or ?):",
                            "  the first arrives as \"" +
                                printable(name_as_utf8(names.code_page, counts.first_arrival)) + "\""});
    // A NAME typed on Windows reaches stagger in the ANSI code page, not as UTF-8.
    if (names.model == name_model::argument && names.code_page == 0 && counts.high_bytes > 0) {
        const unsigned here = system_code_page();
        warnings.push_back(
            {"hint: " + counted(counts.high_bytes, "name holds", "names hold") +
                 " bytes beyond ASCII, planned as they are (UTF-8);",
             here == 0
                 ? std::string("  Windows weighs them in its ANSI code page: give it, as --code-page 1250")
                 : "  Windows weighs them in its ANSI code page, here " + std::to_string(here) +
                       ": give --code-page " + std::to_string(here)});
    }
    if (counts.question_marks > 0)
        warnings.push_back({"hint: " + counted(counts.question_marks, "name holds", "names hold") +
                                " ?, which Export-Csv writes for letters outside ASCII",
                            "  by default in Windows PowerShell 5.1: export with -Encoding UTF8"});
    return warnings;
}

std::vector<std::string> name_messages(const fleet& names, bool all_warnings)
{
    std::vector<std::string> messages = names.warnings;
    if (names.counts.unpredictable > names.warnings.size())
        messages.push_back(
            "and " + counted(names.counts.unpredictable - names.warnings.size(), "more name", "more names") +
            " with characters code page " + std::to_string(names.code_page) + " lacks; not planned");
    if (!all_warnings)
        return messages;
    for (const auto& warning : name_warnings(names)) {
        std::string message;
        for (const auto& line : warning)
            message.append(message.empty() ? "" : " ").append(message.empty() ? line : line.substr(2));
        messages.push_back(message);
    }
    return messages;
}

} // namespace stagger::planner
