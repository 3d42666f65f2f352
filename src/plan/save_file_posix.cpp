#include "save_file.h"

#include "fleet.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace {

bool same_file(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether target is the list of names: the file names_path names, or what
// standard input reads.
bool is_names_list(const struct stat& target, const std::string& names_path)
{
    struct stat names {};
    if (names_from_standard_input(names_path))
        return fstat(STDIN_FILENO, &names) == 0 && S_ISREG(names.st_mode) && same_file(names, target);
    return stat(names_path.c_str(), &names) == 0 && same_file(names, target);
}

// The path at the end of path's chain of symbolic links, the file that a
// write through path reaches, whether or not it exists yet.
bool follow_links(std::string& path, std::string& error)
{
    for (int hops = 0; hops < 40; ++hops) {
        struct stat link {};
        if (lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode))
            return true;
        std::vector<char> target(4096);
        ssize_t length = 0;
        while ((length = readlink(path.c_str(), target.data(), target.size())) >= 0 &&
               static_cast<size_t>(length) == target.size())
            target.resize(target.size() * 2);
        if (length < 0) {
            error = std::strerror(errno);
            return false;
        }
        // A relative target is relative to the link's folder.
        const size_t slash = path.rfind('/');
        if (target[0] == '/' || slash == std::string::npos)
            path.clear();
        else
            path.resize(slash + 1);
        path.append(target.data(), static_cast<size_t>(length));
    }
    error = std::strerror(ELOOP);
    return false;
}

bool write_all(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = write(fd, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written == 0)
            errno = EIO; // no progress, and no error said
        if (written <= 0)
            return false;
        done += static_cast<size_t>(written);
    }
    return true;
}

// Writes a device, a pipe or anything else that is not a regular file where
// it stands: there is no file to replace. A regular file is emptied first.
bool write_in_place(const std::string& path, const std::string& text, std::string& error, int flags = 0)
{
    const int fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | flags);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    const bool written = write_all(fd, text);
    const int saved = errno;
    if (close(fd) != 0 && written) {
        error = std::strerror(errno);
        return false;
    }
    if (!written)
        error = std::strerror(saved);
    return written;
}

// Creates a file of a short name no other run uses in path's folder, so that
// even a path as long as the system allows has room for it; -1 when it cannot.
int create_temporary(const std::string& path, std::string& temporary)
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    for (long attempt = 0; attempt < 100; ++attempt) {
        temporary = folder + ".stagger-plan-" + std::to_string(getpid()) + "-" +
                    std::to_string(now.tv_nsec + attempt) + ".partial";
        // 0666 as any new file, less the umask (or as a default ACL says).
        const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// When a file cannot be replaced (its folder is not the user's to write, a
// bind mount pins it), a file that the user may write is written in place,
// as any program writing to it would; otherwise why says why not.
bool write_where_it_stands(const std::string& path, const std::string& text, const struct stat* old, int why,
                           std::string& error)
{
    const bool not_replaceable =
        why == EACCES || why == EPERM || why == EBUSY || why == EXDEV || why == EROFS;
    if (old == nullptr || !not_replaceable || access(path.c_str(), W_OK) != 0) {
        error = std::strerror(why);
        return false;
    }
    return write_in_place(path, text, error, O_TRUNC);
}

// Writes a new file next to path and puts it in path's place, with the
// permissions, owner and group of the file it replaces (old, when there is one).
bool replace_file(const std::string& path, const std::string& text, const struct stat* old,
                  std::string& error)
{
    std::string temporary;
    const int fd = create_temporary(path, temporary);
    if (fd < 0)
        return write_where_it_stands(path, text, old, errno, error);
    bool ok = true;
    if (old != nullptr) {
        // Owner and group where allowed, as cp -p does; the set-user and
        // set-group bits only with them.
        const bool owned = fchown(fd, old->st_uid, old->st_gid) == 0;
        ok = fchmod(fd, old->st_mode & (owned ? 07777 : 0777)) == 0;
    }
    ok = ok && write_all(fd, text) && fsync(fd) == 0;
    int saved = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    const bool renamed = ok && std::rename(temporary.c_str(), path.c_str()) == 0;
    if (ok && !renamed)
        saved = errno;
    if (!renamed)
        unlink(temporary.c_str());
    if (ok && !renamed)
        return write_where_it_stands(path, text, old, saved, error);
    if (!ok)
        error = std::strerror(saved);
    return ok;
}

} // namespace

bool save_file(const std::string& path, const std::string& text, const std::string& names_path,
               std::string& error)
{
    struct stat target {};
    if (stat(path.c_str(), &target) != 0) {
        if (errno != ENOENT) {
            error = std::strerror(errno);
            return false;
        }
        // A new file, perhaps at the end of a dangling link.
        std::string real = path;
        return follow_links(real, error) && replace_file(real, text, nullptr, error);
    }
    if (is_names_list(target, names_path)) {
        error = names_from_standard_input(names_path)
                    ? "it is standard input, the list of names; give the chart another name"
                    : "it is the names file; give the chart another name";
        return false;
    }
    struct stat out {};
    if (fstat(STDOUT_FILENO, &out) == 0 && same_file(out, target)) {
        // Standard output itself (/dev/stdout): the chart goes first, the
        // report after it, and neither overwrites the other.
        if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
            error = std::strerror(errno);
            return false;
        }
        return true;
    }
    if (!S_ISREG(target.st_mode))
        return write_in_place(path, text, error);
    std::string real = path;
    return follow_links(real, error) && replace_file(real, text, &target, error);
}
