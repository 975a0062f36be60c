// Unpacking a shared minigame's archive with libarchive, entry by entry, within fixed limits.
#include "corelib/misc/game_archive.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

namespace {

// Lets archive_ptr free the libarchive reader on every return path of unpack_game_archive,
// refusals included. unique_ptr skips the call when the pointer is null, as after a failed
// archive_read_new.
struct archive_closer {
    void operator()(struct archive* a) const { archive_read_free(a); }
};
using archive_ptr = std::unique_ptr<struct archive, archive_closer>;

// Owns one file descriptor and may hold a negative one from a failed open, which the destructor
// leaves alone. Copying is deleted because two holders would close the same number twice.
class fd_holder {
  public:
    explicit fd_holder(int fd) : fd_(fd) {}
    ~fd_holder() {
        if (fd_ >= 0) ::close(fd_);
    }
    fd_holder(const fd_holder&) = delete;
    fd_holder& operator=(const fd_holder&) = delete;
    int get() const { return fd_; }
    // Closes early so that the caller sees the result: some file systems report a failed write
    // only at close. fd_ is set to -1 first, so the destructor does not close the number again.
    bool close() {
        int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

  private:
    int fd_;
};

// What the unpacking made, removed again (newest first) unless it is kept.
class made_paths {
  public:
    ~made_paths() {
        if (kept_) return;
        // Newest first because rmdir removes only an empty folder: the files in sounds go before
        // sounds, and sounds before the folder that holds it.
        for (auto it = paths_.rbegin(); it != paths_.rend(); ++it) {
            if (it->second)
                ::rmdir(it->first.c_str());
            else
                ::unlink(it->first.c_str());
        }
    }
    // To be called only after the path was really created; a path that was there before must not
    // enter the list, or a refusal would delete it.
    void add(const std::string& path, bool folder) { paths_.emplace_back(path, folder); }
    void keep() { kept_ = true; }

