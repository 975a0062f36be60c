// The player's own files: one way to read them, one way to write them, one way to make their
// folder.
#include "corelib/platform/player_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What stands at a name, when it is not a regular file.
const char* not_a_file(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder, not a regular file";
    if (S_ISFIFO(mode)) return "a FIFO, not a regular file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device, not a regular file";
    if (S_ISSOCK(mode)) return "a socket, not a regular file";
    return "not a regular file";
}

// Why an open or a stat failed; empty when there is simply nothing there.
std::string failure(int error) {
    if (error == ENOENT || error == ENOTDIR) return std::string();
    if (error == ELOOP) return "a link that leads round in a circle";
    return std::string("unreadable (") + std::strerror(error) + ")";
}

void blocking(int fd) {
    const int flags = fcntl(fd, F_GETFL);
    if (flags != -1) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

bool write_all(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string without_trailing_slashes(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string parent_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool is_folder(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Whether path is anchor or lies below it.
bool within(const std::string& path, const std::string& anchor) {
    if (anchor == "/") return true;
    return path == anchor || path.rfind(anchor + "/", 0) == 0;
}

std::string home_folder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return std::string();
}

} // namespace

int open_player_file(const std::string& path, std::size_t limit, std::string& why) {
    why.clear();
    // Looked at before opening: opening a device can have effects of its own.
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        why = failure(errno);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        why = not_a_file(st.st_mode);
        return -1;
    }
    // Non-blocking, in case the name was replaced by a FIFO meanwhile; looked at again once open.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        why = failure(errno);
        if (why.empty()) why = "gone while it was opened";
        return -1;
    }
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = not_a_file(st.st_mode);
        close(fd);
        return -1;
    }
    if (static_cast<unsigned long long>(st.st_size) > limit) {
        why = "too large";
        close(fd);
        return -1;
    }
    blocking(fd);
    return fd;
}

file_status read_player_file(const std::string& path, std::size_t limit, std::string& text,
                             std::string& why) {
    text.clear();
    const int fd = open_player_file(path, limit, why);
    if (fd < 0) return why.empty() ? file_status::missing : file_status::refused;
    // Read as it comes, up to one byte beyond the limit, which tells a file that grew since it
    // was looked at: a small file costs a small buffer whatever the limit.
    std::string buffer;
    std::size_t got = 0;
    while (got <= limit) {
        const std::size_t want = std::min<std::size_t>(limit + 1 - got, 65536);
        buffer.resize(got + want);
        const ssize_t n = read(fd, &buffer[got], want);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = failure(errno);
            if (why.empty()) why = "unreadable";
            close(fd);
            return file_status::refused;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    close(fd);
    if (got > limit) {
        why = "too large";
        return file_status::refused;
    }
    buffer.resize(got);
    text = std::move(buffer);
    return file_status::ok;
}

bool write_player_file(const std::string& path, const std::string& text, std::string& why) {
    why.clear();
    std::string target = path;
    struct stat st;
    if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        struct stat to;
        if (stat(path.c_str(), &to) != 0) {
            why = errno == ELOOP ? "a link that leads round in a circle" : "a link to nothing";
            return false;
        }
        if (S_ISREG(to.st_mode)) {
            char* real = realpath(path.c_str(), nullptr);
            if (!real) {
                why = std::string("a link that cannot be followed (") + std::strerror(errno) + ")";
                return false;
            }
            target = real;
            std::free(real);
        }
    }
    // Beside the file written, so that the rename stays on one file system. A name left there by
    // an earlier run that stopped half way (or anything else) is removed, never written through.
    const std::string temporary = target + ".new";
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
    int fd = open(temporary.c_str(), flags, 0644);
    if (fd < 0 && errno == EEXIST && unlink(temporary.c_str()) == 0)
        fd = open(temporary.c_str(), flags, 0644);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    const bool written = write_all(fd, text);
    const int write_error = errno;
    const bool closed = close(fd) == 0;
    if (!written || !closed) {
        why = std::strerror(written ? errno : write_error);
        unlink(temporary.c_str());
        return false;
    }
    if (rename(temporary.c_str(), target.c_str()) != 0) {
        why = std::strerror(errno);
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool make_data_folder(const std::string& folder) {
    const std::string wanted = without_trailing_slashes(folder);
    if (wanted.empty() || wanted[0] != '/') return false;
    if (is_folder(wanted)) return true;
    std::string anchors[2];
    const std::string home = without_trailing_slashes(home_folder());
    if (!home.empty() && home[0] == '/' && is_folder(home)) anchors[0] = home;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/') {
        const std::string parent = parent_of(without_trailing_slashes(data));
        if (is_folder(parent)) anchors[1] = parent;
    }
    // The nearest folder that exists decides.
    std::string existing = parent_of(wanted);
    while (existing != "/" && !is_folder(existing))
        existing = parent_of(existing);
    bool allowed = false;
    for (const std::string& anchor : anchors)
        if (!anchor.empty() && within(existing, anchor)) allowed = true;
    if (!allowed) return false;
    for (std::size_t at = existing.size() + 1; at <= wanted.size(); ++at) {
        if (at != wanted.size() && wanted[at] != '/') continue;
        const std::string level = wanted.substr(0, at);
        if (mkdir(level.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    return is_folder(wanted);
}

int open_player_log(const std::string& path, std::string& why, bool keep) {
    why.clear();
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        why = not_a_file(st.st_mode);
        return -1;
    }
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = not_a_file(st.st_mode);
        close(fd);
        return -1;
    }
    // Emptied only once known to be a file of its own; kept (written on at its end) for a start
    // that follows a crash.
    if (keep ? lseek(fd, 0, SEEK_END) < 0 : ftruncate(fd, 0) != 0) {
        close(fd);
        return -1;
    }
    blocking(fd);
    return fd;
}
