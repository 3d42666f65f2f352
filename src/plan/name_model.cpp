#include "name_model.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The bytes of a name that the draw weighs.
constexpr size_t name_room = size_t{seed_name_size} - 1;

} // namespace

bool name_part(name_model model, const list_value& value, name_counts& counts, std::string_view& text,
               bool& longer)
{
    if (!value.started) {
        ++counts.blank;
        return false;
    }
    text = std::string_view(value.head, value.head_length);
    if (!value.more)
        while (is_blank(text.back()))
            text.remove_suffix(1);
    // The value is longer than what is kept of it when more came after the head.
    longer = value.more;
    // A computer's account (its SamAccountName) is its name and a $.
    if (model == name_model::windows_computer && !value.more && text.size() > 1 && text.back() == '$') {
        text.remove_suffix(1);
        ++counts.dollars;
    }
    if (model != name_model::argument) {
        const size_t dot = text.find('.');
        if (dot != std::string_view::npos) {
            text = text.substr(0, dot);
            longer = false;
        }
        counts.cut_at_dot += value.dot ? 1u : 0u;
    }
    counts.trimmed += value.leading_blank || value.ends_blank ? 1u : 0u;
    counts.quotes_or_commas += value.quote_or_comma ? 1u : 0u;
    counts.question_marks += text.find('?') != std::string_view::npos ? 1u : 0u;
    return true;
}

bool model_name(name_model model, const list_value& value, name_counts& counts, fleet_name& name)
{
    std::string_view text;
    bool longer = false;
    if (!name_part(model, value, counts, text, longer))
        return false;
    counts.cut += longer || text.size() > name_room ? 1u : 0u;
    name = fleet_name{};
    text = text.substr(0, name_room);
    bool lower = false, high = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        lower = lower || (c >= 'a' && c <= 'z');
        high = high || static_cast<unsigned char>(c) >= 0x80;
        if (model == name_model::windows_computer && c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        name.bytes[i] = c;
    }
    counts.dotted_or_lower += value.dot || lower ? 1u : 0u;
    counts.high_bytes += high ? 1u : 0u;
    return true;
}