  private:
    std::vector<std::pair<std::string, bool>> paths_;
    bool kept_ = false;
};

// Compares whole components between slashes, so "a/../b" and "sounds/.." are caught while "a..b"
// passes. An empty path counts as climbing out too.
bool climbs_out(const std::string& path) {
    if (path.empty() || path[0] == '/') return true;
    size_t start = 0;
    // The <= lets the empty piece after a trailing slash be looked at; start then moves past the
    // size and the loop ends.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (path.compare(start, end - start, "..") == 0 && end - start == 2) return true;
        start = end + 1;
    }
    return false;
}

// "./sounds//a.opus" and "sounds/a.opus" name the same file; tar writes either.
std::string tidy(std::string path) {
    while (path.compare(0, 2, "./") == 0)
        path.erase(0, 2);
    std::string out;
    for (char c : path) {
        if (c == '/' && !out.empty() && out.back() == '/') continue;
        out += c;
    }
    return out;
}

// write may take fewer bytes than asked, so the loop goes on from where it stopped. An interrupted
// call is repeated; a return of 0 counts as failure, since it would otherwise loop for ever.
bool write_all(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace

const char* refusal_name(archive_refusal refusal) {
    switch (refusal) {
    case archive_refusal::ok:
        return "ok";
    case archive_refusal::unreadable:
        return "unreadable";
    case archive_refusal::outside:
        return "outside";
    case archive_refusal::link:
        return "link";
    case archive_refusal::device:
        return "device";
    case archive_refusal::too_large:
        return "too large";
    case archive_refusal::bad_name:
        return "bad name";
    case archive_refusal::incomplete:
        return "incomplete";
    case archive_refusal::cannot_write:
        return "cannot write";
    }
    // Reached only by a value outside the enumeration, as the switch answers each enumerator
    // itself.
    return "unreadable";
}

// With no slash among the allowed characters, an accepted name cannot reach into a subfolder, and
// refusing a leading dot rules out "." and "..". unpack_game_archive and catalog_path both rely on
// this before building a target path.
bool safe_sound_name(const std::string& name) {
    if (name.empty() || name.size() > 100 || name[0] == '.' || name[0] == '-') return false;
    for (unsigned char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '_' || c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

namespace {

// A translation catalog's place, "locale/<language>/LC_MESSAGES/<name>.mo", split into its
// folders; false for any other path. Languages are names such as "es", "pt_BR" or "sr@latin".
bool catalog_path(const std::string& path, std::string& language_folder, std::string& messages) {
    // "locale/es/LC_MESSAGES/game.mo" gives language "es" and rest "LC_MESSAGES/game.mo", so
    // language_folder becomes "locale/es" and messages "locale/es/LC_MESSAGES". Both outputs are
    // set only when the whole path is accepted.
    if (path.compare(0, 7, "locale/") != 0) return false;
    const size_t slash = path.find('/', 7);
    if (slash == std::string::npos) return false;
    const std::string language = path.substr(7, slash - 7);
    if (language.empty() || language.size() > 32 || language[0] == '.') return false;
    for (unsigned char c : language) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '_' || c == '@' || c == '.' || c == '-';
        if (!ok) return false;
    }
    const std::string rest = path.substr(slash + 1);
    if (rest.compare(0, 12, "LC_MESSAGES/") != 0) return false;
    const std::string file = rest.substr(12);
    // Four characters is the least, one before ".mo". safe_sound_name also refuses a further
    // slash, so nothing deeper than LC_MESSAGES passes.
    if (file.size() < 4 || file.compare(file.size() - 3, 3, ".mo") != 0 || !safe_sound_name(file))
        return false;
    language_folder = "locale/" + language;
    messages = language_folder + "/LC_MESSAGES";
    return true;
}

// The folders a catalog path may name on its own ("locale", "locale/es", "locale/es/LC_MESSAGES").
bool catalog_folder(std::string path) {
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    std::string language_folder, messages;
    if (path == "locale") return true;
    // Completes the folder to a full catalog path and lets catalog_path judge it. "locale/es"
    // passes the first try; "locale/es/LC_MESSAGES" fails it, because the file part would be
    // "LC_MESSAGES/x.mo", and passes the second.
    if (!catalog_path(path + "/LC_MESSAGES/x.mo", language_folder, messages) &&
        !catalog_path(path + "/x.mo", language_folder, messages))
        return false;
    return path == language_folder || path == messages;
}

} // namespace

archive_result unpack_game_archive(const std::string& archive_path, const std::string& folder,
                                   const game_archive_limits& limits) {
    auto refuse = [](archive_refusal why, std::string entry = {}) {
        return archive_result{why, std::move(entry)};
    };
    struct stat st {};
    // Asking for a regular file before opening keeps a folder or a pipe away from libarchive.
    if (::stat(archive_path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return refuse(archive_refusal::unreadable);
    if (static_cast<unsigned long long>(st.st_size) > limits.archive_bytes)
        return refuse(archive_refusal::too_large);

    // Only tar, gzip-compressed or not: the fewer readers, the less a hostile file can reach.
    archive_ptr a(archive_read_new());
    if (!a) return refuse(archive_refusal::unreadable);
    archive_read_support_filter_gzip(a.get());
    archive_read_support_format_tar(a.get());
    if (archive_read_open_filename(a.get(), archive_path.c_str(), 16384) != ARCHIVE_OK)
        return refuse(archive_refusal::unreadable);

    // Declared before the loop's fd_holder, so on a refusal the open file is closed first and the
    // paths are removed after it.
    made_paths made;
    // mkdir fails when the folder already exists. made is still empty then, so the refusal leaves
    // the existing folder untouched.
    if (::mkdir(folder.c_str(), 0755) != 0) return refuse(archive_refusal::cannot_write);
    made.add(folder, true);
    bool have_sounds = false, have_manifest = false, have_lua = false;
    size_t entries = 0, total = 0;
    std::vector<char> buffer(65536);

    while (true) {
        struct archive_entry* entry = nullptr;
        int r = archive_read_next_header(a.get(), &entry);
        if (r == ARCHIVE_EOF) break;
        // ARCHIVE_WARN means the header is still usable, so the entry goes on to the checks below;
        // other codes end the unpacking.
        if (r != ARCHIVE_OK && r != ARCHIVE_WARN) return refuse(archive_refusal::unreadable);
        const char* raw = archive_entry_pathname(entry);
        std::string name = raw ? raw : "";
        if (name.size() > 256) return refuse(archive_refusal::bad_name, name.substr(0, 256));
        // Folders count as well, and before they are skipped. With a limit of 1000 the 1001st
        // entry is refused.
        if (++entries > limits.entries) return refuse(archive_refusal::too_large, name);
        if (climbs_out(name)) return refuse(archive_refusal::outside, name);
        // Looked at before the type check below, which would otherwise report a symbolic link as a
        // device.
        if (archive_entry_hardlink(entry) || archive_entry_filetype(entry) == AE_IFLNK)
            return refuse(archive_refusal::link, name);
        const auto type = archive_entry_filetype(entry);
        if (type != AE_IFREG && type != AE_IFDIR) return refuse(archive_refusal::device, name);
        std::string path = tidy(name);
        if (type == AE_IFDIR) {
            // The archive's own root, often written "./", is empty after tidy and needs nothing.
            if (path == "" || path == "/") continue;
            if (path != "sounds/" && path != "sounds" && !catalog_folder(path))
                return refuse(archive_refusal::bad_name, name);
            // Folder entries are checked but not created; the folders are made when a file first
            // needs them.
            continue;
        }
        std::string language_folder, messages;
        const bool catalog = catalog_path(path, language_folder, messages);

        size_t bound = limits.file_bytes;
        // path is the tidied name, so "./manifest.json" after "manifest.json" counts as a second
        // one.
        if (path == "manifest.json") {
            if (have_manifest) return refuse(archive_refusal::bad_name, name);
            have_manifest = true;
            bound = limits.manifest_bytes;
        } else if (path == "game.lua") {
            if (have_lua) return refuse(archive_refusal::bad_name, name);
            have_lua = true;
            bound = limits.lua_bytes;
        } else if (catalog) {
            bound = limits.catalog_bytes;
        } else if (path.compare(0, 7, "sounds/") != 0 || !safe_sound_name(path.substr(7))) {
            return refuse(archive_refusal::bad_name, name);
        }
        // An early refusal from the announced size, before anything is created. The order matters:
        // negative is ruled out before the cast, and the size is within bound before it is added
        // to total. With the default limits, a 10 MiB sound after 120 MiB of other files is
        // refused: 130 passes 128.
        if (archive_entry_size_is_set(entry) &&
            (archive_entry_size(entry) < 0 ||
             static_cast<unsigned long long>(archive_entry_size(entry)) > bound ||
             total + static_cast<size_t>(archive_entry_size(entry)) > limits.total_bytes))
            return refuse(archive_refusal::too_large, name);

        if (path.compare(0, 7, "sounds/") == 0 && !have_sounds) {
            std::string sounds = folder + "/sounds";
            if (::mkdir(sounds.c_str(), 0755) != 0) return refuse(archive_refusal::cannot_write);
            made.add(sounds, true);
            have_sounds = true;
        }
        if (catalog) {
            // Its folders are made here, new, and only ever once each.
            for (const std::string& sub : {std::string("locale"), language_folder, messages}) {
                const std::string at = folder + "/" + sub;
                if (::mkdir(at.c_str(), 0755) == 0) {
                    made.add(at, true);
                } else {
                    struct stat st;
                    // An earlier catalog may have made the folder already, which is fine. lstat
                    // does not follow links, so only a real folder is accepted.
                    if (errno != EEXIST || ::lstat(at.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
                        return refuse(archive_refusal::cannot_write, name);
                }
            }
        }
        const std::string target = folder + "/" + path;
        // A second entry of the same name finds the first in place and is refused.
        fd_holder fd(
            ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
        if (fd.get() < 0) {
            if (errno == EEXIST) return refuse(archive_refusal::bad_name, name);
            return refuse(archive_refusal::cannot_write, name);
        }
        // Recorded as soon as the file exists, so that a refusal halfway through its data removes
        // the partial file too.
        made.add(target, false);
        size_t size = 0;
        while (true) {
            la_ssize_t n = archive_read_data(a.get(), buffer.data(), buffer.size());
            if (n == 0) break;
            if (n < 0) return refuse(archive_refusal::unreadable, name);
            size += static_cast<size_t>(n);
            total += static_cast<size_t>(n);
            // Tested before the write, so no byte past a limit reaches the disk even when the
            // header gave no size or a smaller one.
            if (size > bound || total > limits.total_bytes)
                return refuse(archive_refusal::too_large, name);
            if (!write_all(fd.get(), buffer.data(), static_cast<size_t>(n)))
                return refuse(archive_refusal::cannot_write, name);
        }
        if (!fd.close()) return refuse(archive_refusal::cannot_write, name);
    }
    // Can be judged only at the end, because the entries may come in any order.
    if (!have_manifest || !have_lua) return refuse(archive_refusal::incomplete);
    // The one place that keeps the files; each return before it lets made remove them.
    made.keep();
    return {};
}
