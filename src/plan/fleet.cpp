#include "fleet.h"

#include "delay.h"
#include "encoding.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace {

void add_name(fleet& f, const fleet_name& name)
{
    f.names.push_back(name);
    f.weights.push_back(name_weight(name.bytes));
}

// The values the reader has finished, as names.
void take_values(list_reader& r, fleet& f)
{
    fleet_name name{};
    for (const list_value& v : r.values)
        if (f.csv ? model_csv_value(f.model, v, f.counts, name) : model_name(f.model, v, f.counts, name))
            add_name(f, name);
    r.values.clear();
}

fleet empty_fleet(const list_format& format)
{
    fleet f;
    f.model = format.model;
    f.csv = format.layout.csv;
    return f;
}

// Where reading a list into a fleet stands between two pieces of its bytes.
struct fleet_reading {
    list_reader list;
    utf8_decoder decoder{};
    std::string text{}; // a piece as UTF-8, the same buffer for every piece
};

// One piece of the list's bytes, the last one when last is set.
bool read_piece(fleet_reading& reading, std::string_view piece, bool last, fleet& f, std::string& error)
{
    list_reader& r = reading.list;
    utf8_decoder& decoder = reading.decoder;
    std::string& text = reading.text;
    text.clear();
    const auto* bytes = reinterpret_cast<const unsigned char*>(piece.data());
    const bool decoded =
        decode_piece(decoder, bytes, piece.size(), text) && (!last || decode_end(decoder, text));
    const bool read = read_list_text(r, text, error) && (!last || end_list(r, error));
    take_values(r, f);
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
    fleet_reading reading{start_list(format.layout, source)};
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
    if (read && f.names.empty()) {
        error = "no names to plan" + (path == nullptr ? std::string() : " in " + *path);
        return false;
    }
    return read;
}
