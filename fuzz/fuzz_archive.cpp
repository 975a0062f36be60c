// Fuzz harness: any file taken for a shared game is unpacked whole or refused, never a crash, and
// nothing is ever written outside the game's folder or left behind by a refusal.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "corelib/misc/game_archive.h"
#include "fuzz/scratch_file.h"

namespace {

// The names in folder (without "." and ".."), or abort when it cannot be read.
std::string names_in(const std::string& folder) {
    DIR* d = opendir(folder.c_str());
    if (!d) {
        std::perror(folder.c_str());
        std::abort();
    }
    std::string names;
    while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        if (n != "." && n != "..") names += n + "\n";
    }
    closedir(d);
    return names;
}

[[noreturn]] void finding(const char* what, const std::string& detail) {
    std::fprintf(stderr, "fuzz_archive: %s: %s\n", what, detail.c_str());
    std::abort();
}

// What an unpacked game may hold, and only as plain files: manifest.json, game.lua, sounds/NAME.
void check_and_remove(const std::string& folder) {
    std::string sounds = folder + "/sounds";
    struct stat st {};
    if (lstat(sounds.c_str(), &st) == 0) {
        if (!S_ISDIR(st.st_mode)) finding("sounds is not a folder", sounds);
        DIR* d = opendir(sounds.c_str());
        while (dirent* e = d ? readdir(d) : nullptr) {
            std::string n = e->d_name;
            if (n == "." || n == "..") continue;
            std::string p = sounds + "/" + n;
            if (lstat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) finding("not a plain file", p);
            if (!safe_sound_name(n)) finding("an unsafe sound name", p);
            unlink(p.c_str());
        }
        if (d) closedir(d);
        rmdir(sounds.c_str());
    }
    for (const char* name : {"manifest.json", "game.lua"}) {
        std::string p = folder + "/" + name;
        if (lstat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) finding("missing or not plain", p);
        unlink(p.c_str());
    }
    if (rmdir(folder.c_str()) != 0) finding("more than a game in the folder", names_in(folder));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static scratch_file file;
    file.write(data, size);
    const std::string scratch = file.path().substr(0, file.path().rfind('/'));
    const std::string folder = scratch + "/game";
    // Small bounds, so that an input that unpacks to much is refused in a moment.
    game_archive_limits limits;
    limits.file_bytes = 1 << 20;
    limits.total_bytes = 2 << 20;
    limits.entries = 50;
    const archive_result result = unpack_game_archive(file.path(), folder, limits);
    if (result.refusal == archive_refusal::ok) check_and_remove(folder);
    // Only the input is left: a refusal leaves nothing, and nothing lands beside the folder.
    if (names_in(scratch) != "input\n")
        finding("left behind in the scratch folder", names_in(scratch));
    return 0;
}
