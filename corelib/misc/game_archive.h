// Shared minigames arrive as one archive: a gzip-compressed (or plain) tar holding manifest.json,
// game.lua, sounds/<file> and the game's own catalogs, locale/<language>/LC_MESSAGES/<name>.mo.
// Reading it is bounded and writes only into one new folder.
#pragma once

#include <cstddef>
#include <string>

// What an archive may hold. A hostile file cannot make the reader fill the disk or the memory:
// every byte written is counted as it is decompressed, whatever the headers claim.
struct game_archive_limits {
    size_t archive_bytes = size_t{64} << 20;  // the file as it lies on disk
    size_t entries = 1000;                    // files and folders in it
    size_t file_bytes = size_t{32} << 20;     // one sound, unpacked
    size_t total_bytes = size_t{128} << 20;   // everything, unpacked
    size_t manifest_bytes = size_t{64} << 10; // manifest.json
    size_t lua_bytes = size_t{2} << 20;       // game.lua
    size_t catalog_bytes = size_t{1} << 20;   // one translation catalog
};

// Why an archive was refused; ok when it was unpacked whole.
enum class archive_refusal {
    ok,
    unreadable,   // no such file, or not a tar (gzip or plain) at all, or damaged on the way
    outside,      // a path that is absolute or climbs out with ".."
    link,         // a symbolic or hard link
    device,       // a device, a pipe or a socket
    too_large,    // past one of the limits
    bad_name,     // a file other than manifest.json, game.lua, sounds/<safe name> and
                  // locale/<language>/LC_MESSAGES/<safe name>.mo, or one twice
    incomplete,   // no manifest.json or no game.lua
    cannot_write, // the folder could not be made or written
};

struct archive_result {
    archive_refusal refusal = archive_refusal::ok;
    std::string entry; // the entry refused, when one was
};

// The refusal's short name for scripts ("outside", "too large" ...), "ok" for ok.
const char* refusal_name(archive_refusal refusal);

// Whether a name inside sounds/ is one the game may hold: letters, digits, "_", "-" and ".",
// not starting with "." or "-", at most 100 characters.
bool safe_sound_name(const std::string& name);

// Unpacks the archive into folder, which must not exist yet and is made here (its parent must
// exist). On any refusal nothing of it is left behind: the folder and what was written are
// removed.
archive_result unpack_game_archive(const std::string& archive, const std::string& folder,
                                   const game_archive_limits& limits = {});
