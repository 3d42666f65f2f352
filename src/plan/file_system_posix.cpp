#include "file_system.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

const char* const folder_separators = "/";

namespace {

bool fail(fs_error& error, int code)
{
    switch (code) {
    case ENOENT:
    case ENOTDIR:
        error.kind = failure::missing;
        break;
    case EEXIST:
        error.kind = failure::exists;
        break;
    case EACCES:
    case EPERM:
    case EBUSY:
    case EXDEV:
    case EROFS:
        error.kind = failure::refused;
        break;
    case ENAMETOOLONG:
        error.kind = failure::too_long;
        break;
    default:
        error.kind = failure::other;
        break;
    }
    error.text = std::strerror(code);
    return false;
}

file_kind kind_of(mode_t mode)
{
    if (S_ISREG(mode))
        return file_kind::regular;
    if (S_ISDIR(mode))
        return file_kind::directory;
    if (S_ISFIFO(mode))
        return file_kind::pipe;
    return file_kind::device;
}

void describe(const struct stat& s, file_facts& facts)
{
    facts.kind = kind_of(s.st_mode);
    facts.has_volume = facts.has_index = true;
    facts.volume = static_cast<std::uint64_t>(s.st_dev);
    facts.index = static_cast<std::uint64_t>(s.st_ino);
    facts.owner = static_cast<std::uint32_t>(s.st_uid);
    facts.group = static_cast<std::uint32_t>(s.st_gid);
    facts.mode = static_cast<std::uint32_t>(s.st_mode & 07777);
}

int fd_of(open_file file) { return static_cast<int>(file); }

} // namespace

bool look_at_path(const std::string& path, file_facts& facts, fs_error& error)
{
    facts = file_facts{};
    struct stat s {};
    if (stat(path.c_str(), &s) != 0)
        return errno == ENOENT || fail(error, errno);
    describe(s, facts);
    facts.writable = access(path.c_str(), W_OK) == 0;
    return true;
}

bool look_at_descriptor(int descriptor, file_facts& facts)
{
    facts = file_facts{};
    struct stat s {};
    if (fstat(descriptor, &s) != 0)
        return false;
    describe(s, facts);
    return true;
}

bool follow_links(const std::string& path, std::string& real, fs_error& error)
{
    real = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat link {};
        if (lstat(real.c_str(), &link) != 0 || !S_ISLNK(link.st_mode))
            return true;
        std::vector<char> target(4096);
        ssize_t length = 0;
        while ((length = readlink(real.c_str(), target.data(), target.size())) >= 0 &&
               static_cast<size_t>(length) == target.size())
            target.resize(target.size() * 2);
        if (length < 0)
            return fail(error, errno);
        // A relative target is relative to the link's folder.
        const size_t slash = real.rfind('/');
        if (target[0] == '/' || slash == std::string::npos)
            real.clear();
        else
            real.resize(slash + 1);
        real.append(target.data(), static_cast<size_t>(length));
    }
    return fail(error, ELOOP);
}

unsigned long process_number() { return static_cast<unsigned long>(getpid()); }

bool create_new_file(const std::string& path, open_file& file, fs_error& error)
{
    // 0666 as any new file, less the umask (or as a default ACL says).
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    file = fd;
    return fd >= 0 || fail(error, errno);
}

bool open_existing(const std::string& path, bool truncate, open_file& file, fs_error& error)
{
    const int fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | (truncate ? O_TRUNC : 0));
    file = fd;
    return fd >= 0 || fail(error, errno);
}

bool keep_owner(open_file file, const file_facts& old, fs_error& error)
{
    return fchown(fd_of(file), static_cast<uid_t>(old.owner), static_cast<gid_t>(old.group)) == 0 ||
           fail(error, errno);
}

bool keep_mode(open_file file, const file_facts& old, bool special, fs_error& error)
{
    return fchmod(fd_of(file), static_cast<mode_t>(old.mode & (special ? 07777u : 0777u))) == 0 ||
           fail(error, errno);
}

bool write_all(open_file file, const std::string& text, fs_error& error)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = write(fd_of(file), text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written == 0)
            return fail(error, EIO); // no progress, and no error said
        if (written < 0)
            return fail(error, errno);
        done += static_cast<size_t>(written);
    }
    return true;
}

bool sync_file(open_file file, fs_error& error) { return fsync(fd_of(file)) == 0 || fail(error, errno); }

bool close_file(open_file file, fs_error& error) { return close(fd_of(file)) == 0 || fail(error, errno); }

bool rename_over(const std::string& from, const std::string& to, fs_error& error)
{
    return std::rename(from.c_str(), to.c_str()) == 0 || fail(error, errno);
}

void remove_file(const std::string& path) { unlink(path.c_str()); }

bool write_descriptor(int descriptor, const std::string& text, fs_error& error)
{
    FILE* stream = descriptor == 1 ? stdout : stderr;
    if (std::fwrite(text.data(), 1, text.size(), stream) != text.size() || std::fflush(stream) != 0)
        return fail(error, errno);
    return true;
}
