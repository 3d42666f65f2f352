#include "save_file.h"

#include "file_system.h"

#include <cerrno>
#include <cstring>

namespace {

bool same_file(const file_facts& a, const file_facts& b)
{
    return a.has_volume && b.has_volume && a.has_index && b.has_index && a.volume == b.volume &&
           a.index == b.index;
}

bool fail(std::string& error, const fs_error& why)
{
    error = why.text;
    return false;
}

// Whether target is the list of names: the names file, or what standard
// input reads.
bool is_names_list(const file_facts& target, const names_source& names)
{
    file_facts list;
    fs_error ignored;
    if (names.standard_input)
        return look_at_descriptor(0, list) && list.kind == file_kind::regular && same_file(list, target);
    return look_at_path(names.path, list, ignored) && same_file(list, target);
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
// bind mount pins it), a file that the user may write is written in place,
// as any program writing to it would; otherwise why says why not.
bool write_where_it_stands(const std::string& path, const std::string& text, const file_facts* old,
                           const fs_error& why, std::string& error)
{
    if (old == nullptr || why.kind != failure::refused || !old->writable)
        return fail(error, why);
    return write_in_place(path, text, true, error);
}

// Creates a file of a short name no other run uses in path's folder, so that
// even a path as long as the system allows has room for it.
bool create_temporary(const std::string& path, std::string& temporary, open_file& file, fs_error& why)
{
    const size_t slash = path.find_last_of(folder_separators);
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string run = std::to_string(process_number());
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        temporary = folder;
        temporary.append(".stagger-plan-")
            .append(run)
            .append("-")
            .append(std::to_string(attempt))
            .append(".partial");
        if (create_new_file(temporary, file, why))
            return true;
        if (why.kind != failure::exists)
            return false;
    }
    return false;
}

// The new file's facts: owner and group where allowed, as cp -p does, and
// the special permission bits only with them.
bool keep_facts(open_file file, const file_facts& old, fs_error& why)
{
    fs_error ignored;
    const bool owned = keep_owner(file, old, ignored);
    return keep_mode(file, old, owned, why);
}

// Writes a new file next to path and puts it in path's place, with the
// facts of the file it replaces (old, when there is one).
bool replace_file(const std::string& path, const std::string& text, const file_facts* old, std::string& error)
{
    std::string temporary;
    open_file file = 0;
    fs_error why;
    if (!create_temporary(path, temporary, file, why))
        return write_where_it_stands(path, text, old, why, error);
    bool ok =
        (old == nullptr || keep_facts(file, *old, why)) && write_all(file, text, why) && sync_file(file, why);
    fs_error closing;
    if (!close_file(file, closing) && ok) {
        ok = false;
        why = closing;
    }
    const bool renamed = ok && rename_over(temporary, path, why);
    if (!renamed)
        remove_file(temporary);
    if (ok && !renamed)
        return write_where_it_stands(path, text, old, why, error);
    return ok || fail(error, why);
}

} // namespace

bool save_file(const std::string& path, const std::string& text, const names_source& names,
               std::string& error)
{
    file_facts target;
    fs_error why;
    std::string real;
    if (!look_at_path(path, target, why))
        return fail(error, why);
    if (target.kind == file_kind::missing) // a new file, perhaps at the end of a dangling link
        return follow_links(path, real, why) ? replace_file(real, text, nullptr, error) : fail(error, why);
    if (is_names_list(target, names)) {
        error = names.standard_input ? "it is standard input, the list of names; give the chart another name"
                                     : "it is the names file; give the chart another name";
        return false;
    }
    file_facts out;
    if (look_at_descriptor(1, out) && same_file(out, target))
        // Standard output itself: the chart goes first, the report after it,
        // and neither overwrites the other.
        return write_descriptor(1, text, why) || fail(error, why);
    if (target.kind == file_kind::directory) {
        error = std::strerror(EISDIR);
        return false;
    }
    if (target.read_only) {
        error = "it is read-only; clear its read-only attribute or give the chart another name";
        return false;
    }
    if (target.kind != file_kind::regular)
        return write_in_place(path, text, false, error);
    return follow_links(path, real, why) ? replace_file(real, text, &target, error) : fail(error, why);
}
