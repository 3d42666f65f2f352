#include "save_file.h"

#include "platform/file_facts.h"
#include "platform/file_system.h"
#include "platform/stopping.h"

#include <cerrno>
#include <cstring>

namespace stagger::planner {

namespace {

// Whether a and b are one file. A standard stream may say its number on
// the volume but not the volume (Wine, for a file a Unix shell opened):
// the number alone decides then.
bool same_file(const file_facts& a, const file_facts& b)
{
    if (!a.has_index || !b.has_index || a.index != b.index)
        return false;
    return !a.has_volume || !b.has_volume || a.volume == b.volume;
}

bool fail(std::string& error, const std::string& why)
{
    error = why;
    return false;
}

bool fail(std::string& error, const fs_error& why)
{
    if (why.kind == failure::in_use)
        return fail(error, "it is open in another program; close it there or choose another file");
    return fail(error, why.text);
}

// Writes text where path stands: a device, a pipe, or a regular file that
// cannot be replaced, which is emptied first.
bool write_in_place(const std::string& path, const std::string& text, bool truncate, std::string& error)
{
    open_file file = 0;
    fs_error why;
    if (!open_existing(path, truncate, file, why))
        return fail(error, why);
    const bool written = write_all(file, text, why);
    fs_error closing;
    if (!close_file(file, closing) && written)
        return fail(error, closing);
    return written || fail(error, why);
}

// When a file cannot be replaced (its folder is not the user's to write, a
// bind mount pins it, its owner or attributes cannot be kept), a file that
// the user may write is written in place, as any program writing to it
// would; otherwise why says why not.
bool write_where_it_stands(const std::string& path, const std::string& text, const file_facts* old,
                           const fs_error& why, std::string& error)
{
    const bool kept_from = why.kind == failure::refused || why.kind == failure::not_changed;
    if (old == nullptr || !kept_from || !old->writable)
        return fail(error, why);
    return write_in_place(path, text, true, error);
}

// Why state that cannot be replaced whole is not written: said in the
// user's terms where the kind of failure tells why, the system's words always.
bool refuse_in_place(const char* reason, const file_facts* old, const fs_error& why, std::string& error)
{
    const bool told = *reason != '\0' && (why.kind == failure::refused || why.kind == failure::not_changed);
    if (why.kind == failure::in_use)
        return fail(error, why);
    error = told ? std::string(reason) + " (" + why.text + ")" : why.text;
    error += old == nullptr ? "; nothing was written"
                            : "; it is replaced whole or not at all, and is left as it was";
    return false;
}

// Creates a file next to path, named after it where the name fits
// (chart.svg.stagger-plan-PID-N.partial), shorter where it does not.
bool create_temporary(const std::string& path, std::string& temporary, open_file& file, fs_error& why)
{
    const size_t slash = path.find_last_of(folder_separators);
    const size_t name = slash == std::string::npos ? 0 : slash + 1;
    const std::string run = "stagger-plan-" + std::to_string(process_number()) + "-";
    for (const bool named : {true, false}) {
        for (unsigned attempt = 0; attempt < 100; ++attempt) {
            temporary.assign(path, 0, name);
            if (named)
                temporary.append(path, name).append(".");
            temporary.append(run).append(std::to_string(attempt)).append(".partial");
            if (create_new_file(temporary, file, why))
                return true;
            if (why.kind != failure::exists)
                break;
        }
    }
    return false;
}

// Gives the new file the old one's owner, group, access lists, extended
// attributes and permissions, in that order: a change of owner clears the
// set-user-ID bit, and the access list sets the group's bits.
bool keep_facts(const std::string& path, open_file file, const file_facts& old, fs_error& why)
{
    return keep_owner(file, old, why) && keep_extended_attributes(path, file, why) &&
           keep_mode(file, old, why);
}

// Writes a new file next to path and puts it in path's place, with the
// facts of the file it replaces (old, when there is one).
bool replace_file(const std::string& path, const std::string& text, const file_facts* old, saved_as use,
                  std::string& error)
{
    const bool state = use == saved_as::state;
    std::string temporary;
    open_file file = 0;
    fs_error why;
    if (!create_temporary(path, temporary, file, why))
        return state ? refuse_in_place("its folder takes no new file", old, why, error)
                     : write_where_it_stands(path, text, old, why, error);
    remove_when_stopped(temporary);
    const bool kept = old == nullptr || keep_facts(path, file, *old, why);
    bool ok = kept && write_all(file, text, why) && sync_file(file, why);
    fs_error closing;
    if (!close_file(file, closing) && ok) {
        ok = false;
        why = closing;
    }
    const bool renamed = ok && rename_over(temporary, path, why);
    if (!renamed)
        remove_file(temporary);
    stop_removing();
    if (state && !(ok && renamed))
        return refuse_in_place(!kept ? "a new file cannot keep its owner or attributes"
                               : ok  ? "it cannot be replaced by a rename"
                                     : "",
                               old, why, error);
    if (!kept || (ok && !renamed))
        return write_where_it_stands(path, text, old, why, error);
    return ok || fail(error, why);
}

// Why the file at the path may not be replaced by a chart; empty when it may.
std::string refusal(const file_facts& target, const names_source& names)
{
    file_facts list;
    fs_error ignored;
    if (!names.standard_input && look_at_path(names.path, list, ignored) && same_file(list, target))
        return "it is the names file; choose another file";
    for (const read_input& input : names.inputs) {
        file_facts read;
        if (look_at_path(input.path, read, ignored) && same_file(read, target))
            return "it is " + input.what + "; choose another file";
    }
    file_facts in;
    const bool readable = look_at_descriptor(0, in);
    if (target.descriptor == 0 ||
        (readable && (in.kind == file_kind::regular || in.kind == file_kind::pipe) && same_file(in, target)))
        return names.standard_input ? "it is standard input, the list of names; choose another file"
                                    : "it is standard input; choose another file";
    if (readable && in.kind == file_kind::regular && !in.has_index && target.kind == file_kind::regular)
        return "cannot tell whether it is standard input, which the system will not name; choose another "
               "file";
    if (target.kind == file_kind::directory)
        return std::strerror(EISDIR);
    if (target.kind == file_kind::regular && target.read_only)
        return "it is read-only; make it writable or choose another file";
    if (target.kind == file_kind::regular && !target.writable)
        return target.not_writable;
    return {};
}

// The standard stream (1 or 2) or other descriptor the chart is written
// through, as the file it writes; -1 when none is.
int stream_of(const file_facts& target, std::string& error)
{
    if (target.descriptor > 0)
        return target.descriptor;
    for (const int stream : {1, 2}) {
        file_facts out;
        if (!look_at_descriptor(stream, out))
            continue;
        if (same_file(out, target))
            return stream;
        if (out.kind == file_kind::regular && !out.has_index && target.kind == file_kind::regular) {
            error = std::string("cannot tell whether it is ") +
                    (stream == 1 ? "standard output" : "standard error") +
                    ", which the system will not name; choose another file";
            return 0;
        }
    }
    return -1;
}

// What a file read back on the next run is not: any kind but a regular file.
std::string not_regular(const std::string& what)
{
    return "it is " + what + ", and a map is read back on the next run: give a regular file";
}

} // namespace

std::string state_file_refusal(const std::string& path, const names_source& names)
{
    file_facts target;
    fs_error why;
    if (!look_at_path(path, target, why))
        return why.text;
    if (target.kind == file_kind::missing && target.descriptor < 0)
        return {};
    if (std::string refused = refusal(target, names); !refused.empty())
        return refused;
    std::string error;
    const int stream = stream_of(target, error);
    if (stream == 0)
        return error;
    if (stream > 0)
        return not_regular(stream == 1   ? "standard output"
                           : stream == 2 ? "standard error"
                                         : "descriptor " + std::to_string(stream) + " of this run");
    if (target.kind == file_kind::pipe)
        return not_regular("a pipe");
    if (target.kind != file_kind::regular)
        return not_regular("a device");
    return {};
}

bool save_file(const std::string& path, const std::string& text, const names_source& names,
               std::string& error, saved_as use)
{
    if (use == saved_as::state) {
        if (std::string refused = state_file_refusal(path, names); !refused.empty())
            return fail(error, refused);
    }
    file_facts target;
    fs_error why;
    std::string real;
    if (!look_at_path(path, target, why))
        return fail(error, why);
    if (target.kind == file_kind::missing && target.descriptor < 0) // perhaps at the end of a dangling link
        return follow_links(path, real, why) ? replace_file(real, text, nullptr, use, error)
                                             : fail(error, why);
    if (const std::string refused = refusal(target, names); !refused.empty())
        return fail(error, refused);
    // Standard output itself, or a log standard error writes: the chart takes
    // its place among their text and never replaces the file under them.
    const int stream = stream_of(target, error);
    if (stream == 0)
        return false;
    if (stream > 0)
        return write_descriptor(stream, text, why) || fail(error, why);
    if (target.kind != file_kind::regular)
        return write_in_place(path, text, false, error);
    return follow_links(path, real, why) ? replace_file(real, text, &target, use, error) : fail(error, why);
}

} // namespace stagger::planner
