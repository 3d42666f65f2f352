#include "fleet.h"

#include "delay.h"
#include "encoding.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace {

bool add_name(fleet& f, const fleet_name& name)
{
    if (name_count(f) == most_names)
        return false;
    // The summary lists the first few names of a weight, never more.
    if (tally_weight(f.tally, padded_name_weight(name.bytes)) < names_listed)
        f.first_names.push_back(name);
    if (f.keeps_every_name)
        f.every_name.push_back(name);
    return true;
}

// The values the reader has finished, as names.
bool take_values(list_reader& r, fleet& f, std::string& error)
{
    fleet_name name{};
    for (const list_value& v : r.values)
        if (model_name(f.model, v, f.counts, name) && !add_name(f, name)) {
            error = "cannot read " + r.source + ": more than " + std::to_string(most_names) +
                    " names, the most a plan counts";
            return false;
        }
    r.values.clear();
    return true;
}

fleet empty_fleet(const list_format& format)
{
    fleet f;
    f.model = format.model;
    f.csv = format.layout.csv;
    f.keeps_every_name = format.every_name;
    return f;
}

// Where reading a list stands between pieces: its text decoded into one
// buffer, made once.
struct list_reading {
    list_reader r;
    utf8_decoder decoder;
    std::string text;
};

// One piece of the list's bytes, the last one when last is set.
bool read_piece(list_reading& reading, std::string_view piece, bool last, fleet& f, std::string& error)
{
    list_reader& r = reading.r;
    std::string& text = reading.text;
    text.clear();
    const auto* bytes = reinterpret_cast<const unsigned char*>(piece.data());
    const bool decoded = decode_piece(reading.decoder, bytes, piece.size(), text) &&
                         (!last || decode_end(reading.decoder, text));
    const bool read = read_list_text(r, text, error) && (!last || end_list(r, error));
    if (!take_values(r, f, error))
        return false;
    f.header = r.header;
    if (read && !decoded)
        error = "cannot read " + r.source + ": line " + std::to_string(r.line) + " is not valid UTF-16";
    return read && decoded;
}

} // namespace

void add_seed_name(fleet& f, const char* seed_name)
{
    fleet_name name{};
    copy_seed_name(name.bytes, seed_name);
    add_name(f, name);
}

bool read_fleet(FILE* in, const std::string& source, const list_format& format, fleet& f, std::string& error)
{
    f = empty_fleet(format);
    list_reading reading{start_list(format.layout, source), {}, {}};
    char piece[65536];
    bool more = true;
    while (more) {
        const size_t got = std::fread(piece, 1, sizeof piece, in);
        more = got == sizeof piece;
        if (!more && std::ferror(in) != 0) {
            error = "cannot read " + source + ": " + std::strerror(errno);
            return false;
        }
        if (!read_piece(reading, std::string_view(piece, got), !more, f, error))
            return false;
    }
    return true;
}

bool read_fleet_file(const std::string* path, const list_format& format, fleet& f, std::string& error)
{
    FILE* in = path == nullptr ? stdin : std::fopen(path->c_str(), "rb");
    if (in == nullptr) {
        // Windows refuses to open a folder with "Permission denied": say what it is.
        const int why = errno;
        std::error_code ignored;
        error = "cannot read " + *path + ": " +
                std::strerror(std::filesystem::is_directory(*path, ignored) ? EISDIR : why);
        return false;
    }
    const bool read = read_fleet(in, path == nullptr ? "standard input" : *path, format, f, error);
    if (path != nullptr)
        std::fclose(in);
    if (read && name_count(f) == 0) {
        error = "no names to plan" + (path == nullptr ? std::string() : " in " + *path);
        return false;
    }
    return read;
}
