// Listing the entries of one directory by name, through the platform's file-system entries.
#include "corelib/menu_helper/dir_children.h"

#include <cstdlib>
#include <memory>

#include <allegro5/allegro.h>

#include "corelib/misc/error_log.h"
#include "corelib/misc/resources_path.h"
#include "corelib/platform/platform_system.h"

namespace {

struct fs_entry_deleter {
    void operator()(ALLEGRO_FS_ENTRY* e) const { al_destroy_fs_entry(e); }
};
using fs_entry_ptr = std::unique_ptr<ALLEGRO_FS_ENTRY, fs_entry_deleter>;

// Closes the directory before its entry is destroyed (members go in reverse order).
struct open_directory {
    fs_entry_ptr entry;
    // Set only from al_open_directory's result, so a directory that failed to open is not closed.
    bool open = false;
    ~open_directory() {
        if (open) al_close_directory(entry.get());
    }
};

// The mode is a set of flags, hence the bit tests. An unknown dir_or_file rejects each child,
// which gives an empty list rather than an error.
bool wanted(ALLEGRO_FS_ENTRY* child, int dir_or_file) {
    switch (dir_or_file) {
    case 0:
        return true;
    case 1:
        return (al_get_fs_entry_mode(child) & ALLEGRO_FILEMODE_ISFILE) != 0;
    case 2:
        return (al_get_fs_entry_mode(child) & ALLEGRO_FILEMODE_ISDIR) != 0;
    default:
        return false;
    }
}

} // namespace

// A path without a separator comes back whole; one that ends in a separator gives "".
std::string path_leaf(const std::string& path) {
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Names come in the order the directory yields them, unsorted. A failure returns the same empty
// list as an empty directory; only the log tells them apart.
std::vector<std::string> get_dir_children(std::string dir, int dir_or_file) {
    std::vector<std::string> names;
    ensure_platform_system();
    open_directory d;
    d.entry.reset(al_create_fs_entry(dir.c_str()));
    if (!d.entry) {
        log("Could not load directory " + resources_path() + dir + "!\n");
        return names;
    }
    d.open = al_open_directory(d.entry.get());
    if (!d.open) {
        log("Could not open directory " + resources_path() + dir + "!\n");
        return names;
    }
    // Each entry read belongs to the caller, so child destroys it at the end of its turn; null
    // ends the loop.
    while (ALLEGRO_FS_ENTRY* raw = al_read_directory(d.entry.get())) {
        fs_entry_ptr child(raw);
        // The entry's name is a path and its text belongs to the entry, so the leaf is copied out
        // while child still lives.
        if (wanted(child.get(), dir_or_file)) names.push_back(path_leaf(al_get_fs_entry_name(raw)));
    }
    return names;
}
